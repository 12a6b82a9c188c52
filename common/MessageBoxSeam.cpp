/*
 * Starts every library message box at the system box until reassigned.
 */
#include "MessageBoxSeam.h"

MessageBoxFunction ShowMessageBox = MessageBoxA;
