#pragma once
// The end of the process at once, with no clean-up: a second copy of a
// program, and the abnormal-termination handler after its shut-down.
#include <windows.h>

// TerminateProcess on this process; tests replace it.
extern void (*EndProcessNow)(UINT exitCode);
