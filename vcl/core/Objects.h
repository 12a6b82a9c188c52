#pragma once
// Root of the layer's objects: the class name is what the programs test
// ("TMenuItem" exactly, not a derived class).
#include <functional>

class TObject {
 public:
  virtual ~TObject() = default;
  virtual const char* ClassName() const { return "TObject"; }
};

// An event handler: a method of the calling window bound in a lambda.
using TNotifyEvent = std::function<void(TObject* sender)>;

// The handler that runs a method of a window:
//   Label->OnClick = BindEvent(this, &TTq31SetupMMIForm::LabelBwClick);
template <class T>
TNotifyEvent BindEvent(T* object, void (T::*method)(TObject* sender)) {
  return [object, method](TObject* sender) { (object->*method)(sender); };
}
