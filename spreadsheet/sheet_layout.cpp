// XLSheetZQV view members written by hand: AddrToRowCol fills its outputs in an order of its own.
#include "sheet_layout.h"

void HOSTCALL AddrToRowCol(HostObject self, HostString addr, int32_t* row, int32_t* col, HostBoolean* rowRelative,
                           HostBoolean* colRelative) {
  *row = *col = 0;
  *rowRelative = *colRelative = 0;
  SheetHandle sheet = CheckedMember<SheetHandle, Kit::xlSheetAddrToRowColW>(self);
  if (!sheet) return;
  StringConverter text(addr);
  int32_t r = 0, c = 0, rowFlag = 0, colFlag = 0;
  KitEntry<Kit::xlSheetAddrToRowColW>()(sheet, text.UTF16(), &r, &c, &rowFlag, &colFlag);
  *colRelative = static_cast<HostBoolean>(colFlag & 0xFF);
  *rowRelative = static_cast<HostBoolean>(rowFlag & 0xFF);
  *row = r;
  *col = c;
}
