#include "wrappers.h"

#include "host_api.h"
#include "libxl_table.h"

namespace {

ObjectLink* gObjects = nullptr;  // the module's live book and wrapper objects
int gBusyBooks = 0;

const char* ClassNameOf(WrapperKind kind) { return ClassOfKind(kind).name; }

void Link(ObjectLink& link, HostObject self, WrapperKind kind) {
  if (link.self) return;
  link.self = self;
  link.kind = kind;
  link.prev = nullptr;
  link.next = gObjects;
  if (gObjects) gObjects->prev = &link;
  gObjects = &link;
}

void Unlink(ObjectLink& link) {
  if (!link.self) return;
  if (link.prev) link.prev->next = link.next;
  else gObjects = link.next;
  if (link.next) link.next->prev = link.prev;
  link = ObjectLink{};
}

// Formats and fonts belong to the book, whichever object they came through.
bool BookWide(WrapperKind kind) { return kind == WrapperKind::Format || kind == WrapperKind::Font; }

// Word 0 of every object's instance data is its kit handle.
uintptr_t& HandleWord(const ObjectLink& link) { return *InstanceOf<uintptr_t>(link.self, ClassOfKind(link.kind)); }

HostObject NewWrapper(WrapperKind kind, uintptr_t handle, const Owner& owner) {
  if (!handle) return nullptr;
  if (owner.object && !HostCanLockObjects()) return nullptr;  // its destructor would unlock an owner never locked
  HostObject object = PluginNewInstance(ClassNameOf(kind));
  if (!object) return nullptr;
  WrapperData* data = WrapperOf(object, kind);
  data->handle = handle;
  data->owner = owner.object;
  data->book = owner.book;
  data->ownerKind = owner.kind;
  if (kind == WrapperKind::Sheet) data->sheet = handle;
  else if (BookWide(kind) || owner.kind == WrapperKind::Book || !owner.object) data->sheet = 0;
  else data->sheet = WrapperOf(owner.object, owner.kind)->sheet;
  if (owner.object) REALLockObject(owner.object);
  Link(data->link, object, kind);
  return object;
}

// True when the chain of owners from the wrapper passes through an auto filter, itself included.
bool ThroughAutoFilter(HostObject object, WrapperKind kind) {
  while (object && kind != WrapperKind::Book) {
    if (kind == WrapperKind::AutoFilter) return true;
    WrapperData* data = WrapperOf(object, kind);
    object = data->owner;
    kind = data->ownerKind;
  }
  return false;
}

template <class Pred>
void ForgetWrappers(HostObject book, Pred pred) {
  if (!book) return;
  for (ObjectLink* l = gObjects; l; l = l->next) {
    if (l->kind == WrapperKind::Book) continue;
    WrapperData* data = WrapperOf(l->self, l->kind);
    if (data->book == book && pred(l->self, l->kind, *data)) data->handle = 0;
  }
}

}  // namespace

ClassDefinition& ClassOfKind(WrapperKind kind) {
  switch (kind) {
    case WrapperKind::Book: return gBookClass;
    case WrapperKind::Sheet: return gSheetClass;
    case WrapperKind::Format: return gFormatClass;
    case WrapperKind::Font: return gFontClass;
    case WrapperKind::AutoFilter: return gAutoFilterClass;
    case WrapperKind::FilterColumn: return gFilterColumnClass;
  }
  return gBookClass;
}

HostObject BookObjectOf(HostObject self, WrapperKind kind) {
  if (!self) return nullptr;
  return kind == WrapperKind::Book ? self : WrapperOf(self, kind)->book;
}

Owner OwnerOf(HostObject self, WrapperKind kind) { return Owner{self, kind, BookObjectOf(self, kind)}; }

HostObject NewSheetObject(SheetHandle h, const Owner& o) { return NewWrapper(WrapperKind::Sheet, reinterpret_cast<uintptr_t>(h), o); }
HostObject NewFormatObject(FormatHandle h, const Owner& o) { return NewWrapper(WrapperKind::Format, reinterpret_cast<uintptr_t>(h), o); }
HostObject NewFontObject(FontHandle h, const Owner& o) { return NewWrapper(WrapperKind::Font, reinterpret_cast<uintptr_t>(h), o); }
HostObject NewAutoFilterObject(AutoFilterHandle h, const Owner& o) {
  return NewWrapper(WrapperKind::AutoFilter, reinterpret_cast<uintptr_t>(h), o);
}
HostObject NewFilterColumnObject(FilterColumnHandle h, const Owner& o) {
  return NewWrapper(WrapperKind::FilterColumn, reinterpret_cast<uintptr_t>(h), o);
}

