// Host Strings and MemoryBlocks made from native text and bytes. Every String or MemoryBlock
// returned is one reference owned by the caller.
#pragma once
#include <cstdint>

#include "plugin_api.h"

// Largest String built here is below 2^31 bytes; largest MemoryBlock below 0x7FFFFFFF.
constexpr int64_t kStringCountLimit = int64_t(1) << 31;
constexpr int64_t kMemoryBlockSizeLimit = 0x7FFFFFFF;

// A String of `count` bytes in `encoding`; UTF-16 and UTF-32 come back as UTF-8. Nil for nil bytes,
// a count of 0 or less, or 2^31 and up. Anything thrown inside is turned into a host exception.
HostString REALBuildUnicodeString(const void* bytes, int64_t count, uint32_t encoding);
HostString REALBuildUnicodeStringUTF16(const void* bytes, int64_t count);
HostString REALBuildUnicodeStringUTF32(const void* bytes, int64_t count);

// The handler REALBuildUnicodeString runs its work inside: a C++ exception thrown by `body` is
// logged, raised as the matching host exception, and gives nil.
HostString CatchIntoHostException(HostString (*body)(void* context), void* context);

// Writes the UTF-16 form of `count` code points and a 0 unit; `out` needs room for 2 x count + 1
// units. Lone surrogates are dropped, code points above 0x10FFFF become U+FFFD. Returns the units
// written before the 0.
int64_t UTF32ToUTF16(char16_t* out, const uint32_t* in, int64_t count);

bool IsAsciiText(const void* bytes, int64_t count);
void CheckAsciiText(int64_t count, const void* bytes, uint32_t encoding);  // debug line only

HostString CString2RB(const char* text, uint32_t encoding);
HostString UnicodeCString2RB(const char16_t* text);

HostObject REALNewMemoryBlock(int64_t size);
// A new MemoryBlock holding a copy of the bytes; raises OutOfMemoryException when none can be had.
HostObject REALBuildMemoryblock(const void* bytes, int64_t size);
void* MemoryBlockData(HostObject memoryBlock);
int32_t MemoryBlockSize(HostObject memoryBlock);
