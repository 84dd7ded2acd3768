// Host code may write any Integer into Handle, also the handle of another object of the same class.
// An object made through such a Handle stands for what the kit made from that handle, and goes
// stale when the kit frees it; a kit book two book objects hold is released once, by the last.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "contents_fixture.h"

namespace {

using ReleaseFn = void(XLAPI*)(BookHandle);

class WrittenHandles : public ContentsTest {
 protected:
  th::Obj Filter(HostObject sheet) { return host->Get(sheet, "AutoFilter").TakeObject(); }
  th::Obj Column(HostObject filter, int32_t col) { return CallObject(filter, "Column", {col}); }

  // The book's own bytes, loaded back into it: everything it held is replaced.
  void Reload(HostObject book, const char* how) {
    th::Slot bytes;
    ASSERT_TRUE(Call(book, decl::kSaveRaw, {bytes}).Bool());
    ASSERT_TRUE(Call(book, how, {bytes.StringRef()}).Bool()) << how;
  }

  // Releases a kit book that no object holds any more, as host code that wrote Handle leaves it.
  void ReleaseOrphan(int32_t handle) {
    Kit<ReleaseFn>("xlBookReleaseW")(reinterpret_cast<BookHandle>(static_cast<uintptr_t>(handle)));
  }
};

// s1.Handle = s2.Handle, then s1.AutoFilter: the filter is s2's, and goes with it, whatever s1's
// Handle says by then.
TEST_F(WrittenHandles, AFilterMadeThroughACopiedSheetHandleGoesWithThatSheetsFilter) {
  struct Case {
    const char* what;
    std::function<void(HostObject book, HostObject s2)> drop;
  } cases[] = {
      {"RemoveFilter", [&](HostObject, HostObject s2) { Call(s2, "RemoveFilter"); }},
      {"DelSheet", [&](HostObject book, HostObject) { EXPECT_TRUE(Call(book, "DelSheet", {1}).Bool()); }},
      {"LoadRaw", [&](HostObject book, HostObject) { Reload(book, decl::kLoadRaw); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    th::Obj book = NewBook();
    th::Obj s1 = AddSheet(book.get(), "A"), s2 = AddSheet(book.get(), "B");
    th::Obj own = Filter(s1.get());
    const int32_t h1 = HandleOf(s1.get());
    SetHandle(s1.get(), HandleOf(s2.get()));
    th::Obj borrowed = Filter(s1.get());
    th::Obj column = Column(borrowed.get(), 0);
    ASSERT_TRUE(borrowed && column);
    SetHandle(s1.get(), h1);
    if (std::string(c.what) != "LoadRaw") {
      c.drop(book.get(), s2.get());
      EXPECT_NE(HandleOf(own.get()), 0) << "s1's own filter stays";
      EXPECT_NE(HandleOf(s1.get()), 0);
    } else {
      c.drop(book.get(), s2.get());
    }
    EXPECT_EQ(HandleOf(borrowed.get()), 0);
    EXPECT_EQ(HandleOf(column.get()), 0);
    const int32_t calls = KitCalls();
    EXPECT_EQ(host->Get(borrowed.get(), "ColumnSize").Int(), 0);
    EXPECT_EQ(Raised(), "NilObjectException: Object not initialized.");
    EXPECT_EQ(KitCalls(), calls);
  }
}

// s1.Handle = s2.Handle, then whatever frees s2's kit sheet: s1 holds the freed handle and goes
// stale with it, also when s2 is of another book.
TEST_F(WrittenHandles, ASheetHoldingACopiedHandleGoesWhenThatSheetGoes) {
  struct Case {
    const char* what;
    bool otherBook;
    std::function<void(HostObject book2, int32_t s2Index)> drop;
  } cases[] = {
      {"DelSheet", false, [&](HostObject book2, int32_t i) { EXPECT_TRUE(Call(book2, "DelSheet", {i}).Bool()); }},
      {"DelSheet of another book", true,
       [&](HostObject book2, int32_t i) { EXPECT_TRUE(Call(book2, "DelSheet", {i}).Bool()); }},
      {"LoadRaw of another book", true, [&](HostObject book2, int32_t) { Reload(book2, decl::kLoadRaw); }},
      {"LoadRawMT of another book", true,
       [&](HostObject book2, int32_t) { Reload(book2, "LoadRawMT(data as string) as boolean"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    th::Obj book1 = NewBook(), other = NewBook();
    HostObject book2 = c.otherBook ? other.get() : book1.get();
    th::Obj s1 = AddSheet(book1.get(), "A");
    th::Obj first = AddSheet(book2, "first"), s2 = AddSheet(book2, "B");
    th::Obj kept = AddSheet(book1.get(), "C");
    SetHandle(s1.get(), HandleOf(s2.get()));
    th::Slot format;  // a format read through s1 belongs to s2's book
    th::Str x = S("x");
    th::Obj written = AddFormat(book2);
    ASSERT_TRUE(Call(s2.get(), decl::kWriteString, {0, 0, x, written}).Bool());
    Call(s1.get(), decl::kReadStringFormat, {0, 0, format});
    ASSERT_NE(format.ObjectRef(), nullptr);
    c.drop(book2, c.otherBook ? 1 : 2);
    EXPECT_EQ(HandleOf(s1.get()), 0);
    EXPECT_EQ(HandleOf(s2.get()), 0);
    EXPECT_FALSE(Call(s1.get(), decl::kWriteNumber, {0, 0, 1.0}).Bool());
    EXPECT_EQ(Raised(), "NilObjectException: Object not initialized.");
    EXPECT_NE(HandleOf(kept.get()), 0) << "book1's other sheet";
    EXPECT_EQ(HandleOf(format.ObjectRef()) == 0, std::string(c.what).find("Load") != std::string::npos)
        << "formats go only with their book's contents";
  }
}

// b1.Handle = b2.Handle: what b1 makes then is b2's kit book's, and goes when b2 loads; the kit
// book is released by the last object that holds it, once.
TEST_F(WrittenHandles, ACopiedBookHandleIsReleasedOnceByTheLastHolder) {
  const KitCounters start = FullKitCounters();
  th::Obj b1 = NewBook(), b2 = NewBook();
  const int32_t h1 = HandleOf(b1.get()), h2 = HandleOf(b2.get());
  SetHandle(b1.get(), h2);
  th::Obj sheet = AddSheet(b1.get(), "made in b2's kit book");
  ASSERT_TRUE(sheet);
  EXPECT_EQ(Call(b2.get(), "SheetCount").Int(), 1);
  Reload(b2.get(), decl::kLoadRaw);
  EXPECT_EQ(HandleOf(sheet.get()), 0);
  sheet = th::Obj();

  b2 = th::Obj();
  EXPECT_EQ(FullKitCounters().booksReleased, start.booksReleased) << "b1 still holds it";
  EXPECT_EQ(Call(b1.get(), "SheetCount").Int(), 1);
  th::Obj again = AddSheet(b1.get(), "again");
  EXPECT_TRUE(Call(again.get(), decl::kWriteNumber, {0, 0, 1.0}).Bool());
  EXPECT_EQ(Raised(), "");
  again = th::Obj();

  // The constructor called again lets go of b2's kit book; nothing else holds it now.
  Call(b1.get(), "Constructor", {false});
  EXPECT_EQ(FullKitCounters().booksReleased, start.booksReleased + 1);
  const int32_t h3 = HandleOf(b1.get());
  SetHandle(b1.get(), h1);  // the kit book the constructor made is left behind by this write
  b1 = th::Obj();
  EXPECT_EQ(FullKitCounters().booksReleased, start.booksReleased + 2);
  ReleaseOrphan(h3);
}

// b1's constructor called again while b2 holds b1's kit book too: b1's objects go stale, b2 and
// its objects keep working on the kit book.
TEST_F(WrittenHandles, TheConstructorCalledAgainLeavesAKitBookAnotherObjectHolds) {
  const KitCounters start = FullKitCounters();
  th::Obj b1 = NewBook(), b2 = NewBook();
  const int32_t h2 = HandleOf(b2.get());
  SetHandle(b2.get(), HandleOf(b1.get()));
  th::Obj mine = AddSheet(b1.get(), "b1's"), theirs = AddSheet(b2.get(), "b2's");
  Call(b1.get(), "Constructor", {true});
  EXPECT_EQ(FullKitCounters().booksReleased, start.booksReleased);
  EXPECT_EQ(HandleOf(mine.get()), 0);
  EXPECT_NE(HandleOf(theirs.get()), 0);
  EXPECT_TRUE(Call(theirs.get(), decl::kWriteNumber, {0, 0, 1.0}).Bool());
  EXPECT_EQ(Call(b2.get(), "SheetCount").Int(), 2);
  EXPECT_EQ(Raised(), "");
  mine = th::Obj();
  theirs = th::Obj();
  b1 = th::Obj();
  b2 = th::Obj();
  EXPECT_EQ(FullKitCounters().booksReleased, start.booksReleased + 2);
  ReleaseOrphan(h2);
}

// s1.Handle = s2.Handle of another book: s1 works on that book's sheet, and its own book's formats
// are of another book there.
TEST_F(WrittenHandles, AnObjectOfTheBookObjectIsRefusedWhereAWrittenHandleLiesInAnotherKitBook) {
  th::Obj b1 = NewBook(), b2 = NewBook();
  th::Obj s1 = AddSheet(b1.get(), "A"), s2 = AddSheet(b2.get(), "B");
  th::Obj format = AddFormat(b1.get());
  const int32_t h1 = HandleOf(s1.get());
  SetHandle(s1.get(), HandleOf(s2.get()));
  EXPECT_FALSE(Call(s1.get(), decl::kWriteNumber, {0, 0, 1.0, format}).Bool());
  EXPECT_EQ(Raised(), "RuntimeException: format belongs to another book");
  EXPECT_TRUE(Call(s1.get(), decl::kWriteNumber, {0, 0, 2.5}).Bool()) << "without a format it is s2's sheet";
  EXPECT_EQ(Call(s2.get(), decl::kReadNumber, {0, 0}).Double(), 2.5);
  SetHandle(s1.get(), h1);
  EXPECT_TRUE(Call(s1.get(), decl::kWriteNumber, {0, 0, 1.0, format}).Bool());
  // A format whose Handle names a format of another kit book is refused the same way.
  th::Obj other = AddFormat(b2.get());
  SetHandle(format.get(), HandleOf(other.get()));
  EXPECT_FALSE(Call(s1.get(), decl::kWriteNumber, {0, 0, 1.0, format}).Bool());
  EXPECT_EQ(Raised(), "RuntimeException: format belongs to another book");
}

// While a worker-thread load works on a kit book, host code running in the yields may write its
// handles into other objects: those refuse as the busy book does, and an object let go of then does
// not release the kit book under the worker.
TEST_F(WrittenHandles, AKitBookAtWorkRefusesObjectsWrittenOntoIt) {
  const KitCounters start = FullKitCounters();
  th::Obj b1 = NewBook(), b2 = NewBook(), holder = NewBook();
  th::Obj s1 = AddSheet(b1.get(), "A"), s2 = AddSheet(b2.get(), "B");
  const int32_t h1 = HandleOf(b1.get()), hs1 = HandleOf(s1.get()), orphan = HandleOf(holder.get());
  th::Slot bytes;
  ASSERT_TRUE(Call(b2.get(), decl::kSaveRaw, {bytes}).Bool());
  std::string during;
  bool ran = false;
  host->profile().onYield = [&] {
    if (ran) return;
    ran = true;
    SetHandle(b1.get(), HandleOf(b2.get()));
    SetHandle(s1.get(), HandleOf(s2.get()));
    Call(b1.get(), "SheetCount");
    Call(s1.get(), decl::kWriteNumber, {0, 0, 1.0});
    Call(s1.get(), "CopySheet(dest as XLBookZQV, Options as XLCopyOptionsZQV = nil)", {holder.get()});
    Call(holder.get(), "CopyContent(dest as XLBookZQV, Options as XLCopyOptionsZQV = nil)", {b1.get()});
    during = Raised();
    SetHandle(holder.get(), HandleOf(b2.get()));
    holder = th::Obj();
    SetHandle(b1.get(), h1);
    SetHandle(s1.get(), hs1);
  };
  EXPECT_TRUE(Call(b2.get(), "LoadRawMT(data as string) as boolean", {bytes.StringRef()}).Bool());
  host->profile().onYield = nullptr;
  ASSERT_TRUE(ran);
  EXPECT_EQ(during,
            "RuntimeException: Book is busy.\nRuntimeException: Book is busy.\nRuntimeException: Book is busy.\n"
            "RuntimeException: Book is busy.");
  EXPECT_EQ(FullKitCounters().booksReleased, start.booksReleased) << "b2 holds its kit book";
  EXPECT_EQ(Call(b2.get(), "SheetCount").Int(), 1);
  EXPECT_EQ(HandleOf(s2.get()), 0) << "the load replaced it";
  EXPECT_TRUE(Call(s1.get(), decl::kWriteNumber, {0, 0, 1.0}).Bool());
  EXPECT_EQ(Raised(), "");
  ReleaseOrphan(orphan);
}

}  // namespace
