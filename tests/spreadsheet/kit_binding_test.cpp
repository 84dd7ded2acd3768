// The registration entry and the kit function table: what start-up registers, and rebinding the
// table to a kit DLL with the shared LoadLibrary members.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "kit_dll.h"
#include "module_fixture.h"

namespace {

// Both declarations name LoadLibrary, so the parameter type in the text is what tells the two
// overloads apart.
const char* const kLoadByPath = "LoadLibrary(Path as string) as boolean";
const char* const kLoadByFile = "LoadLibrary(File as FolderItem) as boolean";
const char* const kNewBook = "Constructor(xml as boolean = false)";

// Fixture for calling the module through the host. Every test starts from what start-up left and
// rebinds through the shared LoadLibrary when it needs another kit. The counters it reads belong
// to the full kit DLL, so they move only when that DLL does the work.
class KitBinding : public ModuleTest {
 protected:
  int KitBooksAlive() override { return FullKitCounters().booksAlive; }
  bool LoadLibrary(const std::string& path) {
    th::Str s = host->NewString(path);
    return host->CallShared("XLBookZQV", kLoadByPath, {s}).Bool();
  }
  void SetDebugging(bool on) { host->SetShared("XLBookZQV", "Debugging", on); }
  th::Obj NewBook(bool xml = false) { return host->New("XLBookZQV", kNewBook, {xml}); }
  // Int() is signed. Going through uint32_t keeps a handle with its top bit set from being
  // sign-extended where uintptr_t has 64 bits: -1 becomes 0xFFFFFFFF, not sixteen F digits.
  uintptr_t HandleOf(const th::Obj& book) { return static_cast<uint32_t>(host->Get(book.get(), "Handle").Int()); }

  // The binding lines of a LoadLibrary call: name -> whether a function was found.
  static bool FoundIn(const std::string& line) {
    // The pointer is the last word of the line, after the final space.
    std::string pointer = line.substr(line.rfind(' ') + 1);
    // A null pointer may print as "(nil)" or as zeros, depending on the C library. Skipping every
    // '0' and 'x' covers the second form: "0x0" leaves nothing and counts as not found, while
    // "0x7f10" stops at the '7' and counts as found.
    return pointer != "(nil)" && pointer.find_first_not_of("0x") != std::string::npos;
  }
};

TEST_F(KitBinding, StartUpRegistersTheClassesInOrderWithoutFaults) {
  std::vector<std::string> names;
  for (const th::RegisteredClass& c : host->Classes()) {
    names.push_back(c.name);
    EXPECT_EQ(c.dataSize % 16, 0u) << c.name;
    EXPECT_EQ(c.version, static_cast<uint32_t>(host->ReportedApiLevel().value_or(0))) << c.name;
  }
  const std::vector<std::string> expected = {"XLFilterColumnZQV", "XLAutoFilterZQV", "XLFormatZQV",
                                             "XLFontZQV",         "XLSheetZQV",      "XLBookZQV"};
  // Must be an ASSERT: the next line advances an iterator by expected.size(), which would run past
  // the end of a shorter list. Only this prefix is compared, so further classes may follow the
  // six.
  ASSERT_GE(names.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + expected.size()), expected);
  EXPECT_EQ(host->TakeDebugLines(), std::vector<std::string>{});  // the checks found nothing
  EXPECT_TRUE(host->CallShared("XLBookZQV", "LoadError as String").IsNil());
}

