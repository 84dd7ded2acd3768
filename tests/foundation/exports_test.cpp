// The module exports REALPluginMain and nothing else: read from the built file's own tables (the
// PE export directory of the DLL, the dynamic symbol table of the .so).
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "test_host.h"

namespace {

// Binary mode matters: text mode on Windows would translate line ends and shift the offsets. A
// file that cannot be opened gives an empty vector, which the size check in the test catches.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(th::NativePath(path), std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Holds a reference, so the vector must outlive it.
struct Image {
  const std::vector<uint8_t>& bytes;
  template <typename T>
  T At(size_t offset) const {
    // Copied rather than cast, since file offsets need not be aligned for T. A read past the end
    // is recorded as a failure and gives zero, so parsing goes on with a defined value.
    T v{};
    if (offset + sizeof(T) <= bytes.size()) std::memcpy(&v, bytes.data() + offset, sizeof(T));
    else ADD_FAILURE() << "read past the end of the file at " << offset;
    return v;
  }
  std::string Text(size_t offset) const {
    std::string s;
    while (offset < bytes.size() && bytes[offset]) s += static_cast<char>(bytes[offset++]);
    return s;
  }
};

#if defined(_WIN32)
// Names of the PE export directory; `functions` gets its address count.
std::vector<std::string> PeExports(const Image& f, uint32_t* functions) {
  const uint32_t pe = f.At<uint32_t>(0x3C);
  EXPECT_EQ(f.At<uint32_t>(pe), 0x00004550u) << "PE signature";
  const uint16_t sections = f.At<uint16_t>(pe + 6);
  const uint16_t optionalSize = f.At<uint16_t>(pe + 20);
  // The optional header follows the four signature bytes and the 20 bytes of the file header.
  const uint32_t optional = pe + 24;
  EXPECT_EQ(f.At<uint16_t>(optional), 0x10B) << "a 32-bit image";
  // The export directory is the first data directory, 96 bytes in for a 32-bit image only, hence
  // the check above.
  const uint32_t exportRva = f.At<uint32_t>(optional + 96);
  // Directory entries hold addresses in the loaded image, not file positions. With a section at
  // 0x2000 stored at 0x600, RVA 0x2010 is found at 0x610.
  auto fileOffset = [&](uint32_t rva) -> size_t {
    for (uint16_t i = 0; i < sections; ++i) {
      const uint32_t s = optional + optionalSize + 40u * i;
      const uint32_t va = f.At<uint32_t>(s + 12), size = f.At<uint32_t>(s + 16), raw = f.At<uint32_t>(s + 20);
      if (rva >= va && rva < va + size) return raw + (rva - va);
    }
    ADD_FAILURE() << "RVA " << rva << " in no section";
    return 0;
  };
  std::vector<std::string> names;
  // Without an export directory `functions` is left alone, so the caller has to initialize it.
  if (!exportRva) return names;
  const size_t dir = fileOffset(exportRva);
  *functions = f.At<uint32_t>(dir + 20);
  const uint32_t count = f.At<uint32_t>(dir + 24);
  const size_t nameTable = fileOffset(f.At<uint32_t>(dir + 32));
  for (uint32_t i = 0; i < count; ++i) names.push_back(f.Text(fileOffset(f.At<uint32_t>(nameTable + 4 * i))));
  return names;
}

#else
// Defined global and weak symbols of the ELF dynamic symbol table.
std::vector<std::string> ElfExports(const Image& f) {
  EXPECT_EQ(f.At<uint32_t>(0), 0x464C457Fu) << "ELF signature";
  EXPECT_EQ(f.At<uint8_t>(4), 1) << "a 32-bit object";
  const uint32_t shoff = f.At<uint32_t>(0x20);
  const uint16_t shentsize = f.At<uint16_t>(0x2E), shnum = f.At<uint16_t>(0x30);
  std::vector<std::string> names;
  for (uint16_t i = 0; i < shnum; ++i) {
    const size_t sh = shoff + size_t(shentsize) * i;
    if (f.At<uint32_t>(sh + 4) != 11) continue;  // SHT_DYNSYM
    const uint32_t offset = f.At<uint32_t>(sh + 16), size = f.At<uint32_t>(sh + 20);
    const uint32_t link = f.At<uint32_t>(sh + 24), entsize = f.At<uint32_t>(sh + 36);
    // The linked section holds the names; this is its file offset, to which each symbol's name
    // offset is added.
    const uint32_t strings = f.At<uint32_t>(shoff + size_t(shentsize) * link + 16);
    // An entry size of zero would never advance, so it ends the loop at once.
    for (uint32_t at = offset; entsize && at + entsize <= offset + size; at += entsize) {
      // The binding is the upper four bits: 1 is global, 2 is weak.
      const uint8_t bind = f.At<uint8_t>(at + 12) >> 4;
      const uint16_t section = f.At<uint16_t>(at + 14);
      if (section == 0 || (bind != 1 && bind != 2)) continue;  // undefined, or local
      names.push_back(f.Text(strings + f.At<uint32_t>(at)));
    }
  }
  return names;
}

#endif

TEST(Exports, OnlyREALPluginMain) {
  const std::vector<uint8_t> bytes = ReadFile(ZQV_MODULE_PATH);
  ASSERT_GT(bytes.size(), 64u) << ZQV_MODULE_PATH;
  const Image image{bytes};
#if defined(_WIN32)
  uint32_t functions = 0;
  EXPECT_EQ(PeExports(image, &functions), std::vector<std::string>{"REALPluginMain"});
  // A function exported by ordinal alone has no name to list but still raises the address count.
  EXPECT_EQ(functions, 1u);
#else
  EXPECT_EQ(ElfExports(image), std::vector<std::string>{"REALPluginMain"});
#endif
}

}  // namespace
