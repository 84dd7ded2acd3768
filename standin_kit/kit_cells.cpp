// Cell entry points: values of every type, formulas with and without a stored result, comments,
// errors, formats, copying and clearing cells, inserting and removing rows and columns.
#include <algorithm>

#include "kit_model.h"

using namespace kit;

namespace {

// Both limits are inclusive and count UTF-16 units, so a character outside the basic plane uses
// two.
constexpr size_t kMaxText = 32767, kMaxFormula = 8192;

// The handle is checked first, since the other checks need the sheet's book. Null means that one
// of them refused, and callers then return their failure value without a Fail of their own.
Sheet* At(SheetHandle h, int32_t row, int32_t col) {
  Sheet* s = Enter<Sheet>(h);
  return s && CheckRow(s->book, row) && CheckCol(s->book, col) ? s : nullptr;
}

// Expects a position that was already checked. The pointer stays good while other cells come and
// go, because a std::map does not move its entries, but it ends when this cell is erased.
const Cell* CellAt(const Sheet* s, int32_t row, int32_t col) {
  auto it = s->cells.find(CellKey(row, col));
  return it == s->cells.end() ? nullptr : &it->second;
}

// A write replaces the whole cell, its format included.
template <class Fill>
int32_t Write(SheetHandle h, int32_t row, int32_t col, FormatHandle fh, Fill fill) {
  Sheet* s = At(h, row, col);
  Format* f;
  if (!s || !TakeFormat(s->book, fh, f)) return 0;
  // Built apart from the sheet and stored only once fill has accepted the value, so a refused
  // write leaves the old cell whole.
  Cell c;
  if (!fill(s->book, c)) return 0;
  c.format = f;
  s->cells[CellKey(row, col)] = std::move(c);
  // A write can only widen the used area, so growing by this position is enough. Removals may
  // shrink it and set boundsDirty instead, which leaves the work to UpdateBounds.
  GrowBounds(*s, row, col);
  return Done(s->book);
}

// An empty text passes. On a text that is too long, out is already filled, so callers must drop it
// after a false.
bool TakeText(Book* b, const XLChar* text, size_t max, std::u16string& out) {
  if (!CheckText(b, text)) return false;
  out = text;
  return out.size() <= max || Fail(b, "text too long", false);
}

// Fills in the formula and its flag but not the type, which describes the stored result and is set
// by the caller. The expression is kept as given, without being parsed.
bool TakeFormula(Book* b, const XLChar* expr, Cell& c) {
  if (!TakeText(b, expr, kMaxFormula, c.formula)) return false;
  c.isFormula = true;
  return !c.formula.empty() || Fail(b, "empty formula", false);
}

// A read gives the value of a cell of a fitting type and its format.
template <class R, class Get>
R Read(SheetHandle h, int32_t row, int32_t col, FormatHandle* format, R none, Get get) {
  Sheet* s = At(h, row, col);
  if (!s) return none;
  const Cell* c = CellAt(s, row, col);
  // An empty cell and one of another type give the same return value, so only the error text tells
  // them apart.
  if (!c) return Fail(s->book, "the cell is empty", none);
  R r = none;
  if (!get(*c, r)) return Fail(s->book, "the cell holds another type", none);
  // Written on success alone; a failed read leaves the caller's variable as it was.
  if (format) *format = HandleOf<FormatHandle>(c->format);
  return Done(s->book, r);
}

bool ValidError(int32_t code) {
  // Code 0 is valid here, which is why xlSheetReadErrorW needs another value to say that there is
  // no error.
  static const int32_t codes[] = {0x00, 0x07, 0x0F, 0x17, 0x1D, 0x24, 0x2A};
  return std::find(std::begin(codes), std::end(codes), code) != std::end(codes);
}

// Moves positions along one axis as rows or columns are inserted or removed. Returns -1 for a
// position that a removal deletes.
struct Shift {
  int32_t first, count;
  bool insert;
  // With 3 to 5 removed, 2 stays 2, 4 gives -1 and 6 becomes 3. With three inserted at 3, 3
  // becomes 6.
  int32_t At(int32_t p) const {
    if (p < first) return p;
    if (insert) return p + count;
    return p >= first + count ? p - count : -1;
  }
  // Moves an inclusive span; false when a removal deletes all of it.
  bool Span(int32_t& a1, int32_t& a2) const {
    // A span that begins at or after the insertion moves whole, and one that the insertion cuts
    // through grows: three lines inserted at 3 turn 2 to 4 into 2 to 7.
    if (insert) {
      if (a1 >= first) a1 += count;
      if (a2 >= first) a2 += count;
      return true;
    }
    int32_t last = first + count - 1;
    // A deleted start lands on the first line after the gap, and a deleted end on the last line
    // before it. With 3 to 5 removed, 4 to 8 becomes 3 to 5 and 1 to 4 becomes 1 to 2. A span of 3
    // to 5 becomes 3 to 2, which is empty and gives false.
    int32_t n1 = a1 < first ? a1 : a1 > last ? a1 - count : first;
    int32_t n2 = a2 < first ? a2 : a2 > last ? a2 - count : first - 1;
    a1 = n1, a2 = n2;
    return n1 <= n2;
  }
};

template <class V>
bool MoveKeys(std::map<uint64_t, V>& m, const Shift& sh, bool rows, int32_t limit) {
  // Entries go into a second map because keys cannot be changed in place, and a moved key could
  // meet one that has not moved yet.
  std::map<uint64_t, V> moved;
  for (auto& kv : m) {
    int32_t r = KeyRow(kv.first), c = KeyCol(kv.first);
    // Refers to the row or the column, so the assignment below changes the matching half of the
    // new key.
    int32_t& p = rows ? r : c;
    p = sh.At(p);
    // By now some values may have been moved out of m, so this is no clean refusal. Callers must
    // make sure beforehand that everything fits.
    if (p >= limit) return false;
    // A removed position is -1, and its entry is simply not carried over.
    if (p >= 0) moved.emplace(CellKey(r, c), std::move(kv.second));
  }
  m.swap(moved);
  return true;
}

// Only cells and comments can block an insert. On a sheet of 1048576 rows, inserting two rows
// above row 1048573 still fits, as it becomes 1048575, but row 1048574 would become 1048576 and is
// refused.
bool FitsAfterInsert(const Sheet& s, const Shift& sh, bool rows, int32_t limit) {
  auto fits = [&](uint64_t k) { return sh.At(rows ? KeyRow(k) : KeyCol(k)) < limit; };
  for (auto& kv : s.cells)
    if (!fits(kv.first)) return false;
  for (auto& kv : s.comments)
    if (!fits(kv.first)) return false;
  return true;
}

int32_t InsertOrRemove(SheetHandle h, bool rows, int32_t first, int32_t last, bool insert) {
  Sheet* s = Enter<Sheet>(h);
  if (!s) return 0;
  Book* b = s->book;
  if (!CheckLines(b, rows, first, last)) return 0;
  // Both ends are included, so first equal to last means one line.
  Shift sh{first, last - first + 1, insert};
  int32_t limit = rows ? b->maxRows : b->maxCols;
  // Refuse an insert that would push content off the sheet, before anything moves.
  if (insert && !FitsAfterInsert(*s, sh, rows, limit)) return Fail(b, "cells would move past the sheet's end");
  // The results need no test: an insert was checked above, and a removal only lowers positions.
  MoveKeys(s->cells, sh, rows, limit);
  MoveKeys(s->comments, sh, rows, limit);
  std::map<int32_t, Line>& lines = rows ? s->rows : s->cols;
  std::map<int32_t, Line> moved;
  for (auto& kv : lines) {
    int32_t p = sh.At(kv.first);
    // Row or column settings pushed past the end are dropped without a failure. Inserted lines
    // start with no settings of their own.
    if (p >= 0 && p < limit) moved.emplace(p, kv.second);
  }
  lines.swap(moved);
  // Moves the range in place and tells whether to keep it. A range pushed past the end is dropped
  // whole, not clipped. std::remove_if calls its predicate once for each element, so no range is
  // shifted twice.
  auto spans = [&](Range& r) {
    bool keep = rows ? sh.Span(r.r1, r.r2) : sh.Span(r.c1, r.c2);
    return keep && (rows ? r.r2 : r.c2) < limit;
  };
  s->merges.erase(std::remove_if(s->merges.begin(), s->merges.end(), [&](Range& r) { return !spans(r); }),
                  s->merges.end());
  s->links.erase(std::remove_if(s->links.begin(), s->links.end(), [&](Hyperlink& l) { return !spans(l.range); }),
                 s->links.end());
  s->pictures.erase(std::remove_if(s->pictures.begin(), s->pictures.end(),
                                   [&](Placement& p) {
                                     // A picture moves with its anchor alone, and goes when that
                                     // row or column is removed or pushed off the sheet.
                                     int32_t& at = rows ? p.row : p.col;
                                     at = sh.At(at);
                                     return at < 0 || at >= limit;
                                   }),
                    s->pictures.end());
  s->boundsDirty = true;
  return Done(b);
}

}  // namespace

