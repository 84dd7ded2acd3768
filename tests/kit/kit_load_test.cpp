// Loads that must be refused leave the book as it was and say why; partial loads keep one sheet
// and a range of rows; the temporary-file variants go through the path they are given.
#include <fstream>

#include "kit_test_util.h"

namespace {

// A saved book of three sheets, each with the numbers 0 to 9 in rows 0 to 9 of column 0.
std::string Saved(bool xml) {
  // The flag picks the format: true gives an XLSX book, false an XLS one.
  OwnedBook b(xml);
  for (const char16_t* name : {u"One", u"Two", u"Three"}) {
    SheetHandle s = xlBookAddSheetW(b, name, nullptr);
    for (int32_t r = 0; r < 10; ++r) xlSheetWriteNumW(s, r, 0, r, nullptr);
    // The comment sits beside the last number, so it adds a column but no row: the used rows still
    // end at row 9.
    xlSheetWriteCommentW(s, 9, 1, u"last", u"", 0, 0);
  }
  const char* data;
  uint32_t size;
  xlBookSaveRawW(b, &data, &size);
  // The bytes belong to the book, which is destroyed on return, so they are copied here. The
  // explicit size keeps any zero bytes inside the data.
  return std::string(data, size);
}

bool Load(BookHandle b, const std::string& bytes) { return xlBookLoadRawW(b, bytes.data(), uint32_t(bytes.size())) != 0; }

// A book with one marked sheet, to show that a refused load changed nothing.
void Mark(BookHandle b) { xlSheetWriteStrW(xlBookAddSheetW(b, u"Mine", nullptr), 0, 0, u"kept", nullptr); }
// An ASSERT in a helper returns only from the helper, so the calling test goes on after a wrong
// sheet count.
void ExpectMarked(BookHandle b) {
  ASSERT_EQ(xlBookSheetCountW(b), 1);
  EXPECT_EQ(Narrow(xlSheetReadStrW(xlBookGetSheetW(b, 0), 0, 0, nullptr)), "kept");
}

void WriteBytes(const TempPath& p, const std::string& bytes) {
  // The stream is a temporary: it is flushed and closed at the end of this statement, so the file
  // is complete when the helper returns.
  std::ofstream(p.path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

TEST(Load, RefusesTheOtherKindDamageAndTruncation) {
  for (bool xml : {false, true}) {
    std::string own = Saved(xml), other = Saved(!xml);
    std::string flipped = own;
    // One bit in the middle changes while the length stays the same, so the refusal has to come
    // from the checksum and not from the truncation test.
    flipped[flipped.size() / 2] ^= 0x40;
    std::string badMagic = own;
    // The message expected for this change is the one about an unreadable workbook, not the
    // checksum one, which fixes the order in which the loader reports problems.
    badMagic[9] = 'X';
    struct Case {
      std::string bytes, why;
    } cases[] = {
        {other, xml ? "the data is an XLS workbook, not XLSX" : "the data is an XLSX workbook, not XLS"},
        {flipped, "damaged data: checksum mismatch"},
        {own.substr(0, own.size() - 1), "truncated data"},
        {own.substr(0, 30), "truncated data"},
        {own.substr(0, 10), "truncated data"},
        {own.substr(0, 2), "unknown file format"},
        {own + "x", "damaged data: bytes after the end"},
        {badMagic, "not a workbook this kit can read"},
        {"hello, world", "unknown file format"},
    };
    // Each case gets a fresh marked book, so a load that did change something can't disturb the
    // cases after it.
    for (const Case& c : cases) {
      OwnedBook b(xml);
      Mark(b);
      EXPECT_FALSE(Load(b, c.bytes)) << c.why;
      // The message is read straight after the load, because a later call on the book can replace
      // it.
      EXPECT_EQ(b.Error(), c.why);
      ExpectMarked(b);
    }
    OwnedBook b(xml);
    EXPECT_EQ(xlBookLoadRawW(b, nullptr, 100), 0);
    EXPECT_EQ(b.Error(), "no data given");
    // The intact bytes load into a book that has just refused a call. This also shows that the
    // damaged cases above fail because of their damage, and that success sets the message back to
    // "ok".
    EXPECT_TRUE(Load(b, own));
    EXPECT_EQ(b.Error(), "ok");
  }
}

// Every prefix of a saved book is refused without a crash, and the book stays whole.
TEST(Load, EveryTruncationIsRefused) {
  std::string own = Saved(true);
  OwnedBook b(true);
  Mark(b);
  // The loop stops one byte short of the full size, since the whole string would load. One book
  // takes all the refusals, and a failure prints the length that caused it.
  for (size_t n = 0; n < own.size(); ++n) ASSERT_FALSE(Load(b, own.substr(0, n))) << n;
  ExpectMarked(b);
}

TEST(Load, MissingFileAndNullPath) {
  OwnedBook b(false);
  Mark(b);
  TempPath missing("missing.xls");
  EXPECT_EQ(xlBookLoadW(b, missing.u16().c_str()), 0);
  // Searching backwards from position 0 can only match at the start, so this tests the prefix and
  // leaves the rest of the message free.
  EXPECT_EQ(b.Error().rfind("can't open file", 0), 0u) << b.Error();
  EXPECT_EQ(xlBookLoadW(b, nullptr), 0);
  EXPECT_EQ(b.Error(), "no path given");
  EXPECT_EQ(xlBookLoadW(b, u""), 0);
  EXPECT_EQ(xlBookSaveW(b, nullptr), 0);
  EXPECT_EQ(xlBookSaveW(b, u""), 0);
  ExpectMarked(b);
}

TEST(Load, HandlesOfTheOldContentDieWithIt) {
  OwnedBook b(false);
  SheetHandle old = xlBookAddSheetW(b, u"Old", nullptr);
  ASSERT_TRUE(Load(b, Saved(false)));
  // The handle outlives the sheet it named. Calls through it must fail with 0 or null, not reach
  // the new content.
  EXPECT_EQ(xlSheetWriteNumW(old, 0, 0, 1, nullptr), 0);
  EXPECT_EQ(xlSheetNameW(old), nullptr);
  EXPECT_EQ(Narrow(xlSheetNameW(xlBookGetSheetW(b, 0))), "One");
}

// The rows asked for are inclusive, and a last of -1 means up to the end. The expected lastRow is
// one past the last used row, so asking for 2 to 4 gives 2 and 5.
struct PartCase {
  int32_t sheet, first, last;
  const char* name;
  int32_t firstRow, lastRow;  // of the loaded sheet; -1: refused
};

class Partial : public ::testing::TestWithParam<PartCase> {};

TEST_P(Partial, KeepsOneSheetAndTheRowRange) {
  const PartCase& c = GetParam();
  std::string bytes = Saved(false);
  TempPath path("partial.xls");
  WriteBytes(path, bytes);
  TempPath temp("partial.tmp");
  // The same case runs from bytes, from a file and from a file by way of a temporary path; all
  // three must agree.
  for (int way = 0; way < 3; ++way) {
    OwnedBook b(false);
    Mark(b);
    int32_t ok = way == 0   ? xlBookLoadRawPartiallyW(b, bytes.data(), uint32_t(bytes.size()), c.sheet, c.first, c.last)
                 : way == 1 ? xlBookLoadPartiallyW(b, path.u16().c_str(), c.sheet, c.first, c.last)
                            : xlBookLoadPartiallyUsingTempFileW(b, path.u16().c_str(), c.sheet, c.first, c.last,
                                                                temp.u16().c_str());
    if (c.firstRow < 0) {
      EXPECT_EQ(ok, 0);
      ExpectMarked(b);
      continue;
    }
    ASSERT_EQ(ok, 1) << b.Error();
    ASSERT_EQ(xlBookSheetCountW(b), 1);
    SheetHandle s = xlBookGetSheetW(b, 0);
    EXPECT_EQ(Narrow(xlSheetNameW(s)), c.name);
    EXPECT_EQ(xlSheetFirstRowW(s), c.firstRow);
    EXPECT_EQ(xlSheetLastRowW(s), c.lastRow);
    // Each number equals its original row, so this shows that kept rows stay in place: with a
    // first row of 2, cell (2, 0) still holds 2.
    EXPECT_EQ(xlSheetReadNumW(s, c.firstRow, 0, nullptr), c.firstRow);
    EXPECT_FALSE(temp.exists());
  }
}

// The refused cases are a sheet index past the last one (3 of 0 to 2), a negative sheet, a first
// row after the last, and a negative first row.
INSTANTIATE_TEST_SUITE_P(Cases, Partial,
                         ::testing::Values(PartCase{1, 2, 4, "Two", 2, 5}, PartCase{2, 0, -1, "Three", 0, 10},
                                           PartCase{0, 9, 9, "One", 9, 10}, PartCase{3, 0, 1, "", -1, -1},
                                           PartCase{-1, 0, 1, "", -1, -1}, PartCase{0, 5, 4, "", -1, -1},
                                           PartCase{0, -1, 4, "", -1, -1}));

TEST(TempFile, LoadGoesThroughTheTemporaryPathAndRemovesIt) {
  std::string bytes = Saved(true);
  TempPath path("temp.xlsx"), temp("temp.work");
  WriteBytes(path, bytes);
  OwnedBook b(true);
  ASSERT_EQ(xlBookLoadUsingTempFileW(b, path.u16().c_str(), temp.u16().c_str()), 1) << b.Error();
  EXPECT_EQ(xlBookSheetCountW(b), 3);
  EXPECT_FALSE(temp.exists());
  EXPECT_EQ(xlBookLoadUsingTempFileW(b, path.u16().c_str(), nullptr), 1);  // no temporary path: a plain load

  // A temporary path that cannot be used fails cleanly; one that holds something is never overwritten.
  TempPath dir("no_such_dir");
  // The parent directory is never created, so no file can be made at this path.
  std::u16string unusable = dir.u16() + u"/inner.tmp";
  OwnedBook c(true);
  Mark(c);
  EXPECT_EQ(xlBookLoadUsingTempFileW(c, path.u16().c_str(), unusable.c_str()), 0);
  EXPECT_EQ(c.Error().rfind("can't create file", 0), 0u) << c.Error();
  // An empty temporary path is refused, unlike the null one above, which means a plain load.
  EXPECT_EQ(xlBookLoadUsingTempFileW(c, path.u16().c_str(), u""), 0);
  // The first load removed this file, so it is made anew here with content that must survive.
  WriteBytes(temp, "precious");
  EXPECT_EQ(xlBookLoadUsingTempFileW(c, path.u16().c_str(), temp.u16().c_str()), 0);
  EXPECT_EQ(c.Error().rfind("temporary file is not empty", 0), 0u) << c.Error();
  std::ifstream in(temp.path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");
  ExpectMarked(c);
}

TEST(TempFile, SaveReplacesTheTargetAndLeavesNoTemporaryFile) {
  TempPath path("saved.xls");
  TempPath leftover("saved.xls.zqvtmp");
  WriteBytes(path, "old content");
  OwnedBook b(false);
  Mark(b);
  ASSERT_EQ(xlBookSaveUsingTempFileW(b, path.u16().c_str(), 1), 1) << b.Error();
  EXPECT_FALSE(leftover.exists());
  OwnedBook c(false);
  // Loading into a second book shows that the old text was replaced by a complete workbook.
  ASSERT_EQ(xlBookLoadW(c, path.u16().c_str()), 1) << c.Error();
  ExpectMarked(c);
  EXPECT_EQ(xlBookSaveUsingTempFileW(b, path.u16().c_str(), 0), 1);
  TempPath dir("no_such_dir2");
  std::u16string unusable = dir.u16() + u"/x.xls";
  EXPECT_EQ(xlBookSaveUsingTempFileW(b, unusable.c_str(), 1), 0);
  EXPECT_EQ(b.Error().rfind("can't create file", 0), 0u) << b.Error();
}

// Raw saves give bytes that stay valid until the next call on the book.
TEST(Save, RawBytesStayUntilTheNextCall) {
  OwnedBook b(true);
  Mark(b);
  const char* data = nullptr;
  uint32_t size = 0;
  ASSERT_EQ(xlBookSaveRawW(b, &data, &size), 1);
  std::string copy(data, size);
  xlBookSheetCountW(b);
  // The count only queries the book, so the pointer from the save must still give the same bytes
  // after it.
  EXPECT_EQ(std::string(data, size), copy);
  EXPECT_EQ(xlBookSaveRawW(b, nullptr, &size), 0);
  EXPECT_EQ(xlBookSaveRawW(b, &data, nullptr), 0);
}

}  // namespace
