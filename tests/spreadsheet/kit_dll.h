// The stand-in kit DLLs as the tests see them: the same loaded copy that the module binds to, so
// that its counters tell what the module's calls did.
#pragma once
#include <cstdint>
#include <random>
#include <string>

#include "libxl_api.h"
#include "test_host.h"
#include "win.h"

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
