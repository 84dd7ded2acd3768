// XLSheetZQV's cell members, driven as host code drives them.
#include <algorithm>
#include <functional>

#include "contents_fixture.h"

namespace {

using th::Arg;

// Writes cells through the sheet's host members and reads them back, checking values, cell types,
// formats, exceptions and debug lines. SheetCells gives a test its own book and sheet, and
// EveryCellType runs one long round trip through saved bytes for both file formats. A value goes
// from a host object through a write member into the kit's cell, and returns through the matching
// read member. Handles are the shared state: several tests set one to 0 to reach a refusal and put
// it back before they go on. Raised() and the debug lines are read right after the calls they
// belong to, so that one step's outcome is not taken for another's.
class SheetCells : public ContentsTest {
 protected:
  void SetUp() override {
    // The base set-up runs first and the base tear-down last, so the book and the sheet live
    // wholly within what the base class prepares.
    ContentsTest::SetUp();
    book = NewBook();
    sheet = AddSheet(book.get(), "Cells");
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests may use the sheet
    // without testing it again.
    ASSERT_TRUE(sheet);
  }
  void TearDown() override {
    // Gives up the sheet before its book. A test that has already emptied both, as the
    // missing-entry test does, passes through here without harm.
    sheet = th::Obj();
    book = th::Obj();
    ContentsTest::TearDown();
  }
  // Row comes before column and both count from 0, so {3, 1} means cell B4.
  int32_t CellType(HostObject s, int32_t row, int32_t col) { return Call(s, "CellType", {row, col}).Int(); }
  // Reads the six fields from year down to second into one vector, so a single comparison covers
  // the whole date and a mismatch prints each part of it.
  std::vector<int32_t> Fields(HostObject date) {
    std::vector<int32_t> v;
    for (const char* f : {"Year", "Month", "Day", "Hour", "Minute", "Second"}) v.push_back(host->DateField(date, f));
    return v;
  }
  th::Obj book, sheet;
};

// The values count up from 0, which makes kBoolean 3 and kError 5. They have to agree with the
// CellType constants that the registration test compares as text.
enum CellTypes { kEmpty = 0, kNumber, kString, kBoolean, kBlank, kError };

// Compares the registration as text, so a changed parameter name, default value or constant
// spelling fails here just as a changed order does.
TEST_F(SheetCells, RegisteredInClassOrder) {
  const th::RegisteredClass* c = host->Class("XLSheetZQV");
  ASSERT_NE(c, nullptr);
  // Other members stand between these; the cell members keep their relative order.
  std::vector<std::string> properties;
  // rfind with position 0 is a starts-with test: "FirstRow" and "LastCol" pass, "PictureCount"
  // does not. The loop keeps the class's order, which is what the comparison below is about.
  for (const std::string& p : c->properties)
    if (p == "Handle" || p == "Book" || p.rfind("First", 0) == 0 || p.rfind("Last", 0) == 0) properties.push_back(p);
  EXPECT_EQ(properties, (std::vector<std::string>{"Handle", "Book", "FirstRow", "LastRow", "FirstCol", "LastCol"}));
  // Guards the index size() - 2 below, which is unsigned and would wrap round for a shorter list.
  ASSERT_GE(c->methods.size(), 2u);
  // The whole declaration is looked up because the nil default belongs to it: the round trip below
  // calls WriteError with three arguments and relies on that default for the fourth.
  EXPECT_NE(std::find(c->methods.begin(), c->methods.end(),
                      "WriteError(row as integer, col as integer, Error as Integer, format as XLFormatZQV = nil)"),
            c->methods.end());
  EXPECT_EQ(c->methods[c->methods.size() - 2], "Constructor");
  EXPECT_EQ(c->methods.back(), decl::kCellFormat);
  auto cellTypes = std::find(c->constants.begin(), c->constants.end(), "CellTypeEmpty = 0");
  // Fourteen entries are copied from the place found, six cell types and eight error types, so the
  // list has to reach at least that far.
  ASSERT_LE(cellTypes + 14, c->constants.end());
  // The hexadecimal constants are compared as they are spelled, so "&h0F" would not match a
  // registered "15". ErrorTypeDiv0 is the 7 that the WriteError calls in these tests pass.
  EXPECT_EQ(std::vector<std::string>(cellTypes, cellTypes + 14), (std::vector<std::string>{
                              "CellTypeEmpty = 0", "CellTypeNumber = 1", "CellTypeString = 2", "CellTypeBoolean = 3",
                              "CellTypeBlank = 4", "CellTypeError = 5", "ErrorTypeNull = 0", "ErrorTypeDiv0 = 7",
                              "ErrorTypeValue = &h0F", "ErrorTypeRef = &h17", "ErrorTypeName = &h1D",
                              "ErrorTypeNum = &h24", "ErrorTypeNA = &h2A", "ErrorTypeNoError = &hFF"}));
}

// The parameter is true for XLSX and false for XLS. The test makes books of its own from it and
// leaves the fixture's book and sheet alone.
class EveryCellType : public SheetCells, public ::testing::WithParamInterface<bool> {};

// A book of two sheets with a cell of every kind, saved to bytes and loaded into a new book.
TEST_P(EveryCellType, SurvivesSaveAndLoad) {
  const bool xml = GetParam();
  th::Obj written = NewBook(xml);
  // The order of adding fixes the indexes: "Cells" becomes sheet 0 and "Other" sheet 1, and the
  // loaded book is asked for them by these numbers.
  th::Obj cells = AddSheet(written.get(), "Cells"), other = AddSheet(written.get(), "Other");
  // This one format goes to both the number cell and the blank cell, so that the end of the test
  // can ask whether they still share it after loading.
  th::Obj fmt = AddFormat(written.get());
  th::Str text = S("Grüße"), formula = S("SUM(A1:A1)"), twice = S("A1*2"), copy = S("B1"), check = S("C1");
  th::Str note = S("a note"), author = S("me"), elsewhere = S("elsewhere");
  th::Obj date = host->NewDate(2023, 7, 14, 8, 9, 10);
  HostObject s = cells.get();
  ASSERT_TRUE(Call(s, decl::kWriteNumber, {0, 0, 3.25, fmt}).Bool());
  ASSERT_TRUE(Call(s, decl::kWriteString, {0, 1, text}).Bool());
  ASSERT_TRUE(Call(s, "WriteBoolean", {0, 2, true}).Bool());
  ASSERT_TRUE(Call(s, "WriteBlank", {0, 3, fmt}).Bool());
  // A formula written without a result counts as a number cell. The three after it carry a result,
  // and its kind sets the cell type: 6.5 gives a number, the text a string, true a boolean.
  ASSERT_TRUE(Call(s, "WriteFormula", {1, 0, formula}).Bool());
  ASSERT_TRUE(Call(s, "WriteFormulaNum", {1, 1, twice, 6.5}).Bool());
  ASSERT_TRUE(Call(s, "WriteFormulaString", {1, 2, copy, text}).Bool());
  ASSERT_TRUE(Call(s, "WriteFormulaBool", {1, 3, check, true}).Bool());
  ASSERT_TRUE(Call(s, "WriteDate", {2, 0, date}).Bool());
  // WriteError is declared without a result, so there is nothing to assert here. The cell type and
  // ReadError after the load show whether the write took effect.
  Call(s, "WriteError", {2, 1, 7});  // ErrorTypeDiv0
  // Copies the text from row 0, column 1 to row 3, column 3. That makes D4 the outermost cell of
  // the sheet and so settles the LastRow and LastCol expected below.
  ASSERT_TRUE(Call(s, "CopyCell", {0, 1, 3, 3}).Bool());
  Call(s, "WriteComment", {0, 1, note, author, 120, 60});
  // This cell lies outside the area used on the first sheet. If the two sheets were mixed up, the
  // first one's LastRow would no longer be 4.
  ASSERT_TRUE(Call(other.get(), decl::kWriteString, {5, 5, elsewhere}).Bool());
  // The length is given because the data contains zero bytes; without it the string would end at
  // the first of them, after eight bytes.
  const std::string png("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x02\0\0\0\x03", 24);
  th::Str picture = host->NewString(png, kREALTextEncodingUnknown);
  // The first picture gets index 0, and the loaded book is asked for its picture by the same
  // index.
  ASSERT_EQ(Call(written.get(), "AddPictureData", {picture}).Int(), 0);
  EXPECT_EQ(Raised(), "");

  th::Slot bytes;
  ASSERT_TRUE(Call(written.get(), decl::kSaveRaw, {bytes}).Bool());
  th::Obj loaded = NewBook(xml);
  // On failure the kit's own message is printed, since a bare false would not say which part of
  // the bytes was refused.
  ASSERT_TRUE(Call(loaded.get(), decl::kLoadRaw, {bytes.StringRef()}).Bool())
      << Utf8(host->Get(loaded.get(), "ErrorMessage"));
  ASSERT_EQ(Call(loaded.get(), "SheetCount").Int(), 2);
  th::Obj back = CallObject(loaded.get(), "Sheet", {0});
  s = back.get();

  // The date at row 2, column 0 is expected as a number, because a date is stored as a number with
  // a format. The five kEmpty places were never written and must not appear through saving or
  // loading.
  const std::vector<std::vector<int32_t>> types = {{kNumber, kString, kBoolean, kBlank},
                                                   {kNumber, kNumber, kString, kBoolean},
                                                   {kNumber, kError, kEmpty, kEmpty},
                                                   {kEmpty, kEmpty, kEmpty, kString}};
  for (int32_t r = 0; r < 4; ++r)
    for (int32_t c = 0; c < 4; ++c) EXPECT_EQ(CellType(s, r, c), types[r][c]) << "cell " << r << "," << c;
  // 3.25 and 6.5 have exact binary forms, so plain equality is enough here and no tolerance is
  // needed.
  EXPECT_EQ(Call(s, decl::kReadNumber, {0, 0}).Double(), 3.25);
  EXPECT_EQ(Utf8(Call(s, decl::kReadString, {0, 1})), "Grüße");
  EXPECT_EQ(Utf8(Call(s, decl::kReadString, {3, 3})), "Grüße");
  // The full declaration picks the overload without the byref format; the name alone would fit two
  // members.
  EXPECT_TRUE(Call(s, "ReadBoolean(row as integer, col as integer) as boolean", {0, 2}).Bool());
  EXPECT_TRUE(Call(s, "ReadBlank(row as integer, col as integer) as boolean", {0, 3}).Bool());
  EXPECT_EQ(Utf8(Call(s, "ReadFormula(row as integer, col as integer) as string", {1, 0})), "SUM(A1:A1)");
  EXPECT_EQ(Utf8(Call(s, "ReadFormula(row as integer, col as integer) as string", {1, 1})), "A1*2");
  // A1 holds 3.25, so A1*2 is 6.5, the same number that was handed over with the formula.
  EXPECT_EQ(Call(s, decl::kReadNumber, {1, 1}).Double(), 6.5);
  EXPECT_EQ(Utf8(Call(s, decl::kReadString, {1, 2})), "Grüße");
  EXPECT_TRUE(Call(s, "ReadBoolean(row as integer, col as integer) as boolean", {1, 3}).Bool());
  for (int32_t c = 0; c < 4; ++c) EXPECT_TRUE(Call(s, "IsFormula", {1, c}).Bool());
  EXPECT_FALSE(Call(s, "IsFormula", {0, 0}).Bool());
  th::Obj when = CallObject(s, decl::kReadDate, {2, 0});
  ASSERT_TRUE(when);
  EXPECT_EQ(Fields(when.get()), (std::vector<int32_t>{2023, 7, 14, 8, 9, 10}));
  EXPECT_EQ(Call(s, "ReadError", {2, 1}).Int(), 7);
  EXPECT_EQ(Utf8(Call(s, "ReadComment", {0, 1})), "a note");
  th::Obj numberFormat = CallObject(s, decl::kCellFormat, {0, 0}),
          blankFormat = CallObject(s, decl::kCellFormat, {0, 3});
  ASSERT_TRUE(numberFormat && blankFormat);
  // Loading builds new formats, so these handles cannot be compared with the one used for writing.
  // They can only be compared with each other.
  EXPECT_EQ(HandleOf(numberFormat.get()), HandleOf(blankFormat.get())) << "one format for both cells";
  EXPECT_EQ(host->Get(s, "FirstRow").Int(), 0);
  // The last row and column are one past the used area: the copied cell at index 3 in both
  // directions gives 4 and 4.
  EXPECT_EQ(host->Get(s, "LastRow").Int(), 4);
  EXPECT_EQ(host->Get(s, "FirstCol").Int(), 0);
  EXPECT_EQ(host->Get(s, "LastCol").Int(), 4);
  th::Obj second = CallObject(loaded.get(), "Sheet", {1});
  EXPECT_EQ(Utf8(Call(second.get(), decl::kReadString, {5, 5})), "elsewhere");
  th::Slot pictureBack;
  // The returned number is the picture's type, not its index or a success flag. The bytes arrive
  // in the byref slot and are compared one for one, zeros included.
  EXPECT_EQ(Call(loaded.get(), "Picture", {0, pictureBack}).Int(), 0);  // PictureTypePNG
  EXPECT_EQ(host->Bytes(pictureBack.StringRef()), png);

  Call(s, "RemoveComment", {0, 1});
  // A removed comment reads as nil and raises nothing.
  EXPECT_TRUE(Call(s, "ReadComment", {0, 1}).IsNil());
  EXPECT_EQ(Raised(), "");
}

INSTANTIATE_TEST_SUITE_P(BothFormats, EveryCellType, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Xlsx" : "Xls"; });

// The six reads with a byref format: the variable's object is released before any test and the
// cell's format (as a new object owned by the sheet) is stored after the kit call.
TEST_F(SheetCells, ByrefFormatOutputsReleaseFirstAndFillAfter) {
  // One format is used for the five cells, so each read in the table can be checked against the
  // same handle.
  th::Obj fmt = AddFormat(book.get());
  th::Str text = S("t"), formula = S("1+1");
  ASSERT_TRUE(Call(sheet.get(), decl::kWriteString, {0, 0, text, fmt}).Bool());
  ASSERT_TRUE(Call(sheet.get(), decl::kWriteNumber, {0, 1, 40000.5, fmt}).Bool());
  ASSERT_TRUE(Call(sheet.get(), "WriteBoolean", {0, 2, true, fmt}).Bool());
  ASSERT_TRUE(Call(sheet.get(), "WriteBlank", {0, 3, fmt}).Bool());
  ASSERT_TRUE(Call(sheet.get(), "WriteFormula", {0, 4, formula, fmt}).Bool());
  // The column selects a cell of the kind the read expects. The date read shares column 1 with the
  // number read, because 40000.5 is also a valid date: a day number plus half a day, which is
  // noon.
  struct Case {
    const char* declaration;
    int32_t col;
  } cases[] = {
      {decl::kReadStringFormat, 0},
      {decl::kReadNumberFormat, 1},
      {"ReadBoolean(row as integer, col as integer, byref format as XLFormatZQV) as boolean", 2},
      {"ReadBlank(row as integer, col as integer, byref format as XLFormatZQV) as boolean", 3},
      {"ReadFormula(row as integer, col as integer, byref format as XLFormatZQV) as string", 4},
      {decl::kReadDateFormat, 1},
  };
  const int32_t sheetHandle = HandleOf(sheet.get());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.declaration);
    th::Slot out;
    out.Hold(AddFormat(book.get()));  // released by the member, exactly once (the host counts)
    Call(sheet.get(), c.declaration, {0, c.col, out});
    ASSERT_NE(out.ObjectRef(), nullptr);
    // The object is new but the handle is the cell's, so both sides refer to the same kit format.
    EXPECT_EQ(HandleOf(out.ObjectRef()), HandleOf(fmt.get()));
    EXPECT_EQ(host->Get(out.ObjectRef(), "Owner").ObjectRef(), sheet.get());

    // The slot still holds the format from the read above. Null after reading an unwritten cell
    // therefore shows both that the old object was dropped and that nothing took its place.
    th::Obj empty = AddSheet(book.get());
    Call(empty.get(), c.declaration, {9, 9, out});
    EXPECT_EQ(out.ObjectRef(), nullptr) << "a cell without a format";

    // The slot is filled again before the handle is zeroed; otherwise it would be null already and
    // could not show that the release comes first.
    out.Hold(AddFormat(book.get()));
    SetHandle(sheet.get(), 0);
    Call(sheet.get(), c.declaration, {0, c.col, out});
    EXPECT_EQ(out.ObjectRef(), nullptr) << "released before the handle test";
    EXPECT_EQ(Raised(), "NilObjectException: Object not initialized.");
    // The handle goes back before the next read, and the same slot is used again to show that the
    // refusal left neither the sheet nor the slot unusable.
    SetHandle(sheet.get(), sheetHandle);
    Call(sheet.get(), c.declaration, {0, c.col, out});
    EXPECT_EQ(HandleOf(out.ObjectRef()), HandleOf(fmt.get())) << "the old Handle works again";
    EXPECT_EQ(Raised(), "");
  }
}

