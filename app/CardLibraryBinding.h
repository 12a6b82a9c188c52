#pragma once
// The base of both operator programs' bindings to their card library. The
// library is loaded from the program folder and its exports bound by name;
// every call then goes through one of two ports, the card library's exports
// or the simulation that answers without a card. The port is chosen when the
// library is loaded and again when simulation is switched, never per call;
// without a library there is none, and every call is refused and logged.
#include <windows.h>

#include <atomic>
#include <memory>
#include <utility>

#include "AnsiString.h"
#include "ExportBinder.h"

class CardLibraryBindingBase {
 public:
  CardLibraryBindingBase(const CardLibraryBindingBase&) = delete;
  CardLibraryBindingBase& operator=(const CardLibraryBindingBase&) = delete;

  bool LoadDll(const AnsiString& name, AnsiString& reason);
  void ClearDllEntries();
  bool IsDllLoaded();
  virtual void CloseApi() = 0;

  bool Loaded() const { return loaded_; }
  bool Simulating() const { return simulate_; }
  int CardCount() const { return cardCount_; }
  HMODULE Module() const { return module_; }

  // Both programs handle the first four cards.
  static constexpr int CardSlots = 4;

 protected:
  // family: the card family as the log and the failure box name it ("TQ31").
  explicit CardLibraryBindingBase(const char* family) : family_(family) {}
  virtual ~CardLibraryBindingBase() = default;

  void LoadOrReport(const char* libraryName);
  void UseInProcessEntries();
  void UnloadDll();
  int TakeCardCount(int found);
  void SimulateWithoutCards(int simulatedCards);
  void SetCardCount(int count) { cardCount_ = count; }
  void SetSimulating(bool on);
  bool RefuseUnloaded();

  virtual void BindExports(ExportBinder& bind) = 0;
  virtual void ClearExports() = 0;
  virtual void ChoosePort() = 0;

 private:
  const char* family_;
  bool loaded_ = false;
  HMODULE module_ = nullptr;
  int cardCount_ = 0;
  bool simulate_ = false;
};

// Entries: the library's export entries, with Bind(ExportBinder&) binding
// them in the program's order. Port: what the program asks of a card.
template <class Port, class Entries>
class CardLibraryBinding : public CardLibraryBindingBase {
 public:
  // The library's exports as bound; a call through a port uses these.
  Entries entries{};

  // The port of the calls: the library's, the simulation's, or null without
  // a library.
  Port* ChosenPort() const { return port_; }

  // A stand-in's entries in place of a library file (nothing is unloaded
  // later); OpenApi then opens through them.
  void UseEntries(const Entries& standIn) {
    entries = standIn;
    UseInProcessEntries();
  }

 protected:
  explicit CardLibraryBinding(const char* family) : CardLibraryBindingBase(family) {}

  // The two ports, given once by the program's constructor before it loads
  // the library.
  void UsePorts(std::unique_ptr<Port> library, std::unique_ptr<Port> simulation) {
    library_ = std::move(library);
    simulation_ = std::move(simulation);
    ChoosePort();
  }

  // One call of a wrapper: refused (and logged) without a library, refused
  // for a card outside the slots, else made through the chosen port.
  template <class Method, class... Args>
  bool Call(Method method, int card, Args&&... args) {
    Port* port = port_;
    if (!port) return RefuseUnloaded();
    if (card < 0 || card >= CardSlots) return false;
    return (port->*method)(card, std::forward<Args>(args)...);
  }

 private:
  void BindExports(ExportBinder& bind) override { entries.Bind(bind); }
  void ClearExports() override { entries = Entries{}; }
  void ChoosePort() override { port_ = !Loaded() ? nullptr : Simulating() ? simulation_.get() : library_.get(); }

  std::unique_ptr<Port> library_;
  std::unique_ptr<Port> simulation_;
  // Read by the poll threads while the user-interface thread may switch it.
  std::atomic<Port*> port_{nullptr};
};
