// Auto filters and their filter columns, and applying them: sorting the rows under the filter's
// header row and hiding the rows that a column's filter does not let through.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "kit_model.h"

using namespace kit;

namespace {

using Column = FilterColumn;

// Until a range is set, any column of the sheet counts. A range from column 2 to 5 is 4 wide,
// which allows ids 0 to 3.
int32_t Width(const AutoFilter* f) { return f->ref.set() ? f->ref.c2 - f->ref.c1 + 1 : f->book->maxCols; }

// Ids count from the filter's first column, not from the sheet's.
bool ColumnIdOk(AutoFilter* f, int32_t id) {
  return (id >= 0 && id < Width(f)) || Fail(f->book, "invalid filter column", false);
}

// Resets the condition but keeps colId and the back pointers, so the column's handle goes on
// working. Text pointers handed out earlier are no longer good afterwards.
void ClearColumn(Column& c) {
  c.type = Column::NotSet, c.values.clear(), c.top10 = 0, c.top = 1, c.percent = 0;
  c.op1 = 0, c.op2 = -1, c.andOp = 0, c.value1.clear(), c.value2.clear();
}

// Folds only a to z; other letters, accented ones included, still differ by case.
std::u16string Fold(std::u16string s) {
  for (auto& c : s)
    if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
  return s;
}

std::u16string Shown(const Cell* c) {
  if (!c) return u"";
  char buf[32];
  switch (c->type) {
    case CellString: return c->text;
    case CellNumber: snprintf(buf, sizeof buf, "%.15g", c->num); return Ascii16(buf);
    case CellBoolean: return c->num != 0 ? u"TRUE" : u"FALSE";
    default: return u"";
  }
}

// The whole text must be a finite number: "12" passes, while "12a", "inf" and an empty text do
// not.
bool Number(const std::u16string& s, double& v) {
  std::string a = Utf8(s);
  char* end = nullptr;
  v = strtod(a.c_str(), &end);
  return !a.empty() && end && *end == 0 && std::isfinite(v);
}

// Compares as numbers only when the cell holds a number and the value reads as one, otherwise as
// folded text. A number cell 10 is thus greater than "9", but a text cell "10" is less than it.
bool Compare(const Cell* c, int32_t op, const std::u16string& value) {
  double want, have;
  int order;
  if (c && c->type == CellNumber && Number(value, want)) {
    have = c->num;
    order = have < want ? -1 : have > want ? 1 : 0;
  } else {
    std::u16string a = Fold(Shown(c)), b = Fold(value);
    order = a < b ? -1 : a > b ? 1 : 0;
  }
  switch (op) {
    case 0: return order == 0;
    case 1: return order > 0;
    case 2: return order >= 0;
    case 3: return order < 0;
    case 4: return order <= 0;
    default: return order != 0;
  }
}

// Uses find because operator[] would add an empty cell for each position that is looked at.
const Cell* CellAt(const Sheet* s, int32_t row, int32_t col) {
  auto it = s->cells.find(CellKey(row, col));
  return it == s->cells.end() ? nullptr : &it->second;
}

// The rows under the header row that a column lets through.
std::vector<bool> Passes(const Sheet* s, const AutoFilter* f, const Column& col) {
  // The header row is left out: a range of rows 0 to 10 gives first 1 and n 10, and pass[0] stands
  // for row 1.
  int32_t first = f->ref.r1 + 1, n = f->ref.r2 - f->ref.r1, c = f->ref.c1 + col.colId;
  std::vector<bool> pass(size_t(std::max(n, 0)), true);
  if (col.type == Column::Top10) {
    std::vector<double> numbers;
    for (int32_t i = 0; i < n; ++i) {
      const Cell* cell = CellAt(s, first + i, c);
      if (cell && cell->type == CellNumber) numbers.push_back(cell->num);
    }
    // A percentage is taken of the number cells only and rounded up: 10 percent of 25 numbers is
    // 2.5, so 3 are kept. An item count loses its fraction, so 2.5 keeps 2.
    size_t keep = size_t(col.percent ? std::ceil(numbers.size() * col.top10 / 100) : col.top10);
    keep = std::min(keep, numbers.size());
    std::sort(numbers.begin(), numbers.end());
    if (col.top) std::reverse(numbers.begin(), numbers.end());
    for (int32_t i = 0; i < n; ++i) {
      const Cell* cell = CellAt(s, first + i, c);
      bool isNumber = cell && cell->type == CellNumber;
      // numbers[keep - 1] is the weakest value still let through, and ties with it pass too: for
      // 9, 7, 7, 5 and keep 2 the limit is 7 and three rows pass. Testing keep first guards the
      // index when there are no numbers.
      pass[size_t(i)] = isNumber && keep > 0 &&
                        (col.top ? cell->num >= numbers[keep - 1] : cell->num <= numbers[keep - 1]);
    }
    return pass;
  }
  for (int32_t i = 0; i < n; ++i) {
    const Cell* cell = CellAt(s, first + i, c);
    if (col.type == Column::Value) {
      std::u16string shown = Fold(Shown(cell));
      pass[size_t(i)] = std::any_of(col.values.begin(), col.values.end(),
                                    [&](const std::u16string& v) { return Fold(v) == shown; });
    } else if (col.type == Column::Custom) {
      bool one = Compare(cell, col.op1, col.value1);
      if (col.op2 >= 0) {
        bool two = Compare(cell, col.op2, col.value2);
        one = col.andOp ? one && two : one || two;
      }
      pass[size_t(i)] = one;
    }
  }
  return pass;
}

// Ascending: numbers, then text, then the rest; descending the reverse; empty cells last either way.
void SortRows(Sheet* s, const AutoFilter* f) {
  const Range& r = f->ref;
  int32_t key = r.c1 + f->sortColumn;
  std::vector<int32_t> order;
  for (int32_t row = r.r1 + 1; row <= r.r2; ++row) order.push_back(row);
  // Sets n only for rank 0 and t only for rank 1, so the comparison may look at them only when
  // both ranks are equal.
  auto rank = [&](int32_t row, double& n, std::u16string& t) {
    const Cell* c = CellAt(s, row, key);
    if (!c || c->type == CellBlank) return 3;
    if (c->type == CellNumber) return n = c->num, 0;
    if (c->type == CellString) return t = Fold(c->text), 1;
    return 2;
  };
  // Stable, so rows with equal keys keep their present order.
  std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
    double na = 0, nb = 0;
    std::u16string ta, tb;
    int ra = rank(a, na, ta), rb = rank(b, nb, tb);
    // Decided before the direction is looked at, which keeps empty cells last in a descending sort
    // too. Two empty cells compare as equal.
    if (ra == 3 || rb == 3) return ra < rb;
    bool less = ra != rb ? ra < rb : ra == 0 ? na < nb : ra == 1 ? ta < tb : false;
    // Worked out on its own because !less would be true for equal keys, and a sort comparison must
    // give false for those.
    bool more = ra != rb ? ra > rb : ra == 0 ? na > nb : ra == 1 ? ta > tb : false;
    return f->sortDescending ? more : less;
  });
  std::vector<int32_t> newRow(order.size());
  // Turns the list round, from new position to old row into old row to new row. With r1 0 and
  // order 3, 1, 2, row 3 goes to 1, row 1 to 2 and row 2 to 3.
  for (size_t i = 0; i < order.size(); ++i) newRow[size_t(order[i] - r.r1 - 1)] = r.r1 + 1 + int32_t(i);
  std::map<uint64_t, Cell> moved;
  // This relies on keys that sort by row first and then by column. The end iterator stays good
  // through the loop, since erasing from a map invalidates only the erased element.
  auto end = s->cells.lower_bound(CellKey(r.r2 + 1, 0));
  for (auto it = s->cells.lower_bound(CellKey(r.r1 + 1, 0)); it != end;) {
    int32_t row = KeyRow(it->first), col = KeyCol(it->first);
    // Cells beside the filter's columns stay where they are. Row sizes, comments and merges do not
    // move with the sort either.
    if (col < r.c1 || col > r.c2) {
      ++it;
      continue;
    }
    // Cells wait in a separate map because their new place may still hold a cell that has not been
    // moved yet.
    moved.emplace(CellKey(newRow[size_t(row - r.r1 - 1)], col), std::move(it->second));
    it = s->cells.erase(it);
  }
  for (auto& kv : moved) s->cells.emplace(kv.first, std::move(kv.second));
  s->boundsDirty = true;
}

