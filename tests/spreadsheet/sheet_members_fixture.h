// What the sheet member suites share: a book and sheet in the full stand-in kit DLL (so that a test
// can look at the kit's side), members called in any of their four forms from one table, and the
// pattern's two refusals run over such a table: a sheet whose Handle is 0, and a kit without the
// one function a member calls.
#pragma once
#include <string>
#include <vector>

#include "contents_fixture.h"
#include "standin_fixtures.h"

// A member as host code reaches it, the kit function it calls and the byref variables it fills.
struct SheetMember {
  enum Form { Method, Getter, Setter, Assigns };
  Form form;
  const char* member;         // declaration, or property name
  std::vector<th::Arg> args;  // a setter's value, or an assigns form's arguments and then its value
  const char* entry;
  std::vector<th::Slot*> ints = {}, bools = {};  // byref outputs
};

class SheetMembersTest : public ContentsTest {
 protected:
  void SetUp() override {
    ContentsTest::SetUp();
    Bind(ZQV_KIT_FULL);
    book = NewBook(xml);
    sheet = AddSheet(book.get(), "Layout");
    ASSERT_TRUE(sheet);
  }
  void TearDown() override {
    kept_.clear();
    sheet = th::Obj();
    book = th::Obj();
    ContentsTest::TearDown();
  }

  // A String that lives until the end of the test, for tables of arguments.
  HostString Kept(const std::string& utf8) {
    kept_.push_back(S(utf8));
    return kept_.back().get();
  }

  th::Value Run(HostObject self, const SheetMember& m) {
    std::vector<th::Arg> args = m.args;
    switch (m.form) {
      case SheetMember::Method: return Call(self, m.member, args);
      case SheetMember::Getter: return host->Get(self, m.member);
      case SheetMember::Setter: host->Set(self, m.member, args.at(0)); return th::Value();
      case SheetMember::Assigns: {
        th::Arg value = args.back();
        args.pop_back();
        host->Assign(self, m.member, args, value);
        return th::Value();
      }
    }
    return th::Value();
  }

  // Byref variables that hold something before the call.
  static void Fill(const SheetMember& m) {
    for (th::Slot* s : m.ints) s->SetInt(77);
    for (th::Slot* s : m.bools) s->SetInt(1);
  }
  // A refused call: the neutral result, the outputs reset, nothing reached the kit.
  void ExpectRefused(const SheetMember& m, const th::Value& v, int32_t callsBefore) {
    EXPECT_EQ(v.Int(), 0);
    EXPECT_EQ(v.Double(), 0.0);
    EXPECT_TRUE(v.IsNil());
    for (th::Slot* s : m.ints) EXPECT_EQ(s->Int(), 0) << "an Integer output";
    for (th::Slot* s : m.bools) EXPECT_FALSE(s->Bool()) << "a Boolean output";
    EXPECT_EQ(KitCalls(), callsBefore) << "the kit was called";
  }

  void ExpectEachRefusesHandleZero(const std::vector<SheetMember>& members) {
    const int32_t handle = HandleOf(sheet.get());
    for (const SheetMember& m : members) {
      SCOPED_TRACE(m.member);
      SetHandle(sheet.get(), 0);
      Fill(m);
      const int32_t calls = KitCalls();
      th::Value v = Run(sheet.get(), m);
      EXPECT_EQ(Raised(), "NilObjectException: Object not initialized.");
      ExpectRefused(m, v, calls);
      SetHandle(sheet.get(), handle);
    }
  }

  // On linux32 the POSIX layer hides the one function from a kit that has all others; Windows'
  // own GetProcAddress cannot, so there the kit is one that has none of them.
  void ExpectEachNamesItsMissingEntry(const std::vector<SheetMember>& members) {
    const std::vector<HostObject> holders = {book.get(), sheet.get()};
#if defined(_WIN32)
    BindHiding(ZQV_KIT_ONLY_RELEASE, holders);
#endif
    for (const SheetMember& m : members) {
      SCOPED_TRACE(m.member);
#if !defined(_WIN32)
      posixwin::HideProcAddress(m.entry);
      BindHiding(ZQV_KIT_FULL, holders);
#endif
      Debugging(true);
      Fill(m);
      const int32_t calls = KitCalls();
      th::Value v = Run(sheet.get(), m);
      EXPECT_EQ(Raised(), "FunctionNotFoundException: _" + std::string(m.entry) + " missing");
      EXPECT_EQ(host->TakeDebugLines(), std::vector<std::string>{"ZQV Debug: _" + std::string(m.entry) + " is nil"});
      Debugging(false);
      ExpectRefused(m, v, calls);
    }
#if !defined(_WIN32)
    posixwin::HideProcAddress(nullptr);
#endif
    BindHiding(ZQV_KIT_FULL, holders);
  }

  // The registered names of a member list, without their parameters.
  static std::vector<std::string> Names(const std::vector<std::string>& declarations) {
    std::vector<std::string> names;
    for (const std::string& d : declarations) names.push_back(d.substr(0, d.find('(')));
    return names;
  }
  // Whether `list` holds `part` in the same relative order.
  static bool InOrder(const std::vector<std::string>& list, const std::vector<std::string>& part) {
    size_t at = 0;
    for (const std::string& p : part) {
      while (at < list.size() && list[at] != p) ++at;
      if (at++ >= list.size()) return false;
    }
    return true;
  }

  // The first sheet of a new book loaded from the book's saved bytes (the sheet keeps its book).
  th::Obj FirstSheetAfterSaveAndLoad() {
    th::Slot bytes;
    EXPECT_TRUE(Call(book.get(), decl::kSaveRaw, {bytes}).Bool());
    th::Obj loaded = NewBook(xml);
    EXPECT_TRUE(Call(loaded.get(), decl::kLoadRaw, {bytes.StringRef()}).Bool())
        << Utf8(host->Get(loaded.get(), "ErrorMessage"));
    return CallObject(loaded.get(), "Sheet", {0});
  }

  std::string ErrorText() { return Utf8(host->Get(book.get(), "ErrorMessage")); }
  SheetHandle KitSheet(HostObject s) {
    return reinterpret_cast<SheetHandle>(static_cast<uintptr_t>(static_cast<uint32_t>(HandleOf(s))));
  }

  bool xml = false;
  th::Obj book, sheet;

 private:
  std::vector<th::Str> kept_;
};

// A suite of such tests run on an XLS and on an XLSX book.
template <class Base>
class InBothFormats : public Base, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    this->xml = this->GetParam();
    Base::SetUp();
  }
};
inline std::string FormatName(const ::testing::TestParamInfo<bool>& p) { return p.param ? "Xlsx" : "Xls"; }
