// Our own declaration of the kit's C interface: opaque handles, the UTF-16 text unit and the 281
// kit functions with their argument lists, in the order of the module's function table.
// Conventions: the handle of the object worked on comes first; integers and Booleans are 32-bit
// (Booleans 0 or 1); doubles by value; text is NUL-terminated UTF-16, and a text result is owned
// by the kit: the caller makes it its own at once and keeps no pointer to it across another kit
// call; bytes are a pointer and a 32-bit count; out-parameters are pointers that the kit fills.
// Result types are the kit's own. A function declared void returns nothing: xlBookReleaseW, most
// setters, and xlBookColorUnpackW, xlSheetGetTopLeftViewW and xlSheetAddrToRowColW, which give
// only their out-parameters; whether one of them took effect shows only in the state read back. A
// state change declared with an int32_t result returns 1 for success and 0 for failure.
#pragma once
#include <cstdint>
#if defined(_WIN32)
// Calls go through pointers whose types carry this convention, so it has to match the one the
// kit's functions were built with. On 32-bit x86 it settles that the caller removes the arguments
// from the stack; a mismatch still compiles after a cast but leaves the stack pointer wrong when
// the call returns. Spelling it out also keeps the types the same when a compiler switch changes
// the default convention. 64-bit Windows defines _WIN32 as well, but has one standard convention
// there and ignores the keyword. Elsewhere the macro is empty, so the platform's default
// convention applies and the same declarations compile.
#define XLAPI __cdecl
#else
#define XLAPI
#endif
// The tags are declared but given no members here, so a handle can be stored, compared and passed
// on, but not dereferenced. Six separate tags make six unrelated pointer types: passing a
// SheetHandle where a BookHandle is expected is a compile error, which void* for all of them would
// let through. Copying a handle copies only the pointer, and nothing in these types releases the
// object behind it. XLChar is char16_t because that is 16 bits wide on the usual platforms, while
// wchar_t is often 32 bits outside Windows; u"..." literals fit it directly, L"..." literals do
// not, even on Windows.
struct XLBookTag; struct XLSheetTag; struct XLFormatTag; struct XLFontTag; struct XLAutoFilterTag; struct XLFilterColumnTag;
using BookHandle = XLBookTag*; using SheetHandle = XLSheetTag*; using FormatHandle = XLFormatTag*;
using FontHandle = XLFontTag*; using AutoFilterHandle = XLAutoFilterTag*; using FilterColumnHandle = XLFilterColumnTag*;
using XLChar = char16_t;
// X(result type, name, parameter list), the 281 kit functions in table order.
#define LIBXL_FUNCTIONS(X) \
  X(BookHandle, xlCreateBookCW, (void)) \
  X(BookHandle, xlCreateXMLBookCW, (void)) \
  X(int32_t, xlBookLoadW, (BookHandle book, const XLChar* path)) \
  X(int32_t, xlBookSaveW, (BookHandle book, const XLChar* path)) \
  X(int32_t, xlBookLoadRawW, (BookHandle book, const char* data, uint32_t size)) \
  X(int32_t, xlBookSaveRawW, (BookHandle book, const char** data, uint32_t* size)) \
  X(SheetHandle, xlBookAddSheetW, (BookHandle book, const XLChar* name, SheetHandle initSheet)) \
  X(SheetHandle, xlBookInsertSheetW, (BookHandle book, int32_t index, const XLChar* name, SheetHandle initSheet)) \
  X(SheetHandle, xlBookGetSheetW, (BookHandle book, int32_t index)) \
  X(int32_t, xlBookDelSheetW, (BookHandle book, int32_t index)) \
  X(int32_t, xlBookSheetCountW, (BookHandle book)) \
  X(FormatHandle, xlBookAddFormatW, (BookHandle book, FormatHandle initFormat)) \
  X(FontHandle, xlBookAddFontW, (BookHandle book, FontHandle initFont)) \
  X(int32_t, xlBookAddCustomNumFormatW, (BookHandle book, const XLChar* customNumFormat)) \
  X(const XLChar*, xlBookCustomNumFormatW, (BookHandle book, int32_t fmt)) \
  X(FormatHandle, xlBookFormatW, (BookHandle book, int32_t index)) \
  X(int32_t, xlBookFormatSizeW, (BookHandle book)) \
  X(FontHandle, xlBookFontW, (BookHandle book, int32_t index)) \
  X(int32_t, xlBookFontSizeW, (BookHandle book)) \
  X(double, xlBookDatePackW, (BookHandle book, int32_t year, int32_t month, int32_t day, int32_t hour, int32_t min, int32_t sec, int32_t msec)) \
  X(int32_t, xlBookDateUnpackW, (BookHandle book, double value, int32_t* year, int32_t* month, int32_t* day, int32_t* hour, int32_t* min, int32_t* sec, int32_t* msec)) \
  X(int32_t, xlBookColorPackW, (BookHandle book, int32_t red, int32_t green, int32_t blue)) \
  X(void, xlBookColorUnpackW, (BookHandle book, int32_t color, int32_t* red, int32_t* green, int32_t* blue)) \
  X(int32_t, xlBookActiveSheetW, (BookHandle book)) \
  X(void, xlBookSetActiveSheetW, (BookHandle book, int32_t index)) \
  X(int32_t, xlBookPictureSizeW, (BookHandle book)) \
  X(int32_t, xlBookGetPictureW, (BookHandle book, int32_t index, const char** data, uint32_t* size)) \
  X(int32_t, xlBookAddPictureW, (BookHandle book, const XLChar* path)) \
  X(int32_t, xlBookAddPicture2W, (BookHandle book, const char* data, uint32_t size)) \
  X(const XLChar*, xlBookDefaultFontW, (BookHandle book, int32_t* fontSize)) \
  X(void, xlBookSetDefaultFontW, (BookHandle book, const XLChar* fontName, int32_t fontSize)) \
  X(int32_t, xlBookRefR1C1W, (BookHandle book)) \
  X(void, xlBookSetRefR1C1W, (BookHandle book, int32_t refR1C1)) \
  X(int32_t, xlBookRgbModeW, (BookHandle book)) \
  X(void, xlBookSetRgbModeW, (BookHandle book, int32_t rgbMode)) \
  X(int32_t, xlBookBiffVersionW, (BookHandle book)) \
  X(int32_t, xlBookSetLocaleW, (BookHandle book, const char* locale)) \
  X(const char*, xlBookErrorMessageW, (BookHandle book)) \
  X(void, xlBookReleaseW, (BookHandle book)) \
  X(FontHandle, xlFormatFontW, (FormatHandle format)) \
  X(int32_t, xlFormatSetFontW, (FormatHandle format, FontHandle font)) \
  X(int32_t, xlFormatNumFormatW, (FormatHandle format)) \
  X(void, xlFormatSetNumFormatW, (FormatHandle format, int32_t numFormat)) \
  X(int32_t, xlFormatAlignHW, (FormatHandle format)) \
  X(void, xlFormatSetAlignHW, (FormatHandle format, int32_t align)) \
  X(int32_t, xlFormatAlignVW, (FormatHandle format)) \
  X(void, xlFormatSetAlignVW, (FormatHandle format, int32_t align)) \
  X(int32_t, xlFormatWrapW, (FormatHandle format)) \
  X(void, xlFormatSetWrapW, (FormatHandle format, int32_t wrap)) \
  X(int32_t, xlFormatRotationW, (FormatHandle format)) \
  X(int32_t, xlFormatSetRotationW, (FormatHandle format, int32_t rotation)) \
  X(int32_t, xlFormatIndentW, (FormatHandle format)) \
  X(void, xlFormatSetIndentW, (FormatHandle format, int32_t indent)) \
  X(int32_t, xlFormatShrinkToFitW, (FormatHandle format)) \
  X(void, xlFormatSetShrinkToFitW, (FormatHandle format, int32_t shrinkToFit)) \
  X(void, xlFormatSetBorderW, (FormatHandle format, int32_t style)) \
  X(void, xlFormatSetBorderColorW, (FormatHandle format, int32_t color)) \
  X(int32_t, xlFormatBorderLeftW, (FormatHandle format)) \
  X(void, xlFormatSetBorderLeftW, (FormatHandle format, int32_t style)) \
  X(int32_t, xlFormatBorderRightW, (FormatHandle format)) \
  X(void, xlFormatSetBorderRightW, (FormatHandle format, int32_t style)) \
  X(int32_t, xlFormatBorderTopW, (FormatHandle format)) \
  X(void, xlFormatSetBorderTopW, (FormatHandle format, int32_t style)) \
  X(int32_t, xlFormatBorderBottomW, (FormatHandle format)) \
  X(void, xlFormatSetBorderBottomW, (FormatHandle format, int32_t style)) \
  X(int32_t, xlFormatBorderLeftColorW, (FormatHandle format)) \
  X(void, xlFormatSetBorderLeftColorW, (FormatHandle format, int32_t color)) \
  X(int32_t, xlFormatBorderRightColorW, (FormatHandle format)) \
  X(void, xlFormatSetBorderRightColorW, (FormatHandle format, int32_t color)) \
  X(int32_t, xlFormatBorderTopColorW, (FormatHandle format)) \
  X(void, xlFormatSetBorderTopColorW, (FormatHandle format, int32_t color)) \
  X(int32_t, xlFormatBorderBottomColorW, (FormatHandle format)) \
  X(void, xlFormatSetBorderBottomColorW, (FormatHandle format, int32_t color)) \
  X(int32_t, xlFormatBorderDiagonalW, (FormatHandle format)) \
  X(void, xlFormatSetBorderDiagonalW, (FormatHandle format, int32_t border)) \
  X(int32_t, xlFormatBorderDiagonalStyleW, (FormatHandle format)) \
  X(void, xlFormatSetBorderDiagonalStyleW, (FormatHandle format, int32_t style)) \
  X(int32_t, xlFormatBorderDiagonalColorW, (FormatHandle format)) \
  X(void, xlFormatSetBorderDiagonalColorW, (FormatHandle format, int32_t color)) \
  X(int32_t, xlFormatFillPatternW, (FormatHandle format)) \
  X(void, xlFormatSetFillPatternW, (FormatHandle format, int32_t pattern)) \
  X(int32_t, xlFormatPatternForegroundColorW, (FormatHandle format)) \
  X(void, xlFormatSetPatternForegroundColorW, (FormatHandle format, int32_t color)) \
  X(int32_t, xlFormatPatternBackgroundColorW, (FormatHandle format)) \
  X(void, xlFormatSetPatternBackgroundColorW, (FormatHandle format, int32_t color)) \
  X(int32_t, xlFormatLockedW, (FormatHandle format)) \
  X(void, xlFormatSetLockedW, (FormatHandle format, int32_t locked)) \
  X(int32_t, xlFormatHiddenW, (FormatHandle format)) \
  X(void, xlFormatSetHiddenW, (FormatHandle format, int32_t hidden)) \
  X(int32_t, xlSheetCellTypeW, (SheetHandle sheet, int32_t row, int32_t col)) \
  X(int32_t, xlSheetIsFormulaW, (SheetHandle sheet, int32_t row, int32_t col)) \
  X(FormatHandle, xlSheetCellFormatW, (SheetHandle sheet, int32_t row, int32_t col)) \
  X(void, xlSheetSetCellFormatW, (SheetHandle sheet, int32_t row, int32_t col, FormatHandle format)) \
  X(const XLChar*, xlSheetReadStrW, (SheetHandle sheet, int32_t row, int32_t col, FormatHandle* format)) \
  X(int32_t, xlSheetWriteStrW, (SheetHandle sheet, int32_t row, int32_t col, const XLChar* value, FormatHandle format)) \
  X(double, xlSheetReadNumW, (SheetHandle sheet, int32_t row, int32_t col, FormatHandle* format)) \
  X(int32_t, xlSheetWriteNumW, (SheetHandle sheet, int32_t row, int32_t col, double value, FormatHandle format)) \
  X(int32_t, xlSheetReadBoolW, (SheetHandle sheet, int32_t row, int32_t col, FormatHandle* format)) \
  X(int32_t, xlSheetWriteBoolW, (SheetHandle sheet, int32_t row, int32_t col, int32_t value, FormatHandle format)) \
  X(int32_t, xlSheetReadBlankW, (SheetHandle sheet, int32_t row, int32_t col, FormatHandle* format)) \
  X(int32_t, xlSheetWriteBlankW, (SheetHandle sheet, int32_t row, int32_t col, FormatHandle format)) \
  X(const XLChar*, xlSheetReadFormulaW, (SheetHandle sheet, int32_t row, int32_t col, FormatHandle* format)) \
  X(int32_t, xlSheetWriteFormulaW, (SheetHandle sheet, int32_t row, int32_t col, const XLChar* expr, FormatHandle format)) \
  X(const XLChar*, xlSheetReadCommentW, (SheetHandle sheet, int32_t row, int32_t col)) \
  X(void, xlSheetWriteCommentW, (SheetHandle sheet, int32_t row, int32_t col, const XLChar* value, const XLChar* author, int32_t width, int32_t height)) \
  X(int32_t, xlSheetIsDateW, (SheetHandle sheet, int32_t row, int32_t col)) \
  X(int32_t, xlSheetReadErrorW, (SheetHandle sheet, int32_t row, int32_t col)) \
  X(double, xlSheetColWidthW, (SheetHandle sheet, int32_t col)) \
  X(double, xlSheetRowHeightW, (SheetHandle sheet, int32_t row)) \
  X(int32_t, xlSheetSetColW, (SheetHandle sheet, int32_t colFirst, int32_t colLast, double width, FormatHandle format, int32_t hidden)) \
  X(int32_t, xlSheetSetRowW, (SheetHandle sheet, int32_t row, double height, FormatHandle format, int32_t hidden)) \
  X(int32_t, xlSheetRowHiddenW, (SheetHandle sheet, int32_t row)) \
  X(int32_t, xlSheetSetRowHiddenW, (SheetHandle sheet, int32_t row, int32_t hidden)) \
  X(int32_t, xlSheetColHiddenW, (SheetHandle sheet, int32_t col)) \
  X(int32_t, xlSheetSetColHiddenW, (SheetHandle sheet, int32_t col, int32_t hidden)) \
  X(int32_t, xlSheetGetMergeW, (SheetHandle sheet, int32_t row, int32_t col, int32_t* rowFirst, int32_t* rowLast, int32_t* colFirst, int32_t* colLast)) \
  X(int32_t, xlSheetSetMergeW, (SheetHandle sheet, int32_t rowFirst, int32_t rowLast, int32_t colFirst, int32_t colLast)) \
  X(int32_t, xlSheetDelMergeW, (SheetHandle sheet, int32_t row, int32_t col)) \
  X(int32_t, xlSheetPictureSizeW, (SheetHandle sheet)) \
  X(int32_t, xlSheetGetPictureW, (SheetHandle sheet, int32_t index, int32_t* rowTop, int32_t* colLeft, int32_t* rowBottom, int32_t* colRight, int32_t* width, int32_t* height, int32_t* offsetX, int32_t* offsetY)) \
  X(void, xlSheetSetPictureW, (SheetHandle sheet, int32_t row, int32_t col, int32_t pictureId, double scale, int32_t offsetX, int32_t offsetY, int32_t pos)) \
  X(void, xlSheetSetPicture2W, (SheetHandle sheet, int32_t row, int32_t col, int32_t pictureId, int32_t width, int32_t height, int32_t offsetX, int32_t offsetY, int32_t pos)) \
  X(int32_t, xlSheetGetHorPageBreakW, (SheetHandle sheet, int32_t index)) \
  X(int32_t, xlSheetGetHorPageBreakSizeW, (SheetHandle sheet)) \
  X(int32_t, xlSheetGetVerPageBreakW, (SheetHandle sheet, int32_t index)) \
  X(int32_t, xlSheetGetVerPageBreakSizeW, (SheetHandle sheet)) \
  X(int32_t, xlSheetSetHorPageBreakW, (SheetHandle sheet, int32_t row, int32_t pageBreak)) \
  X(int32_t, xlSheetSetVerPageBreakW, (SheetHandle sheet, int32_t col, int32_t pageBreak)) \
  X(void, xlSheetSplitW, (SheetHandle sheet, int32_t row, int32_t col)) \
  X(int32_t, xlSheetGroupRowsW, (SheetHandle sheet, int32_t rowFirst, int32_t rowLast, int32_t collapsed)) \
  X(int32_t, xlSheetGroupColsW, (SheetHandle sheet, int32_t colFirst, int32_t colLast, int32_t collapsed)) \
  X(int32_t, xlSheetGroupSummaryBelowW, (SheetHandle sheet)) \
  X(void, xlSheetSetGroupSummaryBelowW, (SheetHandle sheet, int32_t below)) \
  X(int32_t, xlSheetGroupSummaryRightW, (SheetHandle sheet)) \
  X(void, xlSheetSetGroupSummaryRightW, (SheetHandle sheet, int32_t right)) \
  X(int32_t, xlSheetClearW, (SheetHandle sheet, int32_t rowFirst, int32_t rowLast, int32_t colFirst, int32_t colLast)) \
  X(int32_t, xlSheetInsertColW, (SheetHandle sheet, int32_t colFirst, int32_t colLast)) \
  X(int32_t, xlSheetInsertRowW, (SheetHandle sheet, int32_t rowFirst, int32_t rowLast)) \
  X(int32_t, xlSheetRemoveColW, (SheetHandle sheet, int32_t colFirst, int32_t colLast)) \
  X(int32_t, xlSheetRemoveRowW, (SheetHandle sheet, int32_t rowFirst, int32_t rowLast)) \
  X(int32_t, xlSheetCopyCellW, (SheetHandle sheet, int32_t rowSrc, int32_t colSrc, int32_t rowDst, int32_t colDst)) \
  X(int32_t, xlSheetFirstRowW, (SheetHandle sheet)) \
  X(int32_t, xlSheetLastRowW, (SheetHandle sheet)) \
  X(int32_t, xlSheetFirstColW, (SheetHandle sheet)) \
  X(int32_t, xlSheetLastColW, (SheetHandle sheet)) \
  X(int32_t, xlSheetDisplayGridlinesW, (SheetHandle sheet)) \
  X(void, xlSheetSetDisplayGridlinesW, (SheetHandle sheet, int32_t show)) \
  X(int32_t, xlSheetPrintGridlinesW, (SheetHandle sheet)) \
  X(void, xlSheetSetPrintGridlinesW, (SheetHandle sheet, int32_t print)) \
  X(int32_t, xlSheetZoomW, (SheetHandle sheet)) \
  X(void, xlSheetSetZoomW, (SheetHandle sheet, int32_t zoom)) \
  X(int32_t, xlSheetPrintZoomW, (SheetHandle sheet)) \
  X(void, xlSheetSetPrintZoomW, (SheetHandle sheet, int32_t zoom)) \
  X(int32_t, xlSheetGetPrintFitW, (SheetHandle sheet, int32_t* wPages, int32_t* hPages)) \
  X(void, xlSheetSetPrintFitW, (SheetHandle sheet, int32_t wPages, int32_t hPages)) \
  X(int32_t, xlSheetLandscapeW, (SheetHandle sheet)) \
  X(void, xlSheetSetLandscapeW, (SheetHandle sheet, int32_t landscape)) \
  X(int32_t, xlSheetPaperW, (SheetHandle sheet)) \
  X(void, xlSheetSetPaperW, (SheetHandle sheet, int32_t paper)) \
  X(const XLChar*, xlSheetHeaderW, (SheetHandle sheet)) \
  X(int32_t, xlSheetSetHeaderW, (SheetHandle sheet, const XLChar* header, double margin)) \
  X(double, xlSheetHeaderMarginW, (SheetHandle sheet)) \
  X(const XLChar*, xlSheetFooterW, (SheetHandle sheet)) \
  X(int32_t, xlSheetSetFooterW, (SheetHandle sheet, const XLChar* footer, double margin)) \
  X(double, xlSheetFooterMarginW, (SheetHandle sheet)) \
  X(int32_t, xlSheetHCenterW, (SheetHandle sheet)) \
  X(void, xlSheetSetHCenterW, (SheetHandle sheet, int32_t hCenter)) \
  X(int32_t, xlSheetVCenterW, (SheetHandle sheet)) \
  X(void, xlSheetSetVCenterW, (SheetHandle sheet, int32_t vCenter)) \
  X(double, xlSheetMarginLeftW, (SheetHandle sheet)) \
  X(void, xlSheetSetMarginLeftW, (SheetHandle sheet, double margin)) \
  X(double, xlSheetMarginRightW, (SheetHandle sheet)) \
  X(void, xlSheetSetMarginRightW, (SheetHandle sheet, double margin)) \
  X(double, xlSheetMarginTopW, (SheetHandle sheet)) \
  X(void, xlSheetSetMarginTopW, (SheetHandle sheet, double margin)) \
  X(double, xlSheetMarginBottomW, (SheetHandle sheet)) \
  X(void, xlSheetSetMarginBottomW, (SheetHandle sheet, double margin)) \
  X(int32_t, xlSheetPrintRowColW, (SheetHandle sheet)) \
  X(void, xlSheetSetPrintRowColW, (SheetHandle sheet, int32_t print)) \
  X(void, xlSheetSetPrintRepeatRowsW, (SheetHandle sheet, int32_t rowFirst, int32_t rowLast)) \
  X(void, xlSheetSetPrintRepeatColsW, (SheetHandle sheet, int32_t colFirst, int32_t colLast)) \
  X(void, xlSheetSetPrintAreaW, (SheetHandle sheet, int32_t rowFirst, int32_t rowLast, int32_t colFirst, int32_t colLast)) \
  X(void, xlSheetClearPrintRepeatsW, (SheetHandle sheet)) \
  X(void, xlSheetClearPrintAreaW, (SheetHandle sheet)) \
  X(int32_t, xlSheetGetNamedRangeW, (SheetHandle sheet, const XLChar* name, int32_t* rowFirst, int32_t* rowLast, int32_t* colFirst, int32_t* colLast, int32_t scopeId, int32_t* hidden)) \
  X(int32_t, xlSheetSetNamedRangeW, (SheetHandle sheet, const XLChar* name, int32_t rowFirst, int32_t rowLast, int32_t colFirst, int32_t colLast, int32_t scopeId)) \
  X(int32_t, xlSheetDelNamedRangeW, (SheetHandle sheet, const XLChar* name, int32_t scopeId)) \
  X(int32_t, xlSheetNamedRangeSizeW, (SheetHandle sheet)) \
  X(const XLChar*, xlSheetNamedRangeW, (SheetHandle sheet, int32_t index, int32_t* rowFirst, int32_t* rowLast, int32_t* colFirst, int32_t* colLast, int32_t* scopeId, int32_t* hidden)) \
  X(const XLChar*, xlSheetNameW, (SheetHandle sheet)) \
  X(void, xlSheetSetNameW, (SheetHandle sheet, const XLChar* name)) \
  X(int32_t, xlSheetProtectW, (SheetHandle sheet)) \
  X(void, xlSheetSetProtectW, (SheetHandle sheet, int32_t protect)) \
  X(int32_t, xlSheetHiddenW, (SheetHandle sheet)) \
  X(int32_t, xlSheetSetHiddenW, (SheetHandle sheet, int32_t state)) \
  X(void, xlSheetGetTopLeftViewW, (SheetHandle sheet, int32_t* row, int32_t* col)) \
  X(void, xlSheetSetTopLeftViewW, (SheetHandle sheet, int32_t row, int32_t col)) \
  X(void, xlSheetAddrToRowColW, (SheetHandle sheet, const XLChar* addr, int32_t* row, int32_t* col, int32_t* rowRelative, int32_t* colRelative)) \
  X(const XLChar*, xlSheetRowColToAddrW, (SheetHandle sheet, int32_t row, int32_t col, int32_t rowRelative, int32_t colRelative)) \
  X(int32_t, xlFontSizeW, (FontHandle font)) \
  X(void, xlFontSetSizeW, (FontHandle font, int32_t size)) \
  X(int32_t, xlFontItalicW, (FontHandle font)) \
  X(void, xlFontSetItalicW, (FontHandle font, int32_t italic)) \
  X(int32_t, xlFontStrikeOutW, (FontHandle font)) \
  X(void, xlFontSetStrikeOutW, (FontHandle font, int32_t strikeOut)) \
  X(int32_t, xlFontColorW, (FontHandle font)) \
  X(void, xlFontSetColorW, (FontHandle font, int32_t color)) \
  X(int32_t, xlFontBoldW, (FontHandle font)) \
  X(void, xlFontSetBoldW, (FontHandle font, int32_t bold)) \
  X(int32_t, xlFontScriptW, (FontHandle font)) \
  X(void, xlFontSetScriptW, (FontHandle font, int32_t script)) \
  X(int32_t, xlFontUnderlineW, (FontHandle font)) \
  X(void, xlFontSetUnderlineW, (FontHandle font, int32_t underline)) \
  X(const XLChar*, xlFontNameW, (FontHandle font)) \
  X(void, xlFontSetNameW, (FontHandle font, const XLChar* name)) \
  X(int32_t, xlSheetMergeSizeW, (SheetHandle sheet)) \
  X(int32_t, xlSheetMergeW, (SheetHandle sheet, int32_t index, int32_t* rowFirst, int32_t* rowLast, int32_t* colFirst, int32_t* colLast)) \
  X(int32_t, xlSheetDelMergeByIndexW, (SheetHandle sheet, int32_t index)) \
  X(int32_t, xlSheetSplitInfoW, (SheetHandle sheet, int32_t* row, int32_t* col)) \
  X(int32_t, xlSheetHyperlinkSizeW, (SheetHandle sheet)) \
  X(const XLChar*, xlSheetHyperlinkW, (SheetHandle sheet, int32_t index, int32_t* rowFirst, int32_t* rowLast, int32_t* colFirst, int32_t* colLast)) \
  X(int32_t, xlSheetDelHyperlinkW, (SheetHandle sheet, int32_t index)) \
  X(void, xlSheetAddHyperlinkW, (SheetHandle sheet, const XLChar* hyperlink, int32_t rowFirst, int32_t rowLast, int32_t colFirst, int32_t colLast)) \
  X(int32_t, xlSheetPrintRepeatRowsW, (SheetHandle sheet, int32_t* rowFirst, int32_t* rowLast)) \
  X(int32_t, xlSheetPrintRepeatColsW, (SheetHandle sheet, int32_t* colFirst, int32_t* colLast)) \
  X(int32_t, xlSheetPrintAreaW, (SheetHandle sheet, int32_t* rowFirst, int32_t* rowLast, int32_t* colFirst, int32_t* colLast)) \
  X(void, xlSheetSetAutoFitAreaW, (SheetHandle sheet, int32_t rowFirst, int32_t colFirst, int32_t rowLast, int32_t colLast)) \
  X(int32_t, xlSheetWriteFormulaNumW, (SheetHandle sheet, int32_t row, int32_t col, const XLChar* expr, double value, FormatHandle format)) \
  X(int32_t, xlSheetWriteFormulaStrW, (SheetHandle sheet, int32_t row, int32_t col, const XLChar* expr, const XLChar* value, FormatHandle format)) \
  X(int32_t, xlSheetWriteFormulaBoolW, (SheetHandle sheet, int32_t row, int32_t col, const XLChar* expr, int32_t value, FormatHandle format)) \
  X(void, xlSheetRemoveCommentW, (SheetHandle sheet, int32_t row, int32_t col)) \
  X(void, xlSheetWriteErrorW, (SheetHandle sheet, int32_t row, int32_t col, int32_t error, FormatHandle format)) \
  X(int32_t, xlSheetTableSizeW, (SheetHandle sheet)) \
  X(const XLChar*, xlSheetTableW, (SheetHandle sheet, int32_t index, int32_t* rowFirst, int32_t* rowLast, int32_t* colFirst, int32_t* colLast, int32_t* headerRowCount, int32_t* totalsRowCount)) \
  X(AutoFilterHandle, xlSheetAutoFilterW, (SheetHandle sheet)) \
  X(void, xlSheetApplyFilterW, (SheetHandle sheet)) \
  X(void, xlSheetRemoveFilterW, (SheetHandle sheet)) \
  X(void, xlSheetSetProtectExW, (SheetHandle sheet, int32_t protect, const XLChar* password, int32_t enhancedProtection)) \
  X(void, xlSheetSetTabColorW, (SheetHandle sheet, int32_t color)) \
  X(void, xlSheetSetTabRgbColorW, (SheetHandle sheet, int32_t red, int32_t green, int32_t blue)) \
  X(int32_t, xlSheetAddIgnoredErrorW, (SheetHandle sheet, int32_t rowFirst, int32_t colFirst, int32_t rowLast, int32_t colLast, int32_t iError)) \
  X(int32_t, xlAutoFilterGetRefW, (AutoFilterHandle autoFilter, int32_t* rowFirst, int32_t* rowLast, int32_t* colFirst, int32_t* colLast)) \
  X(void, xlAutoFilterSetRefW, (AutoFilterHandle autoFilter, int32_t rowFirst, int32_t rowLast, int32_t colFirst, int32_t colLast)) \
  X(FilterColumnHandle, xlAutoFilterColumnW, (AutoFilterHandle autoFilter, int32_t colId)) \
  X(int32_t, xlAutoFilterColumnSizeW, (AutoFilterHandle autoFilter)) \
  X(FilterColumnHandle, xlAutoFilterColumnByIndexW, (AutoFilterHandle autoFilter, int32_t index)) \
  X(int32_t, xlAutoFilterGetSortRangeW, (AutoFilterHandle autoFilter, int32_t* rowFirst, int32_t* rowLast, int32_t* colFirst, int32_t* colLast)) \
  X(int32_t, xlAutoFilterGetSortW, (AutoFilterHandle autoFilter, int32_t* columnIndex, int32_t* descending)) \
  X(int32_t, xlAutoFilterSetSortW, (AutoFilterHandle autoFilter, int32_t columnIndex, int32_t descending)) \
  X(int32_t, xlFilterColumnIndexW, (FilterColumnHandle column)) \
  X(int32_t, xlFilterColumnFilterTypeW, (FilterColumnHandle column)) \
  X(int32_t, xlFilterColumnFilterSizeW, (FilterColumnHandle column)) \
  X(const XLChar*, xlFilterColumnFilterW, (FilterColumnHandle column, int32_t index)) \
  X(void, xlFilterColumnAddFilterW, (FilterColumnHandle column, const XLChar* value)) \
  X(int32_t, xlFilterColumnGetTop10W, (FilterColumnHandle column, double* value, int32_t* top, int32_t* percent)) \
  X(void, xlFilterColumnSetTop10W, (FilterColumnHandle column, double value, int32_t top, int32_t percent)) \
  X(int32_t, xlFilterColumnGetCustomFilterW, (FilterColumnHandle column, int32_t* op1, const XLChar** value1, int32_t* op2, const XLChar** value2, int32_t* andOp)) \
  X(void, xlFilterColumnSetCustomFilterW, (FilterColumnHandle column, int32_t op, const XLChar* value)) \
  X(void, xlFilterColumnSetCustomFilterExW, (FilterColumnHandle column, int32_t op1, const XLChar* value1, int32_t op2, const XLChar* value2, int32_t andOp)) \
  X(void, xlFilterColumnClearW, (FilterColumnHandle column)) \
  X(int32_t, xlBookVersionW, (BookHandle book)) \
  X(int32_t, xlBookIsDate1904W, (BookHandle book)) \
  X(void, xlBookSetDate1904W, (BookHandle book, int32_t date1904)) \
  X(int32_t, xlBookIsTemplateW, (BookHandle book)) \
  X(void, xlBookSetTemplateW, (BookHandle book, int32_t tmpl)) \
  X(int32_t, xlSheetRightToLeftW, (SheetHandle sheet)) \
  X(void, xlSheetSetRightToLeftW, (SheetHandle sheet, int32_t rightToLeft)) \
  X(int32_t, xlBookSheetTypeW, (BookHandle book, int32_t index)) \
  X(int32_t, xlBookMoveSheetW, (BookHandle book, int32_t srcIndex, int32_t dstIndex)) \
  X(void, xlSheetAddDataValidationW, (SheetHandle sheet, int32_t type, int32_t op, int32_t rowFirst, int32_t rowLast, int32_t colFirst, int32_t colLast, const XLChar* value1, const XLChar* value2)) \
  X(void, xlSheetAddDataValidationExW, (SheetHandle sheet, int32_t type, int32_t op, int32_t rowFirst, int32_t rowLast, int32_t colFirst, int32_t colLast, const XLChar* value1, const XLChar* value2, int32_t allowBlank, int32_t hideDropDown, int32_t showInputMessage, int32_t showErrorMessage, const XLChar* promptTitle, const XLChar* prompt, const XLChar* errorTitle, const XLChar* error, int32_t errorStyle)) \
  X(void, xlSheetAddDataValidationDoubleW, (SheetHandle sheet, int32_t type, int32_t op, int32_t rowFirst, int32_t rowLast, int32_t colFirst, int32_t colLast, double value1, double value2)) \
  X(void, xlSheetAddDataValidationDoubleExW, (SheetHandle sheet, int32_t type, int32_t op, int32_t rowFirst, int32_t rowLast, int32_t colFirst, int32_t colLast, double value1, double value2, int32_t allowBlank, int32_t hideDropDown, int32_t showInputMessage, int32_t showErrorMessage, const XLChar* promptTitle, const XLChar* prompt, const XLChar* errorTitle, const XLChar* error, int32_t errorStyle)) \
  X(void, xlSheetRemoveDataValidationsW, (SheetHandle sheet)) \
  X(int32_t, xlBookLoadUsingTempFileW, (BookHandle book, const XLChar* path, const XLChar* tempPath)) \
  X(int32_t, xlBookSaveUsingTempFileW, (BookHandle book, const XLChar* path, int32_t useTempFile)) \
  X(int32_t, xlBookLoadPartiallyW, (BookHandle book, const XLChar* path, int32_t sheetIndex, int32_t firstRow, int32_t lastRow)) \
  X(int32_t, xlBookLoadPartiallyUsingTempFileW, (BookHandle book, const XLChar* path, int32_t sheetIndex, int32_t firstRow, int32_t lastRow, const XLChar* tempPath)) \
  X(int32_t, xlBookLoadRawPartiallyW, (BookHandle book, const char* data, uint32_t size, int32_t sheetIndex, int32_t firstRow, int32_t lastRow)) \
  X(int32_t, xlSheetColWidthPxW, (SheetHandle sheet, int32_t col)) \
  X(int32_t, xlSheetRowHeightPxW, (SheetHandle sheet, int32_t row))