// Callers may pass null for each bound they don't need.
int32_t RangeOut(Book* b, const Range& r, int32_t* r1, int32_t* r2, int32_t* c1, int32_t* c2) {
  if (r1) *r1 = r.r1;
  if (r2) *r2 = r.r2;
  if (c1) *c1 = r.c1;
  if (c2) *c2 = r.c2;
  return Done(b);
}

// op2 -1 makes a filter of one condition.
void SetCustom(Column* c, int32_t op1, const XLChar* v1, int32_t op2, const XLChar* v2, int32_t andOp) {
  // c is null when the entry point's handle was refused. v2 is checked only when op2 asks for a
  // second condition, so it may be null otherwise.
  if (!c || !CheckText(c->book, v1) || (op2 >= 0 && !CheckText(c->book, v2))) return;
  if (op1 < 0 || op1 > 5 || op2 < -1 || op2 > 5) return Refuse(c->book, "invalid filter operator");
  std::u16string first = v1, second = op2 >= 0 ? v2 : u"";  // before clearing: they may be our own texts
  ClearColumn(*c);
  c->type = Column::Custom, c->op1 = op1, c->value1 = first, c->op2 = op2, c->value2 = second;
  c->andOp = andOp != 0;
  Done(c->book);
}

FilterColumnHandle Handle(Column* c) { return HandleOf<FilterColumnHandle>(c); }

}  // namespace

