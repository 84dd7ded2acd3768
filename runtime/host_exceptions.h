// Raising host exceptions by class name. After raising, the caller returns its neutral value at
// once; the host delivers the exception when the member returns.
#pragma once
#include <cstdint>

#include "plugin_api.h"

// Makes an instance of `className` (RuntimeException when the host cannot make that class; nothing
// when it cannot make either), sets Message and ErrorNumber and raises it.
void RaiseHostException(const char* className, HostString message, int32_t errorNumber);
// The same with a UTF-8 C text (nil: a nil Message) and error number 0.
void RaiseHostExceptionText(const char* className, const char* message);

void RaiseNilObjectException(const char* message);
void RaiseFunctionNotFoundException(const char* message);
void RaiseRuntimeException(const char* message);
void RaiseOutOfBoundsException(const char* message);
void RaiseOutOfBoundsText(const char* message);

// Raises OutOfBoundsException worded from the range: call it after finding `value` below `minimum`
// or not below `limit` (exclusive). Nil names print as "?" and as nothing.
void RaiseParameterOutOfBounds(int64_t value, int64_t minimum, int64_t limit, const char* parameterName,
                               const char* methodName);

// Release what a slot holds and set it nil; a nil slot is left alone.
void ClearBufferSlot(void** slot);      // a NewZeroedBuffer block
void ClearObjectSlot(HostObject* slot);  // one reference to a host object

// Function-local holders whose release runs on every way out, exceptions included.
struct BufferSlot {
  void* block = nullptr;
  BufferSlot() = default;
  explicit BufferSlot(void* b) : block(b) {}
  BufferSlot(const BufferSlot&) = delete;
  BufferSlot& operator=(const BufferSlot&) = delete;
  ~BufferSlot() { ClearBufferSlot(&block); }
};

struct ObjectSlot {
  HostObject object = nullptr;
  ObjectSlot() = default;
  explicit ObjectSlot(HostObject o) : object(o) {}
  ObjectSlot(const ObjectSlot&) = delete;
  ObjectSlot& operator=(const ObjectSlot&) = delete;
  ~ObjectSlot() { ClearObjectSlot(&object); }
  HostObject release() {
    HostObject o = object;
    object = nullptr;
    return o;
  }
};
