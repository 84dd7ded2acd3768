// The upper half of the copy engine: a whole sheet, the sheet at an index, and a whole book.
#include "copy_engine.h"
#include "debug_log.h"

namespace {

// Copies worksheets from one book to another, or within one book, by calling the kit through its
// function table. CopyContent sets up one CopyJob for a whole book and runs CopySheetAt for each
// index; that looks up the sheet and hands it to CopySheet, which adds a destination sheet if
// given none, then copies the cells and after them the sheet-level settings. Steps whose kit
// functions are not all present are skipped. Names scoped to a sheet other than their own wait in
// job.maps.laterNames during a whole-book copy, and SetLaterNames places them after the last
// sheet.
const XLChar kEmptyText[] = {0};

// The index of `sheet` among its book's sheets; -1 when it cannot be found.
int32_t SheetIndexOf(BookHandle book, SheetHandle sheet) {
  // An entry is null when the loaded kit does not export that function, so both are tested before
  // use; the caller then sees the same -1 as for a sheet that is not in the book.
  auto count = KitEntry<Kit::xlBookSheetCountW>();
  auto get = KitEntry<Kit::xlBookGetSheetW>();
  if (!count || !get) return -1;
  const int32_t n = count(book);
  // Sheets are matched by handle and not by name, with one kit call per index until the match.
  for (int32_t i = 0; i < n; ++i)
    if (get(book, i) == sheet) return i;
  return -1;
}

// The header or footer: its text is kept before the margin is read; none becomes the empty text.
template <Kit text, Kit margin, Kit set>
void CopyHeading(CopyJob& job, SheetHandle src, SheetHandle dst) {
  if (!HaveEntries<text, margin, set>()) return;
  const XLChar* kept = job.otherText.Keep(KitEntry<text>()(src));
  const double value = KitEntry<margin>()(src);
  // The setter takes text and margin in one call, so a heading without text is still set, to carry
  // its margin over.
  KitEntry<set>()(dst, kept ? kept : kEmptyText, value);
}

// Runs for every sheet copy, whatever the options say. The print zoom is set here, before
// CopySheet looks at the print fit, so a source that is fitted to pages has its fit applied last.
void CopyViewAndPage(CopyJob& job, SheetHandle src, SheetHandle dst) {
  CopyAttribute<Kit::xlSheetDisplayGridlinesW, Kit::xlSheetSetDisplayGridlinesW>(src, dst);
  CopyAttribute<Kit::xlSheetPrintGridlinesW, Kit::xlSheetSetPrintGridlinesW>(src, dst);
  CopyAttribute<Kit::xlSheetZoomW, Kit::xlSheetSetZoomW>(src, dst);
  CopyAttribute<Kit::xlSheetPrintZoomW, Kit::xlSheetSetPrintZoomW>(src, dst);
  CopyAttribute<Kit::xlSheetLandscapeW, Kit::xlSheetSetLandscapeW>(src, dst);
  CopyAttribute<Kit::xlSheetPaperW, Kit::xlSheetSetPaperW>(src, dst);
  CopyAttribute<Kit::xlSheetHCenterW, Kit::xlSheetSetHCenterW>(src, dst);
  CopyAttribute<Kit::xlSheetVCenterW, Kit::xlSheetSetVCenterW>(src, dst);
  CopyAttribute<Kit::xlSheetHiddenW, Kit::xlSheetSetHiddenW>(src, dst);
  CopyAttribute<Kit::xlSheetProtectW, Kit::xlSheetSetProtectW>(src, dst);
  CopyAttribute<Kit::xlSheetPrintRowColW, Kit::xlSheetSetPrintRowColW>(src, dst);
  CopyAttribute<Kit::xlSheetGroupSummaryBelowW, Kit::xlSheetSetGroupSummaryBelowW>(src, dst);
  CopyAttribute<Kit::xlSheetGroupSummaryRightW, Kit::xlSheetSetGroupSummaryRightW>(src, dst);
  // This getter returns nothing and answers through two pointers, so it cannot be paired with its
  // setter the way CopyAttribute does it.
  if (HaveEntries<Kit::xlSheetGetTopLeftViewW, Kit::xlSheetSetTopLeftViewW>()) {
    int32_t row = 0, col = 0;
    KitEntry<Kit::xlSheetGetTopLeftViewW>()(src, &row, &col);
    KitEntry<Kit::xlSheetSetTopLeftViewW>()(dst, row, col);
  }
  CopyAttribute<Kit::xlSheetMarginLeftW, Kit::xlSheetSetMarginLeftW>(src, dst);
  CopyAttribute<Kit::xlSheetMarginRightW, Kit::xlSheetSetMarginRightW>(src, dst);
  CopyAttribute<Kit::xlSheetMarginTopW, Kit::xlSheetSetMarginTopW>(src, dst);
  CopyAttribute<Kit::xlSheetMarginBottomW, Kit::xlSheetSetMarginBottomW>(src, dst);
  CopyHeading<Kit::xlSheetHeaderW, Kit::xlSheetHeaderMarginW, Kit::xlSheetSetHeaderW>(job, src, dst);
  CopyHeading<Kit::xlSheetFooterW, Kit::xlSheetFooterMarginW, Kit::xlSheetSetFooterW>(job, src, dst);
}

// Page breaks: every break of the source is set on the copy.
template <Kit size, Kit get, Kit set>
void CopyPageBreaks(const char* label, SheetHandle src, SheetHandle dst) {
  if (!HaveEntries<size, get, set>()) return;
  const int32_t n = KitEntry<size>()(src);
  if (DebugEnabled()) DebugLogInt(label, n);
  // The index i counts breaks, not rows or columns; the getter turns it into a position. With two
  // breaks at 20 and 45, n is 2 and the calls are set(dst, 20, 1) and set(dst, 45, 1). The 1
  // switches the break on.
  for (int32_t i = 0; i < n; ++i) KitEntry<set>()(dst, KitEntry<get>()(src, i), 1);
}

// Serves rows and columns alike, depending on the two functions given. When the getter answers 0
// the source has no repeated range and the copy is left alone; setting the zeros would repeat the
// first row or column.
template <Kit get, Kit set>
void CopyRepeat(SheetHandle src, SheetHandle dst) {
  if (!HaveEntries<get, set>()) return;
  int32_t first = 0, last = 0;
  if (KitEntry<get>()(src, &first, &last)) KitEntry<set>()(dst, first, last);
}

// A name local to the source sheet stays local to its copy, whatever index the copy has. One local
// to another sheet waits, in a copy of the whole book, for the copy of that sheet; in a copy of
// one sheet it keeps its scope within the book and is left out in another book, where that index
// names another sheet or none. Workbook names pass unchanged.
void CopyNamedRanges(CopyJob& job, SheetHandle src, SheetHandle dst) {
  if (!HaveEntries<Kit::xlSheetNamedRangeSizeW, Kit::xlSheetNamedRangeW, Kit::xlSheetSetNamedRangeW>()) return;
  const int32_t n = KitEntry<Kit::xlSheetNamedRangeSizeW>()(src);
  if (DebugEnabled()) DebugLogInt("NamedRangeSize", n);
  // Leaves before the two index searches below, each of which walks the sheets of a book.
  if (n <= 0) return;
  // Looked up once for the whole loop, since setting names adds no sheet. Either index can be -1.
  const int32_t sourceIndex = SheetIndexOf(job.source, src), destIndex = SheetIndexOf(job.dest, dst);
  for (int32_t i = 0; i < n; ++i) {
    int32_t rowFirst = 0, rowLast = 0, colFirst = 0, colLast = 0, scope = 0, hidden = 0;
    const XLChar* name = job.otherText.Keep(
        KitEntry<Kit::xlSheetNamedRangeW>()(src, i, &rowFirst, &rowLast, &colFirst, &colLast, &scope, &hidden));
    if (!name) continue;
    // Say src has index 2 and its copy index 5. Scope 2 becomes 5. Scope 0 is queued in a
    // whole-book copy; in a single-sheet copy it stays 0 within the same book and is dropped for
    // another. A negative scope passes all three branches and is set as it is. Without the test
    // for scope >= 0, a sourceIndex of -1 would match a scope of -1 and tie a workbook name to one
    // sheet.
    if (scope >= 0 && scope == sourceIndex) {
      if (destIndex < 0) continue;
      scope = destIndex;
    } else if (scope >= 0 && job.wholeBook) {
      // The scope stored is still an index in the source book; SetLaterNames translates it.
      job.maps.laterNames.push_back(LaterName{dst, KitString(name), rowFirst, rowLast, colFirst, colLast, scope});
      continue;
    } else if (scope >= 0 && !job.SameBook()) {
      continue;
    }
    KitEntry<Kit::xlSheetSetNamedRangeW>()(dst, name, rowFirst, rowLast, colFirst, colLast, scope);
  }
}

// The names that waited for the copy of their scope's sheet; one whose sheet has no copy stays out.
void SetLaterNames(CopyJob& job) {
  for (const LaterName& later : job.maps.laterNames) {
    // The map is keyed by source index and CopyContent enters only sheets that were really copied.
    // If dest already held one sheet and the copies follow it, source scope 2 leads to the copy at
    // index 3.
    auto copy = job.maps.sheets.find(later.scope);
    if (copy == job.maps.sheets.end()) continue;
    const int32_t scope = SheetIndexOf(job.dest, copy->second);
    if (scope < 0) continue;
    // The setter needs no test here: CopyNamedRanges queues a name only after finding this
    // function.
    KitEntry<Kit::xlSheetSetNamedRangeW>()(later.dest, later.name.c_str(), later.rowFirst, later.rowLast,
                                           later.colFirst, later.colLast, scope);
  }
}

// An area is merged only if its getter succeeds; otherwise the zeros it started from would be
// passed on as an area at the first cell.
void CopyMerges(SheetHandle src, SheetHandle dst) {
  if (!HaveEntries<Kit::xlSheetMergeSizeW, Kit::xlSheetSetMergeW, Kit::xlSheetMergeW>()) return;
  const int32_t n = KitEntry<Kit::xlSheetMergeSizeW>()(src);
  if (DebugEnabled()) DebugLogInt("MergeSize", n);
  for (int32_t i = 0; i < n; ++i) {
    int32_t rowFirst = 0, rowLast = 0, colFirst = 0, colLast = 0;
    if (KitEntry<Kit::xlSheetMergeW>()(src, i, &rowFirst, &rowLast, &colFirst, &colLast))
      KitEntry<Kit::xlSheetSetMergeW>()(dst, rowFirst, rowLast, colFirst, colLast);
  }
}

// A sheet places a picture by an id that belongs to its book, so ClonePicture first has to supply
// an id valid in dest. CopySheet calls this only when the two books differ.
void CopyPictures(CopyJob& job, SheetHandle src, SheetHandle dst) {
  if (!HaveEntries<Kit::xlSheetPictureSizeW, Kit::xlSheetGetPictureW, Kit::xlSheetSetPicture2W>()) return;
  const bool debug = DebugEnabled();
  const int32_t n = KitEntry<Kit::xlSheetPictureSizeW>()(src);
  if (debug) DebugLogInt("PictureSize", n);
  for (int32_t i = 0; i < n; ++i) {
    int32_t v[8] = {};  // rowTop, colLeft, rowBottom, colRight, width, height, offset x, offset y
    const int32_t id = KitEntry<Kit::xlSheetGetPictureW>()(src, i, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]);
    if (id < 0) continue;
    if (debug) {
      static const char* const kLabels[8] = {"rowTop", "colLeft", "rowBottom", "colRight",
                                             "width",  "height",  "offset_x",  "offset_y"};
      DebugLogInt("picture id", id);
      for (int k = 0; k < 8; ++k) DebugLogInt(kLabels[k], v[k]);
    }
    const int32_t placed = ClonePicture(job, id);
    // The picture is placed by its top-left cell, size and offsets; the bottom-right cell in v[2]
    // and v[3] serves the log only. A negative id from ClonePicture leaves this picture out and
    // the loop goes on.
    if (placed >= 0) KitEntry<Kit::xlSheetSetPicture2W>()(dst, v[0], v[1], placed, v[4], v[5], v[6], v[7], 0);
  }
}

}  // namespace

