/*
 * Computes the card window's caption, the loop bandwidth it sends and its simulated IRIG status,
 * with no window involved.
 */
#include "Tq27CardWindowLogic.h"

AnsiString CardWindowCaption(int card, bool changed, bool simulated) {
  AnsiString caption = AnsiString("TQ26P Card ") + AnsiString(card + 1);
  if (changed) caption = "*" + caption;
  if (simulated) caption += " SIMULATED";
  return caption;
}

// stored is taken by reference because the zero case rewrites the caller's value.
int LoopBandwidthToSend(int& stored, bool extendedBandwidth) {
  if (!extendedBandwidth) return stored;
  if (stored < 0) return 0;
  if (stored == 0) stored = 1;
  return stored - 1;
}

int SimulatedIrigStatus(const IrigSetupRecord& setup) {
  if (!setup.SourceExternal) return 1;
  return setup.FlywheelEnabled ? 3 : 2;
}
