// XLSheetZQV members for what a sheet holds besides cells that are more than one record line: the
// data validations (whose range the kit takes in another order), the forms of GetNamedRange and
// NamedRange without scope or hidden, Hyperlink with its debug lines, and RemoveFilter.
#pragma once
#include "member_pattern.h"

// The host gives the range as rowFirst, colFirst, rowLast, colLast; the kit takes first row, last
// row, first column, last column.
template <Kit k, class Value, class... Long>
void HOSTCALL AddValidation(HostObject self, int32_t type, int32_t op, int32_t rowFirst, int32_t colFirst,
                            int32_t rowLast, int32_t colLast, typename ArgOf<Value>::Host value1,
                            typename ArgOf<Value>::Host value2, typename ArgOf<Long>::Host... rest) {
  KitMethod<k, void(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, Value, Value, Long...)>::Call(
      self, type, op, rowFirst, rowLast, colFirst, colLast, value1, value2, rest...);
}
// The long forms add allowBlank, hideDropDown, showInputMessage, showErrorMessage, the four message
// texts (null when empty) and errorStyle.
template <Kit k, class Value>
constexpr auto AddValidationEx =
    &AddValidation<k, Value, Bool, Bool, Bool, Bool, TextOrNil, TextOrNil, TextOrNil, TextOrNil, int32_t>;

HostBoolean HOSTCALL GetNamedRangeAnyScope(HostObject self, HostString name, int32_t* rowFirst, int32_t* rowLast,
                                           int32_t* colFirst, int32_t* colLast);
HostString HOSTCALL NamedRangeWithoutScope(HostObject self, int32_t index, int32_t* rowFirst, int32_t* rowLast,
                                           int32_t* colFirst, int32_t* colLast);
HostString HOSTCALL Hyperlink(HostObject self, int32_t index, int32_t* rowFirst, int32_t* rowLast, int32_t* colFirst,
                              int32_t* colLast);
void HOSTCALL RemoveFilter(HostObject self);