// The number of entries, for static_assert(kLibxlFunctionCount == 281).
#define LIBXL_COUNT_ONE(result, name, params) +1
// Each entry of the list turns into +1 and its three arguments are dropped, so a list of three
// entries would give 0 +1 +1 +1 = 3; the leading 0 keeps the expression valid even for an empty
// list. The parameter lists stand in their own parentheses so that their commas do not split them:
// (BookHandle book, int32_t index) is one macro argument. The sum is a compile-time constant,
// usable in static_assert or as an array size, and constexpr at namespace scope gives it internal
// linkage, so several source files can include the header without duplicate definitions.
constexpr int kLibxlFunctionCount = 0 LIBXL_FUNCTIONS(LIBXL_COUNT_ONE);
#undef LIBXL_COUNT_ONE
// Stops the build when an entry is lost or added by accident: one missing line gives 280. Only the
// number is checked. Two swapped entries, a wrong parameter type, or one entry overwritten by a
// copy of another still add up to 281, so order and signatures need checking by hand, above all
// where code expands the list by position. When editing the list, keep the backslash on every line
// but the last, and put no // comment inside it: lines are joined before comments are removed, so
// such a comment would swallow all the entries after it.
static_assert(kLibxlFunctionCount == 281, "the kit function table has 281 entries");

// Function-pointer types, one per kit function: LibxlFn_xlSheetReadStrW and so on.
#define LIBXL_POINTER_TYPE(result, name, params) using LibxlFn_##name = result (XLAPI*) params;
// Expands the list a second time, now into type aliases. X(int32_t, xlBookSheetCountW, (BookHandle
// book)) becomes using LibxlFn_xlBookSheetCountW = int32_t (XLAPI*) (BookHandle book); the
// parenthesised third argument serves unchanged as the parameter list, and (void) means no
// arguments. The helper macro supplies the semicolon, so none follows here. Only types result: no
// kit function is declared, so this header alone creates no link dependency on the kit. A caller
// needs an address cast to the matching alias, and the compiler cannot check that cast, so a wrong
// signature in the list shows up only as a bad call at run time.
LIBXL_FUNCTIONS(LIBXL_POINTER_TYPE)
#undef LIBXL_POINTER_TYPE