// Checks the date members against the book's own packing, and then shows what remains of a cell
// when the book cannot pack or unpack.
TEST_F(SheetCells, DatesGoThroughTheSheetsBook) {
  th::Obj fmt = AddFormat(book.get());
  th::Obj date = host->NewDate(2021, 12, 31, 23, 59, 58);
  ASSERT_TRUE(Call(sheet.get(), "WriteDate", {0, 0, date, fmt}).Bool());
  th::Obj back = CallObject(sheet.get(), decl::kReadDate, {0, 0});
  ASSERT_TRUE(back);
  EXPECT_EQ(Fields(back.get()), (std::vector<int32_t>{2021, 12, 31, 23, 59, 58}));
  // Exact equality holds because the cell must contain the very number the book packs for the same
  // date.
  EXPECT_EQ(Call(sheet.get(), decl::kReadNumber, {0, 0}).Double(), Call(book.get(), decl::kPackDate, {date}).Double());

  // The format is passed along with the nil date, and the blank cell has to keep it; the handle
  // comparison below checks that.
  ASSERT_TRUE(Call(sheet.get(), "WriteDate", {0, 1, nullptr, fmt}).Bool()) << "a nil date makes a blank cell";
  EXPECT_EQ(CellType(sheet.get(), 0, 1), kBlank);
  th::Obj blankFormat = CallObject(sheet.get(), decl::kCellFormat, {0, 1});
  EXPECT_EQ(HandleOf(blankFormat.get()), HandleOf(fmt.get()));

  ASSERT_TRUE(Call(sheet.get(), decl::kWriteNumber, {0, 2, -5.0}).Bool());
  EXPECT_TRUE(Call(sheet.get(), decl::kReadDate, {0, 2}).IsNil()) << "a number the kit cannot unpack";
  EXPECT_EQ(Raised(), "");

  // Without its book's handle the sheet can neither pack nor unpack: the cell keeps its value.
  ASSERT_TRUE(Call(sheet.get(), decl::kWriteNumber, {1, 0, 42.0, fmt}).Bool());
  const int32_t bookHandle = HandleOf(book.get());
  // Only the book's handle is cleared. The sheet's own handle stays valid, so a refusal from here
  // on comes from the packing step.
  SetHandle(book.get(), 0);
  EXPECT_FALSE(Call(sheet.get(), "WriteDate", {1, 0, date}).Bool());
  EXPECT_EQ(Raised(), "NilObjectException: Object not initialized.");
  th::Slot out;
  EXPECT_TRUE(Call(sheet.get(), decl::kReadDateFormat, {1, 0, out}).IsNil());
  EXPECT_EQ(Raised(), "NilObjectException: Object not initialized.");
  EXPECT_EQ(HandleOf(out.ObjectRef()), HandleOf(fmt.get())) << "the cell's format is stored before the unpack";
  SetHandle(book.get(), bookHandle);
  // 42.0 is still there, so the refused WriteDate gave up before it touched the cell.
  EXPECT_EQ(Call(sheet.get(), decl::kReadNumber, {1, 0}).Double(), 42.0);
}

