// XLSheetZQV print setup written by hand: GetPrintArea hands the kit its outputs in the kit's order
// and fills them in its own.
#include "sheet_print_setup.h"

HostBoolean HOSTCALL GetPrintArea(HostObject self, int32_t* rowFirst, int32_t* colFirst, int32_t* rowLast,
                                  int32_t* colLast) {
  *rowFirst = *colFirst = *rowLast = *colLast = 0;
  SheetHandle sheet = CheckedMember<SheetHandle, Kit::xlSheetPrintAreaW>(self);
  if (!sheet) return false;
  int32_t rf = 0, rl = 0, cf = 0, cl = 0;
  const int32_t result = KitEntry<Kit::xlSheetPrintAreaW>()(sheet, &rf, &rl, &cf, &cl);
  *rowFirst = rf;
  *colFirst = cf;
  *rowLast = rl;
  *colLast = cl;
  return result != 0;
}
