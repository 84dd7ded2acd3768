// The copy engine: cells, formats, fonts, pictures and colours (copy_engine.cpp), rows, sheets and
// whole books (copy_sheets.cpp), read from one kit book and written again into another or the same.
// It reaches the kit only through the function table and never through an empty entry: the copy
// members test the entries that every cell needs before they start, and any other step whose
// entries are empty is left out.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "copy_options.h"
#include "libxl_table.h"
#include "zeroed_buffer.h"

// Map nodes come from the runtime's heap like the module's other blocks; a refusal throws
// std::bad_alloc, which the copy members turn into OutOfMemoryException.
template <class T>
struct HeapAllocator {
  using value_type = T;
  HeapAllocator() = default;
  template <class U>
  HeapAllocator(const HeapAllocator<U>&) {}
  T* allocate(size_t n) {
    void* block = NewZeroedBuffer(static_cast<int64_t>(n) * static_cast<int64_t>(sizeof(T)));
    if (!block) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* p, size_t) { DisposeBuffer(p); }
  template <class U>
  bool operator==(const HeapAllocator<U>&) const { return true; }
  template <class U>
  bool operator!=(const HeapAllocator<U>&) const { return false; }
};
template <class K, class V>
using MemoMap = std::map<K, V, std::less<K>, HeapAllocator<std::pair<const K, V>>>;

using KitString = std::basic_string<XLChar, std::char_traits<XLChar>, HeapAllocator<XLChar>>;

// Kit text made the copy's own at once: a kit may free or reuse its text at its next call, for one
// when it replaces the cell the text came from. The buffer keeps its room from one text to the next.
class KeptText {
 public:
  // The copy of `given`, valid until the next Keep; nil when the kit gave none.
  const XLChar* Keep(const XLChar* given) {
    if (!given) return nullptr;
    text_.assign(given);
    return text_.c_str();
  }

 private:
  KitString text_;
};

// A name local to another sheet of the source, which CopyContent sets once every sheet is copied
// and the index of that sheet's copy is known.
struct LaterName {
  SheetHandle dest;  // the copy of the sheet the name was read from
  KitString name;
  int32_t rowFirst, rowLast, colFirst, colLast;
  int32_t scope;  // the source's sheet index
};

// What one copy member call has made in the destination for each source object; an entry is
// written once and never changed. Kit handles are ordered as unsigned 32-bit values.
struct CopyMaps {
  MemoMap<uintptr_t, FontHandle> fonts;
  MemoMap<uintptr_t, FormatHandle> formats;
  MemoMap<int32_t, int32_t> pictures;    // -1: the source picture could not be read
  MemoMap<int32_t, int32_t> numFormats;  // the source book's custom number formats
  // CopyContent only: each source sheet's copy by the source's index, and the names waiting for it.
  MemoMap<int32_t, SheetHandle> sheets;
  std::vector<LaterName, HeapAllocator<LaterName>> laterNames;
};

// One copy: its options (never nil), the two books and the maps of the member's call. Within one
// book no map is used: formats, fonts, colours and number formats are shared. The kept texts hold
// what the copy has read while it makes other kit calls: a cell's formula, its text value or
// comment, and any other text (a font or sheet name, a number format, a named range's name).
struct CopyJob {
  const CopyOptions& options;
  BookHandle source, dest;
  CopyMaps& maps;
  bool wholeBook;  // CopyContent: every sheet of the source book is copied
  KeptText formulaText{}, cellText{}, otherText{};
  bool SameBook() const { return source == dest; }
};

template <Kit... ks>
inline bool HaveEntries() {
  return ((KitEntry<ks>() != nullptr) && ...);
}

// The entries without which no cell can be copied: the source range and every cell reader and
// writer. Each copy member tests them (with the book functions it needs) before it copies.
#define ZQV_COPY_CELL_ENTRIES                                                                                     \
  Kit::xlSheetFirstColW, Kit::xlSheetLastColW, Kit::xlSheetFirstRowW, Kit::xlSheetLastRowW,                       \
      Kit::xlSheetCellTypeW, Kit::xlSheetIsFormulaW, Kit::xlSheetReadFormulaW, Kit::xlSheetWriteFormulaW,         \
      Kit::xlSheetCellFormatW, Kit::xlSheetSetCellFormatW, Kit::xlSheetReadNumW, Kit::xlSheetWriteNumW,           \
      Kit::xlSheetReadStrW, Kit::xlSheetWriteStrW, Kit::xlSheetReadBoolW, Kit::xlSheetWriteBoolW,                 \
      Kit::xlSheetReadBlankW, Kit::xlSheetWriteBlankW, Kit::xlSheetReadErrorW, Kit::xlSheetWriteErrorW

// false when the colour cannot be carried over (a conversion entry is empty): it is then not set.
bool ConvertColor(const CopyJob& job, int32_t color, int32_t& converted);
int32_t ClonePicture(CopyJob& job, int32_t index);
FontHandle CloneFont(CopyJob& job, FontHandle font);
FormatHandle CloneFormat(CopyJob& job, FormatHandle format);
void CopyCellValue(CopyJob& job, int32_t sourceRow, int32_t destRow, int32_t col, SheetHandle src, SheetHandle dst);
void CopyRowCells(CopyJob& job, int32_t sourceRow, int32_t destRow, SheetHandle src, SheetHandle dst,
                  bool copyMerges);

// Both give the sheet that holds the copy, or 0 when there is none.
SheetHandle CopySheet(CopyJob& job, SheetHandle src, SheetHandle dst);
SheetHandle CopySheetAt(CopyJob& job, int32_t index);
void CopyContent(const CopyOptions& options, BookHandle source, BookHandle dest);

// One attribute or setting read from `from` and set on `to`, when both entries are there.
template <Kit get, Kit set, class H>
inline void CopyAttribute(H from, H to) {
  auto read = KitEntry<get>();
  auto write = KitEntry<set>();
  if (read && write) write(to, read(from));
}