// Pins down the trace of both ReadString overloads: an entry line with row and column, the text
// that was read, and a return line. A refused read stops after the entry line.
TEST_F(SheetCells, ReadStringWritesItsDebugLines) {
  th::Str abc = S("abc");
  ASSERT_TRUE(Call(sheet.get(), decl::kWriteString, {2, 3, abc}).Bool());
  Debugging(true);
  for (const char* declaration : {decl::kReadString, decl::kReadStringFormat}) {
    SCOPED_TRACE(declaration);
    // This compares pointers, not text. It works because the loop takes its values from the same
    // two constants.
    const bool byref = declaration == decl::kReadStringFormat;
    th::Slot out;
    th::Value v = byref ? Call(sheet.get(), declaration, {2, 3, out}) : Call(sheet.get(), declaration, {2, 3});
    EXPECT_EQ(Utf8(v), "abc");
    std::vector<std::string> lines = host->TakeDebugLines();
    // The checks below look at the first line, the last line and one in between, so fewer than
    // three lines must stop the test.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), byref ? "ZQV Debug: SheetReadStrW3 2, 3" : "ZQV Debug: SheetReadStrW2 2, 3");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "ZQV Debug: w abc"), lines.end());
    // Only the start and the end of the return line are checked; what stands between them is left
    // open.
    EXPECT_EQ(lines.back().rfind("ZQV Debug: return ", 0), 0u) << lines.back();
    EXPECT_EQ(lines.back().substr(lines.back().size() - 5), ": abc");
  }
  const int32_t handle = HandleOf(sheet.get());
  SetHandle(sheet.get(), 0);
  EXPECT_TRUE(Call(sheet.get(), decl::kReadString, {4, 5}).IsNil());
  // Comparing with a one-line list shows that a read without a handle gets no further than its
  // entry line.
  EXPECT_EQ(host->TakeDebugLines(), std::vector<std::string>{"ZQV Debug: SheetReadStrW2 4, 5"});
  EXPECT_EQ(Raised(), "NilObjectException: Object not initialized.");
  SetHandle(sheet.get(), handle);
  Debugging(false);
}

