// Sheet entry points for what a sheet holds besides cells: merged ranges, placed pictures, named
// ranges, hyperlinks, tables, data validations, ignored errors and the tab colour.
#include <cstdio>
#include <initializer_list>

#include "kit_model.h"
#include "standin_fixtures.h"

using namespace kit;

namespace {

// An inclusive limit of 1048576 for offsets, widths and heights, applied to a picture's size after
// scaling as well.
constexpr int32_t kMaxPixels = 1 << 20;

// Callers may pass null for coordinates they do not want.
void RangeOut(const Range& r, int32_t* r1, int32_t* r2, int32_t* c1, int32_t* c2) {
  if (r1) *r1 = r.r1;
  if (r2) *r2 = r.r2;
  if (c1) *c1 = r.c1;
  if (c2) *c2 = r.c2;
}

template <class T>
bool IndexOk(Book* b, const std::vector<T>& list, int32_t index) {
  // Callers cast the index to size_t after this test; without it a negative index would turn into
  // a huge position.
  return (index >= 0 && index < int32_t(list.size())) || Fail(b, "invalid index", false);
}

// Returns the first range that holds the cell, or -1. Since xlSheetSetMergeW refuses overlaps, no
// two ranges added through it can both match.
int32_t MergeAt(const Sheet* s, int32_t row, int32_t col) {
  for (size_t i = 0; i < s->merges.size(); ++i)
    if (s->merges[i].holds(row, col)) return int32_t(i);
  return -1;
}

// Names: 1 to 255 characters without blanks. Scope -1 is the workbook, 0 and up a sheet index;
// -2 (undefined) stands for the workbook when a name is set and for any scope when one is looked up.
bool ValidName(Book* b, const XLChar* name) {
  // This has to come before the copy on the next line, which reads name up to its terminator.
  if (!CheckText(b, name)) return false;
  std::u16string n = name;
  return (!n.empty() && n.size() <= 255 && n.find(u' ') == std::u16string::npos) || Fail(b, "invalid name", false);
}

// Searches this sheet's own list. When scope is -2 and the name exists in several scopes, the
// earliest entry wins.
int32_t FindName(const Sheet* s, const XLChar* name, int32_t scope) {
  for (size_t i = 0; i < s->names.size(); ++i)
    if (SameName(s->names[i].name, name) && (scope == -2 || s->names[i].scope == scope)) return int32_t(i);
  return -1;
}

// The bottom-right cell that a picture reaches from its top-left cell and offsets.
void PictureCorner(const Sheet& s, const Placement& p, int32_t& rowBottom, int32_t& colRight) {
  // x and y are what remains of the picture, measured from the edge of the current cell. With
  // 64-pixel columns, a picture 130 wide at column 0 leaves 66, then 2, and ends in column 2. One
  // exactly 64 wide ends in column 1, because equality also steps on. Hidden lines measure 0 and
  // are stepped over.
  int64_t x = int64_t(p.offsetX) + p.width, y = int64_t(p.offsetY) + p.height;
  // Both walks stop at the book's last column and row, even if part of the picture is left over.
  int32_t c = p.col, r = p.row;
  while (c < s.book->maxCols - 1 && x >= ColumnPixels(s, c)) x -= ColumnPixels(s, c), ++c;
  while (r < s.book->maxRows - 1 && y >= RowPixels(s, r)) y -= RowPixels(s, r), ++r;
  rowBottom = r, colRight = c;
}

// Both picture setters come here. The placement refers to the picture by its index in the book's
// list, and it is appended only after every check has passed, so a refused call leaves the sheet
// unchanged.
void Place(SheetHandle h, int32_t row, int32_t col, int32_t id, double scale, int32_t width, int32_t height,
           int32_t offsetX, int32_t offsetY, int32_t pos) {
  Sheet* s = Enter<Sheet>(h);
  if (!s || !CheckRow(s->book, row) || !CheckCol(s->book, col)) return;
  Book* b = s->book;
  if (!IndexOk(b, b->c.pictures, id)) return;
  // Negated so that NaN is refused too; a scale of exactly 100 passes.
  if (!(scale > 0 && scale <= 100)) return Refuse(b, "invalid scale");
  if (pos < 0 || pos > 2) return Refuse(b, "invalid position mode");
  if (offsetX < 0 || offsetY < 0 || offsetX > kMaxPixels || offsetY > kMaxPixels) return Refuse(b, "invalid offset");
  // Only the upper limit is tested, because 0 or less is a request for the picture's own size.
  if (width > kMaxPixels || height > kMaxPixels) return Refuse(b, "invalid picture size");
  int32_t w, ht;
  PictureSize(b->c.pictures[size_t(id)], w, ht);
  // The two zeros hold the places of width and height until they are worked out below. Adding 0.5
  // there rounds to the nearest pixel: a picture 75 wide at scale 0.5 gives 37.5 + 0.5, so 38. A
  // width given by the caller is used without the scale.
  Placement p{id, row, col, 0, 0, offsetX, offsetY, pos};
  // A width or height of 0 or less takes the picture's own size, times the scale.
  p.width = width > 0 ? width : int32_t(w * scale + 0.5), p.height = height > 0 ? height : int32_t(ht * scale + 0.5);
  // The scaled size has not met the limit yet: 20000 pixels at scale 100 would make 2000000.
  if (p.width > kMaxPixels || p.height > kMaxPixels) return Refuse(b, "invalid picture size");
  s->pictures.push_back(p);
  Done(b);
}

// Every validation entry point ends here. v is a copy, so it can be completed and normalised
// before it is stored. Rules with double values pass null for t1 and t2 and skip the text checks;
// the short forms pass null for texts.
void AddValidation(SheetHandle h, Validation v, const XLChar* t1, const XLChar* t2, const XLChar* const texts[4]) {
  Sheet* s = Enter<Sheet>(h);
  if (!s) return;
  Book* b = s->book;
  if (!CheckRange(b, v.range.r1, v.range.r2, v.range.c1, v.range.c2)) return;
  if (v.type < 0 || v.type > 7 || v.op < 0 || v.op > 7 || v.errorStyle < 0 || v.errorStyle > 2)
    return Refuse(b, "invalid validation type, operator or error style");
  if (!v.isDouble && (!CheckText(b, t1) || !CheckText(b, t2))) return;
  v.text1 = Text(t1), v.text2 = Text(t2);
  // hasText keeps a missing text apart from an empty one, which xlStandinDescribeSheetW prints as
  // - and ''. When texts is null the loop does not run and the initial values of Validation stay.
  for (int i = 0; texts && i < 4; ++i) v.hasText[i] = texts[i] != nullptr, v.texts[i] = Text(texts[i]);
  // Nonzero flags become 1 here, so the entry points can pass theirs on as received.
  v.allowBlank = v.allowBlank != 0, v.hideDropDown = v.hideDropDown != 0;
  v.showInputMessage = v.showInputMessage != 0, v.showErrorMessage = v.showErrorMessage != 0;
  s->validations.push_back(v);
  Done(b);
}

std::u16string Numbers(std::initializer_list<long long> values) {
  std::u16string out;
  char buf[24];
  // out is tested before each append, so only the later numbers get a leading space: 1, 0 and 9
  // become "1 0 9". The buffer has room for the longest value, 20 characters, with its space and
  // terminator.
  for (long long v : values) snprintf(buf, sizeof buf, out.empty() ? "%lld" : " %lld", v), out += Ascii16(buf);
  return out;
}

std::u16string Shown(const Range& r) { return Numbers({r.r1, r.r2, r.c1, r.c2}); }

// Fills in the parts that all the rules share and checks none of them; AddValidation does that
// before storing the rule.
Validation Rule(int32_t type, int32_t op, int32_t r1, int32_t r2, int32_t c1, int32_t c2) {
  Validation v;
  v.type = type, v.op = op, v.range = Range{r1, r2, c1, c2};
  return v;
}

}  // namespace