// Returns the sheet holding the copy: dst itself, or a new sheet when dst is null. Null means that
// a book or the source sheet was missing or that no sheet could be added. A step skipped for want
// of kit functions does not change the result.
SheetHandle CopySheet(CopyJob& job, SheetHandle src, SheetHandle dst) {
  const bool debug = DebugEnabled();
  if (debug) DebugLog2Pointers("CopySheet", src, dst);
  // A null dst is not among the failures, as it asks for a new sheet.
  const char* missing = !job.source ? "book1 is nil" : !job.dest ? "book2 is nil" : !src ? "sheet is nil" : nullptr;
  if (missing) {
    if (debug) DebugLog(missing);
    return nullptr;
  }
  if (!dst) {
    auto nameOf = KitEntry<Kit::xlSheetNameW>();
    const XLChar* name = nameOf ? job.otherText.Keep(nameOf(src)) : nullptr;
    if (!name) name = kEmptyText;
    if (debug) DebugLogWide("sheetName", name);
    auto add = KitEntry<Kit::xlBookAddSheetW>();
    dst = add(job.dest, name, nullptr);
    if (debug) DebugLogPointer("sheet2", dst);
    if (!dst) {
      // A refused name does not end the copy: the sheet is tried once more with the empty text,
      // and only a second failure gives up.
      dst = add(job.dest, kEmptyText, nullptr);
      if (debug) DebugLogPointer("sheet2", dst);
    }
    if (!dst) return nullptr;
  }
  // The last row and column are one past the end, hence the < in the loops: firstRow 2 and lastRow
  // 5 copy rows 2, 3 and 4, and equal bounds copy nothing.
  const int32_t firstCol = KitEntry<Kit::xlSheetFirstColW>()(src);
  const int32_t lastCol = KitEntry<Kit::xlSheetLastColW>()(src);
  const int32_t firstRow = KitEntry<Kit::xlSheetFirstRowW>()(src);
  const int32_t lastRow = KitEntry<Kit::xlSheetLastRowW>()(src);
  if (debug) {
    DebugLogInt("firstRow", firstRow);
    DebugLogInt("lastRow", lastRow);
    DebugLogInt("firstCol", firstCol);
    DebugLogInt("lastCol", lastCol);
  }
  const CopyOptions& o = job.options;
  for (int32_t row = firstRow; row < lastRow; ++row) CopyRowCells(job, row, row, src, dst, false);

  // One option governs both height and hidden state because the setter takes them in one call;
  // giving it just one would overwrite the other.
  if (o.copyRowHidden && HaveEntries<Kit::xlSheetRowHiddenW, Kit::xlSheetRowHeightW, Kit::xlSheetSetRowW>()) {
    if (debug) DebugLog("copy row heights...");
    for (int32_t row = firstRow; row < lastRow; ++row) {
      const int32_t hidden = KitEntry<Kit::xlSheetRowHiddenW>()(src, row);
      const double height = KitEntry<Kit::xlSheetRowHeightW>()(src, row);
      KitEntry<Kit::xlSheetSetRowW>()(dst, row, height, nullptr, hidden);
    }
  }
  if (o.copyColHidden && HaveEntries<Kit::xlSheetColHiddenW, Kit::xlSheetColWidthW, Kit::xlSheetSetColW>()) {
    // The setter takes a range of columns; col is passed as both ends because neighbours may
    // differ in width.
    for (int32_t col = firstCol; col < lastCol; ++col) {
      const int32_t hidden = KitEntry<Kit::xlSheetColHiddenW>()(src, col);
      const double width = KitEntry<Kit::xlSheetColWidthW>()(src, col);
      KitEntry<Kit::xlSheetSetColW>()(dst, col, col, width, nullptr, hidden);
    }
  }
  CopyViewAndPage(job, src, dst);
  // A source that prints at a zoom is not fitted to pages; fitting its copy to 0 x 0 pages would
  // override that zoom.
  if (o.copyPrintFit && HaveEntries<Kit::xlSheetGetPrintFitW, Kit::xlSheetSetPrintFitW>()) {
    int32_t wide = 0, high = 0;
    if (KitEntry<Kit::xlSheetGetPrintFitW>()(src, &wide, &high)) KitEntry<Kit::xlSheetSetPrintFitW>()(dst, wide, high);
  }
  if (o.copyHorPageBreak)
    CopyPageBreaks<Kit::xlSheetGetHorPageBreakSizeW, Kit::xlSheetGetHorPageBreakW, Kit::xlSheetSetHorPageBreakW>(
        "HorPageBreakSize", src, dst);
  if (o.copyPrintRepeat) {
    CopyRepeat<Kit::xlSheetPrintRepeatColsW, Kit::xlSheetSetPrintRepeatColsW>(src, dst);
    CopyRepeat<Kit::xlSheetPrintRepeatRowsW, Kit::xlSheetSetPrintRepeatRowsW>(src, dst);
  }
  if (o.copyPrintArea && HaveEntries<Kit::xlSheetPrintAreaW, Kit::xlSheetSetPrintAreaW>()) {
    int32_t rowFirst = 0, rowLast = 0, colFirst = 0, colLast = 0;
    // Without this test, a source that has no print area would give its copy one made of zeros,
    // the first cell alone.
    if (KitEntry<Kit::xlSheetPrintAreaW>()(src, &rowFirst, &rowLast, &colFirst, &colLast))
      KitEntry<Kit::xlSheetSetPrintAreaW>()(dst, rowFirst, rowLast, colFirst, colLast);
  }
  // Vertical breaks are copied whatever the options say, unlike the horizontal ones above.
  CopyPageBreaks<Kit::xlSheetGetVerPageBreakSizeW, Kit::xlSheetGetVerPageBreakW, Kit::xlSheetSetVerPageBreakW>(
      "VerPageBreakSize", src, dst);
  // Has to follow the adding of dst, whose index in dest becomes the scope of the sheet's own
  // names.
  if (o.copyNamedRanges) CopyNamedRanges(job, src, dst);
  if (o.copyMerge) CopyMerges(src, dst);
  if (o.copyPicture && !job.SameBook()) CopyPictures(job, src, dst);
  return dst;
}