// Writes the same text from several host encodings and expects UTF-8 back, through a cell and
// through a comment.
TEST_F(SheetCells, TextInEveryHostEncodingReadsBack) {
  struct Case {
    const char* what;
    std::function<th::Str()> make;
    std::string expected;
  } cases[] = {
      {"UTF-8", [&] { return S("Grüße €"); }, "Grüße €"},
      {"ASCII", [&] { return host->NewString("plain", kREALTextEncodingASCII); }, "plain"},
      {"UTF-16", [&] { return host->NewUtf16String(u"Grüße €"); }, "Grüße €"},
      {"UTF-16 with byte-order mark", [&] { return host->NewUtf16String(u"Grüße €", true); }, "Grüße €"},
      {"UTF-16 swapped, with byte-order mark", [&] { return host->NewUtf16String(u"Grüße €", true, true); }, "Grüße €"},
      {"Windows Latin-1",
       [&] {
         // The literal is split after \xDF because a hex escape takes in every hex digit that
         // follows, and the letter e would become part of it. In Windows Latin-1 the bytes FC, DF
         // and 80 are ü, ß and €.
         return host->NewString(
             "Gr\xFC\xDF"
             "e \x80",
             kREALTextEncodingWindowsLatin1);
       },
       "Grüße €"},
      {"unknown bytes, read as Windows Latin-1", [&] { return host->NewString("caf\xE9", kREALTextEncodingUnknown); },
       "café"},
  };
  // Each case gets a row of its own, so text left by an earlier case cannot satisfy a later read.
  // The seven encodings take rows 0 to 6, and the two empty texts take 7 and 8.
  int32_t row = 0;
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    th::Str text = c.make();
    ASSERT_TRUE(Call(sheet.get(), decl::kWriteString, {row, 0, text}).Bool());
    EXPECT_EQ(Utf8(Call(sheet.get(), decl::kReadString, {row, 0})), c.expected);
    Call(sheet.get(), "WriteComment", {row, 1, text, text, 10, 10});
    EXPECT_EQ(Utf8(Call(sheet.get(), "ReadComment", {row, 1})), c.expected);
    ++row;
  }
  th::Str empty = S("");
  for (th::Arg nothing : {Arg(nullptr), Arg(empty)}) {
    ASSERT_TRUE(Call(sheet.get(), decl::kWriteString, {row, 0, nothing}).Bool()) << "empty text, not a null pointer";
    // An empty string reads back as nil, so the cell type is what tells it apart from a cell that
    // was never written.
    EXPECT_EQ(CellType(sheet.get(), row, 0), kString);
    EXPECT_TRUE(Call(sheet.get(), decl::kReadString, {row, 0}).IsNil());
    ++row;
  }
  EXPECT_EQ(Raised(), "");
}

