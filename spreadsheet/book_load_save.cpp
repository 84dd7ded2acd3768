// XLBookZQV: loading and saving the whole book on the host thread, by path, FolderItem, String or
// MemoryBlock, through a temporary file or partially; its error text and BIFF version.
#include "book_members.h"

namespace {

// "ErrorMessage": a book object without a book answers "No book." instead of raising.
HostString HOSTCALL ErrorMessageGetter(HostObject self, uint32_t) {
  // The busy test comes before the rest: while an MT member runs, the worker is using this kit
  // book, so its error text must not be read meanwhile.
  if (!CheckNotBusy<BookHandle>(self)) return nullptr;
  auto message = CheckedEntry<Kit::xlBookErrorMessageW>();
  if (!message) return nullptr;
  // The unchecked handle is taken on purpose, because a null one has its own answer on the next
  // line; CheckedHandle would refuse the call before that text could be returned.
  BookHandle book = RawHandle<BookHandle>(self);
  if (!book) return CString2RB("No book.", kREALTextEncodingASCII);
  const char* text = message(book);
  if (DebugEnabled()) DebugLogText("Error message:", text);  // a null text is logged as the log logs it
  return CString2RB(text, kREALTextEncodingASCII);
}

// "SaveRaw(byref data ...)": the output is cleared after the entry test, and filled whatever the
// kit answers. The bytes stay the kit's; the output holds a copy, and without it the save failed.
template <class Output>
HostBoolean HOSTCALL SaveRaw(HostObject self, Output* data) {
  // Tested ahead of the clearing, so a kit without this function leaves the caller's data as it
  // was.
  auto save = CheckedEntry<Kit::xlBookSaveRawW>();
  if (!save) return false;
  // From here on a refusal leaves the output empty: a busy object or one without a book returns
  // false with no stale bytes in data. SaveRawMT keeps the same order.
  ClearBytesOutput(data);
  if (!CheckNotBusy<BookHandle>(self)) return false;
  BookHandle book = CheckedHandle<BookHandle>(self);
  if (!book) return false;
  // Null and 0 stand for "no bytes" if the kit fails without writing its outputs, so the fill
  // below never reads an unset pointer or length.
  const char* bytes = nullptr;
  uint32_t count = 0;
  const int32_t ok = save(book, &bytes, &count);
  // The fill stands left of && so that it runs even after a failed save: with ok = 0 and count =
  // 10 the ten bytes are still handed to the fill, and the result is false. With the operands
  // swapped, ok = 0 would skip it.
  return FillBytesOutput(data, bytes, count) && ok != 0;
}

// This property has an array of its own because the content properties stand between it and
// BiffVersion in the class; one shared array could not give that order.
PropertyDefinition gErrorMessage[] = {
    Property("ErrorMessage", "string", Fn(&ErrorMessageGetter)),
};

PropertyDefinition gBiffVersion[] = {
    KIT_PROPERTY("BiffVersion", "integer", xlBookBiffVersionW, int32_t),
};

// Overloads share one kit function and differ in how their arguments are converted. The C++
// argument list has to follow the declaration text position by position: Loaded(Path, int32_t,
// int32_t, int32_t, Path) serves path, sheetIndex, firstRow, lastRow, TempFile. Loads are declared
// with Loaded, saves and MoveSheet with Bool.
MethodDefinition gLeadMethods[] = {
    KIT_METHOD(xlBookLoadRawPartiallyW, Loaded(Bytes, int32_t, int32_t, int32_t),
               "LoadRawPartially(data as string, sheetIndex as Integer, firstRow as Integer, lastRow as Integer) as boolean"),
    KIT_METHOD(xlBookLoadRawPartiallyW, Loaded(BytesBlock, int32_t, int32_t, int32_t),
               "LoadRawPartially(data as MemoryBlock, sheetIndex as Integer, firstRow as Integer, lastRow as Integer) as boolean"),
    KIT_METHOD(xlBookLoadPartiallyW, Loaded(Path, int32_t, int32_t, int32_t),
               "LoadPartially(path as string, sheetIndex as Integer, firstRow as Integer, lastRow as Integer) as boolean"),
    KIT_METHOD(xlBookLoadPartiallyW, Loaded(PathItem, int32_t, int32_t, int32_t),
               "LoadPartially(path as folderitem, sheetIndex as Integer, firstRow as Integer, lastRow as Integer) as boolean"),
    KIT_METHOD(xlBookLoadPartiallyUsingTempFileW, Loaded(Path, int32_t, int32_t, int32_t, Path),
               "LoadPartiallyUsingTempFile(path as string, sheetIndex as Integer, firstRow as Integer, lastRow as Integer, "
               "TempFile as String) as boolean"),
    KIT_METHOD(xlBookLoadPartiallyUsingTempFileW, Loaded(FileItem, int32_t, int32_t, int32_t, TempItem),
               "LoadPartiallyUsingTempFile(path as folderitem, sheetIndex as Integer, firstRow as Integer, lastRow as Integer, "
               "TempFile as folderitem) as boolean"),
    KIT_METHOD(xlBookSaveUsingTempFileW, Bool(Text, Bool), "Save(path as string, UseTempFile as Boolean) as boolean"),
    KIT_METHOD(xlBookSaveUsingTempFileW, Bool(PathItem, Bool), "Save(path as folderitem, UseTempFile as Boolean) as boolean"),
    KIT_METHOD(xlBookLoadUsingTempFileW, Loaded(Path, Path), "LoadUsingTempFile(path as string, TempFile as String) as boolean"),
    KIT_METHOD(xlBookLoadUsingTempFileW, Loaded(FileItem, TempItem),
               "LoadUsingTempFile(path as folderitem, TempFile as folderitem) as boolean"),
    KIT_METHOD(xlBookMoveSheetW, Bool(int32_t, int32_t), "MoveSheet(SourceIndex as integer, DestIndex as Integer) as boolean"),
};

// SaveRaw is a hand-written function, as the kit returns its bytes through a pointer and a count;
// the template argument picks the String or MemoryBlock output.
MethodDefinition gMethods[] = {
    KIT_METHOD(xlBookSaveW, Bool(Path), "Save(path as string) as boolean"),
    KIT_METHOD(xlBookSaveW, Bool(PathItem), "Save(path as folderitem) as boolean"),
    KIT_METHOD(xlBookLoadW, Loaded(Path), "Load(path as string) as boolean"),
    KIT_METHOD(xlBookLoadW, Loaded(PathItem), "Load(path as folderitem) as boolean"),
    Method(Fn(&SaveRaw<HostString>), "SaveRaw(byref data as string) as boolean"),
    Method(Fn(&SaveRaw<HostObject>), "SaveRaw(byref data as MemoryBlock) as boolean"),
    KIT_METHOD(xlBookLoadRawW, Loaded(Bytes), "LoadRaw(data as string) as boolean"),
    KIT_METHOD(xlBookLoadRawW, Loaded(BytesBlock), "LoadRaw(data as MemoryBlock) as boolean"),
};

}  // namespace

Records<PropertyDefinition> BookErrorMessageProperty() { return gErrorMessage; }
Records<PropertyDefinition> BookBiffVersionProperty() { return gBiffVersion; }
// The methods come as two blocks since those of book_contents.cpp go between them; a record moved
// from one block to the other changes its place in the class's method array.
Records<MethodDefinition> BookLoadSaveLeadMethods() { return gLeadMethods; }
Records<MethodDefinition> BookLoadSaveMethods() { return gMethods; }
