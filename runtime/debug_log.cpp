/*
 * Every writer here formats into one stack buffer in DebugLogFormat and passes the result to
 * OutputDebugStringA. The labelled writers add a fixed prefix and a label to their values, and
 * leave truncation and termination to that one function. The Debugging switch is a single byte
 * shared by its getter, its setter and DebugEnabled(). No writer reads it, so a call made without
 * a check is written even while the switch is off.
 */
#include "debug_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "utf.h"
#include "win.h"

namespace {

constexpr size_t kLineBuffer = 4096;
uint8_t gDebugging = 0;

// Passing nil to %s is undefined in C, so the labels and texts of the writers below go through
// here first.
const char* OrNull(const char* text) { return text ? text : "(null)"; }

}  // namespace

void DebugLogFormat(const char* format, ...) {
  char line[kLineBuffer];
  std::memset(line, 0, sizeof line);
  va_list args;
  va_start(args, format);
  // vsnprintf cuts at the buffer size and keeps the last byte for the terminator. A nil format
  // becomes the empty text, and its arguments are then ignored.
  std::vsnprintf(line, sizeof line, format ? format : "", args);
  va_end(args);
  OutputDebugStringA(line);
}

// The text goes in as an argument and not as the format, so a percent sign in it prints as it
// stands.
void DebugLog(const char* text) { DebugLogFormat("ZQV Debug: %s", OrNull(text)); }
void DebugLogInt64(const char* label, int64_t value) {
  DebugLogFormat("ZQV Debug: %s %lld", OrNull(label), static_cast<long long>(value));
}
void DebugLog7Ints(const char* label, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g) {
  DebugLogFormat("ZQV Debug: %s %d, %d, %d, %d, %d, %d, %d", OrNull(label), a, b, c, d, e, f, g);
}
void DebugLog6Ints(const char* label, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f) {
  DebugLogFormat("ZQV Debug: %s %d, %d, %d, %d, %d, %d", OrNull(label), a, b, c, d, e, f);
}
void DebugLog3Ints(const char* label, int32_t a, int32_t b, int32_t c) {
  DebugLogFormat("ZQV Debug: %s %d, %d, %d", OrNull(label), a, b, c);
}
void DebugLog2Ints(const char* label, int32_t a, int32_t b) { DebugLogFormat("ZQV Debug: %s %d, %d", OrNull(label), a, b); }
void DebugLogInt(const char* label, int32_t value) { DebugLogFormat("ZQV Debug: %s %d", OrNull(label), value); }
void DebugLogUInt(const char* label, uint32_t value) { DebugLogFormat("ZQV Debug: %s %u", OrNull(label), value); }
void DebugLogDouble(const char* label, double value) { DebugLogFormat("ZQV Debug: %s %f", OrNull(label), value); }
void DebugLog2Pointers(const char* label, const void* a, const void* b) {
  DebugLogFormat("ZQV Debug: %s %p, %p", OrNull(label), a, b);
}
void DebugLogPointer(const char* label, const void* pointer) { DebugLogFormat("ZQV Debug: %s %p", OrNull(label), pointer); }
void DebugLog2Texts(const char* label, const char* a, const char* b) {
  DebugLogFormat("ZQV Debug: %s %s, %s", OrNull(label), OrNull(a), OrNull(b));
}
void DebugLogText(const char* label, const char* text) { DebugLogFormat("ZQV Debug: %s %s", OrNull(label), OrNull(text)); }

// The C runtime's %ls reads wchar_t, which is 32 bits on Linux; the text is narrowed here instead,
// as UTF-8, into a stack buffer no longer than a line.
void DebugLogWide(const char* label, const char16_t* text) {
  if (!text) {
    DebugLogText(label, nullptr);
    return;
  }
  char narrow[kLineBuffer];
  // The prefix and label share the final line with this text, so one that nearly fills `narrow` is
  // cut again in DebugLogFormat.
  Utf16ToUtf8(text, narrow, sizeof narrow);
  DebugLogFormat("ZQV Debug: %s %s", OrNull(label), narrow);
}

bool DebugEnabled() { return gDebugging != 0; }
HostBoolean HOSTCALL DebuggingGetter() { return gDebugging; }
// Any nonzero value is stored as 1, so the getter can return the byte unchanged.
void HOSTCALL DebuggingSetter(HostBoolean value) { gDebugging = value ? 1 : 0; }