TEST_F(SheetCells, CellFormatGetsNewObjectsAndAssignsAFormat) {
  th::Obj first = AddFormat(book.get()), second = AddFormat(book.get());
  ASSERT_TRUE(Call(sheet.get(), decl::kWriteNumber, {0, 0, 1.0, first}).Bool());
  // Two reads of one cell give two host objects for the same kit format, which is why the objects
  // must differ while the handles agree.
  th::Obj a = CallObject(sheet.get(), decl::kCellFormat, {0, 0}),
          b = CallObject(sheet.get(), decl::kCellFormat, {0, 0});
  ASSERT_TRUE(a && b);
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(HandleOf(a.get()), HandleOf(first.get()));
  EXPECT_EQ(host->Get(a.get(), "Owner").ObjectRef(), sheet.get());
  EXPECT_TRUE(Call(sheet.get(), decl::kCellFormat, {5, 5}).IsNil()) << "a cell without a format";

  host->Assign(sheet.get(), decl::kCellFormat, {0, 0}, second);
  EXPECT_EQ(HandleOf(CallObject(sheet.get(), decl::kCellFormat, {0, 0}).get()), HandleOf(second.get()));
  EXPECT_EQ(Raised(), "");

  // Prepares the refused kinds: a format whose handle is 0, which is treated like nil, and one
  // that belongs to a different book.
  th::Obj zeroed = AddFormat(book.get());
  SetHandle(zeroed.get(), 0);
  th::Obj other = NewBook();
  th::Obj foreign = AddFormat(other.get());
  Debugging(true);
  host->Assign(sheet.get(), decl::kCellFormat, {0, 0}, nullptr);
  EXPECT_EQ(Raised(), "NilObjectException: format is nil");
  EXPECT_EQ(host->TakeDebugLines(), std::vector<std::string>{"ZQV Debug: f is nil"});
  Debugging(false);
  host->Assign(sheet.get(), decl::kCellFormat, {0, 0}, zeroed);
  EXPECT_EQ(Raised(), "NilObjectException: format is nil");
  host->Assign(sheet.get(), decl::kCellFormat, {0, 0}, foreign);
  EXPECT_EQ(Raised(), "RuntimeException: format belongs to another book");
  // Read after the three refused assignments, so it covers nil, the zeroed format and the foreign
  // one together.
  EXPECT_EQ(HandleOf(CallObject(sheet.get(), decl::kCellFormat, {0, 0}).get()), HandleOf(second.get()))
      << "the cell keeps its format";
}

