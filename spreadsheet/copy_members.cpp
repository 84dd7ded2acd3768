// The four members that start a copy. Each tests in this order: the destination object, the
// books (busy with a worker-thread load or save), the member's own entry and handle, its range
// arguments, the books' handles, and then every entry without which no cell can be copied, so a
// missing kit function never leaves a partial copy. The default options record is made on every
// call. Nothing thrown inside the copy leaves the member: it becomes a host exception.
#include "copy_members.h"

#include "copy_engine.h"
#include "host_strings.h"

namespace {

constexpr int32_t kLastDestRow = 1048575;  // whatever the book's format

bool CheckBooksNotBusy(HostObject own, HostObject dest) { return CheckBookNotBusy(own) && CheckBookNotBusy(dest); }

HostObject SheetBook(HostObject sheet) { return BookObjectOf(sheet, WrapperKind::Sheet); }

// The books of a sheet member: 0 raises "Book is nil" with the label of the one missing.
bool CheckSheetBooks(BookHandle source, BookHandle dest) {
  return CheckRequired(source, "sbook", "Book is nil") && CheckRequired(dest, "dbook", "Book is nil");
}

// Runs the copy with the options of `object`, or with every flag set when it has none.
template <class Copy>
void WithOptions(HostObject object, Copy copy) {
  const CopyOptions defaults;
  const CopyOptions* given = CopyOptionsOf(object);
  struct Context {
    Copy& copy;
    const CopyOptions& options;
  } context{copy, given ? *given : defaults};
  CatchIntoHostException(
      [](void* c) -> HostString {
        Context& ctx = *static_cast<Context*>(c);
        ctx.copy(ctx.options);
        return nullptr;
      },
      &context);
}

void HOSTCALL CopyContentMember(HostObject self, HostObject dest, HostObject options) {
  if (!CheckRequired(dest, "dest", "Dest book is nil") || !CheckBooksNotBusy(self, dest)) return;
  BookHandle own = CheckedHandle<BookHandle>(self);
  if (!own) return;
  BookHandle destBook = BookHandleOf(dest);
  if (!CheckRequired(destBook, "md->handle", "Dest book is nil")) return;
  if (!CheckedEntries<Kit::xlBookSheetCountW, Kit::xlBookGetSheetW, Kit::xlBookAddSheetW, ZQV_COPY_CELL_ENTRIES>())
    return;
  WithOptions(options, [&](const CopyOptions& o) { CopyContent(o, own, destBook); });
}

// The first tests of the three sheet members: the destination (a book, or a sheet whose book is
// used), the two books not busy, the entry of xlSheetRemoveFilterW, the own handle. Gives the own
// handle, or 0 after a raise; `destBook` receives the destination's book object.
SheetHandle CheckSheetMember(HostObject self, HostObject dest, WrapperKind destKind, HostObject& destBook) {
  const bool toBook = destKind == WrapperKind::Book;
  if (!CheckRequired(dest, toBook ? "destBook" : "destSheet", toBook ? "destBook is nil" : "destSheet is nil"))
    return nullptr;
  destBook = toBook ? dest : SheetBook(dest);
  if (!CheckObjectNotBusy(self, WrapperKind::Sheet) || !CheckObjectNotBusy(dest, destKind) ||
      !CheckedEntries<Kit::xlSheetRemoveFilterW>())
    return nullptr;
  return CheckedHandle<SheetHandle>(self);
}

// Both CopySheet forms; a destination sheet of 0 makes the copy add a new sheet to the book.
void CopySheetMember(HostObject self, HostObject dest, WrapperKind destKind, HostObject options) {
  HostObject destBookObject = nullptr;
  SheetHandle own = CheckSheetMember(self, dest, destKind, destBookObject);
  if (!own) return;
  const BookHandle source = BookHandleOf(SheetBook(self)), destBook = BookHandleOf(destBookObject);
  if (!CheckSheetBooks(source, destBook)) return;
  SheetHandle destSheet = destKind == WrapperKind::Sheet ? SheetHandleOf(dest) : nullptr;
  if (!destSheet && !CheckedEntries<Kit::xlBookAddSheetW>()) return;
  if (!CheckedEntries<ZQV_COPY_CELL_ENTRIES>()) return;
  WithOptions(options, [&](const CopyOptions& o) {
    CopyMaps maps;
    CopyJob job{o, source, destBook, maps, false};
    CopySheet(job, own, destSheet);
  });
}

MethodDefinition gBookMethods[] = {
    Method(Fn(&CopyContentMember), "CopyContent(dest as XLBookZQV, Options as XLCopyOptionsZQV = nil)"),
};

}  // namespace

Records<MethodDefinition> BookCopyMethods() { return gBookMethods; }

void HOSTCALL CopySheetToBook(HostObject self, HostObject dest, HostObject options) {
  CopySheetMember(self, dest, WrapperKind::Book, options);
}

void HOSTCALL CopySheetToSheet(HostObject self, HostObject dest, HostObject options) {
  CopySheetMember(self, dest, WrapperKind::Sheet, options);
}

// The source row may be the row after the last used one (an empty row); the destination row any
// row of the largest sheet. Merged ranges that hold the row move with it.
void HOSTCALL CopyRow(HostObject self, HostObject dest, int32_t sourceRow, int32_t destRow, HostObject options) {
  HostObject destBookObject = nullptr;
  SheetHandle own = CheckSheetMember(self, dest, WrapperKind::Sheet, destBookObject);
  if (!own || !CheckedEntries<Kit::xlSheetFirstRowW, Kit::xlSheetLastRowW>()) return;
  const int32_t first = KitEntry<Kit::xlSheetFirstRowW>()(own);
  const int32_t last = KitEntry<Kit::xlSheetLastRowW>()(own);
  if (sourceRow < first || sourceRow > last) {
    RaiseParameterOutOfBounds(sourceRow, first, int64_t(last) + 1, "SourceRow", "CopyRow");
    return;
  }
  if (destRow < 0 || destRow > kLastDestRow) {
    RaiseParameterOutOfBounds(destRow, 0, int64_t(kLastDestRow) + 1, "DestRow", "CopyRow");
    return;
  }
  const BookHandle source = BookHandleOf(SheetBook(self)), destBook = BookHandleOf(destBookObject);
  if (!CheckSheetBooks(source, destBook) || !CheckedEntries<ZQV_COPY_CELL_ENTRIES>()) return;
  SheetHandle destSheet = SheetHandleOf(dest);
  WithOptions(options, [&](const CopyOptions& o) {
    CopyMaps maps;
    CopyJob job{o, source, destBook, maps, false};
    CopyRowCells(job, sourceRow, destRow, own, destSheet, true);
  });
}
