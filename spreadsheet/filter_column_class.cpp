// XLFilterColumnZQV: the filter of one column of an auto filter: a list of values, a top-10 filter
// or a custom filter of one or two comparisons.
#include "class_records.h"

namespace {

// The outputs keep what they held when a test raises; after the kit call they are written in
// this order: Op1, Op2, andOp, Value1, Value2.
HostBoolean HOSTCALL GetCustomFilterEx(HostObject self, int32_t* op1, HostString* value1, int32_t* op2,
                                       HostString* value2, HostBoolean* andOp) {
  // A null column ends the call before any output is touched.
  FilterColumnHandle column = CheckedMember<FilterColumnHandle, Kit::xlFilterColumnGetCustomFilterW>(self);
  if (!column) return false;
  // The kit writes to locals because its types differ from the host's: texts need converting and
  // the and-flag is a full integer. Starting from 0 and null gives every output a defined value
  // even if the kit fills none.
  int32_t first = 0, second = 0, both = 0;
  const XLChar* text1 = nullptr;
  const XLChar* text2 = nullptr;
  // The result is held back, not tested, so the outputs are written even when the kit answers 0
  // and the method returns false. Only the low byte of the flag reaches andOp.
  const int32_t result =
      KitEntry<Kit::xlFilterColumnGetCustomFilterW>()(column, &first, &text1, &second, &text2, &both);
  *op1 = first;
  *op2 = second;
  *andOp = static_cast<HostBoolean>(both & 0xFF);
  // No other kit call comes between fetching the two texts and converting them.
  FillTextOutput(value1, text1);
  FillTextOutput(value2, text2);
  return result != 0;
}

// The kit properties here are read-only; the filter is changed through the methods below.
PropertyDefinition gProperties[] = {
    HandleField(),
    OwnerField(),
    KIT_PROPERTY("FilterSize", "Integer", xlFilterColumnFilterSizeW, int32_t),
    KIT_PROPERTY("Index", "Integer", xlFilterColumnIndexW, int32_t),
    KIT_PROPERTY("FilterType", "Integer", xlFilterColumnFilterTypeW, int32_t),
};

// Each C++ signature must agree with the declaration text beside it: void(double, Bool, Bool) goes
// with value as double, top and percent as boolean.
MethodDefinition gMethods[] = {
    Method(Fn(&GetCustomFilterEx),
           "GetCustomFilterEx(byref Op1 as Integer, byref Value1 as String, byref Op2 as "
           "Integer, byref Value2 as String, byref andOp as Boolean) as boolean"),
    KIT_METHOD(xlFilterColumnSetCustomFilterExW, void(int32_t, Text, int32_t, Text, Bool),
               "SetCustomFilterEx(Op1 as Integer, Value1 as String, Op2 as Integer, Value2 as String, andOp as "
               "Boolean = false)"),
    KIT_METHOD(xlFilterColumnSetCustomFilterW, void(int32_t, Text), "SetCustomFilter(Op as Integer, Value as String)"),
    KIT_METHOD(xlFilterColumnGetTop10W, Bool(OutKept<double>, OutKept<Bool>, OutKept<Bool>),
               "GetTop10(byref value as double, byref top as boolean, byref percent as boolean) as boolean"),
    KIT_METHOD(xlFilterColumnSetTop10W, void(double, Bool, Bool),
               "SetTop10(value as double, top as boolean = true, percent as boolean = false)"),
    KIT_METHOD(xlFilterColumnClearW, void(), "Clear"),
    KIT_METHOD(xlFilterColumnAddFilterW, void(Text), "AddFilter(Filter as String)"),
    KIT_METHOD(xlFilterColumnFilterW, Text(int32_t), "Filter(index as integer) as String"),
    PrivateConstructorRecord(),
};

// Two separate groups that both start at 0: Operator values are for Op1 and Op2, Filter values for
// FilterType. They pass to and from the kit untranslated, so they must equal its numbers.
ConstantDefinition gConstants[] = {
    Constant("OperatorEqual = 0"),
    Constant("OperatorGreaterThan = 1"),
    Constant("OperatorGreaterThanOrEqual = 2"),
    Constant("OperatorLessThan = 3"),
    Constant("OperatorLessThanOrEqual = 4"),
    Constant("OperatorNotEqual = 5"),
    Constant("FilterValue = 0"),
    Constant("FilterTop10 = 1"),
    Constant("FilterCustom = 2"),
    Constant("FilterDynamic = 3"),
    Constant("FilterColor = 4"),
    Constant("FilterIcon = 5"),
    Constant("FilterExt = 6"),
    Constant("FilterNotSet = 7"),
};

}  // namespace

// The kind given to the destructor must be the one for this class.
ClassDefinition gFilterColumnClass =
    ClassRecord("XLFilterColumnZQV", sizeof(WrapperData), &WrapperDestructor<WrapperKind::FilterColumn>, gProperties,
                gMethods, gConstants);
