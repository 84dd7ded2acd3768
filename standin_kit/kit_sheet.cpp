// Sheet entry points for rows and columns, the view, print settings, page breaks, the sheet's own
// settings and cell addresses. Plain settings go through one table of getters and setters.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "kit_model.h"
#include "standin_fixtures.h"

using namespace kit;

namespace {

// The two default sizes answer queries for lines with no stored size of 0 or more, and the width
// is also the least a fitted column gets. The file with ColumnPixels and RowPixels keeps its own
// copy of both, so change them together or widths and pixels will disagree. kMaxMargin is
// inclusive.
constexpr double kDefaultWidth = 8.43, kDefaultHeight = 15, kMaxMargin = 49;

// A check takes a setter's value, may normalise it, and says whether the sheet accepts it.
using IntCheck = bool (*)(int32_t&);
// The assignment runs before the comma, so a nonzero input such as 7 is stored as 1, and the check
// accepts whatever it is given.
bool Flag(int32_t& v) { return v = v != 0, true; }
// Both ends count: 10 and 400 pass, 9 and 401 are refused.
bool ZoomValue(int32_t& v) { return v >= 10 && v <= 400; }
// The accepted codes run from 0 to 118 with a gap at 48 and 49, which a plain range test would let
// through.
bool PaperValue(int32_t& v) { return v >= 0 && v <= 118 && v != 48 && v != 49; }
// Serves the hidden state, which needs 0, 1 and 2 kept apart; Flag would fold 2 into 1.
bool StateValue(int32_t& v) { return v >= 0 && v <= 2; }

// The result is 0 both when the handle gives no sheet and when the stored value is 0, so the
// result alone does not tell them apart. field indexes the array unchecked, so callers pass the
// Sheet constants.
int32_t GetInt(SheetHandle h, int field) {
  Sheet* s = Enter<Sheet>(h);
  return s ? Done(s->book, s->ints[field]) : 0;
}
// check takes v by reference, so the normalised value is what gets stored. A refused value leaves
// the old one in place.
int32_t SetInt(SheetHandle h, int field, int32_t v, IntCheck check) {
  Sheet* s = Enter<Sheet>(h);
  if (!s) return 0;
  if (!check(v)) return Fail(s->book, "invalid value");
  s->ints[field] = v;
  return Done(s->book);
}
double GetDouble(SheetHandle h, int field) {
  Sheet* s = Enter<Sheet>(h);
  return s ? Done(s->book, s->doubles[field]) : 0.0;
}
// Written as a test for being inside the range, so that NaN, which fails both comparisons, is
// refused along with negatives and values over 49.
bool MarginValue(Book* b, double v) { return (v >= 0 && v <= kMaxMargin) || Fail(b, "invalid margin", false); }
void SetDouble(SheetHandle h, int field, double v) {
  Sheet* s = Enter<Sheet>(h);
  if (!s || !MarginValue(s->book, v)) return;
  s->doubles[field] = v;
  Done(s->book);
}

// The subscript creates a record when the line has none, so this is for writers. Readers use
// FindLine, which leaves the map as it is and gives null for a line without a record.
Line* LineAt(Sheet* s, bool row, int32_t at) { return &(row ? s->rows : s->cols)[at]; }
const Line* FindLine(const Sheet* s, bool row, int32_t at) {
  auto& m = row ? s->rows : s->cols;
  auto it = m.find(at);
  return it == m.end() ? nullptr : &it->second;
}

// Characters a cell's value takes when shown, for fitting a column to its content.
size_t ShownLength(const Cell& c) {
  char buf[32];
  switch (c.type) {
    case CellString: return c.text.size();
    // Up to 15 significant digits are counted, so 0.5 takes 3 characters and 1234.25 takes 7. The
    // cell's number format plays no part.
    case CellNumber: return size_t(snprintf(buf, sizeof buf, "%.15g", c.num));
    // The lengths of TRUE and FALSE.
    case CellBoolean: return c.num != 0 ? 4 : 5;
    case CellError: return 7;
    default: return 0;
  }
}

// Widths fitted to the content of columns first to last, in one pass over the cells.
std::vector<double> FitWidths(const Sheet& s, int32_t first, int32_t last) {
  const Range& a = s.autoFitArea;  // unset: the whole sheet
  // One slot per requested column, indexed from first. The size is only right when last is not
  // below first, which is why SetLines calls CheckLines before coming here.
  std::vector<size_t> longest(size_t(last - first + 1), 0);
  for (auto& kv : s.cells) {
    int32_t r = KeyRow(kv.first), c = KeyCol(kv.first);
    if (c < first || c > last) continue;
    // A negative last row or column leaves that side open: with r1 = 1 and r2 = -1, just row 0 is
    // skipped and everything below it counts.
    if (a.set() && (r < a.r1 || (a.r2 >= 0 && r > a.r2) || c < a.c1 || (a.c2 >= 0 && c > a.c2))) continue;
    size_t& l = longest[size_t(c - first)];
    l = std::max(l, ShownLength(kv.second));
  }
  std::vector<double> widths;
  // One character of padding is added and the result is held between the default width and 255: 5
  // characters give 8.43, 12 give 13 and 300 give 255.
  for (size_t l : longest) widths.push_back(l ? std::min(255.0, std::max(kDefaultWidth, double(l) + 1)) : kDefaultWidth);
  return widths;
}

// Serves both columns and rows. All checks come before the first write, so a refused call changes
// no line. Size, format and hidden state are replaced together, while the outline level of a line
// is left alone.
int32_t SetLines(SheetHandle h, bool row, int32_t first, int32_t last, double size, FormatHandle fh, int32_t hidden) {
  Sheet* s = Enter<Sheet>(h);
  Format* f;
  if (!s) return 0;
  Book* b = s->book;
  if (!CheckLines(b, row, first, last) || !TakeFormat(b, fh, f)) return 0;
  // -1 is the default height for a row and a width fitted to the content for a column.
  if (!(size == -1 || (size >= 0 && size <= (row ? 409 : 255)))) return Fail(b, row ? "invalid height" : "invalid width");
  // Fitted once before the loop, since it scans all cells. The vector stays empty for rows and for
  // explicit sizes, and the loop then uses size itself. A row given -1 therefore stores -1, which
  // xlSheetRowHeightW turns into the default.
  std::vector<double> fitted = !row && size == -1 ? FitWidths(*s, first, last) : std::vector<double>();
  for (int32_t i = first; i <= last; ++i) {
    Line* l = LineAt(s, row, i);
    l->size = fitted.empty() ? size : fitted[size_t(i - first)];
    l->format = f, l->hidden = hidden != 0;
  }
  return Done(b);
}

// Each call puts the lines one level deeper, so nested groups are built by repeated calls:
// grouping rows 2 to 9 and then 4 to 6 leaves rows 4 to 6 two levels deeper than before.
int32_t Group(SheetHandle h, bool row, int32_t first, int32_t last, int32_t collapsed) {
  Sheet* s = Enter<Sheet>(h);
  if (!s) return 0;
  Book* b = s->book;
  if (!CheckLines(b, row, first, last)) return 0;
  // A separate pass looks for lines already at level 7 before anything changes. With the test
  // inside the second loop, a failure halfway would leave the earlier lines one level deeper.
  for (int32_t i = first; i <= last; ++i) {
    const Line* l = FindLine(s, row, i);
    if (l && l->level >= 7) return Fail(b, "outline deeper than seven levels");
  }
  for (int32_t i = first; i <= last; ++i) {
    Line* l = LineAt(s, row, i);
    ++l->level;
    // Without collapsed the hidden state stays as it was; grouping does not show lines that are
    // already hidden.
    if (collapsed) l->hidden = 1;
  }
  return Done(b);
}

int32_t PageBreak(SheetHandle h, bool hor, int32_t at, int32_t on) {
  Sheet* s = Enter<Sheet>(h);
  if (!s || !(hor ? CheckRow(s->book, at) : CheckCol(s->book, at))) return 0;
  std::vector<int32_t>& list = hor ? s->horBreaks : s->verBreaks;
  // The search needs the list in ascending order, and inserting at the position it finds keeps it
  // so without duplicates: with breaks at 10 and 30, adding 20 gives 10, 20, 30.
  auto it = std::lower_bound(list.begin(), list.end(), at);
  bool there = it != list.end() && *it == at;
  // Setting a break that exists succeeds without change, while removing a missing one fails. The
  // insert invalidates the iterator, but the erase below runs only when on is 0, so it never sees
  // a stale one.
  if (on && !there) list.insert(it, at);
  if (!on && !there) return Fail(s->book, "no page break there");
  if (!on) list.erase(it);
  return Done(s->book);
}

// Failure is -1 because 0 is a valid row or column. Breaks are numbered by position on the sheet,
// not by the order they were set, so adding or removing an earlier one shifts the index.
int32_t GetBreak(SheetHandle h, bool hor, int32_t index) {
  Sheet* s = Enter<Sheet>(h);
  if (!s) return -1;
  std::vector<int32_t>& list = hor ? s->horBreaks : s->verBreaks;
  if (index < 0 || index >= int32_t(list.size())) return Fail(s->book, "invalid page break index", -1);
  return Done(s->book, list[size_t(index)]);
}

// The member pointer picks which range of the sheet is read, and rows picks which half of it.
// Either output may be null, and nothing is written when the span is not set.
int32_t GetSpan(SheetHandle h, Range SheetState::*span, bool rows, int32_t* first, int32_t* last) {
  Sheet* s = Enter<Sheet>(h);
  if (!s) return 0;
  const Range& r = s->*span;
  if (!r.set()) return Fail(s->book, "not set");
  if (first) *first = rows ? r.r1 : r.c1;
  if (last) *last = rows ? r.r2 : r.c2;
  return Done(s->book);
}

void SetSpan(SheetHandle h, Range SheetState::*span, bool rows, int32_t first, int32_t last) {
  Sheet* s = Enter<Sheet>(h);
  if (!s) return;
  // The unused axis is passed as 0 to 0, so that the result of CheckRange depends on the given
  // pair. The same zeros are stored for that axis below.
  bool ok = rows ? CheckRange(s->book, first, last, 0, 0) : CheckRange(s->book, 0, 0, first, last);
  if (!ok) return;
  Range r;
  if (rows) r.r1 = first, r.r2 = last, r.c1 = r.c2 = 0;
  else r.r1 = r.r2 = 0, r.c1 = first, r.c2 = last;
  s->*span = r;
  Done(s->book);
}

// Text and margin are both checked before either is stored, so a refused call keeps the old pair.
// CheckText has to come before the copy into t, which reads the text up to its terminator. Exactly
// 255 UTF-16 units still pass.
int32_t SetHeaderFooter(SheetHandle h, bool header, const XLChar* text, double margin) {
  Sheet* s = Enter<Sheet>(h);
  if (!s || !CheckText(s->book, text) || !MarginValue(s->book, margin)) return 0;
  std::u16string t = text;
  if (t.size() > 255) return Fail(s->book, "header or footer longer than 255 characters");
  (header ? s->header : s->footer) = t;
  s->doubles[header ? Sheet::HeaderMargin : Sheet::FooterMargin] = margin;
  return Done(s->book);
}

// Also reports success on the book, so callers can return its result directly.
int32_t PairOut(Book* b, int32_t x, int32_t y, int32_t* px, int32_t* py) {
  if (px) *px = x;
  if (py) *py = y;
  return Done(b);
}

// none is the message used when the range is not set. Outputs go in the order r1, r2, c1, c2, so
// an entry point with another parameter order has to map its own.
int32_t GetRange(SheetHandle h, Range SheetState::*range, const char* none, int32_t* r1, int32_t* r2, int32_t* c1,
                 int32_t* c2) {
  Sheet* s = Enter<Sheet>(h);
  if (!s) return 0;
  const Range& a = s->*range;
  if (!a.set()) return Fail(s->book, none);
  PairOut(s->book, a.r1, a.r2, r1, r2);
  return PairOut(s->book, a.c1, a.c2, c1, c2);
}

uint32_t PasswordVerifier(const std::u16string& p) {  // a 32-bit FNV-1a hash; 0 for no password
  if (p.empty()) return 0;
  uint32_t hash = 2166136261u;
  // Each UTF-16 unit is hashed as two bytes, low byte first, so the result does not depend on the
  // machine's byte order.
  for (char16_t c : p) hash = (hash ^ (c & 0xFF)) * 16777619u, hash = (hash ^ (c >> 8)) * 16777619u;
  // A password whose hash came out as 0 would look like no password, so it is stored as 1.
  return hash ? hash : 1;
}

}  // namespace

