/*
 * Hands out zeroed blocks of fixed global memory, where handle and pointer are the same value.
 */
#include "zeroed_buffer.h"

#include "win.h"

void* NewZeroedBuffer(int64_t size) {
  if (size < 1 || size > kMaxZeroedBuffer) return nullptr;
  return GlobalAlloc(GPTR, static_cast<SIZE_T>(size));
}

void DisposeBuffer(void* block) {
  if (block) GlobalFree(block);
}
