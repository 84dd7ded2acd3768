// Work on a sheet's state shared by several entry points: the used area, sizes in pixels, sheet
// names and copies of a whole sheet.
#include <algorithm>
#include <cmath>

#include "kit_model.h"

namespace kit {

constexpr double kDefaultWidth = 8.43, kDefaultHeight = 15;

// Rescans only when boundsDirty is set. Last positions are stored one past the end: keys at (2, 1)
// and (5, 3) give rows 2 to 6 and columns 1 to 4. With no cells or comments all four are 0, and
// GrowBounds reads a lastRow of 0 as empty.
void UpdateBounds(Sheet& s) {
  if (!s.boundsDirty) return;
  bool any = false;
  int32_t r1 = 0, r2 = 0, c1 = 0, c2 = 0;
  auto take = [&](uint64_t k) {
    int32_t r = KeyRow(k), c = KeyCol(k);
    if (!any) r1 = r, r2 = r, c1 = c, c2 = c, any = true;
    r1 = std::min(r1, r), r2 = std::max(r2, r), c1 = std::min(c1, c), c2 = std::max(c2, c);
  };
  for (auto& kv : s.cells) take(kv.first);
  for (auto& kv : s.comments) take(kv.first);
  s.firstRow = r1, s.firstCol = c1;
  s.lastRow = any ? r2 + 1 : 0, s.lastCol = any ? c2 + 1 : 0;
  s.boundsDirty = false;
}

void GrowBounds(Sheet& s, int32_t row, int32_t col) {
  // Dirty bounds are left to the full rescan in UpdateBounds, which will find the new position in
  // the maps.
  if (s.boundsDirty) return;
  if (s.lastRow == 0) {  // empty until now
    s.firstRow = row, s.lastRow = row + 1, s.firstCol = col, s.lastCol = col + 1;
    return;
  }
  s.firstRow = std::min(s.firstRow, row), s.lastRow = std::max(s.lastRow, row + 1);
  s.firstCol = std::min(s.firstCol, col), s.lastCol = std::max(s.lastCol, col + 1);
}

int32_t ColumnPixels(const Sheet& s, int32_t col) {
  auto it = s.cols.find(col);
  if (it != s.cols.end() && it->second.hidden) return 0;
  double w = it != s.cols.end() && it->second.size >= 0 ? it->second.size : kDefaultWidth;
  // Seven pixels a character plus five: 8.43 gives 64.01, so 64. Width 0 is caught first, or the
  // five would remain.
  return w <= 0 ? 0 : int32_t(std::lround(w * 7 + 5));
}

int32_t RowPixels(const Sheet& s, int32_t row) {
  auto it = s.rows.find(row);
  if (it != s.rows.end() && it->second.hidden) return 0;
  double h = it != s.rows.end() && it->second.size >= 0 ? it->second.size : kDefaultHeight;
  // Points become pixels at 96 per inch, so 15 gives 20.
  return int32_t(std::lround(h * 96 / 72));
}

// Names as spreadsheets allow them: 1 to 31 characters, none of : \ / ? * [ ], unique in the
// book without regard to case.
bool ValidSheetName(Book* b, const std::u16string& name, const Sheet* except) {
  if (name.empty() || name.size() > 31) return Fail(b, "invalid sheet name length", false);
  if (name.find_first_of(u":\\/?*[]") != std::u16string::npos) return Fail(b, "invalid character in sheet name", false);
  for (auto& s : b->c.sheets)
    if (s.get() != except && SameName(s->name, name)) return Fail(b, "a sheet of that name exists", false);
  return true;
}

// Takes the lowest free number: with Sheet1 and Sheet3 present it returns Sheet2.
std::u16string FreeSheetName(Book* b) {
  for (int n = 1;; ++n) {
    std::u16string name = Ascii16(("Sheet" + std::to_string(n)).c_str());
    bool taken = false;
    for (auto& s : b->c.sheets) taken = taken || SameName(s->name, name);
    if (!taken) return name;
  }
}

std::unique_ptr<Sheet> CopySheetRecord(const Sheet& from, Book* owner) {
  auto s = std::make_unique<Sheet>();
  // Copies just the SheetState part; the owner and the filter need values of their own, set below.
  static_cast<SheetState&>(*s) = from;
  s->book = owner;
  if (from.filter) {
    s->filter = std::make_unique<AutoFilter>();
    static_cast<FilterState&>(*s->filter) = *from.filter;
    s->filter->book = owner, s->filter->sheet = s.get();
    for (auto& col : from.filter->columns) {
      s->filter->columns.push_back(std::make_unique<FilterColumn>(*col));
      // The copied column still points to the source's book and filter until this line redirects
      // it.
      s->filter->columns.back()->book = owner, s->filter->columns.back()->filter = s->filter.get();
    }
  }
  return s;
}

}  // namespace kit
