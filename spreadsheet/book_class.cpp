// XLBookZQV: its class record, assembled from the blocks of its concern files, and its lifetime.
#include <initializer_list>

#include "book_contents.h"
#include "book_members.h"
#include "class_records.h"
#include "copy_members.h"
#include "debug_log.h"

namespace {

// "Constructor(xml as boolean = false)": both create entries are required whatever xml says. Host
// code may call it again on a live book: a busy one refuses, and the old book's objects go stale.
void HOSTCALL Constructor(HostObject self, HostBoolean xml) {
  TrackBookObject(self);  // counted from here on, so rebinding sees a handle written into it later
  if (!CheckNotBusy<BookHandle>(self) || !CheckedEntries<Kit::xlCreateBookCW, Kit::xlCreateXMLBookCW>()) return;
  BookHandle book = xml ? KitEntry<Kit::xlCreateXMLBookCW>()() : KitEntry<Kit::xlCreateBookCW>()();
  StoreKitBook(self, book);
}

void HOSTCALL Destructor(HostObject self) {
  StoreKitBook(self, nullptr);
  ReleaseBookState(self);
}

PropertyDefinition gOwnProperties[] = {
    HandleField(),
};

MethodDefinition gOwnMethods[] = {
    Method(Fn(&Constructor), "Constructor(xml as boolean = false)"),
};

AttributeDefinition gHiddenAttribute[] = {{"Hidden", ""}};

PropertyDefinition gSharedProperties[] = {
    PropertyDefinition{nullptr, "Debugging", "Boolean", 0x26, Fn(&DebuggingGetter), Fn(&DebuggingSetter), 0, nullptr, 0,
                       nullptr, 1, gHiddenAttribute},
};

MethodDefinition gLibraryMethods[] = {
    Method(Fn(&LoadLibraryFromPathMember), "LoadLibrary(Path as string) as boolean"),
    Method(Fn(&LoadLibraryFromFolderItemMember), "LoadLibrary(File as FolderItem) as boolean"),
    Method(Fn(&LoadErrorMember), "LoadError as String"),
};

// The arrays the host is given: blocks of records from the book's concern files, in class order.
// They are written at registration and stay in place for the life of the process.
PropertyDefinition gProperties[16];
MethodDefinition gMethods[128];
ConstantDefinition gConstants[16];
MethodDefinition gSharedMethods[16];

// An array too small for its blocks would silently drop members, so that is said loudly.
template <class T, size_t N>
Records<T> Assemble(T (&out)[N], std::initializer_list<Records<T>> blocks) {
  Records<T> all;
  all.data = out;
  for (const Records<T>& block : blocks)
    for (uint32_t i = 0; i < block.count; ++i) {
      if (all.count == N) {
        DebugLogText("XLBookZQV", "has more members than its arrays hold");
        break;
      }
      out[all.count++] = block.data[i];
    }
  if (!all.count) all.data = nullptr;
  return all;
}

}  // namespace

ClassDefinition gBookClass{};

// Class order: the partial and temporary-file loads and saves with MoveSheet, the contents block,
// the plain loads and saves, the constructor, CopyContent, then the worker-thread members.
void PrepareBookClass() {
  Records<PropertyDefinition> properties = Assemble(
      gProperties, {Records<PropertyDefinition>(gOwnProperties), BookErrorMessageProperty(), BookContentProperties(),
                    BookBiffVersionProperty()});
  Records<MethodDefinition> methods =
      Assemble(gMethods, {BookLoadSaveLeadMethods(), BookContentMethods(), BookLoadSaveMethods(),
                          Records<MethodDefinition>(gOwnMethods), BookCopyMethods(), BookWorkerThreadMethods()});
  Records<ConstantDefinition> constants = Assemble(gConstants, {BookConstants()});
  Records<MethodDefinition> shared =
      Assemble(gSharedMethods, {Records<MethodDefinition>(gLibraryMethods), BookOpenSharedMethods()});
  gBookClass = ClassRecord("XLBookZQV", sizeof(BookData), &Destructor, properties, methods, constants);
  gBookClass.sharedProperties = gSharedProperties;
  gBookClass.sharedPropertyCount = CountOf(gSharedProperties);
  gBookClass.sharedMethods = shared.data;
  gBookClass.sharedMethodCount = shared.count;
}
