// Instrumentation of the stand-in kit, exported by its full DLL so that module tests bound to
// that DLL can see that calls reached it and that each book was released once.
#pragma once
#include <cstdint>

#include "libxl_api.h"

extern "C" {
int32_t XLAPI xlStandinBooksAlive(void);     // books made and not yet released
int32_t XLAPI xlStandinBooksReleased(void);  // xlBookReleaseW calls so far, a stale handle included
int32_t XLAPI xlStandinCalls(void);          // calls into any kit function so far
int32_t XLAPI xlStandinHandleAlive(const void* handle);  // 1 while the handle names a live kit object
}