extern "C" {

// Creates the filter on the first call and gives the same one until it is removed. A new filter
// has no range yet, and applying it is refused until one is set.
AutoFilterHandle XLAPI xlSheetAutoFilterW(SheetHandle h) {
  Sheet* s = Enter<Sheet>(h);
  if (!s) return nullptr;
  if (!s->filter) {
    s->filter = std::make_unique<AutoFilter>();
    s->filter->book = s->book, s->filter->sheet = s;
    Enlist(s->filter.get(), Kind::AutoFilter);
  }
  return Done(s->book, HandleOf<AutoFilterHandle>(s->filter.get()));
}

// Sorting comes first because the filter results and filteredRows go by row position. A row stays
// visible only if every column lets it through.
void XLAPI xlSheetApplyFilterW(SheetHandle h) {
  Sheet* s = Enter<Sheet>(h);
  if (!s) return;
  AutoFilter* f = s->filter.get();
  if (!f || !f->ref.set()) return Refuse(s->book, "the sheet has no auto filter range");
  // The range may have been narrowed after the sort was set; a sort column that no longer fits is
  // then passed over.
  if (f->sortColumn >= 0 && f->sortColumn < Width(f)) SortRows(s, f);
  std::vector<bool> pass(size_t(f->ref.r2 - f->ref.r1), true);
  for (auto& col : f->columns) {
    if (col->type == Column::NotSet || col->colId >= Width(f)) continue;
    std::vector<bool> p = Passes(s, f, *col);
    for (size_t i = 0; i < pass.size(); ++i) pass[i] = pass[i] && p[i];
  }
  // Shows the rows hidden by the last run before hiding the new set, so loosened conditions take
  // effect. A row hidden by other means that also fails the filter gets listed here, and a later
  // run shows it again.
  for (int32_t row : f->filteredRows) s->rows[row].hidden = 0;
  f->filteredRows.clear();
  for (size_t i = 0; i < pass.size(); ++i) {
    if (pass[i]) continue;
    int32_t row = f->ref.r1 + 1 + int32_t(i);
    s->rows[row].hidden = 1;
    f->filteredRows.push_back(row);
  }
  Done(s->book);
}

// Frees the filter with its columns (their handles are refused afterwards) and shows the rows that
// it hid; the next xlSheetAutoFilterW makes a new one.
void XLAPI xlSheetRemoveFilterW(SheetHandle h) {
  Sheet* s = Enter<Sheet>(h);
  if (!s) return;
  if (AutoFilter* f = s->filter.get()) {
    for (int32_t row : f->filteredRows) s->rows[row].hidden = 0;
    // Handles must be taken off the list while the objects still exist, so this comes before
    // reset. A sort that was applied is not undone.
    for (auto& col : f->columns) Unlist(col.get());
    Unlist(f);
    s->filter.reset();
  }
  Done(s->book);
}

int32_t XLAPI xlAutoFilterGetRefW(AutoFilterHandle h, int32_t* r1, int32_t* r2, int32_t* c1, int32_t* c2) {
  AutoFilter* f = Enter<AutoFilter>(h);
  if (!f) return 0;
  if (!f->ref.set()) return Fail(f->book, "the auto filter has no range");
  return RangeOut(f->book, f->ref, r1, r2, c1, c2);
}

void XLAPI xlAutoFilterSetRefW(AutoFilterHandle h, int32_t r1, int32_t r2, int32_t c1, int32_t c2) {
  AutoFilter* f = Enter<AutoFilter>(h);
  if (!f || !CheckRange(f->book, r1, r2, c1, c2)) return;
  // Columns, sort and hidden rows stay as they are; the sheet changes only when the filter is
  // applied.
  f->ref = Range{r1, r2, c1, c2};
  Done(f->book);
}

// The sort range is the filter's range under its header row.
int32_t XLAPI xlAutoFilterGetSortRangeW(AutoFilterHandle h, int32_t* r1, int32_t* r2, int32_t* c1, int32_t* c2) {
  AutoFilter* f = Enter<AutoFilter>(h);
  if (!f) return 0;
  if (!f->ref.set() || f->ref.r2 == f->ref.r1) return Fail(f->book, "the auto filter has no rows to sort");
  Range r = f->ref;
  // Works on a copy, so the filter's own range keeps its header row: rows 0 to 10 come out as 1 to
  // 10.
  ++r.r1;
  return RangeOut(f->book, r, r1, r2, c1, c2);
}

int32_t XLAPI xlAutoFilterGetSortW(AutoFilterHandle h, int32_t* column, int32_t* descending) {
  AutoFilter* f = Enter<AutoFilter>(h);
  if (!f) return 0;
  if (f->sortColumn < 0) return Fail(f->book, "the auto filter has no sort");
  if (column) *column = f->sortColumn;
  if (descending) *descending = f->sortDescending;
  return Done(f->book);
}

int32_t XLAPI xlAutoFilterSetSortW(AutoFilterHandle h, int32_t column, int32_t descending) {
  AutoFilter* f = Enter<AutoFilter>(h);
  if (!f || !ColumnIdOk(f, column)) return 0;
  // Only records the sort; rows move when the filter is applied. With a range starting at column
  // 2, column 1 here sorts by sheet column 3.
  f->sortColumn = column, f->sortDescending = descending != 0;
  return Done(f->book);
}

// The filter column of that id, made when there is none yet.
FilterColumnHandle XLAPI xlAutoFilterColumnW(AutoFilterHandle h, int32_t colId) {
  AutoFilter* f = Enter<AutoFilter>(h);
  if (!f || !ColumnIdOk(f, colId)) return nullptr;
  for (auto& c : f->columns)
    if (c->colId == colId) return Done(f->book, Handle(c.get()));
  auto c = std::make_unique<Column>();
  c->book = f->book, c->filter = f, c->colId = colId;
  f->columns.push_back(std::move(c));
  // The local pointer was moved from and is empty, so the object is reached through the vector. It
  // stays at this address when the vector grows.
  Enlist(f->columns.back().get(), Kind::FilterColumn);
  return Done(f->book, Handle(f->columns.back().get()));
}

int32_t XLAPI xlAutoFilterColumnSizeW(AutoFilterHandle h) {
  AutoFilter* f = Enter<AutoFilter>(h);
  return f ? Done(f->book, int32_t(f->columns.size())) : 0;
}

FilterColumnHandle XLAPI xlAutoFilterColumnByIndexW(AutoFilterHandle h, int32_t index) {
  AutoFilter* f = Enter<AutoFilter>(h);
  if (!f) return nullptr;
  if (index < 0 || index >= int32_t(f->columns.size())) return Fail<FilterColumnHandle>(f->book, "invalid index");
  // Counts in the order in which the columns were made, which need not be the order of their ids.
  return Done(f->book, Handle(f->columns[size_t(index)].get()));
}

int32_t XLAPI xlFilterColumnIndexW(FilterColumnHandle h) {
  Column* c = Enter<Column>(h);
  // A refused handle also gives 0, the same as the filter's first column.
  return c ? Done(c->book, c->colId) : 0;
}

int32_t XLAPI xlFilterColumnFilterTypeW(FilterColumnHandle h) {
  Column* c = Enter<Column>(h);
  return c ? Done(c->book, c->type) : int32_t(Column::NotSet);
}

int32_t XLAPI xlFilterColumnFilterSizeW(FilterColumnHandle h) {
  Column* c = Enter<Column>(h);
  return c ? Done(c->book, int32_t(c->values.size())) : 0;
}

const XLChar* XLAPI xlFilterColumnFilterW(FilterColumnHandle h, int32_t index) {
  Column* c = Enter<Column>(h);
  if (!c) return nullptr;
  if (index < 0 || index >= int32_t(c->values.size())) return Fail<const XLChar*>(c->book, "invalid index");
  // The pointer belongs to the column and is good only until its values change; adding another
  // value may already move the texts.
  return Done(c->book, c->values[size_t(index)].c_str());
}

// A value filter replaces a filter of another kind.
void XLAPI xlFilterColumnAddFilterW(FilterColumnHandle h, const XLChar* value) {
  Column* c = Enter<Column>(h);
  if (!c || !CheckText(c->book, value)) return;
  // Only the switch from another kind clears the column; further calls add to the list, and a
  // value given twice is kept twice.
  if (c->type != Column::Value) ClearColumn(*c), c->type = Column::Value;
  c->values.push_back(value);
  Done(c->book);
}

int32_t XLAPI xlFilterColumnGetTop10W(FilterColumnHandle h, double* value, int32_t* top, int32_t* percent) {
  Column* c = Enter<Column>(h);
  if (!c) return 0;
  if (c->type != Column::Top10) return Fail(c->book, "the column has no top-10 filter");
  if (value) *value = c->top10;
  if (top) *top = c->top;
  if (percent) *percent = c->percent;
  return Done(c->book);
}

// Up to 500 items, or up to 100 percent.
void XLAPI xlFilterColumnSetTop10W(FilterColumnHandle h, double value, int32_t top, int32_t percent) {
  Column* c = Enter<Column>(h);
  if (!c) return;
  // Written as a negated range so that NaN, which fails every comparison, is refused too.
  if (!(value > 0 && value <= (percent ? 100 : 500))) return Refuse(c->book, "invalid top-10 value");
  ClearColumn(*c);
  c->type = Column::Top10, c->top10 = value, c->top = top != 0, c->percent = percent != 0;
  Done(c->book);
}

// A filter of one condition gives 0 and no text for the second.
int32_t XLAPI xlFilterColumnGetCustomFilterW(FilterColumnHandle h, int32_t* op1, const XLChar** v1, int32_t* op2,
                                             const XLChar** v2, int32_t* andOp) {
  Column* c = Enter<Column>(h);
  if (!c) return 0;
  if (c->type != Column::Custom) return Fail(c->book, "the column has no custom filter");
  bool two = c->op2 >= 0;
  if (op1) *op1 = c->op1;
  // Both texts stay the column's own and are good until its filter is changed or cleared.
  if (v1) *v1 = c->value1.c_str();
  if (op2) *op2 = two ? c->op2 : 0;
  if (v2) *v2 = two ? c->value2.c_str() : nullptr;
  if (andOp) *andOp = c->andOp;
  return Done(c->book);
}

void XLAPI xlFilterColumnSetCustomFilterExW(FilterColumnHandle h, int32_t op1, const XLChar* v1, int32_t op2,
                                            const XLChar* v2, int32_t andOp) {
  SetCustom(Enter<Column>(h), op1, v1, op2, v2, andOp);
}

void XLAPI xlFilterColumnSetCustomFilterW(FilterColumnHandle h, int32_t op, const XLChar* value) {
  // The -1 marks a single condition, which is why a null second text gets through the check in
  // SetCustom.
  SetCustom(Enter<Column>(h), op, value, -1, nullptr, 0);
}

void XLAPI xlFilterColumnClearW(FilterColumnHandle h) {
  Column* c = Enter<Column>(h);
  if (!c) return;
  // The column stays in the filter and its handle stays good. Rows it has hidden come back when
  // the filter is next applied or removed.
  ClearColumn(*c);
  Done(c->book);
}

}  // extern "C"
