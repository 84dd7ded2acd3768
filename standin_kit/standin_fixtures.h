// Content that the kit's functions read but none of them makes: tables, chart sheets and hidden
// names come only from a loaded file. Tests put them in place with these, then save the book.
// And state that the kit keeps but no kit function reads back, for tests to look at.
#pragma once
#include <cstdint>

#include "libxl_api.h"

extern "C" {
int32_t XLAPI xlStandinAddTableW(SheetHandle sheet, const XLChar* name, int32_t rowFirst, int32_t rowLast,
                                 int32_t colFirst, int32_t colLast, int32_t headerRowCount, int32_t totalsRowCount);
int32_t XLAPI xlStandinSetSheetTypeW(SheetHandle sheet, int32_t type);
int32_t XLAPI xlStandinSetNoErrorTextW(BookHandle book, int32_t on);  // xlBookErrorMessageW gives null
int32_t XLAPI xlStandinSetNamedRangeHiddenW(SheetHandle sheet, const XLChar* name, int32_t scopeId, int32_t hidden);
// The auto-fit area as set (-1 as a last row or column: to the end); 0 when none is set.
int32_t XLAPI xlStandinAutoFitAreaW(SheetHandle sheet, int32_t* rowFirst, int32_t* colFirst, int32_t* rowLast,
                                    int32_t* colLast);
// A row's (row 1) or column's (row 0) own format and outline level; 0 when it has no settings.
int32_t XLAPI xlStandinLineW(SheetHandle sheet, int32_t row, int32_t index, FormatHandle* format, int32_t* level);
// A line for each validation, ignored error, the tab colour and the protection (with the hash of
// its password): what tests compare, since no kit function reads these back.
const XLChar* XLAPI xlStandinDescribeSheetW(SheetHandle sheet);
}
