// Instance data of the book and wrapper classes, the factories that wrap kit handles in new host
// objects, the handle readers, and the book's record of its wrappers.
#pragma once
#include <cstdint>

#include "libxl_api.h"
#include "plugin_api.h"

// The class records, registered by RegistrationXL; members read forSystemUse from them.
extern ClassDefinition gBookClass;
extern ClassDefinition gSheetClass;
extern ClassDefinition gFormatClass;
extern ClassDefinition gFontClass;
extern ClassDefinition gAutoFilterClass;
extern ClassDefinition gFilterColumnClass;
extern ClassDefinition gCopyOptionsClass;
void PrepareBookClass();  // fills gBookClass from its record blocks

enum class WrapperKind : uint32_t { Book = 0, Sheet, Format, Font, AutoFilter, FilterColumn };

// Words 0 and 1 are what host code sees (Handle, and Owner or Book); the last two let a wrapper
// find its book, and its owner's instance data, without asking the host.
struct WrapperData {
  uintptr_t handle;
  HostObject owner;      // locked for the wrapper's lifetime
  HostObject book;       // the book object at the end of the owner chain; not locked
  WrapperKind ownerKind;
};

struct BookState;
struct BookData {
  uintptr_t handle;
  BookState* state;  // the book's wrappers and its busy flag; made on first need
};

template <class T>
inline T* InstanceOf(HostObject object, const ClassDefinition& cls) {
  return reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(object) + cls.forSystemUse);
}
ClassDefinition& ClassOfKind(WrapperKind kind);
inline WrapperData* WrapperOf(HostObject object, WrapperKind kind) {
  return InstanceOf<WrapperData>(object, ClassOfKind(kind));
}
inline BookData* BookOf(HostObject book) { return InstanceOf<BookData>(book, gBookClass); }

// The object a new wrapper belongs to: the object whose member made it, and that object's book.
struct Owner {
  HostObject object;
  WrapperKind kind;
  HostObject book;
};
Owner OwnerOf(HostObject self, WrapperKind kind);

HostObject NewSheetObject(SheetHandle handle, const Owner& owner);
HostObject NewFormatObject(FormatHandle handle, const Owner& owner);
HostObject NewFontObject(FontHandle handle, const Owner& owner);
HostObject NewAutoFilterObject(AutoFilterHandle handle, const Owner& owner);
HostObject NewFilterColumnObject(FilterColumnHandle handle, const Owner& owner);
HostObject NewBookObject(BookHandle handle);

BookHandle BookHandleOf(HostObject book);
SheetHandle SheetHandleOf(HostObject sheet);
FormatHandle FormatHandleOf(HostObject format);
FontHandle FontHandleOf(HostObject font);
AutoFilterHandle AutoFilterHandleOf(HostObject autoFilter);
FilterColumnHandle FilterColumnHandleOf(HostObject column);

// The book object behind a book or wrapper instance.
HostObject BookObjectOf(HostObject self, WrapperKind kind);

// Book objects register while they live, so that rebinding the kit can see whether any holds a book.
void TrackBookObject(HostObject book);
// Stores a kit book into a book object, releasing the one it held before.
void StoreKitBook(HostObject book, BookHandle handle);
bool AnyBookHoldsKitBook();
void ReleaseBookState(HostObject book);

// A worker-thread load or save marks its book busy for the run.
bool BookIsBusy(HostObject book);
void SetBookBusy(HostObject book, bool busy);
bool AnyBookBusy();

// Sets the handle of the book's wrappers to 0: all of them, or those reached through the sheet
// object(s) that stand for `sheet` (those whose owner chain passes through such a sheet object, and
// the sheet objects themselves), or only the auto filters of `sheet` and what came through them.
void ForgetAllWrappers(HostObject book);
void ForgetSheetWrappers(HostObject book, SheetHandle sheet);
void ForgetAutoFilterWrappers(HostObject book, SheetHandle sheet);

void DestroyWrapper(HostObject self, WrapperKind kind);
template <WrapperKind kind>
void HOSTCALL WrapperDestructor(HostObject self) {
  DestroyWrapper(self, kind);
}
// The wrappers' private constructor, "Constructor", does nothing.
void HOSTCALL PrivateConstructor(HostObject self);
