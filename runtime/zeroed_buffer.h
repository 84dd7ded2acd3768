// Zeroed blocks from the global heap: the runtime's own buffers (paths, messages, converted text).
#pragma once
#include <cstdint>

// Largest block the runtime asks for; anything bigger, and anything below 1 byte, is refused.
constexpr int64_t kMaxZeroedBuffer = 0x7FFFFFFF;

// A zeroed block of `size` bytes, or nil when the size is out of range or the heap refuses.
// Callers compute the size in 64 bits, so an overflowing product is refused here, not wrapped.
void* NewZeroedBuffer(int64_t size);
void DisposeBuffer(void* block);
