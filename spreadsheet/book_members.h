// The members of XLBookZQV that load and save the whole book (on the host thread and on a worker
// thread) and that open a workbook without a book object: record blocks that the book's class
// record places in its arrays, and the raw-save output they share.
#pragma once
#include "class_records.h"

// Load and save on the host thread.
Records<PropertyDefinition> BookErrorMessageProperty();  // right after Handle
Records<PropertyDefinition> BookBiffVersionProperty();   // the last property
Records<MethodDefinition> BookLoadSaveLeadMethods();     // "LoadRawPartially" through MoveSheet, first
Records<MethodDefinition> BookLoadSaveMethods();         // "Save(path as string)" through LoadRaw, before the constructor

// The MT members, which close the method array.
Records<MethodDefinition> BookWorkerThreadMethods();

// Load2, LoadRaw2, LibVersion, LibVersionNumber, available: shared methods after LoadError.
Records<MethodDefinition> BookOpenSharedMethods();

// The byref output of a raw save, as a String of unknown encoding or as a MemoryBlock: released and
// set nil before the handle test, filled with a copy of the kit's bytes after the save (nil for none).
inline void ClearRawOutput(HostString* slot) { ClearStringSlot(slot); }
inline void ClearRawOutput(HostObject* slot) { ClearObjectSlot(slot); }
inline void FillRawOutput(HostString* slot, const char* bytes, uint32_t count) {
  ClearStringSlot(slot);
  *slot = REALBuildUnicodeString(bytes, static_cast<int64_t>(count), kREALTextEncodingUnknown);
}
inline void FillRawOutput(HostObject* slot, const char* bytes, uint32_t count) {
  ClearObjectSlot(slot);
  *slot = REALBuildMemoryblock(bytes, static_cast<int64_t>(count));
}
