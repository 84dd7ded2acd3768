// Wrapper objects and the member pattern as every member shares it: the order of the tests, the
// handle host code can write, owner locks, and what a wrapper's destructor leaves alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit_dll.h"
#include "module_fixture.h"

namespace {

const char* const kAddSheet = "AddSheet(name as string = \"\", initSheet as XLSheetZQV = nil) as XLSheetZQV";
const char* const kWriteString =
    "WriteString(row as integer, col as integer, value as string, format as XLFormatZQV = nil) as boolean";
const char* const kReadString = "ReadString(row as integer, col as integer) as string";

class Wrappers : public ModuleTest {
 protected:
  int KitBooksAlive() override { return FullKitCounters().booksAlive; }
  th::Obj NewBook() { return host->New("XLBookZQV", "Constructor(xml as boolean = false)", {false}); }
  th::Obj AddSheet(const th::Obj& book) { return host->Call(book.get(), kAddSheet).TakeObject(); }
  bool Write(const th::Obj& sheet, const char* text) {
    th::Str s = host->NewString(text);
    return host->Call(sheet.get(), kWriteString, {0, 0, s}).Bool();
  }
  std::vector<std::string> Raised() {
    std::vector<std::string> out;
    for (const th::RaisedException& e : host->TakeExceptions()) out.push_back(e.className + ": " + e.message.value_or("(nil)"));
    return out;
  }
};

TEST_F(Wrappers, AHandleWrittenAsZeroRefusesEveryMemberUntilItIsWrittenBack) {
  th::Obj book = NewBook();
  th::Obj sheet = AddSheet(book);
  ASSERT_TRUE(sheet);
  const int32_t handle = host->Get(sheet.get(), "Handle").Int();
  ASSERT_NE(handle, 0);

  host->Set(sheet.get(), "Handle", 0);
  EXPECT_FALSE(Write(sheet, "x"));
  EXPECT_TRUE(host->Call(sheet.get(), kReadString, {0, 0}).IsNil());
  EXPECT_EQ(Raised(), (std::vector<std::string>{"NilObjectException: Object not initialized.",
                                                "NilObjectException: Object not initialized."}));

  host->Set(sheet.get(), "Handle", handle);
  EXPECT_TRUE(Write(sheet, "back"));
  EXPECT_EQ(host->Utf8(host->Call(sheet.get(), kReadString, {0, 0}).StringRef()), "back");
  EXPECT_TRUE(Raised().empty());
}

TEST_F(Wrappers, TheEntryIsTestedBeforeTheHandle) {
  ASSERT_TRUE(host->CallShared("XLBookZQV", "LoadLibrary(Path as string) as boolean", {host->NewString(ZQV_KIT_FULL)}).Bool());
  th::Obj book = NewBook();
  th::Obj sheet = AddSheet(book);
  const int32_t bookHandle = host->Get(book.get(), "Handle").Int();
  const int32_t sheetHandle = host->Get(sheet.get(), "Handle").Int();
  // The table may be rebound only once no object holds a handle of the old kit.
  host->Set(book.get(), "Handle", 0);
  host->Set(sheet.get(), "Handle", 0);
  ASSERT_TRUE(host->CallShared("XLBookZQV", "LoadLibrary(Path as string) as boolean", {host->NewString(ZQV_KIT_ONLY_RELEASE)})
                  .Bool());
  EXPECT_FALSE(Write(sheet, "x"));
  EXPECT_EQ(Raised(), std::vector<std::string>{"FunctionNotFoundException: _xlSheetWriteStrW missing"});
  ASSERT_TRUE(host->CallShared("XLBookZQV", "LoadLibrary(Path as string) as boolean", {host->NewString(ZQV_KIT_FULL)}).Bool());
  host->Set(book.get(), "Handle", bookHandle);  // released by the kit that made it
  host->Set(sheet.get(), "Handle", sheetHandle);
}

TEST_F(Wrappers, ASheetKeepsItsBookAliveAndItsDestructorReleasesNothing) {
  const std::string fullKit = ZQV_KIT_FULL;
  ASSERT_TRUE(host->CallShared("XLBookZQV", "LoadLibrary(Path as string) as boolean", {host->NewString(fullKit)}).Bool());
  const KitCounters start = FullKitCounters();
  th::Obj sheet;
  {
    th::Obj book = NewBook();
    sheet = AddSheet(book);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(host->RefCount(book.get()), 2);  // the test's reference and the sheet's lock
  }
  // The host code's last reference is gone; the sheet's lock keeps the book and its kit book.
  th::Value book = host->Get(sheet.get(), "Book");
  ASSERT_FALSE(book.IsNil());
  EXPECT_EQ(host->ClassOf(book.ObjectRef()), "XLBookZQV");
  EXPECT_TRUE(Write(sheet, "still here"));
  EXPECT_EQ(FullKitCounters().booksReleased, start.booksReleased);

  th::Obj again = host->Call(book.ObjectRef(), "Sheet(index as integer) as XLSheetZQV", {0}).TakeObject();
  ASSERT_TRUE(again);
  EXPECT_EQ(host->Get(again.get(), "Handle").Int(), host->Get(sheet.get(), "Handle").Int());
  again = th::Obj();  // a wrapper's destructor leaves the kit sheet in its book
  EXPECT_EQ(host->Call(book.ObjectRef(), "SheetCount as integer").Int(), 1);
  EXPECT_EQ(host->Utf8(host->Call(sheet.get(), kReadString, {0, 0}).StringRef()), "still here");

  book = th::Value();
  sheet = th::Obj();  // the last lock goes, and with it the book
  EXPECT_EQ(FullKitCounters().booksReleased, start.booksReleased + 1);
  EXPECT_EQ(FullKitCounters().booksAlive, start.booksAlive);
}

}  // namespace
