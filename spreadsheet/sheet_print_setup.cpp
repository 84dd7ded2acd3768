// XLSheetZQV print setup written by hand: GetPrintArea hands the kit its outputs in the kit's order.
#include "sheet_print_setup.h"

HostBoolean HOSTCALL GetPrintArea(HostObject self, int32_t* rowFirst, int32_t* colFirst, int32_t* rowLast,
                                  int32_t* colLast) {
  using Area = Bool(Out<int32_t>, Out<int32_t>, Out<int32_t>, Out<int32_t>);
  return KitMethod<Kit::xlSheetPrintAreaW, Area>::Call(self, rowFirst, rowLast, colFirst, colLast);
}