// Always adds a new sheet, since it passes a null dst. The source book goes to the kit before
// CopySheet makes its null tests, so the caller must supply a valid one.
SheetHandle CopySheetAt(CopyJob& job, int32_t index) {
  const bool debug = DebugEnabled();
  if (debug) {
    DebugLog2Pointers("CopySheet", job.source, job.dest);
    DebugLogInt("sheetIndex", index);
  }
  SheetHandle sheet = KitEntry<Kit::xlBookGetSheetW>()(job.source, index);
  if (debug) DebugLogPointer("sheet1", sheet);
  if (!sheet) {
    if (debug) DebugLog("sheet1 is nil");
    return nullptr;
  }
  return CopySheet(job, sheet, nullptr);
}

void CopyContent(const CopyOptions& options, BookHandle source, BookHandle dest) {
  const bool debug = DebugEnabled();
  if (debug) DebugLog2Pointers("CopyContent", source, dest);
  // The loop below fills maps directly while SetLaterNames reads job.maps, so the job must refer
  // to this very object.
  CopyMaps maps;
  CopyJob job{options, source, dest, maps, true};
  if (debug) {
    const struct {
      const char* label;
      uint8_t value;
    } flags[] = {
        {"options.copyPicture", options.copyPicture},         {"options.copyMerge", options.copyMerge},
        {"options.copyNamedRanges", options.copyNamedRanges}, {"options.copyPrintArea", options.copyPrintArea},
        {"options.copyPrintRepeat", options.copyPrintRepeat}, {"options.copyPrintFit", options.copyPrintFit},
        {"options.copyHorPageBreak", options.copyHorPageBreak}, {"options.copyComments", options.copyComments},
        {"options.copyFormat", options.copyFormat},           {"options.copyRowHidden", options.copyRowHidden},
        {"options.copyColHidden", options.copyColHidden},
    };
    for (const auto& f : flags) DebugLogInt(f.label, f.value);
  }
  // Set before any sheet, so that both books are in the same colour and reference modes while
  // cells are copied.
  CopyAttribute<Kit::xlBookRgbModeW, Kit::xlBookSetRgbModeW>(source, dest);
  CopyAttribute<Kit::xlBookRefR1C1W, Kit::xlBookSetRefR1C1W>(source, dest);
  // Counted once, before sheets are added: if source and dest are the same book, a count taken
  // again on each pass would grow with every copy and the loop would not end.
  const int32_t n = KitEntry<Kit::xlBookSheetCountW>()(source);
  if (debug) DebugLogInt("sheetCount", n);
  for (int32_t i = 0; i < n; ++i)
    if (SheetHandle copy = CopySheetAt(job, i)) maps.sheets.emplace(i, copy);
  // Must come after the loop: a name on sheet 0 scoped to sheet 2 can be placed only once sheet 2
  // has its copy.
  SetLaterNames(job);
  // Done last, because the index can only select a sheet that has already been added.
  CopyAttribute<Kit::xlBookActiveSheetW, Kit::xlBookSetActiveSheetW>(source, dest);
  if (debug) DebugLog("done");
}
