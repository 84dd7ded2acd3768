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
// its book, and its owner's instance data, without asking the host. Host code may write any value
// into Handle, its owner's included, so a wrapper also records what it was made with and from: the
// kit object it stands for and the kit object that made it, whatever either Handle says later.
struct WrapperData {
  uintptr_t handle;
  HostObject owner;      // locked for the wrapper's lifetime
  HostObject book;       // the book object at the end of the owner chain; not locked
  WrapperKind ownerKind;
  uintptr_t made;        // the kit handle it was made with
  uintptr_t parent;      // the owner's kit handle in force then: the object the kit made it from
  ObjectLink link;
};

struct BookData {
  uintptr_t handle;
  uintptr_t busy;  // while a worker-thread load or save runs: the kit book it works on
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
// Whether `object` is of the owner's book: the same book object and, where host code wrote a
// Handle, the same kit book as far as the records tell.
bool SameBook(const Owner& owner, HostObject object, WrapperKind kind);

// A book object joins the list from its constructor on, whatever the constructor then does; a
// second call does nothing.
void TrackBookObject(HostObject book);
// Stores a kit book into a book object. The one it held before is let go: released, once no other
// book object holds it (host code may have copied a Handle) and no worker-thread run uses it, and
// the objects made from it go stale first.
void StoreKitBook(HostObject book, BookHandle handle);
// True while any book or wrapper object of the module holds a kit handle.
bool AnyObjectHoldsKitHandle();
void ReleaseBookState(HostObject book);

// A worker-thread load or save marks its book object busy with the kit book it works on, for the
// run; 0 ends it. An object is busy while its book object is, or while the kit book its handle lies
// in is worked on, whichever object host code wrote that handle into.
bool BookIsBusy(HostObject book);
bool ObjectIsBusy(HostObject self, WrapperKind kind);
void SetBookBusy(HostObject book, BookHandle working);
bool AnyBookBusy();

// The objects that stand for what a kit call freed go stale (their handle becomes 0): every wrapper
// whose handle is a freed object, and every wrapper made from one, whatever its Handle now says.
// Formats and fonts belong to the book, whichever object they came through, and stay when a sheet
// goes.
void ForgetBookContents(BookHandle book);  // the kit replaced or dropped everything the book held
void ForgetSheet(SheetHandle sheet);         // deleted, with its auto filter and filter columns
void ForgetBookSheets(BookHandle book);      // every sheet of the book, as ForgetSheet
void ForgetAutoFilter(SheetHandle sheet);    // the sheet's auto filter and its filter columns

void DestroyWrapper(HostObject self, WrapperKind kind);
template <WrapperKind kind>
void HOSTCALL WrapperDestructor(HostObject self) {
  DestroyWrapper(self, kind);
}
// The wrappers' private constructor, "Constructor", does nothing.
void HOSTCALL PrivateConstructor(HostObject self);
