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
    {"", "", "", nullptr},  // none known; an entry with a nil reason matches nothing
};
