// The four plug-in driver files as Windows will load them: 64-bit, native
// subsystem, entry point set, imports from the kernel and HAL only, and a PE
// checksum that matches (the loader refuses a driver whose checksum is wrong).
#include <windows.h>
#include <imagehlp.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// Read by relative name from the current folder, so the tests must run where the drivers are
// built.
const char* const Drivers[] = {"TQ38V1.sys", "TQ38V2.sys", "TQ58V1.sys", "TQ58V2.sys"};

// Reads the whole file; a missing file gives an empty vector, which the size assertion then stops.
std::vector<char> ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// The file offset of a relative virtual address, or 0 when no section has it.
size_t FileOffset(const IMAGE_NT_HEADERS64& nt, const std::vector<char>& image, DWORD rva) {
  // The section table follows the optional header; the macro finds it from the header's own size
  // field.
  const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(&nt);
  for (WORD i = 0; i < nt.FileHeader.NumberOfSections; ++i, ++section) {
    // A VirtualSize of 0 falls back to the raw size, so such a section still covers its addresses.
    const DWORD size = section->Misc.VirtualSize ? section->Misc.VirtualSize : section->SizeOfRawData;
    if (rva >= section->VirtualAddress && rva < section->VirtualAddress + size) {
      // E.g. section at 0x1000 with raw data at 0x400: rva 0x1234 gives file offset 0x634.
      const size_t offset = rva - section->VirtualAddress + section->PointerToRawData;
      // An offset past the end of the file is reported as 0, like an address no section holds;
      // offset 0 is the DOS header and is never a real target.
      return offset < image.size() ? offset : 0;
    }
  }
  return 0;
}

// Returns the lower-cased name of each imported module, walking the import descriptors until the
// one with no name. A name that cannot be placed adds "<bad name>", which the allowed-modules
// check then rejects.
std::set<std::string> ImportedModules(const IMAGE_NT_HEADERS64& nt, const std::vector<char>& image) {
  std::set<std::string> modules;
  const IMAGE_DATA_DIRECTORY& directory =
      nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  size_t offset = FileOffset(nt, image, directory.VirtualAddress);
  if (!offset) return modules;
  // The loop stops at the end of the file even if no terminating descriptor is found.
  for (; offset + sizeof(IMAGE_IMPORT_DESCRIPTOR) <= image.size();
       offset += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
    IMAGE_IMPORT_DESCRIPTOR descriptor;
    std::memcpy(&descriptor, &image[offset], sizeof descriptor);
    if (!descriptor.Name) break;
    const size_t name = FileOffset(nt, image, descriptor.Name);
    if (!name) {
      modules.insert("<bad name>");
      break;
    }
    // strnlen stops at the end of the file when a name has no terminating zero.
    std::string text(&image[name], strnlen(&image[name], image.size() - name));
    // Lower case makes "NTOSKRNL.EXE" and "ntoskrnl.exe" compare equal.
    for (char& c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    modules.insert(text);
  }
  return modules;
}

TEST(KpImage, DriversAreNative64BitImagesWithAValidChecksum) {
  for (const char* driver : Drivers) {
    SCOPED_TRACE(driver);
    const std::vector<char> image = ReadFile(driver);
    ASSERT_GT(image.size(), sizeof(IMAGE_DOS_HEADER)) << "built into the bin folder?";
    IMAGE_DOS_HEADER dos;
    std::memcpy(&dos, image.data(), sizeof dos);
    ASSERT_EQ(IMAGE_DOS_SIGNATURE, dos.e_magic);
    // The NT headers must lie wholly inside the file before they are read in place below.
    ASSERT_LT(size_t(dos.e_lfanew) + sizeof(IMAGE_NT_HEADERS64), image.size());
    const auto& nt = *reinterpret_cast<const IMAGE_NT_HEADERS64*>(&image[dos.e_lfanew]);
    ASSERT_EQ(DWORD(IMAGE_NT_SIGNATURE), nt.Signature);
    EXPECT_EQ(IMAGE_FILE_MACHINE_AMD64, nt.FileHeader.Machine);
    EXPECT_EQ(IMAGE_NT_OPTIONAL_HDR64_MAGIC, nt.OptionalHeader.Magic);
    EXPECT_EQ(IMAGE_SUBSYSTEM_NATIVE, nt.OptionalHeader.Subsystem);
    EXPECT_NE(0u, nt.OptionalHeader.AddressOfEntryPoint);
    // The kernel loads a driver wherever it finds room.
    EXPECT_EQ(0, nt.FileHeader.Characteristics & IMAGE_FILE_RELOCS_STRIPPED);
    EXPECT_NE(0u, nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_BASERELOC].Size);

    const std::set<std::string> allowed = {"ntoskrnl.exe", "hal.dll"};
    const std::set<std::string> modules = ImportedModules(nt, image);
    EXPECT_TRUE(modules.count("ntoskrnl.exe"));
    for (const std::string& module : modules) EXPECT_TRUE(allowed.count(module)) << module;

    DWORD headerSum = 0, computed = 0;
    // Reads the checksum stored in the header and computes the file's real one.
    ASSERT_EQ(DWORD(CHECKSUM_SUCCESS),
              MapFileAndCheckSumA(const_cast<char*>(driver), &headerSum, &computed));
    EXPECT_NE(0u, headerSum);
    EXPECT_EQ(computed, headerSum);
    // The sum read by the library must equal the one parsed here from the same header.
    EXPECT_EQ(nt.OptionalHeader.CheckSum, headerSum);
  }
}

// A driver whose last byte is changed must fail the checksum comparison, showing that the
// comparison can fail at all.
TEST(KpImage, ChecksumComparisonSeesAChangedByte) {
  std::vector<char> image = ReadFile(Drivers[0]);
  ASSERT_GT(image.size(), 1024u);
  // XOR with a nonzero value always changes the byte.
  image[image.size() - 1] ^= 0x5A;
  const char* copy = "kpimage-changed.sys";
  {
    std::ofstream out(copy, std::ios::binary);
    out.write(image.data(), static_cast<std::streamsize>(image.size()));
  }
  DWORD headerSum = 0, computed = 0;
  ASSERT_EQ(DWORD(CHECKSUM_SUCCESS), MapFileAndCheckSumA(const_cast<char*>(copy), &headerSum, &computed));
  EXPECT_NE(computed, headerSum);
  DeleteFileA(copy);
}

}  // namespace
