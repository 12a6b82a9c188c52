/*
 * Writes a DWORD and a string value under the current user with the raw API, then reads them back
 * through a read-only TRegistry, checking types, sizes, missing values, and that a wrong type or
 * an absent value throws.
 */
#include "Registry.h"

#include <gtest/gtest.h>

namespace {

TEST(Registry, ReadsTypedValuesAndRefusesOthers) {
  const char* path = "Software\\TqVclRegistryTest";
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                           nullptr));
  DWORD number = 7;
  RegSetValueExA(key, "N", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4);
  RegSetValueExA(key, "S", 0, REG_SZ, reinterpret_cast<const BYTE*>("text"), 5);
  RegCloseKey(key);

  TRegistry registry(KEY_READ);
  registry.RootKey = HKEY_CURRENT_USER;
  EXPECT_FALSE(registry.OpenKey("Software\\TqNoSuchKey", true));  // never creates
  HKEY probe = nullptr;
  EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\TqNoSuchKey", 0, KEY_READ, &probe));
  ASSERT_TRUE(registry.OpenKey(path, false));
  EXPECT_EQ(rdInteger, registry.GetDataType("N"));
  EXPECT_EQ(7, registry.ReadInteger("N"));
  EXPECT_STREQ("text", registry.ReadString("S").c_str());
  // The size counts the terminating zero: 4 characters of "text" plus 1.
  EXPECT_EQ(5, registry.GetDataSize("S"));
  EXPECT_EQ(-1, registry.GetDataSize("none"));
  EXPECT_EQ(rdUnknown, registry.GetDataType("none"));
  EXPECT_FALSE(registry.ValueExists("none"));
  EXPECT_THROW(registry.ReadString("N"), ERegistryException);
  EXPECT_THROW(registry.ReadInteger("none"), ERegistryException);
  char buffer[3] = {};
  // A binary read accepts a string value and copies only as many bytes as the buffer holds, here
  // "tex".
  EXPECT_EQ(3, registry.ReadBinaryData("S", buffer, 3));
  EXPECT_EQ('x', buffer[2]);
  registry.CloseKey();
  RegDeleteKeyA(HKEY_CURRENT_USER, path);
}

}  // namespace
