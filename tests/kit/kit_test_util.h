// Small fixtures shared by the kit's tests: an owned book, temporary paths and text helpers.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "libxl_api.h"
#include "standin_fixtures.h"
#include "standin_stats.h"

extern "C" {
#define KIT_DECLARE(result, name, params) result XLAPI name params;
LIBXL_FUNCTIONS(KIT_DECLARE)
#undef KIT_DECLARE
}

// A book released when the test ends.
struct OwnedBook {
  BookHandle h;
  explicit OwnedBook(bool xml) : h(xml ? xlCreateXMLBookCW() : xlCreateBookCW()) {}
  ~OwnedBook() { xlBookReleaseW(h); }
  operator BookHandle() const { return h; }
  std::string Error() const { return xlBookErrorMessageW(h); }
};

inline std::u16string U16(const char* s) { return std::u16string(s, s + std::char_traits<char>::length(s)); }
inline std::string Narrow(const XLChar* s) {
  std::string r;
  for (; s && *s; ++s) r += char(*s);
  return r;
}

// A path in the temporary folder, of this process alone (flavours run side by side), removed
// when the test ends.
struct TempPath {
  std::filesystem::path path;
  static const std::string& Run() {
    static const std::string run = std::to_string(std::random_device()());
    return run;
  }
  explicit TempPath(const std::string& name)
      : path(std::filesystem::temp_directory_path() / ("zqv_kit_" + Run() + "_" + name)) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
  ~TempPath() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
  std::u16string u16() const { return path.u16string(); }
  bool exists() const { return std::filesystem::exists(path); }
};
