// Bad input never crashes the kit and never changes a book: null, stale and wrong-kind handles,
// rows and columns off the sheet, null text and objects of another book.
#include "kit_test_util.h"

namespace {

// Hands the kit handles, objects and values it must refuse, then checks both the failing result
// and that the live book is unchanged. As turns any pointer into any handle type, and MakeBad uses
// it to fill one list of bad handles per kind, which the first test runs through that kind's
// functions. The other tests build their own books and cover foreign objects, limits of the sheet,
// clearing and sheet names. Where a function returns nothing, the proof is the book's error text
// or a value read back.
template <class H>
H As(const void* p) {
  return reinterpret_cast<H>(const_cast<void*>(p));
}

// Handles that must all be refused, for every kind: none, freed, of another kind, made up.
struct Bad {
  std::vector<BookHandle> books;
  std::vector<SheetHandle> sheets;
  std::vector<FormatHandle> formats;
  std::vector<FontHandle> fonts;
  std::vector<AutoFilterHandle> filters;
  std::vector<FilterColumnHandle> columns;
};

// Also adds a sheet named "Live" to the caller's book, and the caller's closing checks count on
// that one sheet.
Bad MakeBad(BookHandle live) {
  BookHandle gone = xlCreateBookCW();
  SheetHandle s = xlBookAddSheetW(gone, u"S", nullptr);
  AutoFilterHandle af = xlSheetAutoFilterW(s);
  FilterColumnHandle fc = xlAutoFilterColumnW(af, 0);
  FormatHandle f = xlBookAddFormatW(gone, nullptr);
  FontHandle font = xlBookAddFontW(gone, nullptr);
  // Released only after every child handle has been taken from it, so that s, af, fc, f and font
  // are all stale from here on.
  xlBookReleaseW(gone);
  SheetHandle liveSheet = xlBookAddSheetW(live, u"Live", nullptr);
  // Static so that its address still refers to an existing object after the function returns.
  static int local;
  const void* madeUp = &local;
  Bad bad;
  bad.books = {nullptr, gone, As<BookHandle>(liveSheet), As<BookHandle>(madeUp)};
  bad.sheets = {nullptr, s, As<SheetHandle>(live), As<SheetHandle>(madeUp)};
  bad.formats = {nullptr, f, As<FormatHandle>(liveSheet), As<FormatHandle>(madeUp)};
  // The wrong-kind font is the live book's format 0, which is why the test looks at that format
  // again at the end.
  bad.fonts = {nullptr, font, As<FontHandle>(xlBookFormatW(live, 0)), As<FontHandle>(madeUp)};
  bad.filters = {nullptr, af, As<AutoFilterHandle>(liveSheet), As<AutoFilterHandle>(madeUp)};
  bad.columns = {nullptr, fc, As<FilterColumnHandle>(xlSheetAutoFilterW(liveSheet)), As<FilterColumnHandle>(madeUp)};
  return bad;
}

TEST(Handles, EveryKindRefusesBadHandles) {
  OwnedBook live(true);
  Bad bad = MakeBad(live);
  // These out-parameters start with known values and are shared by all the loops, so a single
  // refused call that writes to one shows up in the checks after them.
  int32_t i = 5;
  double d = 5;
  const char* bytes = "keep";
  uint32_t size = 4;
  const XLChar* text = u"keep";
  for (BookHandle b : bad.books) {
    EXPECT_EQ(xlBookSheetCountW(b), 0);
    EXPECT_EQ(xlBookAddSheetW(b, u"X", nullptr), nullptr);
    EXPECT_EQ(xlBookLoadRawW(b, "x", 1), 0);
    EXPECT_EQ(xlBookSaveRawW(b, &bytes, &size), 0);
    EXPECT_EQ(xlBookDatePackW(b, 2000, 1, 1, 0, 0, 0, 0), 0.0);
    EXPECT_EQ(xlBookDefaultFontW(b, &i), nullptr);
    EXPECT_EQ(std::string(xlBookErrorMessageW(b)), "invalid book handle");
    // For the freed book this is a second release, and for the live sheet's handle a release
    // through the wrong kind; neither may take the live book down.
    xlBookReleaseW(b);
  }
  for (SheetHandle s : bad.sheets) {
    EXPECT_EQ(xlSheetWriteStrW(s, 0, 0, u"x", nullptr), 0);
    EXPECT_EQ(xlSheetReadStrW(s, 0, 0, nullptr), nullptr);
    EXPECT_EQ(xlSheetReadNumW(s, 0, 0, nullptr), 0.0);
    EXPECT_EQ(xlSheetNameW(s), nullptr);
    EXPECT_EQ(xlSheetAutoFilterW(s), nullptr);
    xlSheetGetTopLeftViewW(s, &i, &i);  // returns nothing; i stays as it was
    EXPECT_EQ(xlSheetGetPictureW(s, 0, &i, &i, &i, &i, &i, &i, &i, &i), -1);
  }
  for (FormatHandle f : bad.formats) {
    EXPECT_EQ(xlFormatAlignHW(f), 0);
    xlFormatSetAlignHW(f, 1);
    EXPECT_EQ(xlFormatFontW(f), nullptr);
  }
  for (FontHandle f : bad.fonts) {
    EXPECT_EQ(xlFontSizeW(f), 0);
    xlFontSetNameW(f, u"x");
    EXPECT_EQ(xlFontNameW(f), nullptr);
  }
  for (AutoFilterHandle f : bad.filters) {
    EXPECT_EQ(xlAutoFilterColumnW(f, 0), nullptr);
    EXPECT_EQ(xlAutoFilterGetRefW(f, &i, &i, &i, &i), 0);
  }
  for (FilterColumnHandle c : bad.columns) {
    xlFilterColumnAddFilterW(c, u"x");
    EXPECT_EQ(xlFilterColumnGetTop10W(c, &d, &i, &i), 0);
    EXPECT_EQ(xlFilterColumnGetCustomFilterW(c, &i, &text, &i, &text, &i), 0);
  }
  EXPECT_EQ(i, 5);
  EXPECT_EQ(d, 5);
  EXPECT_EQ(std::string(bytes, size), "keep");
  EXPECT_EQ(Narrow(text), "keep");
  // The one sheet is the "Live" of MakeBad; none of the attempts to add "X" got through.
  EXPECT_EQ(xlBookSheetCountW(live), 1);
  // The setters without a result, given live objects of another kind, changed none of them.
  SheetHandle liveSheet = xlBookGetSheetW(live, 0);
  EXPECT_EQ(xlFormatAlignHW(xlBookFormatW(live, 0)), 0);
  EXPECT_EQ(Narrow(xlFontNameW(xlFormatFontW(xlBookFormatW(live, 0)))), "Calibri");
  EXPECT_EQ(xlAutoFilterColumnSizeW(xlSheetAutoFilterW(liveSheet)), 0);
  EXPECT_EQ(Narrow(xlSheetNameW(liveSheet)), "Live");
}

TEST(Handles, ObjectsOfAnotherBookAreRefused) {
  OwnedBook a(false), b(false);
  SheetHandle s = xlBookAddSheetW(b, u"S", nullptr);
  FormatHandle theirs = xlBookAddFormatW(a, nullptr);
  FontHandle theirFont = xlBookAddFontW(a, nullptr);
  EXPECT_EQ(xlSheetWriteNumW(s, 0, 0, 1, theirs), 0);
  EXPECT_EQ(b.Error(), "format belongs to another book");
  // The refused write left the cell empty, rather than storing the number without its format.
  EXPECT_EQ(xlSheetCellTypeW(s, 0, 0), 0);
  EXPECT_EQ(xlSheetSetColW(s, 0, 0, 10, theirs, 0), 0);
  EXPECT_EQ(xlFormatSetFontW(xlBookFormatW(b, 0), theirFont), 0);
  EXPECT_EQ(xlBookAddFormatW(b, theirs), nullptr);
  // The inner call succeeds and adds a sheet to a; it is the outer one that must refuse a template
  // sheet from another book.
  EXPECT_EQ(xlBookAddSheetW(b, u"T", xlBookAddSheetW(a, u"A", nullptr)), nullptr);
  EXPECT_EQ(xlBookSheetCountW(b), 1);
  EXPECT_EQ(xlBookFormatSizeW(b), 1);
}

TEST(Handles, RowsColumnsAndTextOffTheSheet) {
  for (bool xml : {false, true}) {
    OwnedBook b(xml);
    SheetHandle s = xlBookAddSheetW(b, u"S", nullptr);
    int32_t rows = xml ? 1048576 : 65536, cols = xml ? 16384 : 256;
    // Indexes start at zero, so this is the last valid cell, 65535 and 255 in the older format. It
    // also sets the extent that the end of the loop checks.
    EXPECT_EQ(xlSheetWriteNumW(s, rows - 1, cols - 1, 1, nullptr), 1);
    for (auto rc : {std::pair<int32_t, int32_t>{rows, 0}, {0, cols}, {-1, 0}, {0, -1}}) {
      EXPECT_EQ(xlSheetWriteNumW(s, rc.first, rc.second, 1, nullptr), 0);
      // Each pair has exactly one bad coordinate, so a nonzero first member means the row is at
      // fault; {0, cols} and {0, -1} give the column message.
      EXPECT_EQ(b.Error(), rc.first != 0 ? "invalid row" : "invalid column");
      EXPECT_EQ(xlSheetCellTypeW(s, rc.first, rc.second), 0);
      EXPECT_EQ(xlSheetSetMergeW(s, 0, rc.first, 0, rc.second), 0);
    }
    EXPECT_EQ(xlSheetWriteStrW(s, 0, 0, nullptr, nullptr), 0);
    EXPECT_EQ(b.Error(), "text is null");
    EXPECT_EQ(xlSheetWriteFormulaW(s, 0, 0, u"", nullptr), 0);
    xlSheetWriteCommentW(s, 0, 0, nullptr, u"a", 0, 0);
    EXPECT_EQ(b.Error(), "text is null");
    EXPECT_EQ(xlSheetReadCommentW(s, 0, 0), nullptr);
    xlSheetSetNameW(s, nullptr);
    EXPECT_EQ(b.Error(), "text is null");
    EXPECT_EQ(Narrow(xlSheetNameW(s)), "S");
    EXPECT_EQ(xlBookAddSheetW(b, nullptr, nullptr), nullptr);
    EXPECT_EQ(xlBookSetLocaleW(b, nullptr), 0);
    EXPECT_EQ(xlBookGetSheetW(b, 1), nullptr);
    EXPECT_EQ(xlBookGetSheetW(b, -1), nullptr);
    EXPECT_EQ(xlBookFormatW(b, 1), nullptr);
    EXPECT_EQ(xlBookDelSheetW(b, 3), 0);
    // 2 is the library's unknown sheet type; 0 would claim that a worksheet exists at index 3.
    EXPECT_EQ(xlBookSheetTypeW(b, 3), 2);
    EXPECT_EQ(xlSheetSetRowW(s, 0, -2, nullptr, 0), 0);
    xlSheetSetZoomW(s, 5);
    EXPECT_EQ(xlSheetZoomW(s), 100);
    xlSheetSetPaperW(s, 48);
    EXPECT_EQ(xlSheetPaperW(s), 0);
    EXPECT_EQ(xlFormatSetRotationW(xlBookFormatW(b, 0), 181), 0);
    xlFormatSetPatternForegroundColorW(xlBookFormatW(b, 0), 70);
    EXPECT_EQ(b.Error(), "invalid value");
    EXPECT_EQ(xlFormatPatternForegroundColorW(xlBookFormatW(b, 0)), 64);
    // The last row is one past the highest index used: the corner write at rows - 1 gives rows,
    // and the refused writes have not moved it.
    EXPECT_EQ(xlSheetLastRowW(s), rows);
    EXPECT_EQ(xlSheetLastColW(s), cols);
  }
}

// The largest clear range of either kind of book is clipped, so it clears the whole sheet.
TEST(Handles, ClearClipsToTheSheet) {
  OwnedBook b(false);
  SheetHandle s = xlBookAddSheetW(b, u"S", nullptr);
  xlSheetWriteNumW(s, 65535, 255, 1, nullptr);
  xlSheetWriteCommentW(s, 3, 3, u"c", u"", 0, 0);
  // The range has the limits of the newer format, well past this book's 65536 by 256, yet it
  // succeeds and reaches the corner cell.
  EXPECT_EQ(xlSheetClearW(s, 0, 1048575, 0, 16383), 1);
  EXPECT_EQ(xlSheetLastRowW(s), 0);
  // A first row after the last is refused; the two are not swapped.
  EXPECT_EQ(xlSheetClearW(s, 5, 4, 0, 0), 0);
}

TEST(Handles, NamesOfSheets) {
  OwnedBook b(false);
  // An empty name asks for a generated one, numbered upwards as sheets are added.
  SheetHandle one = xlBookAddSheetW(b, u"", nullptr);
  EXPECT_EQ(Narrow(xlSheetNameW(one)), "Sheet1");
  EXPECT_EQ(Narrow(xlSheetNameW(xlBookAddSheetW(b, u"", nullptr))), "Sheet2");
  // In turn: a taken name in another case, a slash, brackets, and 34 characters where 31 is the
  // limit.
  for (const char16_t* bad : {u"sheet1", u"a/b", u"[x]", u"0123456789012345678901234567890123"})
    EXPECT_EQ(xlBookAddSheetW(b, bad, nullptr), nullptr) << Narrow(bad);
  xlSheetSetNameW(one, u"SHEET1");  // its own name, in another case
  EXPECT_EQ(Narrow(xlSheetNameW(one)), "SHEET1");
  // The second sheet holds this name, so the rename is refused and the earlier name stays.
  xlSheetSetNameW(one, u"Sheet2");
  EXPECT_EQ(Narrow(xlSheetNameW(one)), "SHEET1");
}

}  // namespace
