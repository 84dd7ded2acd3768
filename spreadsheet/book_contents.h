// The members of XLBookZQV that work on what a book holds (sheets, formats, fonts, pictures,
// colours, dates, settings): record blocks that the book's class record places in its arrays.
#pragma once
#include "class_records.h"

Records<PropertyDefinition> BookContentProperties();  // between ErrorMessage and BiffVersion
Records<MethodDefinition> BookContentMethods();       // between MoveSheet and "Save(path as string) as boolean"
Records<ConstantDefinition> BookConstants();

// "PackDate(d as date) as double" and "UnpackDate(Value as double) as date"; the sheet's date
// members call them with the sheet's book in place of the instance.
double HOSTCALL PackDateMember(HostObject book, HostObject date);
HostObject HOSTCALL UnpackDateMember(HostObject book, double value);

// PackDateMember's work: false when one of its tests raised (number is then 0.0), so that a caller
// can tell a refused date from the kit's own result.
bool PackHostDate(HostObject book, HostObject date, double& number);
