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
  data->made = handle;
  data->parent = owner.object ? *InstanceOf<uintptr_t>(owner.object, ClassOfKind(owner.kind)) : 0;
  if (owner.object) REALLockObject(owner.object);
  Link(data->link, object, kind);
  return object;
}

template <class Visit>
void EachWrapper(Visit visit) {
  for (ObjectLink* l = gObjects; l; l = l->next)
    if (l->kind != WrapperKind::Book) visit(*WrapperOf(l->self, l->kind), l->kind);
}

// The record of an object made with kit handle `made`, and its kind; null when none is alive. The
// records of one kit object were made from objects that go together, so the first serves.
const WrapperData* MadeWith(uintptr_t made, WrapperKind& kind) {
  for (ObjectLink* l = gObjects; l; l = l->next) {
    if (l->kind == WrapperKind::Book) continue;
    const WrapperData* w = WrapperOf(l->self, l->kind);
    if (w->made == made) {
      kind = l->kind;
      return w;
    }
  }
  return nullptr;
}

constexpr uint32_t Bit(WrapperKind kind) { return 1u << static_cast<uint32_t>(kind); }
constexpr uint32_t kSheetBound = Bit(WrapperKind::AutoFilter) | Bit(WrapperKind::FilterColumn);
constexpr uint32_t kEveryKind = ~0u;
// Kit objects hang at most three deep below a book (book, sheet, auto filter, filter column); the
// bound also stops a walk through handles that host code wrote in a circle.
constexpr int kDepth = 4;

// What one kit call frees: `root` itself when `rootFreed`, and every object of the kinds in `kinds`
// that was made from root, or from an object so freed.
struct Freeing {
  uintptr_t root;
  bool rootFreed;
  uint32_t kinds;

  // Whether the object that `w` was made with is freed.
  bool MadeFreed(const WrapperData& w, WrapperKind kind, int depth) const {
    if (w.made == root) return rootFreed;
    return (kinds & Bit(kind)) && (w.parent == root || Freed(w.parent, w.owner, w.ownerKind, depth));
  }
  // Whether kit object `object` is freed. `via` is the object that lent it, when it may have: the
  // usual road, one step; otherwise the record made with that handle is asked. A book object
  // lends a kit book, which only a root frees.
  bool Freed(uintptr_t object, HostObject via, WrapperKind viaKind, int depth) const {
    if (object == root) return rootFreed;
    if (!object || depth == 0) return false;
    if (via) {
      if (viaKind == WrapperKind::Book) return false;
      const WrapperData& lender = *WrapperOf(via, viaKind);
      if (lender.made == object) return MadeFreed(lender, viaKind, depth - 1);
    }
    WrapperKind kind = viaKind;
    const WrapperData* maker = MadeWith(object, kind);
    return maker && MadeFreed(*maker, kind, depth - 1);
  }
  bool Stale(const WrapperData& w, WrapperKind kind) const {
    if (MadeFreed(w, kind, kDepth)) return true;
    return w.handle != w.made && Freed(w.handle, nullptr, kind, kDepth);
  }
  void Forget() const {
    if (!root) return;
    EachWrapper([this](WrapperData& w, WrapperKind k) {
      if (w.handle && Stale(w, k)) w.handle = 0;
    });
  }
};

uintptr_t Word(const void* handle) { return reinterpret_cast<uintptr_t>(handle); }

// The kit book that the object's handle in force lies in, as far as the records tell; 0 when
// they do not.
uintptr_t KitBookOf(HostObject object, WrapperKind kind) {
  if (kind == WrapperKind::Book) return BookOf(object)->handle;
  const WrapperData* w = WrapperOf(object, kind);
  uintptr_t handle = w->handle;
  for (int depth = kDepth; handle && depth > 0; --depth) {
    if (w->made != handle && !(w = MadeWith(handle, kind))) return 0;
    if (!w->owner) return 0;
    if (w->ownerKind == WrapperKind::Book) return w->parent;
    handle = w->parent;
    kind = w->ownerKind;
    w = WrapperOf(w->owner, kind);
  }
  return 0;
}

template <class Pred>
bool AnyBookData(Pred pred) {
  for (ObjectLink* l = gObjects; l; l = l->next)
    if (l->kind == WrapperKind::Book && pred(*BookOf(l->self))) return true;
  return false;
}

// Whether a worker-thread run works on kit book `kit`.
bool KitBookBusy(uintptr_t kit) {
  return kit && gBusyBooks && AnyBookData([kit](const BookData& d) { return d.busy == kit; });
}

// Whether a book object holds kit book `kit` or a worker-thread run works on it.
bool KitBookInUse(uintptr_t kit) {
  return AnyBookData([kit](const BookData& d) { return d.handle == kit || d.busy == kit; });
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

bool SameBook(const Owner& owner, HostObject object, WrapperKind kind) {
  if (WrapperOf(object, kind)->book != owner.book) return false;
  const uintptr_t mine = KitBookOf(owner.object, owner.kind), theirs = KitBookOf(object, kind);
  return !mine || !theirs || mine == theirs;
}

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

// The book's own objects go stale whatever becomes of the kit book: they would meet the new
// book's formats and fonts as their own.
void StoreKitBook(HostObject book, BookHandle handle) {
  BookData* data = BookOf(book);
  const uintptr_t old = data->handle;
  data->handle = Word(handle);
  if (!old || old == data->handle) return;
  EachWrapper([book](WrapperData& w, WrapperKind) {
    if (w.book == book) w.handle = 0;
  });
  if (KitBookInUse(old)) return;
  Freeing{old, true, kEveryKind}.Forget();
  if (auto release = KitEntry<Kit::xlBookReleaseW>()) release(reinterpret_cast<BookHandle>(old));
}

bool AnyObjectHoldsKitHandle() {
  for (ObjectLink* l = gObjects; l; l = l->next)
    if (HandleWord(*l)) return true;
  return false;
}

void ReleaseBookState(HostObject book) {
  SetBookBusy(book, nullptr);
  Unlink(BookOf(book)->link);
}

bool BookIsBusy(HostObject book) { return book && (BookOf(book)->busy || KitBookBusy(BookOf(book)->handle)); }

bool ObjectIsBusy(HostObject self, WrapperKind kind) {
  if (!self) return false;
  if (kind == WrapperKind::Book) return BookIsBusy(self);
  return BookIsBusy(WrapperOf(self, kind)->book) || KitBookBusy(KitBookOf(self, kind));
}

void SetBookBusy(HostObject book, BookHandle working) {
  BookData* data = BookOf(book);
  if (!data->busy == !working) return;
  data->busy = Word(working);
  gBusyBooks += working ? 1 : -1;
}

bool AnyBookBusy() { return gBusyBooks > 0; }

void ForgetBookContents(BookHandle book) { Freeing{Word(book), false, kEveryKind}.Forget(); }
void ForgetSheet(SheetHandle sheet) { Freeing{Word(sheet), true, kSheetBound}.Forget(); }
void ForgetBookSheets(BookHandle book) { Freeing{Word(book), false, Bit(WrapperKind::Sheet) | kSheetBound}.Forget(); }
void ForgetAutoFilter(SheetHandle sheet) { Freeing{Word(sheet), false, kSheetBound}.Forget(); }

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