extern "C" {

// The setters return nothing; xlSheetSetHiddenW, which returns its success, follows.
#define SHEET_INT(getter, setter, field, check) \
  int32_t XLAPI getter(SheetHandle h) { return GetInt(h, Sheet::field); } \
  void XLAPI setter(SheetHandle h, int32_t v) { SetInt(h, Sheet::field, v, check); }
// Each line defines an exported getter and setter over one slot of ints. The setters drop the
// result of SetInt, so a caller can notice a refused value by reading the field back.
SHEET_INT(xlSheetDisplayGridlinesW, xlSheetSetDisplayGridlinesW, DisplayGridlines, Flag)
SHEET_INT(xlSheetPrintGridlinesW, xlSheetSetPrintGridlinesW, PrintGridlines, Flag)
SHEET_INT(xlSheetZoomW, xlSheetSetZoomW, Zoom, ZoomValue)
SHEET_INT(xlSheetPrintZoomW, xlSheetSetPrintZoomW, PrintZoom, ZoomValue)
SHEET_INT(xlSheetLandscapeW, xlSheetSetLandscapeW, Landscape, Flag)
SHEET_INT(xlSheetPaperW, xlSheetSetPaperW, Paper, PaperValue)
SHEET_INT(xlSheetHCenterW, xlSheetSetHCenterW, HCenter, Flag)
SHEET_INT(xlSheetVCenterW, xlSheetSetVCenterW, VCenter, Flag)
SHEET_INT(xlSheetPrintRowColW, xlSheetSetPrintRowColW, PrintRowCol, Flag)
SHEET_INT(xlSheetGroupSummaryBelowW, xlSheetSetGroupSummaryBelowW, GroupSummaryBelow, Flag)
SHEET_INT(xlSheetGroupSummaryRightW, xlSheetSetGroupSummaryRightW, GroupSummaryRight, Flag)
SHEET_INT(xlSheetRightToLeftW, xlSheetSetRightToLeftW, RightToLeft, Flag)
#undef SHEET_INT

int32_t XLAPI xlSheetHiddenW(SheetHandle h) { return GetInt(h, Sheet::Hidden); }
int32_t XLAPI xlSheetSetHiddenW(SheetHandle h, int32_t v) { return SetInt(h, Sheet::Hidden, v, StateValue); }

// The same pattern for doubles, with no check argument because SetDouble applies MarginValue to
// every field.
#define SHEET_MARGIN(getter, setter, field) \
  double XLAPI getter(SheetHandle h) { return GetDouble(h, Sheet::field); } \
  void XLAPI setter(SheetHandle h, double v) { SetDouble(h, Sheet::field, v); }
SHEET_MARGIN(xlSheetMarginLeftW, xlSheetSetMarginLeftW, MarginLeft)
SHEET_MARGIN(xlSheetMarginRightW, xlSheetSetMarginRightW, MarginRight)
SHEET_MARGIN(xlSheetMarginTopW, xlSheetSetMarginTopW, MarginTop)
SHEET_MARGIN(xlSheetMarginBottomW, xlSheetSetMarginBottomW, MarginBottom)
#undef SHEET_MARGIN

double XLAPI xlSheetHeaderMarginW(SheetHandle h) { return GetDouble(h, Sheet::HeaderMargin); }
// The header and footer margins are written together with their texts by SetHeaderFooter, so here
// they get getters alone.
double XLAPI xlSheetFooterMarginW(SheetHandle h) { return GetDouble(h, Sheet::FooterMargin); }

// The pointer refers to the sheet's own string, so setting the header again can invalidate it.
const XLChar* XLAPI xlSheetHeaderW(SheetHandle h) {
  Sheet* s = Enter<Sheet>(h);
  return s ? Done(s->book, s->header.c_str()) : nullptr;
}
const XLChar* XLAPI xlSheetFooterW(SheetHandle h) {
  Sheet* s = Enter<Sheet>(h);
  return s ? Done(s->book, s->footer.c_str()) : nullptr;
}
int32_t XLAPI xlSheetSetHeaderW(SheetHandle h, const XLChar* t, double m) { return SetHeaderFooter(h, true, t, m); }
int32_t XLAPI xlSheetSetFooterW(SheetHandle h, const XLChar* t, double m) { return SetHeaderFooter(h, false, t, m); }

// Protection off also forgets the password; on keeps what SetProtectEx gave.
int32_t XLAPI xlSheetProtectW(SheetHandle h) { return GetInt(h, Sheet::Protect); }
void XLAPI xlSheetSetProtectW(SheetHandle h, int32_t on) {
  Sheet* s = Enter<Sheet>(h);
  if (!s) return;
  s->ints[Sheet::Protect] = on != 0;
  // These are the same "none" values that xlSheetSetProtectExW stores when protection goes off.
  if (!on) s->passwordVerifier = 0, s->enhancedProtection = -1;
  Done(s->book);
}
// Replaces the whole protection state. With on as 0 the password and bits are still checked but
// then dropped in favour of 0 and -1. An empty password with on set also gives a verifier of 0.
void XLAPI xlSheetSetProtectExW(SheetHandle h, int32_t on, const XLChar* password, int32_t enhanced) {
  Sheet* s = Enter<Sheet>(h);
  if (!s || !CheckText(s->book, password)) return;
  if (enhanced < -1 || enhanced > 0x7FFF) return Refuse(s->book, "invalid protection bits");
  s->ints[Sheet::Protect] = on != 0;
  s->passwordVerifier = on ? PasswordVerifier(password) : 0;
  s->enhancedProtection = on ? enhanced : -1;
  Done(s->book);
}

const XLChar* XLAPI xlSheetNameW(SheetHandle h) {
  Sheet* s = Enter<Sheet>(h);
  return s ? Done(s->book, s->name.c_str()) : nullptr;
}
void XLAPI xlSheetSetNameW(SheetHandle h, const XLChar* name) {
  Sheet* s = Enter<Sheet>(h);
  // Passing s as the exception lets a sheet keep its name or change only its case without clashing
  // with itself.
  if (!s || !CheckText(s->book, name) || !ValidSheetName(s->book, name, s)) return;
  s->name = name;
  Done(s->book);
}

double XLAPI xlSheetColWidthW(SheetHandle h, int32_t col) {
  Sheet* s = Enter<Sheet>(h);
  if (!s || !CheckCol(s->book, col)) return 0;
  const Line* l = FindLine(s, false, col);
  // A hidden column still reports its width here, whereas xlSheetColWidthPxW gives 0 for it. A
  // negative stored size means the default.
  return Done(s->book, l && l->size >= 0 ? l->size : kDefaultWidth);
}
double XLAPI xlSheetRowHeightW(SheetHandle h, int32_t row) {
  Sheet* s = Enter<Sheet>(h);
  if (!s || !CheckRow(s->book, row)) return 0;
  const Line* l = FindLine(s, true, row);
  return Done(s->book, l && l->size >= 0 ? l->size : kDefaultHeight);
}
int32_t XLAPI xlSheetColWidthPxW(SheetHandle h, int32_t col) {
  Sheet* s = Enter<Sheet>(h);
  return s && CheckCol(s->book, col) ? Done(s->book, ColumnPixels(*s, col)) : 0;
}
int32_t XLAPI xlSheetRowHeightPxW(SheetHandle h, int32_t row) {
  Sheet* s = Enter<Sheet>(h);
  return s && CheckRow(s->book, row) ? Done(s->book, RowPixels(*s, row)) : 0;
}

int32_t XLAPI xlSheetSetColW(SheetHandle h, int32_t first, int32_t last, double width, FormatHandle f, int32_t hidden) {
  return SetLines(h, false, first, last, width, f, hidden);
}
// A single row is passed as a range of one, so the rules of SetLines hold here too, including the
// replacement of the row's format.
int32_t XLAPI xlSheetSetRowW(SheetHandle h, int32_t row, double height, FormatHandle f, int32_t hidden) {
  return SetLines(h, true, row, row, height, f, hidden);
}

int32_t XLAPI xlSheetRowHiddenW(SheetHandle h, int32_t row) {
  Sheet* s = Enter<Sheet>(h);
  if (!s || !CheckRow(s->book, row)) return 0;
  const Line* l = FindLine(s, true, row);
  // A row without a record counts as visible, and asking does not create one.
  return Done(s->book, l ? l->hidden : 0);
}
int32_t XLAPI xlSheetColHiddenW(SheetHandle h, int32_t col) {
  Sheet* s = Enter<Sheet>(h);
  if (!s || !CheckCol(s->book, col)) return 0;
  const Line* l = FindLine(s, false, col);
  return Done(s->book, l ? l->hidden : 0);
}
int32_t XLAPI xlSheetSetRowHiddenW(SheetHandle h, int32_t row, int32_t hidden) {
  Sheet* s = Enter<Sheet>(h);
  if (!s || !CheckRow(s->book, row)) return 0;
  // Changes this flag alone, unlike xlSheetSetRowW, which also replaces the height and format.
  LineAt(s, true, row)->hidden = hidden != 0;
  return Done(s->book);
}
int32_t XLAPI xlSheetSetColHiddenW(SheetHandle h, int32_t col, int32_t hidden) {
  Sheet* s = Enter<Sheet>(h);
  if (!s || !CheckCol(s->book, col)) return 0;
  LineAt(s, false, col)->hidden = hidden != 0;
  return Done(s->book);
}

int32_t XLAPI xlSheetGroupRowsW(SheetHandle h, int32_t first, int32_t last, int32_t collapsed) {
  return Group(h, true, first, last, collapsed);
}
int32_t XLAPI xlSheetGroupColsW(SheetHandle h, int32_t first, int32_t last, int32_t collapsed) {
  return Group(h, false, first, last, collapsed);
}

int32_t XLAPI xlSheetGetHorPageBreakW(SheetHandle h, int32_t index) { return GetBreak(h, true, index); }
int32_t XLAPI xlSheetGetVerPageBreakW(SheetHandle h, int32_t index) { return GetBreak(h, false, index); }
int32_t XLAPI xlSheetGetHorPageBreakSizeW(SheetHandle h) {
  Sheet* s = Enter<Sheet>(h);
  return s ? Done(s->book, int32_t(s->horBreaks.size())) : 0;
}
int32_t XLAPI xlSheetGetVerPageBreakSizeW(SheetHandle h) {
  Sheet* s = Enter<Sheet>(h);
  return s ? Done(s->book, int32_t(s->verBreaks.size())) : 0;
}
int32_t XLAPI xlSheetSetHorPageBreakW(SheetHandle h, int32_t row, int32_t on) { return PageBreak(h, true, row, on); }
int32_t XLAPI xlSheetSetVerPageBreakW(SheetHandle h, int32_t col, int32_t on) { return PageBreak(h, false, col, on); }

// Split(0, 0) removes the split.
void XLAPI xlSheetSplitW(SheetHandle h, int32_t row, int32_t col) {
  Sheet* s = Enter<Sheet>(h);
  if (!s || !CheckRow(s->book, row) || !CheckCol(s->book, col)) return;
  // A split in one direction, such as (0, 3), keeps row 0 and still counts as a split, because
  // xlSheetSplitInfoW tests for a negative row.
  bool none = row == 0 && col == 0;
  s->splitRow = none ? -1 : row, s->splitCol = none ? -1 : col;
  Done(s->book);
}
int32_t XLAPI xlSheetSplitInfoW(SheetHandle h, int32_t* row, int32_t* col) {
  Sheet* s = Enter<Sheet>(h);
  if (!s) return 0;
  if (s->splitRow < 0) return Fail(s->book, "the sheet is not split");
  return PairOut(s->book, s->splitRow, s->splitCol, row, col);
}

void XLAPI xlSheetGetTopLeftViewW(SheetHandle h, int32_t* row, int32_t* col) {
  Sheet* s = Enter<Sheet>(h);
  if (s) PairOut(s->book, s->topRow, s->leftCol, row, col);
}
void XLAPI xlSheetSetTopLeftViewW(SheetHandle h, int32_t row, int32_t col) {
  Sheet* s = Enter<Sheet>(h);
  if (!s || !CheckRow(s->book, row) || !CheckCol(s->book, col)) return;
  s->topRow = row, s->leftCol = col;
  Done(s->book);
}

// The area whose cells decide a fitted column width; -1 as a last row or column means to the end.
void XLAPI xlSheetSetAutoFitAreaW(SheetHandle h, int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
  Sheet* s = Enter<Sheet>(h);
  if (!s) return;
  Book* b = s->book;
  // Only the last row and column may be -1; the first ones must be real positions.
  if (!CheckRow(b, r1) || !CheckCol(b, c1) || (r2 != -1 && !CheckRow(b, r2)) || (c2 != -1 && !CheckCol(b, c2))) return;
  // An open end is left out of the order test, since -1 would otherwise look like a last position
  // before the first.
  if ((r2 != -1 && r2 < r1) || (c2 != -1 && c2 < c1)) return Refuse(b, "invalid range: first after last");
  // The parameters arrive as r1, c1, r2, c2, but Range is filled with both rows first.
  s->autoFitArea = Range{r1, r2, c1, c2};
  Done(b);
}

int32_t XLAPI xlSheetGetPrintFitW(SheetHandle h, int32_t* w, int32_t* ht) {
  Sheet* s = Enter<Sheet>(h);
  if (!s) return 0;
  if (!s->printFit) return Fail(s->book, "the sheet is not fitted to pages");
  return PairOut(s->book, s->fitWidth, s->fitHeight, w, ht);
}
void XLAPI xlSheetSetPrintFitW(SheetHandle h, int32_t w, int32_t ht) {
  Sheet* s = Enter<Sheet>(h);
  if (!s) return;
  // 0 passes for either count, and 32767 is the highest value accepted.
  if (w < 0 || w > 32767 || ht < 0 || ht > 32767) return Refuse(s->book, "invalid page count");
  s->printFit = 1, s->fitWidth = w, s->fitHeight = ht;
  Done(s->book);
}

int32_t XLAPI xlSheetPrintRepeatRowsW(SheetHandle h, int32_t* f, int32_t* l) { return GetSpan(h, &SheetState::repeatRows, true, f, l); }
int32_t XLAPI xlSheetPrintRepeatColsW(SheetHandle h, int32_t* f, int32_t* l) { return GetSpan(h, &SheetState::repeatCols, false, f, l); }
void XLAPI xlSheetSetPrintRepeatRowsW(SheetHandle h, int32_t f, int32_t l) { SetSpan(h, &SheetState::repeatRows, true, f, l); }
void XLAPI xlSheetSetPrintRepeatColsW(SheetHandle h, int32_t f, int32_t l) { SetSpan(h, &SheetState::repeatCols, false, f, l); }

void XLAPI xlSheetClearPrintRepeatsW(SheetHandle h) {
  Sheet* s = Enter<Sheet>(h);
  if (!s) return;
  s->repeatRows = s->repeatCols = Range();
  Done(s->book);
}

int32_t XLAPI xlSheetPrintAreaW(SheetHandle h, int32_t* r1, int32_t* r2, int32_t* c1, int32_t* c2) {
  return GetRange(h, &SheetState::printArea, "no print area", r1, r2, c1, c2);
}
void XLAPI xlSheetSetPrintAreaW(SheetHandle h, int32_t r1, int32_t r2, int32_t c1, int32_t c2) {
  Sheet* s = Enter<Sheet>(h);
  if (!s || !CheckRange(s->book, r1, r2, c1, c2)) return;
  s->printArea = Range{r1, r2, c1, c2};
  Done(s->book);
}
void XLAPI xlSheetClearPrintAreaW(SheetHandle h) {
  Sheet* s = Enter<Sheet>(h);
  if (!s) return;
  s->printArea = Range();
  Done(s->book);
}

// Addresses such as "B3", with "$" before the column or the row for an absolute part.
void XLAPI xlSheetAddrToRowColW(SheetHandle h, const XLChar* addr, int32_t* row, int32_t* col, int32_t* rowRel,
                                int32_t* colRel) {
  Sheet* s = Enter<Sheet>(h);
  if (!s || !CheckText(s->book, addr)) return;
  const XLChar* p = addr;
  // The address is read with 1-based numbers. For "$B3", cr becomes 0, c becomes 2, rr stays 1 and
  // r becomes 3, so the caller gets row 2, column 1, rowRel 1 and colRel 0.
  int32_t cr = *p == u'$' ? (++p, 0) : 1, c = 0, r = 0, letters = 0, digits = 0;
  // Reads up to four letters, one more than allowed, so that a longer run is caught below while c
  // cannot overflow. "AB" gives 1 * 26 + 2 = 28.
  for (; letters < 4 && ((*p >= u'A' && *p <= u'Z') || (*p >= u'a' && *p <= u'z')); ++p, ++letters)
    c = c * 26 + ((*p | 0x20) - u'a' + 1);
  int32_t rr = *p == u'$' ? (++p, 0) : 1;
  // Stops at eight digits for the same reason: 99999999 still fits an int32_t, and more than seven
  // are refused below.
  for (; digits < 8 && *p >= u'0' && *p <= u'9'; ++p, ++digits) r = r * 10 + (*p - u'0');
  // The first test refuses leftover characters, as in "A1:B2", where reading stops at the colon.
  if (*p || !letters || letters > 3 || !digits || digits > 7 || r < 1) return Refuse(s->book, "invalid cell address");
  if (!CheckRow(s->book, r - 1) || !CheckCol(s->book, c - 1)) return;
  // Outputs are written only after the whole address has passed, so a refused one leaves the
  // caller's variables alone.
  if (rowRel) *rowRel = rr;
  if (colRel) *colRel = cr;
  PairOut(s->book, r - 1, c - 1, row, col);
}

const XLChar* XLAPI xlSheetRowColToAddrW(SheetHandle h, int32_t row, int32_t col, int32_t rowRel, int32_t colRel) {
  Sheet* s = Enter<Sheet>(h);
  if (!s || !CheckRow(s->book, row) || !CheckCol(s->book, col)) return nullptr;
  std::u16string letters;
  // Column letters have no zero digit, hence the minus 1 in both steps. For col 27, c is 28: 27 %
  // 26 = 1 picks B, then c becomes 27 / 26 = 1 and picks A, giving "AB".
  for (int32_t c = col + 1; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), char16_t(u'A' + (c - 1) % 26));
  // The text stays in the sheet's out buffer, which xlStandinDescribeSheetW also fills, so the
  // next call of either on this sheet replaces it.
  s->out = (colRel ? u"" : u"$") + letters + (rowRel ? u"" : u"$") + Ascii16(std::to_string(row + 1).c_str());
  return Done(s->book, s->out.c_str());
}

// The outputs are passed on in a different order from the parameters, because GetRange takes both
// rows first.
int32_t XLAPI xlStandinAutoFitAreaW(SheetHandle h, int32_t* r1, int32_t* c1, int32_t* r2, int32_t* c2) {
  return GetRange(h, &SheetState::autoFitArea, "no auto-fit area", r1, r2, c1, c2);
}
// A nonzero row picks the row map and 0 the column map. A line without a record fails, which sets
// it apart from one whose stored settings happen to equal the defaults.
int32_t XLAPI xlStandinLineW(SheetHandle h, int32_t row, int32_t index, FormatHandle* format, int32_t* level) {
  Sheet* s = Enter<Sheet>(h);
  if (!s) return 0;
  const Line* l = FindLine(s, row != 0, index);
  if (!l) return Fail(s->book, "no settings there");
  if (format) *format = HandleOf<FormatHandle>(l->format);
  if (level) *level = l->level;
  return Done(s->book);
}

}  // extern "C"
