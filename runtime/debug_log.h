// The debug log: one line per call through OutputDebugStringA, at most 4095 characters. The family
// never tests the Debugging switch; callers do (DebugEnabled()).
#pragma once
#include <cstdint>

#include "plugin_api.h"

void DebugLogFormat(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

void DebugLog(const char* text);
void DebugLogInt64(const char* label, int64_t value);
void DebugLog7Ints(const char* label, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g);
void DebugLog6Ints(const char* label, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f);
void DebugLog3Ints(const char* label, int32_t a, int32_t b, int32_t c);
void DebugLog2Ints(const char* label, int32_t a, int32_t b);
void DebugLogInt(const char* label, int32_t value);
void DebugLogUInt(const char* label, uint32_t value);
void DebugLogDouble(const char* label, double value);
void DebugLog2Pointers(const char* label, const void* a, const void* b);
void DebugLogPointer(const char* label, const void* pointer);
void DebugLog2Texts(const char* label, const char* a, const char* b);
void DebugLogText(const char* label, const char* text);
void DebugLogWide(const char* label, const char16_t* text);

// The process-wide Debugging switch, and its shared property functions.
bool DebugEnabled();
HostBoolean HOSTCALL DebuggingGetter();
void HOSTCALL DebuggingSetter(HostBoolean value);
