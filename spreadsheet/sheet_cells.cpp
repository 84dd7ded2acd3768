// XLSheetZQV cell members written by hand: dates through the sheet's book, ReadString with its
// debug lines, and the CellFormat assigns form.
#include "sheet_cells.h"

#include "book_contents.h"

namespace {

// A cell's number as a Date of the sheet's book; nil when the book cannot unpack it.
struct UnpackedDate {};
// ReadString's text, with the kit's text and the String made from it on the debug log.
struct LoggedText {};

}  // namespace

template <> struct ResultOf<UnpackedDate> {
  using Host = HostObject;
  static Host From(const Owner& owner, double number) { return UnpackDateMember(owner.book, number); }
};

template <> struct ResultOf<LoggedText> {
  using Host = HostString;
  static Host From(const Owner&, const XLChar* text) {
    if (DebugEnabled()) DebugLogWide("w", text);
    HostString result = UnicodeCString2RB(text);
    if (DebugEnabled()) DebugLogString("return", result);
    return result;
  }
};

HostObject HOSTCALL ReadDateWithFormat(HostObject self, int32_t row, int32_t col, HostObject* format) {
  return KitMethod<Kit::xlSheetReadNumW, UnpackedDate(int32_t, int32_t, OutFormat)>::Call(self, row, col, format);
}

HostObject HOSTCALL ReadDate(HostObject self, int32_t row, int32_t col) {
  return ReadWithoutFormat<Kit::xlSheetReadNumW, UnpackedDate>(self, row, col);
}

// Both entries are needed whatever the date: a nil date makes a blank cell with the format. A date
// the book refuses to pack leaves the cell as it was.
HostBoolean HOSTCALL WriteDate(HostObject self, int32_t row, int32_t col, HostObject date, HostObject format) {
  SheetHandle sheet = CheckedMember<SheetHandle, Kit::xlSheetWriteNumW, Kit::xlSheetWriteBlankW>(self);
  if (!sheet) return false;
  const Owner owner = OwnerOf(self, WrapperKind::Sheet);
  if (!ArgOf<Format>::Require(owner, format)) return false;
  FormatHandle cellFormat = FormatHandleOf(format);
  if (!date) return KitEntry<Kit::xlSheetWriteBlankW>()(sheet, row, col, cellFormat) != 0;
  double number = 0.0;
  if (!PackHostDate(owner.book, date, number)) return false;
  return KitEntry<Kit::xlSheetWriteNumW>()(sheet, row, col, number, cellFormat) != 0;
}

// The row and column go to the log before any test, so the line is there even when the entry is not.
HostString HOSTCALL ReadStringWithFormat(HostObject self, int32_t row, int32_t col, HostObject* format) {
  if (DebugEnabled()) DebugLog2Ints("SheetReadStrW3", row, col);
  return KitMethod<Kit::xlSheetReadStrW, LoggedText(int32_t, int32_t, OutFormat)>::Call(self, row, col, format);
}

HostString HOSTCALL ReadString(HostObject self, int32_t row, int32_t col) {
  if (DebugEnabled()) DebugLog2Ints("SheetReadStrW2", row, col);
  return ReadWithoutFormat<Kit::xlSheetReadStrW, LoggedText>(self, row, col);
}

// "CellFormat(row, col) = format": a format is required, and a format object whose Handle is 0
// counts as none.
void HOSTCALL SetCellFormat(HostObject self, int32_t row, int32_t col, HostObject format) {
  SheetHandle sheet = CheckedMember<SheetHandle, Kit::xlSheetSetCellFormatW>(self);
  if (!sheet) return;
  FormatHandle cellFormat = FormatHandleOf(format);
  if (!CheckRequired(cellFormat, "f", "format is nil")) return;
  if (!ArgOf<Format>::Require(OwnerOf(self, WrapperKind::Sheet), format)) return;
  KitEntry<Kit::xlSheetSetCellFormatW>()(sheet, row, col, cellFormat);
}