TEST_F(KitBinding, WrapperClassesStartWithTheirDirectFields) {
  for (const char* name : {"XLSheetZQV", "XLFormatZQV", "XLFontZQV", "XLAutoFilterZQV", "XLFilterColumnZQV"}) {
    const th::RegisteredClass* c = host->Class(name);
    ASSERT_NE(c, nullptr) << name;
    ASSERT_GE(c->properties.size(), 2u);
    EXPECT_EQ(c->properties[0], "Handle");
    EXPECT_EQ(c->properties[1], std::string(name) == "XLSheetZQV" ? "Book" : "Owner");
    const PropertyDefinition& handle = c->definition->properties[0];
    EXPECT_EQ(handle.getter, kDirectField);
    EXPECT_EQ(handle.setter, kDirectField);
    EXPECT_EQ(handle.param, 0u);
    const PropertyDefinition& owner = c->definition->properties[1];
    EXPECT_EQ(owner.getter, kDirectField);
    // With a getter but no setter the second property is read-only, unlike Handle, which tests
    // below overwrite from host code.
    EXPECT_EQ(owner.setter, nullptr);
    EXPECT_EQ(owner.param, 4u);
    const MethodDefinition* constructor = nullptr;
    // The whole declaration is compared, so only a constructor without a parameter list matches.
    for (uint32_t i = 0; i < c->definition->methodCount; ++i)
      if (std::string(c->definition->methods[i].declaration) == "Constructor") constructor = &c->definition->methods[i];
    ASSERT_NE(constructor, nullptr) << name;
    EXPECT_EQ(constructor->flags, 0x84u);
  }
}

TEST_F(KitBinding, WhatCannotBeLoadedLeavesTheTableAsItWas) {
  const std::string notADll = std::string(ZQV_BIN_DIR) + "/not_a_dll.txt";
  // The temporary stream is destroyed at the end of this statement, so the text is flushed and the
  // file closed before any load is tried.
  std::ofstream(notADll) << "plain text";
  struct Case {
    const char* what;
    std::function<bool()> load;
  } cases[] = {
      {"nil String", [&] { return host->CallShared("XLBookZQV", kLoadByPath, {nullptr}).Bool(); }},
      {"nil FolderItem", [&] { return host->CallShared("XLBookZQV", kLoadByFile, {nullptr}).Bool(); }},
      {"missing file", [&] { return LoadLibrary(std::string(ZQV_BIN_DIR) + "/no_such_kit.dll"); }},
      {"not a DLL", [&] { return LoadLibrary(notADll); }},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.load()) << c.what;
    // The book dies at the end of each round. If it lived on, the next load would be refused
    // because a kit book is held, and the case would no longer test its own reason for failing.
    th::Obj book = NewBook();  // the kit inside the module still answers
    EXPECT_NE(HandleOf(book), 0u) << c.what;
    EXPECT_TRUE(host->CallShared("XLBookZQV", "LoadError as String").IsNil());
  }
  EXPECT_TRUE(host->TakeExceptions().empty());
}

TEST_F(KitBinding, TheFullDllRebindsEveryEntryAndCallsReachIt) {
  SetDebugging(true);
  // Drops the lines collected so far, so that index 0 below is the first line of the LoadLibrary
  // call.
  host->TakeDebugLines();
  ASSERT_TRUE(LoadLibrary(ZQV_KIT_FULL));
  std::vector<std::string> lines = host->TakeDebugLines();
  // One line for the call itself plus one for each of the 281 table entries, at indices 1 to 281.
  ASSERT_EQ(lines.size(), 282u);
  EXPECT_EQ(lines[0], "ZQV Debug: rbLoadLibraryS");
  // rfind with position 0 can match only at the start, so this is a prefix test; the pointer after
  // the name varies from run to run.
  EXPECT_EQ(lines[1].rfind("ZQV Debug: xlCreateBookCW ", 0), 0u) << lines[1];
  EXPECT_EQ(lines[281].rfind("ZQV Debug: xlSheetRowHeightPxW ", 0), 0u) << lines[281];
  for (size_t i = 1; i < lines.size(); ++i) EXPECT_TRUE(FoundIn(lines[i])) << lines[i];

  SetDebugging(false);
  const KitCounters before = FullKitCounters();
  {
    // The inner scope ends the book's life before the second set of counters is read, which makes
    // the release visible there.
    th::Obj book = NewBook(true);
    EXPECT_NE(HandleOf(book), 0u);
    EXPECT_EQ(FullKitCounters().booksAlive, before.booksAlive + 1);
  }
  const KitCounters after = FullKitCounters();
  EXPECT_GT(after.calls, before.calls);
  EXPECT_EQ(after.booksAlive, before.booksAlive);
  EXPECT_EQ(after.booksReleased, before.booksReleased + 1);  // the destructor released it once
}

