// What the book-contents and cell suites share: books and sheets made as host code makes them,
// calls by declaration, the one exception a call raised, and the module bound to a stand-in kit DLL
// when a test needs to look at the kit's side.
#pragma once
#include <string>
#include <vector>

#include "kit_dll.h"
#include "module_fixture.h"

// Declarations with overloads, as registered.
namespace decl {
constexpr const char* kAddSheet = "AddSheet(name as string = \"\", initSheet as XLSheetZQV = nil) as XLSheetZQV";
constexpr const char* kInsertSheet =
    "InsertSheet(index as integer, name as string = \"\", initSheet as XLSheetZQV = nil) as XLSheetZQV";
constexpr const char* kPackDate = "PackDate(d as date) as double";
constexpr const char* kPackDateParts =
    "PackDate(year as integer, month as integer, day as integer, hour as integer = 0, min as integer = 0, sec as "
    "integer = 0, msec as integer = 0) as double";
constexpr const char* kUnpackDate = "UnpackDate(Value as double) as date";
constexpr const char* kPackColor = "PackColor(ColorValue as color) as integer";
constexpr const char* kPackColorParts = "PackColor(red as integer, green as integer, blue as integer) as integer";
constexpr const char* kUnpackColor = "UnpackColor(ColorValue as integer) as color";
constexpr const char* kUnpackColorParts =
    "UnpackColor(ColorValue as integer, byref red as integer, byref green as integer, byref blue as integer)";
constexpr const char* kSaveRaw = "SaveRaw(byref data as string) as boolean";
constexpr const char* kLoadRaw = "LoadRaw(data as string) as boolean";
constexpr const char* kWriteNumber =
    "WriteNumber(row as integer, col as integer, value as double, format as XLFormatZQV = nil) as boolean";
constexpr const char* kWriteString =
    "WriteString(row as integer, col as integer, value as string, format as XLFormatZQV = nil) as boolean";
constexpr const char* kReadString = "ReadString(row as integer, col as integer) as string";
constexpr const char* kReadStringFormat =
    "ReadString(row as integer, col as integer, byref format as XLFormatZQV) as string";
constexpr const char* kReadNumber = "ReadNumber(row as integer, col as integer) as double";
constexpr const char* kReadNumberFormat =
    "ReadNumber(row as integer, col as integer, byref format as XLFormatZQV) as double";
constexpr const char* kReadDate = "ReadDate(row as integer, col as integer) as date";
constexpr const char* kReadDateFormat = "ReadDate(row as integer, col as integer, byref format as XLFormatZQV) as date";
constexpr const char* kCellFormat = "CellFormat(row as integer, col as integer) as XLFormatZQV";
constexpr const char* kLoadLibrary = "LoadLibrary(Path as string) as boolean";
}  // namespace decl

class ContentsTest : public ModuleTest {
 protected:
  // Bound to the full stand-in kit DLL from the start, so that the fixture counts the kit books.
  void SetUp() override {
    ModuleTest::SetUp();
    if (!HasFatalFailure()) Bind(ZQV_KIT_FULL);
  }
  int KitBooksAlive() override { return FullKitCounters().booksAlive; }
  th::Value Call(HostObject self, const std::string& declaration, std::vector<th::Arg> args = {}) {
    return host->Call(self, declaration, std::move(args));
  }
  th::Obj CallObject(HostObject self, const std::string& declaration, std::vector<th::Arg> args = {}) {
    return Call(self, declaration, std::move(args)).TakeObject();
  }
  th::Str S(const std::string& utf8) { return host->NewString(utf8); }
  std::string Utf8(const th::Value& v) { return host->Utf8(v.StringRef()); }

  th::Obj NewBook(bool xml = false) { return host->New("XLBookZQV", "Constructor(xml as boolean = false)", {xml}); }
  th::Obj AddSheet(HostObject book, const std::string& name = "") {
    th::Str n = S(name);
    return CallObject(book, decl::kAddSheet, {n});
  }
  th::Obj AddFormat(HostObject book, HostObject initFormat = nullptr) {
    return CallObject(book, "AddFormat", {initFormat});
  }

  int32_t HandleOf(HostObject object) { return host->Get(object, "Handle").Int(); }
  void SetHandle(HostObject object, int32_t handle) { host->Set(object, "Handle", handle); }

  // What the calls since the last look raised, as "Class: message", one per line; "" for nothing.
  std::string Raised() {
    std::string all;
    for (const th::RaisedException& e : host->TakeExceptions())
      all += (all.empty() ? "" : "\n") + e.className + ": " + e.message.value_or("(nil)");
    return all;
  }

  void Debugging(bool on) {
    host->SetShared("XLBookZQV", "Debugging", on);
    host->TakeDebugLines();
  }

  // Binds the module to a stand-in kit DLL (before any book holds a kit book).
  void Bind(const char* dll) {
    th::Str path = S(th::NativePath(dll));
    ASSERT_TRUE(host->CallShared("XLBookZQV", decl::kLoadLibrary, {path}).Bool()) << dll;
  }

  // A kit function of the full DLL, to look at what the module's calls left in the kit.
  template <class Fn>
  Fn Kit(const char* name) {
    Fn f = KitDllSymbol<Fn>(ZQV_KIT_FULL, name);
    EXPECT_NE(f, nullptr) << name;
    return f;
  }
  int32_t KitCalls() { return FullKitCounters().calls; }
};
