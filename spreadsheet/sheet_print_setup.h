// The print-setup member of XLSheetZQV that is more than one record line.
#pragma once
#include "member_pattern.h"

// "GetPrintArea(byref rowFirst, byref colFirst, byref rowLast, byref colLast)": the kit takes its
// outputs as first row, last row, first column, last column; they are filled in declared order.
HostBoolean HOSTCALL GetPrintArea(HostObject self, int32_t* rowFirst, int32_t* colFirst, int32_t* rowLast,
                                  int32_t* colLast);