TEST_F(KitBinding, ADllWithoutReleaseIsBoundYetReportsFalse) {
  SetDebugging(true);
  host->TakeDebugLines();
  EXPECT_FALSE(LoadLibrary(ZQV_KIT_NO_RELEASE));
  std::vector<std::string> lines = host->TakeDebugLines();
  ASSERT_EQ(lines.size(), 282u);
  // Exactly one entry may be empty: the two sides agree when a function was found and the line is
  // not the one for xlBookReleaseW. The spaces around the name keep longer names containing it
  // from matching.
  for (size_t i = 1; i < lines.size(); ++i)
    EXPECT_EQ(FoundIn(lines[i]), lines[i].find(" xlBookReleaseW ") == std::string::npos) << lines[i];
  // A false result therefore has two meanings: a file that cannot be loaded leaves the old table
  // in place, while this DLL has already replaced it.
  th::Obj book = NewBook();  // made by the DLL; its destructor can release nothing
  EXPECT_NE(HandleOf(book), 0u);
}

TEST_F(KitBinding, ADllWithOnlyReleaseLeavesEveryOtherEntryEmpty) {
  // Release alone is enough for a true result; the missing entries show up only when they are
  // called. Debugging is still off here, so the load adds no binding lines.
  ASSERT_TRUE(LoadLibrary(ZQV_KIT_ONLY_RELEASE));
  SetDebugging(true);
  host->TakeDebugLines();
  th::Obj book = NewBook();
  EXPECT_EQ(HandleOf(book), 0u);
  std::vector<th::RaisedException> raised = host->TakeExceptions();
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].className, "FunctionNotFoundException");
  EXPECT_EQ(raised[0].message, "_xlCreateBookCW missing");
  EXPECT_EQ(host->TakeDebugLines(), std::vector<std::string>{"ZQV Debug: _xlCreateBookCW is nil"});
}

TEST_F(KitBinding, TwoSuccessfulLoadsBothBind) {
  EXPECT_TRUE(LoadLibrary(ZQV_KIT_NO_VERSION));
  th::Obj file = host->NewFolderItem(ZQV_KIT_FULL);
  EXPECT_TRUE(host->CallShared("XLBookZQV", kLoadByFile, {file}).Bool());
  // A non-zero handle would not tell which DLL made the book. The full DLL's own counter does.
  const KitCounters before = FullKitCounters();
  th::Obj book = NewBook();
  EXPECT_EQ(FullKitCounters().booksAlive, before.booksAlive + 1);  // the second DLL answers
}

TEST_F(KitBinding, RebindingIsRefusedWhileABookHoldsAKitBook) {
  ASSERT_TRUE(LoadLibrary(ZQV_KIT_FULL));
  th::Obj book = NewBook();
  SetDebugging(true);
  host->TakeDebugLines();
  EXPECT_FALSE(LoadLibrary(ZQV_KIT_NO_VERSION));
  // The entry line stands alone, without the 281 binding lines, so the refusal comes before any
  // entry is looked up.
  EXPECT_EQ(host->TakeDebugLines(), std::vector<std::string>{"ZQV Debug: rbLoadLibraryS"});  // nothing rebound
  SetDebugging(false);
  th::Obj other = NewBook();
  EXPECT_NE(HandleOf(other), 0u) << "still the full DLL";

  // Both handles are read before they are cleared, since the kit books can be released only if the
  // handles are put back.
  const int32_t handles[2] = {host->Get(book.get(), "Handle").Int(), host->Get(other.get(), "Handle").Int()};
  host->Set(book.get(), "Handle", 0);  // host code may drop the handle itself ...
  host->Set(other.get(), "Handle", 0);
  EXPECT_TRUE(LoadLibrary(ZQV_KIT_FULL));  // ... then nothing holds a kit book
  host->Set(book.get(), "Handle", handles[0]);  // the same DLL: its books are released by it
  host->Set(other.get(), "Handle", handles[1]);
}

