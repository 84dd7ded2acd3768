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

  // Binds the module to a kit DLL while `objects` hold kit handles. The module refuses to rebind
  // while any object holds one, so their handles are hidden for the rebinding and given back after;
  // tests do this only where every call that follows stops at an empty entry, or the kit is the same.
  void BindHiding(const char* dll, const std::vector<HostObject>& objects) {
    std::vector<int32_t> handles;
    for (HostObject o : objects) handles.push_back(HandleOf(o)), SetHandle(o, 0);
    Bind(dll);
    for (size_t i = 0; i < objects.size(); ++i) SetHandle(objects[i], handles[i]);
  }

  // A kit function of the full DLL, to look at what the module's calls left in the kit.
  template <class Fn>
  Fn Kit(const char* name) {
    Fn f = KitDllSymbol<Fn>(ZQV_KIT_FULL, name);
    EXPECT_NE(f, nullptr) << name;
    return f;
  }
  int32_t KitCalls() { return FullKitCounters().calls; }

  // A member call for ExpectEntryThenHandle: a property when `property` is set, else a method.
  struct MemberCall {
    HostObject self;
    std::string member;
    std::vector<th::Arg> args;
    std::string entry;  // the kit function whose entry it tests first
    bool property = false;
  };
  // Each call, first on objects whose Handle is 0: it raises "Object not initialized.", returns
  // its failure value and reaches no kit function; then with the module bound to a kit DLL without
  // entries: it raises its entry's FunctionNotFoundException after that entry's debug line. The
  // module starts bound to the full kit DLL and ends so; `book` holds the kit book of `objects`.
  void ExpectEntryThenHandle(HostObject book, const std::vector<HostObject>& objects,
                             const std::vector<MemberCall>& calls) {
    auto run = [&](const MemberCall& c, const std::string& raised) {
      SCOPED_TRACE(c.member);
      th::Value v = c.property ? host->Get(c.self, c.member) : Call(c.self, c.member, c.args);
      EXPECT_TRUE(v.IsNil());
      EXPECT_EQ(v.Int(), 0);
      EXPECT_EQ(Raised(), raised.empty() ? "FunctionNotFoundException: _" + c.entry + " missing" : raised);
      if (raised.empty()) {
        EXPECT_EQ(host->TakeDebugLines(), std::vector<std::string>{"ZQV Debug: _" + c.entry + " is nil"});
      }
    };
    std::vector<int32_t> handles;
    for (HostObject o : objects) handles.push_back(HandleOf(o)), SetHandle(o, 0);
    const int32_t kitCalls = KitCalls();
    for (const MemberCall& c : calls) run(c, "NilObjectException: Object not initialized.");
    EXPECT_EQ(KitCalls(), kitCalls) << "nothing reached the kit";
    for (size_t i = 0; i < objects.size(); ++i) SetHandle(objects[i], handles[i]);
    std::vector<HostObject> holders(objects);
    holders.push_back(book);
    BindHiding(ZQV_KIT_ONLY_RELEASE, holders);
    Debugging(true);
    for (const MemberCall& c : calls) run(c, "");
    Debugging(false);
    BindHiding(ZQV_KIT_FULL, holders);
  }
};
