/*
 * Ends the process at once through a replaceable function pointer.
 */
#include "ProcessEnd.h"

namespace {
void TerminateNow(UINT exitCode) { TerminateProcess(GetCurrentProcess(), exitCode); }
}  // namespace

void (*EndProcessNow)(UINT exitCode) = TerminateNow;