TEST_F(SheetCells, FormatsOfAnotherBookAreRefusedBeforeTheKit) {
  th::Obj other = NewBook();
  th::Obj foreign = AddFormat(other.get());
  th::Str text = S("x");
  th::Obj date = host->NewDate(2020, 1, 1);
  // Lists the writes that take a format. WriteDate stands here twice because a nil date makes a
  // blank cell instead of a number, and that path has to refuse the format too.
  struct Case {
    const char* member;
    std::vector<Arg> args;
  } cases[] = {
      {decl::kWriteNumber, {0, 0, 1.0, foreign}},
      {decl::kWriteString, {0, 0, text, foreign}},
      {"WriteBoolean", {0, 0, true, foreign}},
      {"WriteBlank", {0, 0, foreign}},
      {"WriteFormula", {0, 0, text, foreign}},
      {"WriteFormulaNum", {0, 0, text, 1.0, foreign}},
      {"WriteFormulaString", {0, 0, text, text, foreign}},
      {"WriteFormulaBool", {0, 0, text, true, foreign}},
      {"WriteError", {0, 0, 7, foreign}},
      {"WriteDate", {0, 0, date, foreign}},
      {"WriteDate", {0, 0, nullptr, foreign}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.member);
    EXPECT_FALSE(Call(sheet.get(), c.member, c.args).Bool());
    EXPECT_EQ(Raised(), "RuntimeException: format belongs to another book");
    // The cell is still empty after each refusal, so the format is tested before anything is
    // written. For WriteError, which has no result, this and the exception carry the check.
    EXPECT_EQ(CellType(sheet.get(), 0, 0), kEmpty);
  }
}

