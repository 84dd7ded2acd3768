/*
 * Exceptions are raised in layers: the named helpers fix a class, RaiseHostExceptionText builds
 * the message String, and RaiseHostException creates, fills and raises the instance. Raising
 * returns normally to the C++ code, so the cleanup after it still runs. The two Clear functions do
 * the releasing for the slot holders, one of which guards the message buffer here.
 */
#include "host_exceptions.h"

#include <cstdio>
#include <cstring>

#include "host_api.h"
#include "host_strings.h"
#include "zeroed_buffer.h"

namespace {

// limit - 1 without overflow at the bottom of the range.
int64_t WrappingDecrement(int64_t v) { return static_cast<int64_t>(static_cast<uint64_t>(v) - 1u); }

}  // namespace

void RaiseHostException(const char* className, HostString message, int32_t errorNumber) {
  HostObject exception = PluginNewInstance(className);
  if (!exception) exception = PluginNewInstance("RuntimeException");
  if (!exception) return;
  REALSetPropValueString(exception, "Message", message);
  REALSetPropValueInteger(exception, "ErrorNumber", errorNumber);
  RuntimeRaiseException(exception);
  REALUnlockObject(exception);  // the host holds it from here on
}

void RaiseHostExceptionText(const char* className, const char* message) {
  // A nil and an empty message both end as a nil String, because REALBuildUnicodeString builds
  // nothing from 0 bytes.
  HostString text = message ? REALBuildUnicodeString(message, std::strlen(message), kREALTextEncodingUTF8) : nullptr;
  RaiseHostException(className, text, 0);
  // RaiseHostException does not release the message, so the reference made above is given back
  // here.
  if (text) REALUnlockString(text);
}

void RaiseNilObjectException(const char* message) { RaiseHostExceptionText("NilObjectException", message); }
void RaiseFunctionNotFoundException(const char* message) {
  RaiseHostExceptionText("FunctionNotFoundException", message);
}
void RaiseRuntimeException(const char* message) { RaiseHostExceptionText("RuntimeException", message); }
void RaiseOutOfBoundsException(const char* message) { RaiseHostExceptionText("OutOfBoundsException", message); }
void RaiseOutOfBoundsText(const char* message) { RaiseHostExceptionText("OutOfBoundsException", message); }

void RaiseParameterOutOfBounds(int64_t value, int64_t minimum, int64_t limit, const char* parameterName,
                               const char* methodName) {
  const char* parameter = parameterName ? parameterName : "?";
  const char* method = methodName ? methodName : "";
  // 200 bytes cover the fixed words and three 64-bit numbers.
  const int64_t size = static_cast<int64_t>(std::strlen(parameter)) + static_cast<int64_t>(std::strlen(method)) + 200;
  // Without a buffer the exception is still raised, with a short fixed text in place of the worded
  // range.
  BufferSlot buffer(NewZeroedBuffer(size));
  if (!buffer.block) {
    RaiseOutOfBoundsText("Out of Bounds");
    return;
  }
  char* text = static_cast<char*>(buffer.block);
  // The exclusive limit is printed as the last allowed value. With value 12, minimum 0, limit 10,
  // parameter "index" and method "Foo" the text is "The parameter index to method Foo is too big.
  // Range is 0 to 9, but value is 12."
  std::snprintf(text, static_cast<size_t>(size),
                "The parameter %s %s%s is too %s. Range is %lld to %lld, but value is %lld.", parameter,
                *method ? "to method " : "", method, value < minimum ? "small" : "big",
                static_cast<long long>(minimum), static_cast<long long>(WrappingDecrement(limit)),
                static_cast<long long>(value));
  RaiseOutOfBoundsText(text);
}

// The slot is nil after the release, so a holder's destructor that runs after an early clear
// releases nothing twice.
void ClearBufferSlot(void** slot) {
  if (!slot) return;
  if (*slot) DisposeBuffer(*slot);
  *slot = nullptr;
}

void ClearObjectSlot(HostObject* slot) {
  if (!slot) return;
  if (*slot) REALUnlockObject(*slot);
  *slot = nullptr;
}