// Sheets, formats and fonts hold handles of the kit that made them as much as books do.
TEST_F(KitBinding, RebindingIsRefusedWhileAnyObjectHoldsAHandleOfTheOldKit) {
  ASSERT_TRUE(LoadLibrary(ZQV_KIT_FULL));
  th::Obj book = NewBook();
  th::Obj sheet = host->Call(book.get(), "AddSheet(name as string = \"\", initSheet as XLSheetZQV = nil) as XLSheetZQV")
                      .TakeObject();
  th::Obj format = host->Call(book.get(), "AddFormat(initFormat as XLFormatZQV = nil) as XLFormatZQV", {nullptr}).TakeObject();
  th::Obj font = host->Call(book.get(), "AddFont(initFont as XLFontZQV = nil) as XLFontZQV", {nullptr}).TakeObject();
  const HostObject objects[] = {book.get(), sheet.get(), format.get(), font.get()};
  int32_t handles[4];
  for (int i = 0; i < 4; ++i) {
    handles[i] = host->Get(objects[i], "Handle").Int();
    ASSERT_NE(handles[i], 0);
  }
  // Each round leaves one object with its handle and clears the other three: with kept = 2 the
  // values are 0, 0, handles[2], 0. One sheet, format or font must be enough to block the load,
  // even with the book's handle gone.
  for (int kept = 0; kept < 4; ++kept) {
    SCOPED_TRACE(host->ClassOf(objects[kept]));
    for (int i = 0; i < 4; ++i) host->Set(objects[i], "Handle", i == kept ? handles[i] : 0);
    EXPECT_FALSE(LoadLibrary(ZQV_KIT_NO_VERSION));
  }
  // The last round left the font's handle set. With all four cleared the load succeeds although
  // the objects still exist, so it is the handles that block it.
  for (HostObject o : objects) host->Set(o, "Handle", 0);
  EXPECT_TRUE(LoadLibrary(ZQV_KIT_FULL));
  for (int i = 0; i < 4; ++i) host->Set(objects[i], "Handle", handles[i]);
}

// A book counts from its constructor on, even when the constructor raised: a handle host code
// writes into it later belongs to the kit bound then.
TEST_F(KitBinding, ABookWhoseConstructorRaisedStillCounts) {
  ASSERT_TRUE(LoadLibrary(ZQV_KIT_ONLY_RELEASE));
  th::Obj book = NewBook();
  ASSERT_EQ(host->TakeExceptions().size(), 1u);
  // The book from the failed constructor is still alive here but its handle is 0, so it does not
  // block this load.
  ASSERT_TRUE(LoadLibrary(ZQV_KIT_FULL));
  th::Obj donor = NewBook();
  const int32_t handle = host->Get(donor.get(), "Handle").Int();
  // The donor gives up the handle before the other book gets it, so the kit book has one holder
  // and is released once.
  host->Set(donor.get(), "Handle", 0);
  host->Set(book.get(), "Handle", handle);
  EXPECT_FALSE(LoadLibrary(ZQV_KIT_NO_VERSION));
  const KitCounters before = FullKitCounters();
  // Dropping the last reference runs the destructor. The full DLL's count falls by one, which
  // shows that the refused load left its release function bound.
  book = th::Obj();
  EXPECT_EQ(FullKitCounters().booksAlive, before.booksAlive - 1) << "released by the kit that made it";
}

}  // namespace
