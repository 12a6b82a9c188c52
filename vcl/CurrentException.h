#pragma once
// The one path for an exception that nothing handled. The window layer's
// controls, timers and threads report through it; the application object
// sets the reporter to its exception box, so no control needs the forms.
#include <string>

// Shows (or logs) the message of an exception that nothing handled. Set
// by the application object; until then the layer log takes the message.
extern void (*UnhandledExceptionReporter)(const char* message);

// Called inside a catch block: reports the exception being handled.
void HandleCurrentException();
// Called inside a catch block: the text of the exception being handled.
std::string CurrentExceptionText();
