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

// Every book and wrapper object of the module is on one list, without allocation, from its
// constructor or factory to its destructor: rebinding the kit asks it whether any object still
// holds a kit handle, and a book's wrappers are found on it.
struct ObjectLink {
  ObjectLink* prev;
  ObjectLink* next;
  HostObject self;  // null while off the list
  WrapperKind kind;
};

// Words 0 and 1 are what host code sees (Handle, and Owner or Book); the rest let a wrapper find
// its book, and its owner's instance data, without asking the host.
struct WrapperData {
  uintptr_t handle;
  HostObject owner;      // locked for the wrapper's lifetime
  HostObject book;       // the book object at the end of the owner chain; not locked
  WrapperKind ownerKind;
  uintptr_t sheet;       // the kit sheet it hangs on (a sheet's own handle); 0 for formats and fonts
  ObjectLink link;
};

struct BookData {
  uintptr_t handle;
  uint32_t busy;  // a worker-thread load or save is running
  ObjectLink link;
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

// A book object joins the list from its constructor on, whatever the constructor then does; a
// second call does nothing.
void TrackBookObject(HostObject book);
// Stores a kit book into a book object; the one it held before is released, and the objects made
// from it go stale first.
void StoreKitBook(HostObject book, BookHandle handle);
// True while any book or wrapper object of the module holds a kit handle.
bool AnyObjectHoldsKitHandle();
void ReleaseBookState(HostObject book);

// A worker-thread load or save marks its book busy for the run.
bool BookIsBusy(HostObject book);
void SetBookBusy(HostObject book, bool busy);
bool AnyBookBusy();

// Sets the handle of the book's wrappers to 0: all of them; or the objects of the kit sheet `sheet`
// (its sheet objects and what hangs on it, such as its auto filter and filter columns; formats and
// fonts belong to the book and stay); or only the auto filters of `sheet` and what came through them.
void ForgetAllWrappers(HostObject book);
void ForgetSheetWrappers(HostObject book, SheetHandle sheet);
void ForgetAutoFilterWrappers(HostObject book, SheetHandle sheet);
void ForgetAllSheetWrappers(HostObject book);  // the objects of every sheet of the book

void DestroyWrapper(HostObject self, WrapperKind kind);
template <WrapperKind kind>
void HOSTCALL WrapperDestructor(HostObject self) {
  DestroyWrapper(self, kind);
}
// The wrappers' private constructor, "Constructor", does nothing.
void HOSTCALL PrivateConstructor(HostObject self);
