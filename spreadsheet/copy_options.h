// The switches of one copy (XLCopyOptionsZQV's record) and how a copy member finds them.
#pragma once
#include <cstdint>

#include "plugin_api.h"

// Eleven one-byte flags, 0 or 1, all set after construction.
struct CopyOptions {
  uint8_t copyPicture, copyMerge, copyNamedRanges, copyPrintArea, copyPrintRepeat, copyPrintFit, copyHorPageBreak,
      copyComments, copyFormat, copyRowHidden, copyColHidden;
  CopyOptions();  // writes its debug line while Debugging is on
};
static_assert(sizeof(CopyOptions) == 11, "eleven one-byte flags");

// The instance data of XLCopyOptionsZQV: its own record, nil when that could not be made.
struct CopyOptionsData {
  CopyOptions* options;
};

// The record of an XLCopyOptionsZQV object; nil for a nil object or one without a record.
CopyOptions* CopyOptionsOf(HostObject object);
