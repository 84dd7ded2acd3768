// Content that the kit's functions read but none of them makes: tables, chart sheets and hidden
// names come only from a loaded file. Tests put them in place with these, then save the book.
#pragma once
#include <cstdint>

#include "libxl_api.h"

extern "C" {
int32_t XLAPI xlStandinAddTableW(SheetHandle sheet, const XLChar* name, int32_t rowFirst, int32_t rowLast,
                                 int32_t colFirst, int32_t colLast, int32_t headerRowCount, int32_t totalsRowCount);
int32_t XLAPI xlStandinSetSheetTypeW(SheetHandle sheet, int32_t type);
int32_t XLAPI xlStandinSetNoErrorTextW(BookHandle book, int32_t on);  // xlBookErrorMessageW gives null
int32_t XLAPI xlStandinSetNamedRangeHiddenW(SheetHandle sheet, const XLChar* name, int32_t scopeId, int32_t hidden);
}