TEST_F(SheetCells, ClearWithItsDefaultsEmptiesTheWholeSheet) {
  // An XLSX book is needed because the cells below include row 1048575 and column 16383, the last
  // ones of that format and far past an XLS sheet.
  th::Obj xlsx = NewBook(true);
  th::Obj s = AddSheet(xlsx.get(), "S");
  const std::vector<std::pair<int32_t, int32_t>> cells = {{0, 0}, {1048575, 16383}, {500, 70}};
  for (auto [r, c] : cells) ASSERT_TRUE(Call(s.get(), decl::kWriteNumber, {r, c, 1.0}).Bool());
  // With four zeros the area is the first cell alone, so the number at row 500 has to survive. The
  // call without arguments must then reach the far corner too.
  Call(s.get(), "Clear", {0, 0, 0, 0});
  EXPECT_EQ(CellType(s.get(), 0, 0), kEmpty);
  EXPECT_EQ(CellType(s.get(), 500, 70), kNumber);
  Call(s.get(), "Clear");
  for (auto [r, c] : cells) EXPECT_EQ(CellType(s.get(), r, c), kEmpty);
  EXPECT_EQ(Raised(), "");
}

// Coordinates past the book's limits, bad values and nil arguments: the kit's failure, no exception.
TEST_F(SheetCells, BadInputGivesTheKitsFailure) {
  th::Str text = S("x");
  // Each case is refused for a reason of its own: a coordinate out of range, a nil formula, an
  // error code that is none of the constants, a copy target past the last row, or a boolean read
  // from an empty cell.
  struct Case {
    const char* member;
    std::vector<Arg> args;
  } cases[] = {
      {decl::kWriteNumber, {65536, 0, 1.0}},  // an XLS sheet has 65536 rows
      {decl::kWriteNumber, {-1, 0, 1.0}},
      {decl::kWriteString, {0, 256, text}},  // and 256 columns
      {"WriteBoolean", {0, -1, true}},
      {"WriteFormula", {0, 0, nullptr}},
      {"WriteError", {0, 0, 3}},
      {"CopyCell", {0, 0, 70000, 0}},
      {"ReadBoolean(row as integer, col as integer) as boolean", {1, 1}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.member);
    EXPECT_FALSE(Call(sheet.get(), c.member, c.args).Bool());
    EXPECT_NE(Utf8(host->Get(book.get(), "ErrorMessage")), "ok");
  }
  // A format or template whose Handle host code set to 0 counts as none.
  th::Obj zeroed = AddFormat(book.get());
  SetHandle(zeroed.get(), 0);
  EXPECT_TRUE(Call(sheet.get(), decl::kWriteNumber, {3, 3, 1.0, zeroed}).Bool());
  EXPECT_TRUE(Call(sheet.get(), decl::kCellFormat, {3, 3}).IsNil());
  EXPECT_TRUE(AddFormat(book.get(), zeroed.get()));
  SetHandle(sheet.get(), 0);
  th::Str name = S("Copy");
  th::Obj copy = CallObject(book.get(), decl::kAddSheet, {name, sheet});
  EXPECT_TRUE(copy) << "a new sheet, no copy";
  // The old handle was not kept, so it is fetched again from the book: the fixture's sheet was
  // added first and is index 0.
  SetHandle(sheet.get(), HandleOf(CallObject(book.get(), "Sheet", {0}).get()));
  Call(sheet.get(), "Clear");

  // Reads that fail give the neutral value of their type, 0.0 for a number and nil for text, and
  // raise nothing.
  EXPECT_EQ(Call(sheet.get(), decl::kReadNumber, {70000, 0}).Double(), 0.0);
  EXPECT_TRUE(Call(sheet.get(), decl::kReadString, {0, 300}).IsNil());
  EXPECT_EQ(CellType(sheet.get(), 0, 0), kEmpty);
  EXPECT_EQ(Raised(), "");
}

