#pragma once
// The IRIG set-up that both operator programs fill and both card libraries
// accept; it crosses the library boundary by pointer, so its layout is fixed.
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct IrigSetupRecord {
  int32_t SourceFormat;     // 0 IRIG B, 1 IRIG A, 2 IRIG G
  uint8_t SourceExternal;   // nonzero: follow the external time code
  uint8_t FlywheelEnabled;  // nonzero: flywheel on
  uint8_t alignment[2];     // not read
  int32_t GeneratorFormat;  // generator format code 0..2 (cards with a generator)
  uint8_t reserved[8];      // not read
};
#pragma pack(pop)

static_assert(sizeof(IrigSetupRecord) == 20, "IrigSetupRecord is 20 bytes");
static_assert(offsetof(IrigSetupRecord, SourceFormat) == 0, "SourceFormat at 0");
static_assert(offsetof(IrigSetupRecord, SourceExternal) == 4, "SourceExternal at 4");
static_assert(offsetof(IrigSetupRecord, FlywheelEnabled) == 5, "FlywheelEnabled at 5");
static_assert(offsetof(IrigSetupRecord, GeneratorFormat) == 8, "GeneratorFormat at 8");
static_assert(offsetof(IrigSetupRecord, reserved) == 12, "reserved at 12");