extern "C" {

int32_t XLAPI xlSheetCellTypeW(SheetHandle h, int32_t row, int32_t col) {
  Sheet* s = At(h, row, col);
  if (!s) return CellEmpty;
  const Cell* c = CellAt(s, row, col);
  return Done(s->book, c ? int32_t(c->type) : int32_t(CellEmpty));
}

int32_t XLAPI xlSheetIsFormulaW(SheetHandle h, int32_t row, int32_t col) {
  Sheet* s = At(h, row, col);
  if (!s) return 0;
  const Cell* c = CellAt(s, row, col);
  return Done(s->book, c && c->isFormula ? 1 : 0);
}

int32_t XLAPI xlSheetIsDateW(SheetHandle h, int32_t row, int32_t col) {
  Sheet* s = At(h, row, col);
  if (!s) return 0;
  const Cell* c = CellAt(s, row, col);
  // A date is a number cell whose format shows dates, so a cell without a format is never one. A
  // formula with a number as its result counts too.
  if (!c || c->type != CellNumber || !c->format) return Done(s->book, 0);
  int32_t nf = c->format->a[Format::NumFormat];
  size_t i = size_t(nf - kFirstCustomFormat);
  auto& custom = s->book->c.customFormats;
  // The format's text is passed for a number within the custom list; otherwise null is passed and
  // the number has to decide.
  return Done(s->book, IsDateFormat(nf, nf >= kFirstCustomFormat && i < custom.size() ? &custom[i] : nullptr) ? 1 : 0);
}

FormatHandle XLAPI xlSheetCellFormatW(SheetHandle h, int32_t row, int32_t col) {
  Sheet* s = At(h, row, col);
  if (!s) return nullptr;
  const Cell* c = CellAt(s, row, col);
  // An empty cell is no failure here, unlike in the read calls.
  return Done(s->book, c ? HandleOf<FormatHandle>(c->format) : nullptr);
}

void XLAPI xlSheetSetCellFormatW(SheetHandle h, int32_t row, int32_t col, FormatHandle fh) {
  Sheet* s = At(h, row, col);
  Format* f;
  if (!s || !TakeFormat(s->book, fh, f)) return;
  auto it = s->cells.find(CellKey(row, col));
  if (it != s->cells.end()) {
    // Without a format this clears the cell's own, and its value stays. An empty position given no
    // format stays empty.
    it->second.format = f;
  } else if (f) {  // a format alone makes a blank cell
    Cell c;
    c.format = f;
    s->cells.emplace(CellKey(row, col), c);
    GrowBounds(*s, row, col);
  }
  Done(s->book);
}

const XLChar* XLAPI xlSheetReadStrW(SheetHandle h, int32_t row, int32_t col, FormatHandle* format) {
  return Read<const XLChar*>(h, row, col, format, nullptr, [](const Cell& c, const XLChar*& r) {
    // The assignment inside the test is true even for an empty text, because c_str never gives
    // null. The text belongs to the cell, so the pointer is not to be kept past a change to it.
    return c.type == CellString && (r = c.text.c_str());
  });
}

double XLAPI xlSheetReadNumW(SheetHandle h, int32_t row, int32_t col, FormatHandle* format) {
  return Read<double>(h, row, col, format, 0.0, [](const Cell& c, double& r) {
    // A boolean cell reads as 0 or 1. The value set for an unfitting type goes unused, since Read
    // then returns none.
    r = c.num;
    return c.type == CellNumber || c.type == CellBoolean;
  });
}

int32_t XLAPI xlSheetReadBoolW(SheetHandle h, int32_t row, int32_t col, FormatHandle* format) {
  return Read<int32_t>(h, row, col, format, 0, [](const Cell& c, int32_t& r) {
    r = c.num != 0;
    return c.type == CellBoolean || c.type == CellNumber;
  });
}

int32_t XLAPI xlSheetReadBlankW(SheetHandle h, int32_t row, int32_t col, FormatHandle* format) {
  // Blank means a cell that exists without a value. A position with no cell fails as empty.
  return Read<int32_t>(h, row, col, format, 0, [](const Cell& c, int32_t& r) { return (r = c.type == CellBlank); });
}

const XLChar* XLAPI xlSheetReadFormulaW(SheetHandle h, int32_t row, int32_t col, FormatHandle* format) {
  return Read<const XLChar*>(h, row, col, format, nullptr, [](const Cell& c, const XLChar*& r) {
    // Depends on the formula flag and not on the type, so the result may be of any type.
    return c.isFormula && (r = c.formula.c_str());
  });
}

int32_t XLAPI xlSheetReadErrorW(SheetHandle h, int32_t row, int32_t col) {
  Sheet* s = At(h, row, col);
  if (!s) return 0xFF;
  const Cell* c = CellAt(s, row, col);
  return Done(s->book, c && c->type == CellError ? c->error : 0xFF);  // 0xFF: no error
}

int32_t XLAPI xlSheetWriteStrW(SheetHandle h, int32_t row, int32_t col, const XLChar* value, FormatHandle f) {
  return Write(h, row, col, f, [value](Book* b, Cell& c) {
    c.type = CellString;
    return TakeText(b, value, kMaxText, c.text);
  });
}

int32_t XLAPI xlSheetWriteNumW(SheetHandle h, int32_t row, int32_t col, double value, FormatHandle f) {
  // The comma chain ends in true because this fill has nothing to refuse.
  return Write(h, row, col, f, [value](Book*, Cell& c) { return c.type = CellNumber, c.num = value, true; });
}

int32_t XLAPI xlSheetWriteBoolW(SheetHandle h, int32_t row, int32_t col, int32_t value, FormatHandle f) {
  return Write(h, row, col, f, [value](Book*, Cell& c) { return c.type = CellBoolean, c.num = value != 0, true; });
}

int32_t XLAPI xlSheetWriteBlankW(SheetHandle h, int32_t row, int32_t col, FormatHandle f) {
  // Makes a cell even without a format, where xlSheetSetCellFormatW would leave the position
  // empty.
  return Write(h, row, col, f, [](Book*, Cell& c) { return c.type = CellBlank, true; });
}

void XLAPI xlSheetWriteErrorW(SheetHandle h, int32_t row, int32_t col, int32_t error, FormatHandle f) {
  // The result of Write is dropped, so a caller learns of a refusal only through the book's error
  // text.
  Write(h, row, col, f, [error](Book* b, Cell& c) {
    c.type = CellError, c.error = error;
    return ValidError(error) || Fail(b, "invalid error code", false);
  });
}

// A formula without a stored result reads as the number 0 until something calculates it.
int32_t XLAPI xlSheetWriteFormulaW(SheetHandle h, int32_t row, int32_t col, const XLChar* expr, FormatHandle f) {
  return Write(h, row, col, f, [expr](Book* b, Cell& c) { return c.type = CellNumber, TakeFormula(b, expr, c); });
}

int32_t XLAPI xlSheetWriteFormulaNumW(SheetHandle h, int32_t row, int32_t col, const XLChar* expr, double value,
                                      FormatHandle f) {
  return Write(h, row, col, f, [=](Book* b, Cell& c) {
    return c.type = CellNumber, c.num = value, TakeFormula(b, expr, c);
  });
}

int32_t XLAPI xlSheetWriteFormulaStrW(SheetHandle h, int32_t row, int32_t col, const XLChar* expr,
                                      const XLChar* value, FormatHandle f) {
  return Write(h, row, col, f, [=](Book* b, Cell& c) {
    c.type = CellString;
    // The formula and its result each have their own limit, and the whole write is refused if
    // either fails.
    return TakeFormula(b, expr, c) && TakeText(b, value, kMaxText, c.text);
  });
}

int32_t XLAPI xlSheetWriteFormulaBoolW(SheetHandle h, int32_t row, int32_t col, const XLChar* expr, int32_t value,
                                       FormatHandle f) {
  return Write(h, row, col, f, [=](Book* b, Cell& c) {
    return c.type = CellBoolean, c.num = value != 0, TakeFormula(b, expr, c);
  });
}

const XLChar* XLAPI xlSheetReadCommentW(SheetHandle h, int32_t row, int32_t col) {
  Sheet* s = At(h, row, col);
  if (!s) return nullptr;
  // Comments are kept apart from cells, so an empty position can have one, and writing a cell
  // leaves its comment in place.
  auto it = s->comments.find(CellKey(row, col));
  if (it == s->comments.end()) return Fail<const XLChar*>(s->book, "the cell has no comment");
  return Done(s->book, it->second.text.c_str());
}

// A width or height of 0 or less gives the usual comment box of 129 x 75 pixels.
void XLAPI xlSheetWriteCommentW(SheetHandle h, int32_t row, int32_t col, const XLChar* value, const XLChar* author,
                                int32_t width, int32_t height) {
  Sheet* s = At(h, row, col);
  Comment c;
  if (!s || !TakeText(s->book, value, kMaxText, c.text)) return;
  c.author = Text(author);
  c.width = width > 0 ? width : 129, c.height = height > 0 ? height : 75;
  // Replaces an earlier comment whole, with its author and size.
  s->comments[CellKey(row, col)] = std::move(c);
  GrowBounds(*s, row, col);
  Done(s->book);
}

void XLAPI xlSheetRemoveCommentW(SheetHandle h, int32_t row, int32_t col) {
  Sheet* s = At(h, row, col);
  if (!s) return;
  if (!s->comments.erase(CellKey(row, col))) return Refuse(s->book, "the cell has no comment");
  // The comment may have been what held the used area open at its edge.
  s->boundsDirty = true;
  Done(s->book);
}

int32_t XLAPI xlSheetCopyCellW(SheetHandle h, int32_t rowSrc, int32_t colSrc, int32_t rowDst, int32_t colDst) {
  Sheet* s = At(h, rowSrc, colSrc);
  if (!s || !CheckRow(s->book, rowDst) || !CheckCol(s->book, colDst)) return 0;
  const Cell* c = CellAt(s, rowSrc, colSrc);
  if (c) {
    // Takes the value, formula and format but not the comment. The formula text is copied as it
    // stands, with no references adjusted, and both cells share one format.
    Cell copy = *c;
    s->cells[CellKey(rowDst, colDst)] = std::move(copy);
    GrowBounds(*s, rowDst, colDst);
  } else if (s->cells.erase(CellKey(rowDst, colDst))) {  // copying an empty cell empties the target
    s->boundsDirty = true;
  }
  return Done(s->book);
}

// Clears values, formats and comments; the range is clipped to the sheet, so the largest range
// of either kind of book clears a whole sheet of the other.
int32_t XLAPI xlSheetClearW(SheetHandle h, int32_t r1, int32_t r2, int32_t c1, int32_t c2) {
  Sheet* s = Enter<Sheet>(h);
  if (!s) return 0;
  if (r1 > r2 || c1 > c2) return Fail(s->book, "invalid range: first after last");
  // Testing just the entries that exist does the clipping: limits beyond the sheet match nothing
  // more.
  auto inside = [&](uint64_t k) { return KeyRow(k) >= r1 && KeyRow(k) <= r2 && KeyCol(k) >= c1 && KeyCol(k) <= c2; };
  // Erasing returns the next entry; stepping on from an erased one would be invalid.
  for (auto it = s->cells.begin(); it != s->cells.end();) it = inside(it->first) ? s->cells.erase(it) : ++it;
  for (auto it = s->comments.begin(); it != s->comments.end();) it = inside(it->first) ? s->comments.erase(it) : ++it;
  s->boundsDirty = true;
  return Done(s->book);
}

// The first flag chooses rows or columns, the last one inserting or removing.
int32_t XLAPI xlSheetInsertRowW(SheetHandle h, int32_t first, int32_t last) { return InsertOrRemove(h, true, first, last, true); }
int32_t XLAPI xlSheetRemoveRowW(SheetHandle h, int32_t first, int32_t last) { return InsertOrRemove(h, true, first, last, false); }
int32_t XLAPI xlSheetInsertColW(SheetHandle h, int32_t first, int32_t last) { return InsertOrRemove(h, false, first, last, true); }
int32_t XLAPI xlSheetRemoveColW(SheetHandle h, int32_t first, int32_t last) { return InsertOrRemove(h, false, first, last, false); }

// Removals only mark the bounds as out of date, so they are brought up to date before a field is
// read.
#define BOUND(name, field)                     \
  int32_t XLAPI name(SheetHandle h) {          \
    Sheet* s = Enter<Sheet>(h);                \
    if (!s) return 0;                          \
    UpdateBounds(*s);                          \
    return Done(s->book, s->field);            \
  }
BOUND(xlSheetFirstRowW, firstRow)
BOUND(xlSheetLastRowW, lastRow)
BOUND(xlSheetFirstColW, firstCol)
BOUND(xlSheetLastColW, lastCol)
#undef BOUND

}  // extern "C"