// Bound to the full kit DLL, then, with the book's kit book hidden, to one with only xlBookReleaseW:
// each member names the first entry it tests.
TEST_F(SheetCells, MissingEntriesAreNamedBeforeAnyOtherTest) {
  sheet = th::Obj();  // the kit is rebound only while no book object holds a kit book
  book = th::Obj();
  Bind(ZQV_KIT_FULL);
  th::Obj dllBook = NewBook();
  th::Obj dllSheet = AddSheet(dllBook.get(), "S");
  ASSERT_TRUE(dllSheet);
  // Both handles are kept, because the objects are cleared for the second binding and need the
  // same values again at the end.
  const int32_t bookHandle = HandleOf(dllBook.get()), sheetHandle = HandleOf(dllSheet.get());
  SetHandle(dllBook.get(), 0);
  SetHandle(dllSheet.get(), 0);  // no object may hold a handle of the old kit
  Bind(ZQV_KIT_ONLY_RELEASE);
  th::Obj date = host->NewDate(2020, 1, 1);
  th::Slot out;
  // The handles are 0 here as well, yet the message names the missing entry, so that test comes
  // before the handle test. WriteDate names the number entry because a date is written as a
  // number, and the nil text does not change which entry WriteString names.
  struct Case {
    const char* member;
    std::vector<Arg> args;
    const char* message;
  } cases[] = {
      {"WriteDate", {0, 0, date}, "_xlSheetWriteNumW missing"},
      {decl::kReadDateFormat, {0, 0, out}, "_xlSheetReadNumW missing"},
      {decl::kReadStringFormat, {0, 0, out}, "_xlSheetReadStrW missing"},
      {decl::kWriteString, {0, 0, nullptr}, "_xlSheetWriteStrW missing"},
      {"Clear", {}, "_xlSheetClearW missing"},
      {"LastRow", {}, "_xlSheetLastRowW missing"},
  };
  Debugging(true);
  for (Case& c : cases) {
    SCOPED_TRACE(c.member);
    // LastRow is a property and is read with Get; the other cases are methods.
    if (std::string(c.member) == "LastRow")
      EXPECT_EQ(host->Get(dllSheet.get(), "LastRow").Int(), 0);
    else
      EXPECT_EQ(Call(dllSheet.get(), c.member, c.args).Int(), 0);
    EXPECT_EQ(Raised(), std::string("FunctionNotFoundException: ") + c.message);
    std::vector<std::string> lines = host->TakeDebugLines();
    ASSERT_FALSE(lines.empty());
    // Takes the message up to its first space, so "_xlSheetClearW missing" gives "_xlSheetClearW",
    // the name the debug line uses.
    const std::string entry(c.message, std::string(c.message).find(' '));
    EXPECT_EQ(lines.back(), "ZQV Debug: " + entry + " is nil");
  }
  Debugging(false);
  // The full kit is bound again before the handles go back, so that no object holds a handle of a
  // kit other than the bound one.
  Bind(ZQV_KIT_FULL);
  SetHandle(dllBook.get(), bookHandle);
  SetHandle(dllSheet.get(), sheetHandle);
  EXPECT_TRUE(Call(dllSheet.get(), decl::kWriteNumber, {0, 0, 1.0}).Bool()) << "bound again, it works";
}

}  // namespace