extern "C" {

int32_t XLAPI xlSheetMergeSizeW(SheetHandle h) {
  Sheet* s = Enter<Sheet>(h);
  return s ? Done(s->book, int32_t(s->merges.size())) : 0;
}

// The index is a position in the list, so it changes when an earlier range is deleted.
int32_t XLAPI xlSheetMergeW(SheetHandle h, int32_t index, int32_t* r1, int32_t* r2, int32_t* c1, int32_t* c2) {
  Sheet* s = Enter<Sheet>(h);
  if (!s || !IndexOk(s->book, s->merges, index)) return 0;
  RangeOut(s->merges[size_t(index)], r1, r2, c1, c2);
  return Done(s->book);
}

int32_t XLAPI xlSheetGetMergeW(SheetHandle h, int32_t row, int32_t col, int32_t* r1, int32_t* r2, int32_t* c1,
                               int32_t* c2) {
  Sheet* s = Enter<Sheet>(h);
  if (!s || !CheckRow(s->book, row) || !CheckCol(s->book, col)) return 0;
  // Any cell inside the range finds it, not just the top-left one.
  int32_t i = MergeAt(s, row, col);
  if (i < 0) return Fail(s->book, "the cell is not merged");
  RangeOut(s->merges[size_t(i)], r1, r2, c1, c2);
  return Done(s->book);
}

// Merged ranges may not overlap.
int32_t XLAPI xlSheetSetMergeW(SheetHandle h, int32_t r1, int32_t r2, int32_t c1, int32_t c2) {
  Sheet* s = Enter<Sheet>(h);
  if (!s || !CheckRange(s->book, r1, r2, c1, c2)) return 0;
  Range r{r1, r2, c1, c2};
  // The whole list is compared before the push, so a failed call adds nothing. MergeAt relies on
  // this rule to find a single answer for a cell.
  for (auto& m : s->merges)
    if (m.overlaps(r)) return Fail(s->book, "the range overlaps a merged range");
  s->merges.push_back(r);
  return Done(s->book);
}

int32_t XLAPI xlSheetDelMergeW(SheetHandle h, int32_t row, int32_t col) {
  Sheet* s = Enter<Sheet>(h);
  if (!s || !CheckRow(s->book, row) || !CheckCol(s->book, col)) return 0;
  int32_t i = MergeAt(s, row, col);
  if (i < 0) return Fail(s->book, "the cell is not merged");
  // Later ranges move down one place, so a loop that deletes by index should run from the end.
  s->merges.erase(s->merges.begin() + i);
  return Done(s->book);
}

int32_t XLAPI xlSheetDelMergeByIndexW(SheetHandle h, int32_t index) {
  Sheet* s = Enter<Sheet>(h);
  if (!s || !IndexOk(s->book, s->merges, index)) return 0;
  s->merges.erase(s->merges.begin() + index);
  return Done(s->book);
}

int32_t XLAPI xlSheetPictureSizeW(SheetHandle h) {
  Sheet* s = Enter<Sheet>(h);
  return s ? Done(s->book, int32_t(s->pictures.size())) : 0;
}

// Returns the picture's index in the book, which may be 0, so failure is -1. The bottom-right cell
// is worked out on each call and therefore follows later changes to column widths and row heights.
int32_t XLAPI xlSheetGetPictureW(SheetHandle h, int32_t index, int32_t* rowTop, int32_t* colLeft, int32_t* rowBottom,
                                 int32_t* colRight, int32_t* width, int32_t* height, int32_t* offsetX,
                                 int32_t* offsetY) {
  Sheet* s = Enter<Sheet>(h);
  if (!s) return -1;
  if (!IndexOk(s->book, s->pictures, index)) return -1;
  const Placement& p = s->pictures[size_t(index)];
  int32_t rb, cr;
  PictureCorner(*s, p, rb, cr);
  // The loop pairs the two arrays by position, so their order must stay the same.
  int32_t values[8] = {p.row, p.col, rb, cr, p.width, p.height, p.offsetX, p.offsetY};
  int32_t* outs[8] = {rowTop, colLeft, rowBottom, colRight, width, height, offsetX, offsetY};
  for (int i = 0; i < 8; ++i)
    if (outs[i]) *outs[i] = values[i];
  return Done(s->book, p.picture);
}

// Zero width and height make Place use the picture's own size times the scale.
void XLAPI xlSheetSetPictureW(SheetHandle h, int32_t row, int32_t col, int32_t id, double scale, int32_t offsetX,
                              int32_t offsetY, int32_t pos) {
  Place(h, row, col, id, scale, 0, 0, offsetX, offsetY, pos);
}

// Width and height are decided separately: with a width of 300 and a height of 0, the picture gets
// 300 by its own height, without keeping its proportions.
void XLAPI xlSheetSetPicture2W(SheetHandle h, int32_t row, int32_t col, int32_t id, int32_t width, int32_t height,
                               int32_t offsetX, int32_t offsetY, int32_t pos) {
  Place(h, row, col, id, 1.0, width, height, offsetX, offsetY, pos);
}

int32_t XLAPI xlSheetGetNamedRangeW(SheetHandle h, const XLChar* name, int32_t* r1, int32_t* r2, int32_t* c1,
                                    int32_t* c2, int32_t scope, int32_t* hidden) {
  Sheet* s = Enter<Sheet>(h);
  if (!s || !CheckText(s->book, name)) return 0;
  int32_t i = FindName(s, name, scope);
  if (i < 0) return Fail(s->book, "no such named range");
  const NamedRange& n = s->names[size_t(i)];
  RangeOut(n.range, r1, r2, c1, c2);
  if (hidden) *hidden = n.hidden;
  return Done(s->book);
}

int32_t XLAPI xlSheetSetNamedRangeW(SheetHandle h, const XLChar* name, int32_t r1, int32_t r2, int32_t c1, int32_t c2,
                                    int32_t scope) {
  Sheet* s = Enter<Sheet>(h);
  if (!s || !ValidName(s->book, name) || !CheckRange(s->book, r1, r2, c1, c2)) return 0;
  // Done before the lookup, or FindName would take -2 as any scope and could pick a name that
  // belongs to a sheet.
  if (scope == -2) scope = -1;
  // A scope is a position among the book's present sheets: with three sheets, -1 to 2 pass.
  if (scope < -1 || scope >= int32_t(s->book->c.sheets.size())) return Fail(s->book, "invalid scope");
  int32_t i = FindName(s, name, scope);
  // A new name starts out with hidden as 0 and gets its range below. An existing one has its range
  // replaced and keeps its hidden flag.
  if (i < 0) {
    s->names.push_back(NamedRange{name, Range(), scope, 0});
    i = int32_t(s->names.size()) - 1;
  }
  s->names[size_t(i)].range = Range{r1, r2, c1, c2};
  return Done(s->book);
}

int32_t XLAPI xlSheetDelNamedRangeW(SheetHandle h, const XLChar* name, int32_t scope) {
  Sheet* s = Enter<Sheet>(h);
  if (!s || !CheckText(s->book, name)) return 0;
  int32_t i = FindName(s, name, scope);
  if (i < 0) return Fail(s->book, "no such named range");
  // Removes one entry per call, so a name held in two scopes takes two calls with scope -2.
  s->names.erase(s->names.begin() + i);
  return Done(s->book);
}

int32_t XLAPI xlSheetNamedRangeSizeW(SheetHandle h) {
  Sheet* s = Enter<Sheet>(h);
  return s ? Done(s->book, int32_t(s->names.size())) : 0;
}

// The pointer refers to the stored name. Adding or deleting named ranges can move the entries, so
// a caller should copy the text before doing either.
const XLChar* XLAPI xlSheetNamedRangeW(SheetHandle h, int32_t index, int32_t* r1, int32_t* r2, int32_t* c1,
                                       int32_t* c2, int32_t* scope, int32_t* hidden) {
  Sheet* s = Enter<Sheet>(h);
  if (!s || !IndexOk(s->book, s->names, index)) return nullptr;
  const NamedRange& n = s->names[size_t(index)];
  RangeOut(n.range, r1, r2, c1, c2);
  if (scope) *scope = n.scope;
  if (hidden) *hidden = n.hidden;
  return Done(s->book, n.name.c_str());
}

int32_t XLAPI xlSheetHyperlinkSizeW(SheetHandle h) {
  Sheet* s = Enter<Sheet>(h);
  return s ? Done(s->book, int32_t(s->links.size())) : 0;
}

const XLChar* XLAPI xlSheetHyperlinkW(SheetHandle h, int32_t index, int32_t* r1, int32_t* r2, int32_t* c1,
                                      int32_t* c2) {
  Sheet* s = Enter<Sheet>(h);
  if (!s || !IndexOk(s->book, s->links, index)) return nullptr;
  const Hyperlink& l = s->links[size_t(index)];
  RangeOut(l.range, r1, r2, c1, c2);
  // As with named ranges, the text belongs to the list entry and may not outlast a change to the
  // list.
  return Done(s->book, l.target.c_str());
}

int32_t XLAPI xlSheetDelHyperlinkW(SheetHandle h, int32_t index) {
  Sheet* s = Enter<Sheet>(h);
  if (!s || !IndexOk(s->book, s->links, index)) return 0;
  s->links.erase(s->links.begin() + index);
  return Done(s->book);
}

void XLAPI xlSheetAddHyperlinkW(SheetHandle h, const XLChar* target, int32_t r1, int32_t r2, int32_t c1, int32_t c2) {
  Sheet* s = Enter<Sheet>(h);
  if (!s || !CheckText(s->book, target) || !CheckRange(s->book, r1, r2, c1, c2)) return;
  std::u16string t = target;
  // Only the length is tested, in UTF-16 units, and 2079 still passes.
  if (t.empty() || t.size() > 2079) return Refuse(s->book, "invalid hyperlink");
  s->links.push_back(Hyperlink{t, Range{r1, r2, c1, c2}});
  Done(s->book);
}

int32_t XLAPI xlSheetTableSizeW(SheetHandle h) {
  Sheet* s = Enter<Sheet>(h);
  return s ? Done(s->book, int32_t(s->tables.size())) : 0;
}

const XLChar* XLAPI xlSheetTableW(SheetHandle h, int32_t index, int32_t* r1, int32_t* r2, int32_t* c1, int32_t* c2,
                                  int32_t* headerRows, int32_t* totalsRows) {
  Sheet* s = Enter<Sheet>(h);
  if (!s || !IndexOk(s->book, s->tables, index)) return nullptr;
  const Table& t = s->tables[size_t(index)];
  RangeOut(t.range, r1, r2, c1, c2);
  if (headerRows) *headerRows = t.headerRows;
  if (totalsRows) *totalsRows = t.totalsRows;
  return Done(s->book, t.name.c_str());
}

void XLAPI xlSheetSetTabColorW(SheetHandle h, int32_t color) {
  Sheet* s = Enter<Sheet>(h);
  if (!s || !CheckColor(s->book, color)) return;
  // The separate flag tells a tab colour of 0 from no tab colour at all.
  s->hasTabColor = 1, s->tabColor = color;
  Done(s->book);
}

// b is the blue component here, not the book as in other functions, so the book is reached through
// s->book.
void XLAPI xlSheetSetTabRgbColorW(SheetHandle h, int32_t r, int32_t g, int32_t b) {
  Sheet* s = Enter<Sheet>(h);
  if (!s) return;
  if (r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255)
    return Refuse(s->book, "colour component out of 0 to 255");
  s->hasTabColor = 1, s->tabColor = PackColor(true, r, g, b);
  Done(s->book);
}

// The parameters alternate row and column, while CheckRange and Range take both rows first, so the
// values are reordered below.
int32_t XLAPI xlSheetAddIgnoredErrorW(SheetHandle h, int32_t r1, int32_t c1, int32_t r2, int32_t c2, int32_t errors) {
  Sheet* s = Enter<Sheet>(h);
  if (!s || !CheckRange(s->book, r1, r2, c1, c2)) return 0;
  if (errors < 0 || errors > 255) return Fail(s->book, "invalid error bits");
  s->ignored.push_back(IgnoredError{Range{r1, r2, c1, c2}, errors});
  return Done(s->book);
}

// The null for texts leaves the prompts, flags and error style at the initial values of
// Validation.
void XLAPI xlSheetAddDataValidationW(SheetHandle h, int32_t type, int32_t op, int32_t r1, int32_t r2, int32_t c1,
                                     int32_t c2, const XLChar* v1, const XLChar* v2) {
  AddValidation(h, Rule(type, op, r1, r2, c1, c2), v1, v2, nullptr);
}

void XLAPI xlSheetAddDataValidationExW(SheetHandle h, int32_t type, int32_t op, int32_t r1, int32_t r2, int32_t c1,
                                       int32_t c2, const XLChar* v1, const XLChar* v2, int32_t allowBlank,
                                       int32_t hideDropDown, int32_t showInput, int32_t showError,
                                       const XLChar* promptTitle, const XLChar* prompt, const XLChar* errorTitle,
                                       const XLChar* error, int32_t errorStyle) {
  Validation v = Rule(type, op, r1, r2, c1, c2);
  v.allowBlank = allowBlank, v.hideDropDown = hideDropDown, v.showInputMessage = showInput;
  v.showErrorMessage = showError, v.errorStyle = errorStyle;
  // The order matters, because xlStandinDescribeSheetW prints the four texts by position.
  const XLChar* texts[4] = {promptTitle, prompt, errorTitle, error};
  AddValidation(h, v, v1, v2, texts);
}

void XLAPI xlSheetAddDataValidationDoubleW(SheetHandle h, int32_t type, int32_t op, int32_t r1, int32_t r2,
                                           int32_t c1, int32_t c2, double v1, double v2) {
  Validation v = Rule(type, op, r1, r2, c1, c2);
  // isDouble lets the null operands below past the text checks, and makes the description print
  // the two numbers instead of texts.
  v.isDouble = 1, v.value1 = v1, v.value2 = v2;
  AddValidation(h, v, nullptr, nullptr, nullptr);
}

void XLAPI xlSheetAddDataValidationDoubleExW(SheetHandle h, int32_t type, int32_t op, int32_t r1, int32_t r2,
                                             int32_t c1, int32_t c2, double v1, double v2, int32_t allowBlank,
                                             int32_t hideDropDown, int32_t showInput, int32_t showError,
                                             const XLChar* promptTitle, const XLChar* prompt,
                                             const XLChar* errorTitle, const XLChar* error, int32_t errorStyle) {
  Validation v = Rule(type, op, r1, r2, c1, c2);
  v.isDouble = 1, v.value1 = v1, v.value2 = v2;
  v.allowBlank = allowBlank, v.hideDropDown = hideDropDown, v.showInputMessage = showInput;
  v.showErrorMessage = showError, v.errorStyle = errorStyle;
  const XLChar* texts[4] = {promptTitle, prompt, errorTitle, error};
  AddValidation(h, v, nullptr, nullptr, texts);
}

// Clears the rules of the whole sheet; a sheet that has none also counts as success.
void XLAPI xlSheetRemoveDataValidationsW(SheetHandle h) {
  Sheet* s = Enter<Sheet>(h);
  if (!s) return;
  s->validations.clear();
  Done(s->book);
}

int32_t XLAPI xlStandinAddTableW(SheetHandle h, const XLChar* name, int32_t r1, int32_t r2, int32_t c1, int32_t c2,
                                 int32_t headerRows, int32_t totalsRows) {
  Sheet* s = Enter<Sheet>(h);
  if (!s || !ValidName(s->book, name) || !CheckRange(s->book, r1, r2, c1, c2)) return 0;
  // A table has at most one header row and one totals row, so both counts work as flags.
  if (headerRows < 0 || headerRows > 1 || totalsRows < 0 || totalsRows > 1) return Fail(s->book, "invalid row counts");
  s->tables.push_back(Table{name, Range{r1, r2, c1, c2}, headerRows, totalsRows});
  return Done(s->book);
}

// What no kit function reads back: the validations, ignored errors, tab colour and protection.
const XLChar* XLAPI xlStandinDescribeSheetW(SheetHandle h) {
  // Uses Find directly, without Enter, Done or Fail, so a failure here is not reported on a book.
  // A null handle, one no longer listed or one of another kind gives null.
  Sheet* s = static_cast<Sheet*>(Find(h, Kind::Sheet));
  if (!s) return nullptr;
  std::u16string& out = s->out;
  out.clear();
  for (const Validation& v : s->validations) {
    char values[64];
    snprintf(values, sizeof values, " %g %g", v.value1, v.value2);
    out += u"validation " + Numbers({v.type, v.op}) + u" " + Shown(v.range);
    // A double rule of type 1 and operator 0 on rows 0 to 9 of column 2, with values 1 and 10,
    // begins "validation 1 0 0 9 2 2 1 10". A text rule has its two operands in quotes there
    // instead.
    out += v.isDouble ? Ascii16(values) : u" '" + v.text1 + u"' '" + v.text2 + u"'";
    out += u" " + Numbers({v.allowBlank, v.hideDropDown, v.showInputMessage, v.showErrorMessage});
    for (int i = 0; i < 4; ++i) out += v.hasText[i] ? u" '" + v.texts[i] + u"'" : u" -";
    out += u" " + Numbers({v.errorStyle}) + u"\n";
  }
  for (const IgnoredError& e : s->ignored) out += u"ignored " + Shown(e.range) + u" " + Numbers({e.errors}) + u"\n";
  if (s->hasTabColor) out += u"tab " + Numbers({s->tabColor}) + u"\n";
  // Written for unprotected sheets as well, so the description of a live sheet is never empty.
  out += u"protect " + Numbers({s->ints[Sheet::Protect], s->passwordVerifier, s->enhancedProtection}) + u"\n";
  return out.c_str();
}

int32_t XLAPI xlStandinSetNamedRangeHiddenW(SheetHandle h, const XLChar* name, int32_t scope, int32_t hidden) {
  Sheet* s = Enter<Sheet>(h);
  if (!s || !CheckText(s->book, name)) return 0;
  int32_t i = FindName(s, name, scope);
  if (i < 0) return Fail(s->book, "no such named range");
  // Touches the flag alone; xlSheetSetNamedRangeW has no parameter for it and leaves it as set
  // here.
  s->names[size_t(i)].hidden = hidden != 0;
  return Done(s->book);
}

}  // extern "C"
