// A book holding every kind of content survives a save and a load, through a file and through
// bytes, in both formats: what reads back is what was written, and saving the loaded book again
// gives the same bytes, which covers what no function reads back.
#include <string>

#include "kit_test_util.h"

namespace {

// The data holds zero bytes, so its length must come from sizeof, less one for the terminator the
// compiler adds; strlen would stop early.
const char kPng[] = "\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\0\x20\0\0\0\x10\x08\x02\0\0\0";  // 32 x 16
const char kJpeg[] = "\xFF\xD8\xFF\xE0\0\x10JFIF\0";

// Values known only once the book is filled, handed on so that Verify can look them up in the
// loaded book.
struct Made {
  int32_t customFormat;
  int32_t dateSerial;
};

// Sets nearly everything the kit can store, and Verify expects these exact values and positions. A
// change here needs the same change there, and an added format, font, picture or sheet shifts the
// counts and indexes it checks.
Made Fill(BookHandle b) {
  Made m{};
  m.customFormat = xlBookAddCustomNumFormatW(b, u"yyyy-mm-dd");
  // This becomes font 1, after the default font at index 0; the formats below likewise become 1
  // and 2.
  FontHandle font = xlBookAddFontW(b, nullptr);
  xlFontSetNameW(font, u"Courier New");
  xlFontSetSizeW(font, 14), xlFontSetItalicW(font, 1), xlFontSetStrikeOutW(font, 1), xlFontSetColorW(font, 10);
  xlFontSetBoldW(font, 1), xlFontSetScriptW(font, 1), xlFontSetUnderlineW(font, 2);
  FormatHandle f = xlBookAddFormatW(b, nullptr);
  xlFormatSetFontW(f, font), xlFormatSetNumFormatW(f, 4), xlFormatSetAlignHW(f, 3), xlFormatSetAlignVW(f, 1);
  xlFormatSetWrapW(f, 1), xlFormatSetRotationW(f, 45), xlFormatSetIndentW(f, 2), xlFormatSetShrinkToFitW(f, 1);
  // The four border lines differ from each other, as do the seven colours 10 to 16, so a save or
  // load that swaps two sides or two colours shows up in Verify.
  xlFormatSetBorderLeftW(f, 1), xlFormatSetBorderRightW(f, 2), xlFormatSetBorderTopW(f, 3), xlFormatSetBorderBottomW(f, 4);
  xlFormatSetBorderLeftColorW(f, 10), xlFormatSetBorderRightColorW(f, 11), xlFormatSetBorderTopColorW(f, 12);
  xlFormatSetBorderBottomColorW(f, 13), xlFormatSetBorderDiagonalW(f, 3), xlFormatSetBorderDiagonalStyleW(f, 5);
  xlFormatSetBorderDiagonalColorW(f, 14), xlFormatSetFillPatternW(f, 1), xlFormatSetPatternForegroundColorW(f, 15);
  xlFormatSetPatternBackgroundColorW(f, 16), xlFormatSetLockedW(f, 0), xlFormatSetHiddenW(f, 1);
  FormatHandle date = xlBookAddFormatW(b, nullptr);
  xlFormatSetNumFormatW(date, m.customFormat);
  // Pictures are numbered in the order they are added, and the sheet below refers to them by these
  // numbers, 0 and 1.
  EXPECT_EQ(xlBookAddPicture2W(b, kPng, sizeof kPng - 1), 0);
  EXPECT_EQ(xlBookAddPicture2W(b, kJpeg, sizeof kJpeg - 1), 1);

  SheetHandle s = xlBookAddSheetW(b, u"Data", nullptr);
  xlSheetWriteStrW(s, 0, 0, u"text \u00e9\u4e2d", f);
  xlSheetWriteNumW(s, 1, 0, 2.5, nullptr);
  xlSheetWriteBoolW(s, 2, 0, 1, nullptr);
  xlSheetWriteBlankW(s, 3, 0, f);
  xlSheetWriteErrorW(s, 4, 0, 0x07, nullptr);
  // This formula has no stored result. The next three carry one, and it is what Verify reads back:
  // A2 holds 2.5, so A2*2 is stored with 5.
  xlSheetWriteFormulaW(s, 5, 0, u"SUM(A1:A2)", nullptr);
  xlSheetWriteFormulaNumW(s, 6, 0, u"A2*2", 5, nullptr);
  xlSheetWriteFormulaStrW(s, 7, 0, u"A1", u"text", nullptr);
  xlSheetWriteFormulaBoolW(s, 8, 0, u"A3", 1, nullptr);
  double serial = xlBookDatePackW(b, 2024, 2, 29, 13, 14, 15, 0);
  // The serial has a fraction for the time of day. The cast drops it, so Verify compares the day
  // alone.
  m.dateSerial = int32_t(serial);
  xlSheetWriteNumW(s, 9, 0, serial, date);
  xlSheetWriteCommentW(s, 0, 0, u"a comment", u"Ann", 200, 100);
  // No value is written to this cell, yet its comment counts towards the used range and sets its
  // far corner.
  xlSheetWriteCommentW(s, 12, 5, u"alone", nullptr, 0, 0);
  xlSheetSetRowW(s, 1, 30, f, 0), xlSheetSetRowW(s, 2, 20, nullptr, 1);
  xlSheetSetColW(s, 1, 2, 20, f, 0), xlSheetSetColW(s, 3, 3, 5, nullptr, 1);
  // The last argument collapses the group: the rows stay visible, while columns 6 and 7 become
  // hidden.
  xlSheetGroupRowsW(s, 20, 22, 0), xlSheetGroupColsW(s, 6, 7, 1);
  xlSheetSetMergeW(s, 10, 11, 1, 2);
  // The size comes from the scale: picture 0 is 32 x 16, so a factor of 2.0 gives the 64 x 32 that
  // Verify expects. The next call gives its size outright.
  xlSheetSetPictureW(s, 2, 2, 0, 2.0, 3, 4, 1);
  xlSheetSetPicture2W(s, 5, 5, 1, 40, 50, 0, 0, 0);
  xlSheetSetHorPageBreakW(s, 15, 1), xlSheetSetVerPageBreakW(s, 4, 1);
  xlSheetSetNamedRangeW(s, u"Whole", 0, 9, 0, 0, -1);
  // This name has scope 0, while the one above has -1. The call that hides it must give the same
  // name and scope to find it.
  xlSheetSetNamedRangeW(s, u"Local", 1, 2, 0, 1, 0);
  xlStandinSetNamedRangeHiddenW(s, u"Local", 0, 1);
  xlSheetAddHyperlinkW(s, u"https://example.com/", 0, 0, 1, 1);
  xlStandinAddTableW(s, u"Table1", 30, 35, 0, 3, 1, 0);
  AutoFilterHandle af = xlSheetAutoFilterW(s);
  // The range must be set before the columns are asked for, because a column outside the filter's
  // range gives a null handle.
  xlAutoFilterSetRefW(af, 30, 35, 0, 3);
  xlAutoFilterSetSortW(af, 1, 1);
  xlFilterColumnAddFilterW(xlAutoFilterColumnW(af, 0), u"a");
  xlFilterColumnAddFilterW(xlAutoFilterColumnW(af, 0), u"b");
  // Not the top but the bottom 25 percent: the flag for top is 0 and the one for percent is 1.
  xlFilterColumnSetTop10W(xlAutoFilterColumnW(af, 1), 25, 0, 1);
  xlFilterColumnSetCustomFilterExW(xlAutoFilterColumnW(af, 2), 1, u"10", 3, u"20", 1);
  // Validations, the ignored error and the auto-fit area below are not read back by Verify; only
  // the comparison of the saved bytes covers them.
  xlSheetAddDataValidationExW(s, 3, 0, 40, 45, 0, 0, u"\"x,y\"", u"", 1, 1, 0, 1, u"Pick", nullptr, u"Wrong", u"No",
                              1);
  xlSheetAddDataValidationDoubleW(s, 2, 6, 40, 45, 1, 1, 0.5, 0);
  xlSheetAddIgnoredErrorW(s, 0, 0, 9, 0, 4);
  xlSheetSplitW(s, 1, 1), xlSheetSetTopLeftViewW(s, 3, 2), xlSheetSetAutoFitAreaW(s, 0, 0, 9, -1);
  xlSheetSetZoomW(s, 150), xlSheetSetDisplayGridlinesW(s, 0), xlSheetSetRightToLeftW(s, 1);
  xlSheetSetPaperW(s, 9), xlSheetSetLandscapeW(s, 1), xlSheetSetPrintZoomW(s, 80), xlSheetSetPrintGridlinesW(s, 1);
  xlSheetSetMarginLeftW(s, 1.1), xlSheetSetMarginRightW(s, 1.2), xlSheetSetMarginTopW(s, 1.3), xlSheetSetMarginBottomW(s, 1.4);
  xlSheetSetHeaderW(s, u"&CHead", 0.4), xlSheetSetFooterW(s, u"&RFoot", 0.6);
  xlSheetSetPrintFitW(s, 2, 3), xlSheetSetHCenterW(s, 1), xlSheetSetVCenterW(s, 1), xlSheetSetPrintRowColW(s, 1);
  xlSheetSetPrintAreaW(s, 0, 20, 0, 5), xlSheetSetPrintRepeatRowsW(s, 0, 1), xlSheetSetPrintRepeatColsW(s, 0, 0);
  xlSheetSetGroupSummaryBelowW(s, 0), xlSheetSetGroupSummaryRightW(s, 0);
  // Verify sees only that protection is on. The password and the flags are covered by the byte
  // comparison.
  xlSheetSetProtectExW(s, 1, u"secret", 4 | 8);
  xlSheetSetTabRgbColorW(s, 1, 2, 3);

  SheetHandle hidden = xlBookAddSheetW(b, u"Hidden", nullptr);
  xlSheetSetHiddenW(hidden, 2);
  xlStandinSetSheetTypeW(xlBookAddSheetW(b, u"Chart", nullptr), 1);
  // The index counts from 0, so the active sheet is the hidden one, and it has to exist before
  // this call.
  xlBookSetActiveSheetW(b, 1);
  xlBookSetRefR1C1W(b, 1), xlBookSetTemplateW(b, 1), xlBookSetRgbModeW(b, 1), xlBookSetDefaultFontW(b, u"Tahoma", 9);
  EXPECT_EQ(std::string(xlBookErrorMessageW(b)), "ok");
  return m;
}

// Building a string from a null pointer is undefined, so null becomes a visible marker and a
// missing text shows up as an ordinary mismatch.
std::u16string Str(const XLChar* s) { return s ? s : u"<null>"; }

// Reads the loaded book in much the same order as Fill wrote it. Counts that later lookups by
// index depend on use ASSERT, so a short list ends the check there and no missing entry is used.
void Verify(BookHandle b, const Made& m) {
  ASSERT_EQ(xlBookSheetCountW(b), 3);
  EXPECT_EQ(xlBookActiveSheetW(b), 1);
  EXPECT_EQ(xlBookRefR1C1W(b), 1);
  EXPECT_EQ(xlBookIsTemplateW(b), 1);
  EXPECT_EQ(xlBookRgbModeW(b), 1);
  int32_t size = 0;
  EXPECT_EQ(Str(xlBookDefaultFontW(b, &size)), u"Tahoma");
  EXPECT_EQ(size, 9);
  EXPECT_EQ(Str(xlBookCustomNumFormatW(b, m.customFormat)), u"yyyy-mm-dd");
  // The default format at index 0, then the two from Fill: the styled one at 1 and the date one at
  // 2.
  ASSERT_EQ(xlBookFormatSizeW(b), 3);
  ASSERT_EQ(xlBookFontSizeW(b), 2);

  FormatHandle f = xlBookFormatW(b, 1);
  FontHandle font = xlFormatFontW(f);
  // Handles are compared, not values: the format must point to the book's own font record, not to
  // an equal copy.
  EXPECT_EQ(font, xlBookFontW(b, 1));
  EXPECT_EQ(Str(xlFontNameW(font)), u"Courier New");
  // The values are gathered into one list so that a failure prints them all; their order must
  // match the expected list below.
  int32_t fontValues[] = {xlFontSizeW(font), xlFontItalicW(font), xlFontStrikeOutW(font), xlFontColorW(font),
                          xlFontBoldW(font), xlFontScriptW(font), xlFontUnderlineW(font)};
  EXPECT_EQ(std::vector<int32_t>(std::begin(fontValues), std::end(fontValues)),
            (std::vector<int32_t>{14, 1, 1, 10, 1, 1, 2}));
  int32_t formatValues[] = {
      xlFormatNumFormatW(f), xlFormatAlignHW(f), xlFormatAlignVW(f), xlFormatWrapW(f), xlFormatRotationW(f),
      xlFormatIndentW(f), xlFormatShrinkToFitW(f), xlFormatBorderLeftW(f), xlFormatBorderRightW(f),
      xlFormatBorderTopW(f), xlFormatBorderBottomW(f), xlFormatBorderLeftColorW(f), xlFormatBorderRightColorW(f),
      xlFormatBorderTopColorW(f), xlFormatBorderBottomColorW(f), xlFormatBorderDiagonalW(f),
      xlFormatBorderDiagonalStyleW(f), xlFormatBorderDiagonalColorW(f), xlFormatFillPatternW(f),
      xlFormatPatternForegroundColorW(f), xlFormatPatternBackgroundColorW(f), xlFormatLockedW(f), xlFormatHiddenW(f)};
  // This order follows the getters above, not the setters in Fill, so a new property has to go
  // into both lists at the same place.
  EXPECT_EQ(std::vector<int32_t>(std::begin(formatValues), std::end(formatValues)),
            (std::vector<int32_t>{4, 3, 1, 1, 45, 2, 1, 1, 2, 3, 4, 10, 11, 12, 13, 3, 5, 14, 1, 15, 16, 0, 1}));

  ASSERT_EQ(xlBookPictureSizeW(b), 2);
  const char* data = nullptr;
  uint32_t bytes = 0;
  EXPECT_EQ(xlBookGetPictureW(b, 0, &data, &bytes), 0);
  // Strings with an explicit length compare the bytes past the first zero as well.
  EXPECT_EQ(std::string(data, bytes), std::string(kPng, sizeof kPng - 1));
  EXPECT_EQ(xlBookGetPictureW(b, 1, &data, &bytes), 1);

  SheetHandle s = xlBookGetSheetW(b, 0);
  EXPECT_EQ(Str(xlSheetNameW(s)), u"Data");
  FormatHandle got = nullptr;
  EXPECT_EQ(Str(xlSheetReadStrW(s, 0, 0, &got)), u"text \u00e9\u4e2d");
  // The cell must give back the same handle as the lookup by index, so the link from cell to
  // format survived too.
  EXPECT_EQ(got, f);
  EXPECT_EQ(xlSheetReadNumW(s, 1, 0, nullptr), 2.5);
  EXPECT_EQ(xlSheetReadBoolW(s, 2, 0, nullptr), 1);
  EXPECT_EQ(xlSheetCellTypeW(s, 3, 0), 4);
  EXPECT_EQ(xlSheetReadErrorW(s, 4, 0), 0x07);
  EXPECT_EQ(Str(xlSheetReadFormulaW(s, 5, 0, nullptr)), u"SUM(A1:A2)");
  EXPECT_EQ(xlSheetReadNumW(s, 6, 0, nullptr), 5);
  EXPECT_EQ(Str(xlSheetReadStrW(s, 7, 0, nullptr)), u"text");
  EXPECT_EQ(xlSheetIsFormulaW(s, 8, 0), 1);
  EXPECT_EQ(xlSheetReadBoolW(s, 8, 0, nullptr), 1);
  // The cell holds a plain number; its custom number format is what makes it a date.
  EXPECT_EQ(xlSheetIsDateW(s, 9, 0), 1);
  EXPECT_EQ(int32_t(xlSheetReadNumW(s, 9, 0, nullptr)), m.dateSerial);
  EXPECT_EQ(Str(xlSheetReadCommentW(s, 0, 0)), u"a comment");
  EXPECT_EQ(Str(xlSheetReadCommentW(s, 12, 5)), u"alone");
  int32_t bounds[] = {xlSheetFirstRowW(s), xlSheetLastRowW(s), xlSheetFirstColW(s), xlSheetLastColW(s)};
  // The last row and column are one past the end. The lone comment at (12, 5) gives 13 and 6,
  // while the groups, the table and the filter further down don't widen the range.
  EXPECT_EQ(std::vector<int32_t>(std::begin(bounds), std::end(bounds)), (std::vector<int32_t>{0, 13, 0, 6}));
  EXPECT_EQ(xlSheetRowHeightW(s, 1), 30);
  EXPECT_EQ(xlSheetRowHiddenW(s, 2), 1);
  // Column 2 is the far end of the range 1 to 2 set in Fill, so the width must reach the whole
  // range.
  EXPECT_EQ(xlSheetColWidthW(s, 2), 20);
  EXPECT_EQ(xlSheetColHiddenW(s, 3), 1);
  EXPECT_EQ(xlSheetColHiddenW(s, 6), 1);  // collapsed group
  int32_t r1 = 0, r2 = 0, c1 = 0, c2 = 0, scope = 0, hiddenName = 0;
  // The lookup uses the bottom right cell of the merge, which shows that any corner finds it and
  // not just the first cell.
  EXPECT_EQ(xlSheetGetMergeW(s, 11, 2, &r1, &r2, &c1, &c2), 1);
  EXPECT_EQ(std::vector<int32_t>({r1, r2, c1, c2}), (std::vector<int32_t>{10, 11, 1, 2}));
  ASSERT_EQ(xlSheetPictureSizeW(s), 2);
  int32_t p[8] = {};
  EXPECT_EQ(xlSheetGetPictureW(s, 0, p, p + 1, p + 2, p + 3, p + 4, p + 5, p + 6, p + 7), 0);
  // The values at 2 and 3 are left out; the rest are the position, the scaled size and the
  // offsets.
  EXPECT_EQ(std::vector<int32_t>({p[0], p[1], p[4], p[5], p[6], p[7]}), (std::vector<int32_t>{2, 2, 64, 32, 3, 4}));
  EXPECT_EQ(xlSheetGetPictureW(s, 1, p, p + 1, p + 2, p + 3, p + 4, p + 5, p + 6, p + 7), 1);
  EXPECT_EQ(xlSheetGetHorPageBreakW(s, 0), 15);
  EXPECT_EQ(xlSheetGetVerPageBreakW(s, 0), 4);
  // The name was written as "Local", so this lookup also shows that case is ignored.
  EXPECT_EQ(xlSheetGetNamedRangeW(s, u"local", &r1, &r2, &c1, &c2, 0, &hiddenName), 1);
  EXPECT_EQ(std::vector<int32_t>({r1, r2, c1, c2, hiddenName}), (std::vector<int32_t>{1, 2, 0, 1, 1}));
  EXPECT_EQ(Str(xlSheetNamedRangeW(s, 0, &r1, &r2, &c1, &c2, &scope, &hiddenName)), u"Whole");
  EXPECT_EQ(scope, -1);
  EXPECT_EQ(Str(xlSheetHyperlinkW(s, 0, &r1, &r2, &c1, &c2)), u"https://example.com/");
  int32_t header = 0, totals = 0;
  EXPECT_EQ(Str(xlSheetTableW(s, 0, &r1, &r2, &c1, &c2, &header, &totals)), u"Table1");
  EXPECT_EQ(std::vector<int32_t>({r1, r2, c1, c2, header, totals}), (std::vector<int32_t>{30, 35, 0, 3, 1, 0}));

  AutoFilterHandle af = xlSheetAutoFilterW(s);
  EXPECT_EQ(xlAutoFilterGetRefW(af, &r1, &r2, &c1, &c2), 1);
  EXPECT_EQ(std::vector<int32_t>({r1, r2, c1, c2}), (std::vector<int32_t>{30, 35, 0, 3}));
  int32_t sortColumn = 0, descending = 0;
  EXPECT_EQ(xlAutoFilterGetSortW(af, &sortColumn, &descending), 1);
  // Two small numbers are checked as one: column 1 and descending 1 give 1 * 10 + 1 = 11. The same
  // trick is used for the pairs below.
  EXPECT_EQ(sortColumn * 10 + descending, 11);
  // The filter spans four columns, 0 to 3, but only the three that Fill gave conditions have a
  // record.
  ASSERT_EQ(xlAutoFilterColumnSizeW(af), 3);
  FilterColumnHandle values = xlAutoFilterColumnByIndexW(af, 0), top = xlAutoFilterColumnByIndexW(af, 1),
                     custom = xlAutoFilterColumnByIndexW(af, 2);
  EXPECT_EQ(xlFilterColumnFilterTypeW(values), 0);
  EXPECT_EQ(xlFilterColumnFilterSizeW(values), 2);
  EXPECT_EQ(Str(xlFilterColumnFilterW(values, 1)), u"b");
  double topValue = 0;
  // Each starts at the opposite of what is expected, so the check fails if the call leaves them
  // alone.
  int32_t isTop = 1, percent = 0;
  EXPECT_EQ(xlFilterColumnGetTop10W(top, &topValue, &isTop, &percent), 1);
  EXPECT_EQ(std::vector<double>({topValue, double(isTop), double(percent)}), (std::vector<double>{25, 0, 1}));
  int32_t op1 = 0, op2 = 0, andOp = 0;
  const XLChar *v1 = nullptr, *v2 = nullptr;
  EXPECT_EQ(xlFilterColumnGetCustomFilterW(custom, &op1, &v1, &op2, &v2, &andOp), 1);
  EXPECT_EQ(Str(v1) + u"|" + Str(v2), u"10|20");
  EXPECT_EQ(std::vector<int32_t>({op1, op2, andOp, xlFilterColumnIndexW(custom)}), (std::vector<int32_t>{1, 3, 1, 2}));

  int32_t row = 0, col = 0;
  EXPECT_EQ(xlSheetSplitInfoW(s, &row, &col), 1);
  EXPECT_EQ(row * 10 + col, 11);
  xlSheetGetTopLeftViewW(s, &row, &col);
  // Row 3 and column 2 give 32, so swapped values would be caught.
  EXPECT_EQ(row * 10 + col, 32);
  int32_t settings[] = {xlSheetZoomW(s), xlSheetDisplayGridlinesW(s), xlSheetRightToLeftW(s), xlSheetPaperW(s),
                        xlSheetLandscapeW(s), xlSheetPrintZoomW(s), xlSheetPrintGridlinesW(s), xlSheetHCenterW(s),
                        xlSheetVCenterW(s), xlSheetPrintRowColW(s), xlSheetGroupSummaryBelowW(s),
                        xlSheetGroupSummaryRightW(s), xlSheetProtectW(s)};
  EXPECT_EQ(std::vector<int32_t>(std::begin(settings), std::end(settings)),
            (std::vector<int32_t>{150, 0, 1, 9, 1, 80, 1, 1, 1, 1, 0, 0, 1}));
  double margins[] = {xlSheetMarginLeftW(s), xlSheetMarginRightW(s), xlSheetMarginTopW(s), xlSheetMarginBottomW(s),
                      xlSheetHeaderMarginW(s), xlSheetFooterMarginW(s)};
  // The doubles are compared exactly, with no tolerance, so the formats must store them without
  // rounding.
  EXPECT_EQ(std::vector<double>(std::begin(margins), std::end(margins)),
            (std::vector<double>{1.1, 1.2, 1.3, 1.4, 0.4, 0.6}));
  EXPECT_EQ(Str(xlSheetHeaderW(s)) + Str(xlSheetFooterW(s)), u"&CHead&RFoot");
  EXPECT_EQ(xlSheetGetPrintFitW(s, &row, &col), 1);
  EXPECT_EQ(row * 10 + col, 23);
  EXPECT_EQ(xlSheetPrintAreaW(s, &r1, &r2, &c1, &c2), 1);
  EXPECT_EQ(std::vector<int32_t>({r1, r2, c1, c2}), (std::vector<int32_t>{0, 20, 0, 5}));
  EXPECT_EQ(xlSheetPrintRepeatRowsW(s, &r1, &r2), 1);
  // Rows 0 to 1 give 0 * 10 + 1 = 1.
  EXPECT_EQ(r1 * 10 + r2, 1);
  EXPECT_EQ(xlSheetPrintRepeatColsW(s, &c1, &c2), 1);

  EXPECT_EQ(xlSheetHiddenW(xlBookGetSheetW(b, 1)), 2);
  EXPECT_EQ(xlBookSheetTypeW(b, 2), 1);
}

// Copies the bytes out of the book, because the pointer from a raw save is only good until a later
// call changes them.
std::string Bytes(BookHandle b) {
  const char* data = nullptr;
  uint32_t size = 0;
  EXPECT_EQ(xlBookSaveRawW(b, &data, &size), 1);
  return std::string(data, size);
}

struct Way {
  bool xml, file;
};

class RoundTrip : public ::testing::TestWithParam<Way> {};

// Fills one book, moves it to a second through a file or through bytes, and checks the second
// twice: by reading it with Verify and by saving it again.
TEST_P(RoundTrip, EveryKindOfContentReadsBack) {
  OwnedBook a(GetParam().xml), b(GetParam().xml);
  Made m = Fill(a);
  std::string saved = Bytes(a);
  // Neither literal contains a zero byte, so comparing with a C string covers all four bytes.
  ASSERT_EQ(saved.compare(0, 4, GetParam().xml ? "\x50\x4B\x03\x04" : "\xD0\xCF\x11\xE0"), 0);
  if (GetParam().file) {
    TempPath path(GetParam().xml ? "round.xlsx" : "round.xls");
    ASSERT_EQ(xlBookSaveW(a, path.u16().c_str()), 1) << a.Error();
    // Saving and loading both happen while the path object is alive, as it goes out of scope at
    // the end of this branch.
    ASSERT_EQ(xlBookLoadW(b, path.u16().c_str()), 1) << b.Error();
  } else {
    ASSERT_EQ(xlBookLoadRawW(b, saved.data(), uint32_t(saved.size())), 1) << b.Error();
  }
  EXPECT_EQ(b.Error(), "ok");
  Verify(b, m);
  // Verify must run first only for clearer failures; this comparison also catches content it never
  // reads. In the file cases it ties the file to the raw bytes, since both must lead to the same
  // result.
  EXPECT_EQ(Bytes(b), saved);
}

INSTANTIATE_TEST_SUITE_P(BothFormats, RoundTrip,
                         ::testing::Values(Way{false, false}, Way{false, true}, Way{true, false}, Way{true, true}),
                         [](const auto& info) {
                           // Builds names such as XlsFile and XlsxBytes. GoogleTest needs them to
                           // be unique and made of letters, digits or underscores.
                           return std::string(info.param.xml ? "Xlsx" : "Xls") + (info.param.file ? "File" : "Bytes");
                         });

// A template sheet gives an independent copy whose filter columns are records of their own.
TEST(RoundTrip, TemplateSheetIsADeepCopy) {
  OwnedBook b(true);
  Fill(b);
  SheetHandle from = xlBookGetSheetW(b, 0);
  // The copy goes in front of its own source, which moves from index 0 to 1. The handle to the
  // source must stay usable, as the checks below read through it.
  SheetHandle copy = xlBookInsertSheetW(b, 0, u"Copy", from);
  ASSERT_NE(copy, nullptr) << b.Error();
  EXPECT_EQ(xlBookActiveSheetW(b), 2);  // still the same sheet, one place further
  // Only the copy is written, so the old text in the source shows that the two share no cells.
  xlSheetWriteStrW(copy, 0, 0, u"changed", nullptr);
  EXPECT_EQ(Str(xlSheetReadStrW(from, 0, 0, nullptr)), u"text \u00e9\u4e2d");
  AutoFilterHandle a = xlSheetAutoFilterW(copy), original = xlSheetAutoFilterW(from);
  EXPECT_NE(a, original);
  // Different filter handles alone could still share column records, so the columns are compared
  // as well, and the size check shows that the values were copied with them.
  EXPECT_NE(xlAutoFilterColumnByIndexW(a, 0), xlAutoFilterColumnByIndexW(original, 0));
  EXPECT_EQ(xlFilterColumnFilterSizeW(xlAutoFilterColumnByIndexW(a, 0)), 2);
}

}  // namespace
