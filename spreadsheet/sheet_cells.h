// The cell members of XLSheetZQV that are more than one record line: the plain read forms, the date
// members that convert through the sheet's book, ReadString with its debug lines and the CellFormat
// assigns form.
#pragma once
#include <cstddef>

#include "member_pattern.h"

using NoFormat = NoOut<FormatHandle>;  // the read forms without a byref format: a null format pointer

// "ReadX(row as integer, col as integer)": the byref form's member without the format.
template <Kit k, class R>
typename ResultOf<R>::Host HOSTCALL ReadWithoutFormat(HostObject self, int32_t row, int32_t col) {
  return KitMethod<k, R(int32_t, int32_t, NoFormat)>::Call(self, row, col, nullptr);
}

HostObject HOSTCALL ReadDateWithFormat(HostObject self, int32_t row, int32_t col, HostObject* format);
HostObject HOSTCALL ReadDate(HostObject self, int32_t row, int32_t col);
HostBoolean HOSTCALL WriteDate(HostObject self, int32_t row, int32_t col, HostObject date, HostObject format);
HostString HOSTCALL ReadStringWithFormat(HostObject self, int32_t row, int32_t col, HostObject* format);
HostString HOSTCALL ReadString(HostObject self, int32_t row, int32_t col);
void HOSTCALL SetCellFormat(HostObject self, int32_t row, int32_t col, HostObject format);
