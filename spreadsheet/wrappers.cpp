#include "wrappers.h"

#include <algorithm>
#include <vector>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include "host_api.h"
#include "libxl_table.h"

struct BookState {
  bool busy = false;
  std::unordered_map<HostObject, WrapperKind> wrappers;
};

namespace {

std::unordered_set<HostObject> gBookObjects;
int gBusyBooks = 0;

const char* ClassNameOf(WrapperKind kind) { return ClassOfKind(kind).name; }

BookState* StateOf(HostObject book, bool make) {
  if (!book) return nullptr;
  BookData* data = BookOf(book);
  if (!data->state && make) data->state = new (std::nothrow) BookState;
  return data->state;
}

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
  if (owner.object) REALLockObject(owner.object);
  if (BookState* state = StateOf(owner.book, true)) state->wrappers.emplace(object, kind);
  return object;
}

// True when the chain of owners from `object` reaches a sheet object standing for `sheet`,
// the object itself included.
bool ReachesSheet(HostObject object, WrapperKind kind, SheetHandle sheet) {
  while (kind != WrapperKind::Book) {
    WrapperData* data = WrapperOf(object, kind);
    if (kind == WrapperKind::Sheet) return data->handle == reinterpret_cast<uintptr_t>(sheet);
    object = data->owner;
    kind = data->ownerKind;
  }
  return false;
}

bool ReachesAutoFilterOf(HostObject object, WrapperKind kind, SheetHandle sheet) {
  while (kind != WrapperKind::Book) {
    WrapperData* data = WrapperOf(object, kind);
    if (kind == WrapperKind::AutoFilter)
      return data->ownerKind == WrapperKind::Sheet &&
             WrapperOf(data->owner, WrapperKind::Sheet)->handle == reinterpret_cast<uintptr_t>(sheet);
    object = data->owner;
    kind = data->ownerKind;
  }
  return false;
}

template <class Pred>
void ForgetWrappers(HostObject book, Pred pred) {
  BookState* state = StateOf(book, false);
  if (!state) return;
  // Decide for every wrapper before clearing any handle: the chains read the handles.
  std::vector<std::pair<HostObject, WrapperKind>> doomed;
  for (auto& [object, kind] : state->wrappers)
    if (pred(object, kind)) doomed.emplace_back(object, kind);
  for (auto& [object, kind] : doomed) WrapperOf(object, kind)->handle = 0;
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

void TrackBookObject(HostObject book) { gBookObjects.insert(book); }

void StoreKitBook(HostObject book, BookHandle handle) {
  BookData* data = BookOf(book);
  auto release = KitEntry<Kit::xlBookReleaseW>();
  if (data->handle && release) release(reinterpret_cast<BookHandle>(data->handle));
  data->handle = reinterpret_cast<uintptr_t>(handle);
}

bool AnyBookHoldsKitBook() {
  return std::any_of(gBookObjects.begin(), gBookObjects.end(), [](HostObject b) { return BookOf(b)->handle != 0; });
}

void ReleaseBookState(HostObject book) {
  gBookObjects.erase(book);
  BookData* data = BookOf(book);
  delete data->state;
  data->state = nullptr;
}

bool BookIsBusy(HostObject book) {
  BookState* state = book ? BookOf(book)->state : nullptr;
  return state && state->busy;
}

void SetBookBusy(HostObject book, bool busy) {
  BookState* state = StateOf(book, true);
  if (!state || state->busy == busy) return;
  state->busy = busy;
  gBusyBooks += busy ? 1 : -1;
}

bool AnyBookBusy() { return gBusyBooks > 0; }

void ForgetAllWrappers(HostObject book) {
  ForgetWrappers(book, [](HostObject, WrapperKind) { return true; });
}
void ForgetSheetWrappers(HostObject book, SheetHandle sheet) {
  ForgetWrappers(book, [sheet](HostObject o, WrapperKind k) { return ReachesSheet(o, k, sheet); });
}
void ForgetAutoFilterWrappers(HostObject book, SheetHandle sheet) {
  ForgetWrappers(book, [sheet](HostObject o, WrapperKind k) { return ReachesAutoFilterOf(o, k, sheet); });
}

void DestroyWrapper(HostObject self, WrapperKind kind) {
  WrapperData* data = WrapperOf(self, kind);
  if (BookState* state = StateOf(data->book, false)) state->wrappers.erase(self);
  if (data->owner) {
    HostObject owner = data->owner;
    data->owner = nullptr;
    REALUnlockObject(owner);
  }
  data->handle = 0;
  data->book = nullptr;
}

void HOSTCALL PrivateConstructor(HostObject) {}
