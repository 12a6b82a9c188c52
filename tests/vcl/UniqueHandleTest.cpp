#include "UniqueHandle.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

bool IsOpen(HANDLE handle) {
  DWORD flags = 0;
  return GetHandleInformation(handle, &flags) != 0;
}

TEST(UniqueHandle, ClosesOnceWhenItsLastOwnerGoes) {
  HANDLE raw = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ASSERT_TRUE(IsOpen(raw));
  {
    UniqueHandle first(raw);
    UniqueHandle second(std::move(first));
    EXPECT_FALSE(first);
    EXPECT_EQ(raw, second.Get());
    UniqueHandle third;
    third = std::move(second);
    EXPECT_TRUE(IsOpen(raw));
  }
  EXPECT_FALSE(IsOpen(raw));

  // Released, it stays open for the new owner.
  HANDLE kept = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  { UniqueHandle owner(kept); EXPECT_EQ(kept, owner.Release()); }
  EXPECT_TRUE(IsOpen(kept));
  CloseHandle(kept);

  // What a failed CreateFileA hands back is no handle and is not closed.
  UniqueHandle failed(CreateFileA("C:\\no\\such\\folder\\x.log", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_FALSE(failed);
}

}  // namespace
