// Argument checks shared by the entry points. Each leaves its text in the book when it refuses.
#include "kit_model.h"

namespace kit {

// Fail runs only when the test before || is false, so a good row leaves the book untouched. Rows
// count from 0: the last one accepted is maxRows - 1.
bool CheckRow(Book* b, int32_t row) { return (row >= 0 && row < b->maxRows) || Fail(b, "invalid row", false); }

bool CheckCol(Book* b, int32_t col) { return (col >= 0 && col < b->maxCols) || Fail(b, "invalid column", false); }

// The || chain stops at the first refusal, so the book names the first bad argument only. A single
// cell, with r1 == r2 and c1 == c2, passes.
bool CheckRange(Book* b, int32_t r1, int32_t r2, int32_t c1, int32_t c2) {
  if (!CheckRow(b, r1) || !CheckRow(b, r2) || !CheckCol(b, c1) || !CheckCol(b, c2)) return false;
  return (r1 <= r2 && c1 <= c2) || Fail(b, "invalid range: first after last", false);
}

bool CheckLines(Book* b, bool rows, int32_t first, int32_t last) {
  bool ok = rows ? CheckRow(b, first) && CheckRow(b, last) : CheckCol(b, first) && CheckCol(b, last);
  return ok && (first <= last || Fail(b, "invalid range: first after last", false));
}

// Only null is refused; an empty text passes.
bool CheckText(Book* b, const XLChar* text) { return text || Fail(b, "text is null", false); }

bool CheckColor(Book* b, int32_t color) { return ValidColor(color) || Fail(b, "invalid colour", false); }

bool TakeFormat(Book* b, FormatHandle h, Format*& out) { return TakeOwn(b, h, out, "format"); }

}  // namespace kit
