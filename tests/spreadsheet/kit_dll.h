// The stand-in kit DLLs as the tests see them: the same loaded copy that the module binds to, so
// that its counters tell what the module's calls did.
#pragma once
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "libxl_api.h"
#include "test_host.h"
#include "win.h"

// Fault switches of the POSIX layer (failing calls, hiding or emptying kit entries) exist on
// linux32 only.
#if defined(_WIN32)
#define REQUIRE_FAULT_SWITCHES() GTEST_SKIP() << "fault switches are linux32 only"
#else
#define REQUIRE_FAULT_SWITCHES() (void)0
#endif

// A path as Windows calls take it: th::NativePath's text, widened.
inline std::u16string WidePath(const std::string& path) {
  const std::string native = th::NativePath(path);
  return std::u16string(native.begin(), native.end());
}

// A name for a scratch file that no other test process uses at the same time.
inline std::string ProcessUnique(const std::string& name) {
  static const std::string tag = std::to_string(std::random_device{}() & 0xFFFFFF);
  return tag + "_" + name;
}

template <class Fn>
Fn KitDllSymbol(const std::string& dll, const char* name) {
  std::u16string wide = WidePath(dll);
  HMODULE module = LoadLibraryW(reinterpret_cast<LPCWSTR>(wide.c_str()));
  return module ? reinterpret_cast<Fn>(GetProcAddress(module, name)) : nullptr;
}

// Counters of the full stand-in kit DLL.
struct KitCounters {
  int32_t booksAlive, booksReleased, calls;
};
inline KitCounters FullKitCounters() {
  using Counter = int32_t(XLAPI*)();
  auto alive = KitDllSymbol<Counter>(ZQV_KIT_FULL, "xlStandinBooksAlive");
  auto released = KitDllSymbol<Counter>(ZQV_KIT_FULL, "xlStandinBooksReleased");
  auto calls = KitDllSymbol<Counter>(ZQV_KIT_FULL, "xlStandinCalls");
  return KitCounters{alive ? alive() : -1, released ? released() : -1, calls ? calls() : -1};
}

// A copy of the full kit DLL in which the export `name` cannot be found, for a member whose later
// entry is empty while its first is there: the name's last letter is raised by one wherever the
// name stands alone in the file (the export table keeps its order). The copy is made once per name
// beside the DLL; "" when the name is not in the file.
inline std::string KitDllWithout(const std::string& name) {
  const std::string full = th::NativePath(ZQV_KIT_FULL);
  const std::string extension = full.substr(full.rfind('.'));
  const std::string copy = th::NativePath(std::string(ZQV_BIN_DIR) + "/xlkit_without_" + name + extension);
  std::ifstream in(full, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string alone = std::string(1, '\0') + name + '\0';
  std::string renamed = alone;
  ++renamed[renamed.size() - 2];
  bool found = false;
  for (size_t at = bytes.find(alone); at != std::string::npos; at = bytes.find(alone, at + alone.size())) {
    bytes.replace(at, alone.size(), renamed);
    found = true;
  }
  if (!found) return "";
  // Written under a name of this process, then moved into place: another process may be loading it.
  const std::string scratch = copy + "." + ProcessUnique("part");
  std::ofstream(scratch, std::ios::binary) << bytes;
#if defined(_WIN32)
  std::remove(copy.c_str());  // a copy of an older build; fails while another process has it loaded
#endif
  if (std::rename(scratch.c_str(), copy.c_str()) != 0) std::remove(scratch.c_str());
  return copy;
}
