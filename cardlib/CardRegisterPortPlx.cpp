/*
 * Builds the default register port from the card access library's byte and space calls plus Win32
 * Sleep and GetLocalTime.
 */
#include "CardRegisterPort.h"
#include "PlxCard.h"

namespace {

void SleepFor(unsigned milliseconds) { Sleep(milliseconds); }
void LocalTimeNow(SYSTEMTIME* now) { GetLocalTime(now); }

}  // namespace

CardRegisterPort DefaultCardPort() {
  return CardRegisterPort{P9080_ReadByte, P9080_WriteByte, P9080_IsAddrSpaceActive, SleepFor,
                          LocalTimeNow};
}
