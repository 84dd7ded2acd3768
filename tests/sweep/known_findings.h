// Faults the sweep finds that are being mended elsewhere. A finding matches an entry when its
// member, its mode and what went wrong each contain the entry's texts; a match is printed and
// does not fail the sweep. An entry whose `what` is "crash" names cases that take the process
// down: the sweep counts them as known without running them. Empty this table as the mends land.
#pragma once

struct KnownFinding {
  const char* member;  // part of "Class.declaration" ("" matches any)
  const char* mode;    // part of the mode name ("" matches any)
  const char* what;    // part of the finding's text ("" matches any)
  const char* reason;
  const char* args = "";  // part of the arguments' description, for "crash" entries
};

inline const KnownFinding kKnownFindings[] = {
    {"XLBookZQV.CustomNumFormat(", "", "crash",
     "the stand-in kit's xlBookCustomNumFormatW overflows near INT_MIN (a sanitizer abort)", "INT_MIN"},
    {"XLBookZQV.Constructor", "re-entry", "crash",
     "the book Constructor called while its book is busy releases the kit book under the worker"},
    {"XLBookZQV.Constructor", "", "holds a handle its kit object has left",
     "the book Constructor called again on a book with objects leaves them with stale handles"},
    {"XLBookZQV.Constructor", "re-entry", "did not refuse", "the book Constructor called while busy does not refuse"},
    {"XLBookZQV.Load2(", "", "host error", "Load2 with the same String for a by-value and a byref argument"},
    {"XLBookZQV.LoadRaw2(", "", "host error", "LoadRaw2 with the same String for a by-value and a byref argument"},
    {"XLBookZQV.SaveRaw", "", "OutOfMemoryException \"Failed to allocate a memoryblock",
     "SaveRaw/SaveRawMT into a MemoryBlock return true after OutOfMemoryException"},
    {"XLBookZQV.DelSheet", "xlBookGetSheetW empty", "holds a handle",
     "DelSheet with empty xlBookGetSheetW cannot tell which sheet objects went stale"},
};
