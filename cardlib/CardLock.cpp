#include "CardLock.h"

#include <cstdio>

#include "LogFrontEnds.h"

namespace {

constexpr int32_t kLoggedFailures = 10;

}  // namespace

HANDLE CreateCardMutex(const char* prefix, int card) {
  char name[48];
  std::snprintf(name, sizeof name, "%s%d_IO_MUTEX", prefix, card);
  return CreateMutexA(nullptr, FALSE, name);
}

CardLock::CardLock(HANDLE mutex, DWORD waitMs, int card, int32_t* failureCount) {
  const DWORD wait = mutex ? WaitForSingleObject(mutex, waitMs) : WAIT_FAILED;
  if (wait == WAIT_OBJECT_0) {
    held_ = mutex;
    return;
  }
  // The wait made us the owner of an abandoned mutex: give it back so that
  // the card is not locked for good.
  if (wait == WAIT_ABANDONED) ReleaseMutex(mutex);
  if (!failureCount) return;
  const int32_t previous = (*failureCount)++;
  if (previous < kLoggedFailures)
    LogInfoText(wait == WAIT_ABANDONED ? "Tq26 Mutex was abandoned by its owner." : "Tq26 Mutex is locked.",
                2700 + card, false);
}

CardLock::~CardLock() {
  if (held_) ReleaseMutex(held_);
}
