// XLBookZQV shared methods: opening a workbook of either format (XLS first, XLSX second) into a new
// book object, and the kit's version. Each holds at most one kit book at a time and releases it on
// every path on which no book object takes it over.
#include <cstdio>

#include "book_members.h"

namespace {

void ReleaseKitBook(BookHandle book) { KitEntry<Kit::xlBookReleaseW>()(book); }

// The new book object owns the kit book; with no object to take it, the kit book is released.
HostObject Adopt(BookHandle book) {
  HostObject object = NewBookObject(book);
  if (!object) ReleaseKitBook(book);
  return object;
}

// The same load for both attempts: a path, or bytes.
struct LoadPath {
  const XLChar* path;
  bool operator()(BookHandle book) const { return KitEntry<Kit::xlBookLoadW>()(book, path) != 0; }
};
struct LoadBytes {
  const DataArgument& bytes;
  bool operator()(BookHandle book) const {
    return KitEntry<Kit::xlBookLoadRawW>()(book, static_cast<const char*>(bytes.data), bytes.length) != 0;
  }
};

// XLS first; then XLSX with the locale "UTF-8". When both fail, errorMessage (if given) gets the
// XLSX book's text.
template <class Load>
HostObject OpenEitherFormat(const Load& load, HostString* errorMessage) {
  BookHandle book = KitEntry<Kit::xlCreateBookCW>()();
  if (!book) return nullptr;
  if (load(book)) return Adopt(book);
  ReleaseKitBook(book);

  book = KitEntry<Kit::xlCreateXMLBookCW>()();
  if (!book) return nullptr;
  if (auto setLocale = KitEntry<Kit::xlBookSetLocaleW>()) setLocale(book, "UTF-8");  // a DLL may lack it
  if (load(book)) return Adopt(book);
  if (errorMessage) *errorMessage = CString2RB(KitEntry<Kit::xlBookErrorMessageW>()(book), kREALTextEncodingASCII);
  ReleaseKitBook(book);
  return nullptr;
}

// The entries an open tests, in order: both creators, its load, the release, and the error text
// for the forms that return it.
template <Kit load>
bool OpenEntries(HostString* errorMessage) {
  if (!CheckedEntries<Kit::xlCreateBookCW, Kit::xlCreateXMLBookCW, load, Kit::xlBookReleaseW>()) return false;
  if (errorMessage) {
    if (!CheckedEntry<Kit::xlBookErrorMessageW>()) return false;
    ClearStringSlot(errorMessage);
  }
  return true;
}

HostObject OpenPathString(HostString path, HostString* errorMessage) {
  if (!OpenEntries<Kit::xlBookLoadW>(errorMessage)) return nullptr;
  StringConverter text(path);  // never a null text: nil and empty Strings give empty text
  return OpenEitherFormat(LoadPath{text.UTF16()}, errorMessage);
}

HostObject OpenPathItem(HostObject item, HostString* errorMessage) {
  if (!OpenEntries<Kit::xlBookLoadW>(errorMessage) || !CheckRequired(item, "value", "path is nil")) return nullptr;
  PathArgument path(item);
  return OpenEitherFormat(LoadPath{path.WidePath()}, errorMessage);
}

HostObject OpenBytesString(HostString data, HostString* errorMessage) {
  if (!OpenEntries<Kit::xlBookLoadRawW>(errorMessage)) return nullptr;
  DataArgument bytes(data);
  return OpenEitherFormat(LoadBytes{bytes}, errorMessage);
}

HostObject OpenBytesBlock(HostObject block, HostString* errorMessage) {
  if (!OpenEntries<Kit::xlBookLoadRawW>(errorMessage) || !CheckRequired(block, "value", "memoryblock is nil"))
    return nullptr;
  DataArgument bytes(block, 0, 0);  // the whole block
  return OpenEitherFormat(LoadBytes{bytes}, errorMessage);
}

// The host functions: each form without and with the byref ErrorMessage.
template <class Source, HostObject (*Open)(Source, HostString*)>
HostObject HOSTCALL Open1(Source source) {
  return Open(source, nullptr);
}
template <class Source, HostObject (*Open)(Source, HostString*)>
HostObject HOSTCALL Open2(Source source, HostString* errorMessage) {
  [[maybe_unused]] HeldFor<Source, HostString*> held(source, errorMessage);  // Load2(s, s) passes one String twice
  return Open(source, errorMessage);
}

// The kit's version, read from a book made for the moment; false when no book could be made.
bool KitVersion(int32_t& version) {
  BookHandle book = KitEntry<Kit::xlCreateBookCW>()();
  if (!book) return false;
  version = KitEntry<Kit::xlBookVersionW>()(book);
  ReleaseKitBook(book);
  return true;
}

HostString HOSTCALL LibVersion() {
  if (!CheckedEntries<Kit::xlCreateBookCW, Kit::xlBookVersionW, Kit::xlBookReleaseW>()) return nullptr;
  char text[20] = {};
  int32_t version = 0;
  if (KitVersion(version)) {
    const uint32_t v = static_cast<uint32_t>(version);
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", (v >> 24) & 0xFF, (v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }
  return CString2RB(text, kREALTextEncodingASCII);  // empty text gives nil, the empty String
}

int32_t HOSTCALL LibVersionNumber() {
  if (!CheckedEntries<Kit::xlCreateBookCW, Kit::xlBookVersionW, Kit::xlBookReleaseW>()) return 0;
  int32_t version = 0;
  return KitVersion(version) ? version : 0;
}

HostBoolean HOSTCALL Available() { return KitEntry<Kit::xlBookVersionW>() != nullptr; }

MethodDefinition gSharedMethods[] = {
    Method(Fn(&Open1<HostString, OpenPathString>), "Load2(path as string) as XLBookZQV"),
    Method(Fn(&Open1<HostObject, OpenPathItem>), "Load2(path as folderitem) as XLBookZQV"),
    Method(Fn(&Open1<HostString, OpenBytesString>), "LoadRaw2(data as string) as XLBookZQV"),
    Method(Fn(&Open1<HostObject, OpenBytesBlock>), "LoadRaw2(data as MemoryBlock) as XLBookZQV"),
    Method(Fn(&Open2<HostString, OpenPathString>), "Load2(path as string, byref ErrorMessage as String) as XLBookZQV"),
    Method(Fn(&Open2<HostObject, OpenPathItem>), "Load2(path as folderitem, byref ErrorMessage as String) as XLBookZQV"),
    Method(Fn(&Open2<HostString, OpenBytesString>), "LoadRaw2(data as string, byref ErrorMessage as String) as XLBookZQV"),
    Method(Fn(&Open2<HostObject, OpenBytesBlock>),
           "LoadRaw2(data as MemoryBlock, byref ErrorMessage as String) as XLBookZQV"),
    Method(Fn(&LibVersion), "LibVersion as string"),
    Method(Fn(&LibVersionNumber), "LibVersionNumber as Integer"),
    Method(Fn(&Available), "available as boolean"),
};

}  // namespace

Records<MethodDefinition> BookOpenSharedMethods() { return gSharedMethods; }