HostObject NewBookObject(BookHandle handle) {
  HostObject object = PluginNewInstance(gBookClass.name);
  if (!object) return nullptr;
  TrackBookObject(object);
  StoreKitBook(object, handle);  // a host that ran the class's constructor left a kit book there
  return object;
}

template <class H>
static H HandleOfKind(HostObject object, WrapperKind kind) {
  return object ? reinterpret_cast<H>(WrapperOf(object, kind)->handle) : nullptr;
}
BookHandle BookHandleOf(HostObject book) { return book ? reinterpret_cast<BookHandle>(BookOf(book)->handle) : nullptr; }
SheetHandle SheetHandleOf(HostObject o) { return HandleOfKind<SheetHandle>(o, WrapperKind::Sheet); }
FormatHandle FormatHandleOf(HostObject o) { return HandleOfKind<FormatHandle>(o, WrapperKind::Format); }
FontHandle FontHandleOf(HostObject o) { return HandleOfKind<FontHandle>(o, WrapperKind::Font); }
AutoFilterHandle AutoFilterHandleOf(HostObject o) { return HandleOfKind<AutoFilterHandle>(o, WrapperKind::AutoFilter); }
FilterColumnHandle FilterColumnHandleOf(HostObject o) {
  return HandleOfKind<FilterColumnHandle>(o, WrapperKind::FilterColumn);
}

void TrackBookObject(HostObject book) { Link(BookOf(book)->link, book, WrapperKind::Book); }

void StoreKitBook(HostObject book, BookHandle handle) {
  BookData* data = BookOf(book);
  if (data->handle) {
    ForgetAllWrappers(book);
    if (auto release = KitEntry<Kit::xlBookReleaseW>()) release(reinterpret_cast<BookHandle>(data->handle));
  }
  data->handle = reinterpret_cast<uintptr_t>(handle);
}

bool AnyObjectHoldsKitHandle() {
  for (ObjectLink* l = gObjects; l; l = l->next)
    if (HandleWord(*l)) return true;
  return false;
}

void ReleaseBookState(HostObject book) {
  SetBookBusy(book, false);
  Unlink(BookOf(book)->link);
}

bool BookIsBusy(HostObject book) { return book && BookOf(book)->busy; }

void SetBookBusy(HostObject book, bool busy) {
  BookData* data = BookOf(book);
  if ((data->busy != 0) == busy) return;
  data->busy = busy;
  gBusyBooks += busy ? 1 : -1;
}

bool AnyBookBusy() { return gBusyBooks > 0; }

void ForgetAllWrappers(HostObject book) {
  ForgetWrappers(book, [](HostObject, WrapperKind, const WrapperData&) { return true; });
}
void ForgetSheetWrappers(HostObject book, SheetHandle sheet) {
  const auto h = reinterpret_cast<uintptr_t>(sheet);
  ForgetWrappers(book, [h](HostObject, WrapperKind k, const WrapperData& d) { return !BookWide(k) && d.sheet == h; });
}
void ForgetAllSheetWrappers(HostObject book) {
  ForgetWrappers(book, [](HostObject, WrapperKind k, const WrapperData& d) { return !BookWide(k) && d.sheet != 0; });
}
void ForgetAutoFilterWrappers(HostObject book, SheetHandle sheet) {
  const auto h = reinterpret_cast<uintptr_t>(sheet);
  ForgetWrappers(book, [h](HostObject o, WrapperKind k, const WrapperData& d) {
    return !BookWide(k) && d.sheet == h && ThroughAutoFilter(o, k);
  });
}

void DestroyWrapper(HostObject self, WrapperKind kind) {
  WrapperData* data = WrapperOf(self, kind);
  Unlink(data->link);
  if (data->owner) {
    HostObject owner = data->owner;
    data->owner = nullptr;
    REALUnlockObject(owner);
  }
  data->handle = 0;
  data->book = nullptr;
}

void HOSTCALL PrivateConstructor(HostObject) {}
