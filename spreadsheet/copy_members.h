// The copy members: XLBookZQV.CopyContent (a record block for the book's class record) and the
// three of XLSheetZQV (CopySheet to a book, CopySheet to a sheet, CopyRow), whose records the
// sheet's class record lists.
#pragma once
#include "class_records.h"

Records<MethodDefinition> BookCopyMethods();  // right after the book's constructor

void HOSTCALL CopySheetToBook(HostObject self, HostObject dest, HostObject options);
void HOSTCALL CopySheetToSheet(HostObject self, HostObject dest, HostObject options);
void HOSTCALL CopyRow(HostObject self, HostObject dest, int32_t sourceRow, int32_t destRow, HostObject options);
