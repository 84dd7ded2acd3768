// XLSheetZQV members for named ranges, hyperlinks and the auto filter that are more than one record line.
#include "sheet_structure.h"

using RangeOut = Out<int32_t>;

// Any scope, and no hidden flag asked for.
HostBoolean HOSTCALL GetNamedRangeAnyScope(HostObject self, HostString name, int32_t* rowFirst, int32_t* rowLast,
                                           int32_t* colFirst, int32_t* colLast) {
  constexpr int32_t kScopeUndefined = -2;
  return KitMethod<Kit::xlSheetGetNamedRangeW, Bool(Text, RangeOut, RangeOut, RangeOut, RangeOut, int32_t,
                                                    NoOut<int32_t>)>::Call(self, name, rowFirst, rowLast, colFirst,
                                                                           colLast, kScopeUndefined, nullptr);
}

HostString HOSTCALL NamedRangeWithoutScope(HostObject self, int32_t index, int32_t* rowFirst, int32_t* rowLast,
                                           int32_t* colFirst, int32_t* colLast) {
  return KitMethod<Kit::xlSheetNamedRangeW, Text(int32_t, RangeOut, RangeOut, RangeOut, RangeOut, NoOut<int32_t>,
                                                 NoOut<int32_t>)>::Call(self, index, rowFirst, rowLast, colFirst,
                                                                        colLast, nullptr, nullptr);
}

// The outputs keep what they held when a test raises. With Debugging on, the target and the four
// values go to the log before they are handed over.
HostString HOSTCALL Hyperlink(HostObject self, int32_t index, int32_t* rowFirst, int32_t* rowLast, int32_t* colFirst,
                              int32_t* colLast) {
  SheetHandle sheet = CheckedMember<SheetHandle, Kit::xlSheetHyperlinkW>(self);
  if (!sheet) return nullptr;
  int32_t rf = 0, rl = 0, cf = 0, cl = 0;
  const XLChar* target = KitEntry<Kit::xlSheetHyperlinkW>()(sheet, index, &rf, &rl, &cf, &cl);
  if (DebugEnabled()) {
    DebugLogWide("result", target);
    DebugLogInt("rf", rf);
    DebugLogInt("cf", cf);
    DebugLogInt("rl", rl);
    DebugLogInt("cl", cl);
  }
  *rowFirst = rf;
  *rowLast = rl;
  *colFirst = cf;
  *colLast = cl;
  return UnicodeCString2RB(target);
}

// The kit frees the sheet's auto filter and its columns: the objects that stand for them go stale,
// whatever the kit answers, so that none of them hands a freed handle to the kit.
void HOSTCALL RemoveFilter(HostObject self) {
  SheetHandle sheet = CheckedMember<SheetHandle, Kit::xlSheetRemoveFilterW>(self);
  if (!sheet) return;
  KitEntry<Kit::xlSheetRemoveFilterW>()(sheet);
  ForgetAutoFilter(sheet);
}
