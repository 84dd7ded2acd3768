// The members of XLBookZQV that load and save the whole book (on the host thread and on a worker
// thread) and that open a workbook without a book object: record blocks that the book's class
// record places in its arrays.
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
