// The view member of XLSheetZQV that is more than one record line.
#pragma once
#include "member_pattern.h"

// "AddrToRowCol(addr, byref row, byref col, byref rowRelative, byref colRelative)": the outputs are
// filled as colRelative, rowRelative, row, col.
void HOSTCALL AddrToRowCol(HostObject self, HostString addr, int32_t* row, int32_t* col, HostBoolean* rowRelative,
                           HostBoolean* colRelative);
