/*
 * Raw bytes become host Strings and MemoryBlocks here. REALBuildUnicodeString checks the count and
 * lets an encoding table choose the builder; UTF-16 and UTF-32 input ends as a UTF-8 String, other
 * encodings keep their bytes and get a tag. On older hosts UTF-32 is first converted to UTF-16 and
 * then takes that road. String building through the Catching handler turns C++ exceptions into
 * host exceptions with a nil result, and the host version decides between newer entry points and
 * the work done by hand.
 */
#include "host_strings.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <typeinfo>

#include "debug_log.h"
#include "host_api.h"
#include "host_exceptions.h"
#include "plugin_main.h"
#include "zeroed_buffer.h"

namespace {

// From each of these versions on, the host's newer entry point is used; below it the code tags,
// converts or reads the record itself.
constexpr double kHostWithUTF16Builder = 2012.0;
constexpr double kHostWithUTF32Builder = 2013.0;
constexpr double kHostWithMemoryBlockAccessors = 2017.0;
// Below this many code points the older UTF-32 path converts on the stack.
constexpr int64_t kStackCodePoints = 200;

// What the handler does with each kind of C++ exception, most derived first. A nil message
// means the exception's own text.
enum class Caught { BadAlloc, Range, OutOfRange, Overflow, Underflow, Logic, Runtime, BadCast, Other, Unnamed };
// The label goes to the debug log, className names the host exception to raise.
struct CaughtRow {
  const char* label;
  const char* className;
  const char* message;
};
// Indexed by the Caught value, so the rows must stay in the enum's order. A std::range_error gives
// Caught::Range, which is 1, and so the second row and an OutOfBoundsException.
const CaughtRow kCaughtRows[] = {
    {"C++ Out Of Memory Exception", "OutOfMemoryException", "Failed to allocate memory."},
    {"C++ Out of Bounds Exception", "OutOfBoundsException", nullptr},
    {"C++ Out of Range Exception: ", "OutOfBoundsException", nullptr},
    {"C++ Overflow Exception: ", "OutOfBoundsException", nullptr},
    {"C++ Underflow Exception: ", "OutOfBoundsException", nullptr},
    {"C++ Logic Error Exception: ", "RuntimeException", nullptr},
    {"C++ Runtime Exception: ", "RuntimeException", nullptr},
    {"C++ Illegal Cast Exception: ", "IllegalCastException", nullptr},
    {"C++ Exception: ", "RuntimeException", nullptr},
    {"Unnamed C++ Exception.", "RuntimeException", "Sorry, but there was an unnamed C++ Exception."},
};

// Sorts the exception being handled into its row; `what` and `type` describe it.
Caught ClassifyCurrentException(const char** what, const char** type) {
  try {
    // Rethrows the exception being handled so that its type can be matched below. This needs an
    // active handler: with none, a bare throw ends the process. The text that `what` receives
    // belongs to the exception object, which the outer handler keeps alive.
    throw;
  } catch (const std::bad_alloc& e) {
    *what = e.what();
    return Caught::BadAlloc;
  } catch (const std::range_error& e) {
    *what = e.what();
    return Caught::Range;
  } catch (const std::out_of_range& e) {
    *what = e.what();
    return Caught::OutOfRange;
  } catch (const std::overflow_error& e) {
    *what = e.what();
    return Caught::Overflow;
  } catch (const std::underflow_error& e) {
    *what = e.what();
    return Caught::Underflow;
  } catch (const std::logic_error& e) {
    *what = e.what();
    // Takes the logic errors not matched above, such as std::invalid_argument. std::out_of_range
    // derives from logic_error, so its clause has to come earlier.
    return Caught::Logic;
  } catch (const std::runtime_error& e) {
    *what = e.what();
    // The range, overflow and underflow errors derive from runtime_error, so this clause must stay
    // after theirs or they would lose their OutOfBoundsException.
    return Caught::Runtime;
  } catch (const std::bad_cast& e) {
    *what = e.what();
    return Caught::BadCast;
  } catch (const std::exception& e) {
    *what = e.what();
    *type = typeid(e).name();
    return Caught::Other;
  } catch (...) {
    // Here `what` stays nil, which is why the Unnamed row carries a message of its own.
    return Caught::Unnamed;
  }
}

void ReportCurrentException() {
  const char* what = nullptr;
  const char* type = nullptr;
  const Caught kind = ClassifyCurrentException(&what, &type);
  const CaughtRow& row = kCaughtRows[static_cast<int>(kind)];
  if (DebugEnabled()) {
    if (kind == Caught::Other)
      DebugLog2Texts(row.label, type, what);
    else if (kind == Caught::Unnamed)
      DebugLog(row.label);
    else
      DebugLogText(row.label, what);
  }
  // A fixed message wins over the exception's own text. For std::bad_alloc the log shows what(),
  // while the host exception says "Failed to allocate memory."
  RaiseHostExceptionText(row.className, row.message ? row.message : what);
}

// A String of the bytes as they are, tagged; nil when the host builds none.
HostString TaggedBytes(const void* bytes, int64_t count, uint32_t encoding) {
  // The cast to 32 bits relies on an earlier count check; on the way through
  // REALBuildUnicodeString that is Buildable.
  HostString s = REALBuildString(bytes, static_cast<int32_t>(count));
  if (s) REALSetStringEncoding(s, encoding);
  return s;
}

// The UTF-8 form of `s`, giving up the caller's reference to `s`.
HostString ConvertedToUTF8(HostString s) {
  if (!s) return nullptr;
  // The conversion gives a separate String, so the source reference is given back whether or not
  // the conversion worked.
  HostString utf8 = REALConvertString(s, kREALTextEncodingUTF8);
  REALUnlockString(s);
  return utf8;
}

// Unlike Buildable, this accepts a count of 0. UTF-32 input made only of lone surrogates converts
// to 0 units and still reaches the UTF-16 builder.
bool ValidCount(const void* bytes, int64_t count) { return bytes && count >= 0 && count < kStringCountLimit; }

// How each host encoding is built.
enum class Build { UTF16, UTF32, Tagged, AsciiWhenAscii };
struct EncodingRow {
  uint32_t encoding;
  Build build;
};
const EncodingRow kEncodingRows[] = {
    {kREALTextEncodingUTF16, Build::UTF16},
    {kREALTextEncodingUTF32, Build::UTF32},
    {kREALTextEncodingUTF8, Build::Tagged},
    {kREALTextEncodingASCII, Build::Tagged},
    {kREALTextEncodingMacRoman, Build::AsciiWhenAscii},
    {kREALTextEncodingISOLatin1, Build::AsciiWhenAscii},
    {kREALTextEncodingWindowsLatin1, Build::AsciiWhenAscii},
    {kREALTextEncodingUnknown, Build::AsciiWhenAscii},
};

// Carries the three arguments through the single context pointer of CatchIntoHostException. It
// lives on the caller's stack, which is enough because the body runs before that call returns.
struct BuildRequest {
  const void* bytes;
  int64_t count;
  uint32_t encoding;
};

HostString BuildByEncoding(void* context) {
  const BuildRequest& r = *static_cast<const BuildRequest*>(context);
  for (const EncodingRow& row : kEncodingRows) {
    if (row.encoding != r.encoding) continue;
    switch (row.build) {
      case Build::UTF16:
        return REALBuildUnicodeStringUTF16(r.bytes, r.count);
      case Build::UTF32:
        return REALBuildUnicodeStringUTF32(r.bytes, r.count);
      case Build::Tagged:
        return TaggedBytes(r.bytes, r.count, r.encoding);
      case Build::AsciiWhenAscii:
        // Bytes up to 0x7F mean the same in ASCII and in these Latin and Roman encodings, so pure
        // ASCII text gets the ASCII tag. "café" in ISO Latin 1 holds the byte 0xE9 and keeps its
        // own tag.
        return TaggedBytes(r.bytes, r.count, IsAsciiText(r.bytes, r.count) ? kREALTextEncodingASCII : r.encoding);
    }
  }
  if (DebugEnabled()) DebugLogUInt("Unknown encoding in REALBuildUnicodeString", r.encoding);
  // An encoding outside the table is not refused: the bytes are kept and tagged with the number
  // the caller gave.
  return TaggedBytes(r.bytes, r.count, r.encoding);
}

// Whether bytes of this count can become a host String: nothing to build gives nil quietly, a
// count past the host's limit with a debug line.
bool Buildable(const void* bytes, int64_t count) {
  if (!bytes || count <= 0) return false;
  if (count < kStringCountLimit) return true;
  if (DebugEnabled()) DebugLog("Count too big for REALBuildUnicodeString.");
  return false;
}

// Runs `body`; what it throws becomes a host exception and a nil result.
template <class Body>
HostString Catching(Body&& body) {
  try {
    return body();
  } catch (...) {
    // Must be called inside the handler, because the classification rethrows the current
    // exception.
    ReportCurrentException();
    return nullptr;
  }
}

}  // namespace

// A nil result can mean that the body returned nil or that it threw; only in the second case is a
// host exception raised here.
HostString CatchIntoHostException(HostString (*body)(void* context), void* context) {
  return Catching([&] { return body(context); });
}

HostString REALBuildUnicodeString(const void* bytes, int64_t count, uint32_t encoding) {
  if (!Buildable(bytes, count)) return nullptr;
  BuildRequest request{bytes, count, encoding};
  return CatchIntoHostException(BuildByEncoding, &request);
}

// The count is in bytes, not in UTF-16 units.
HostString REALBuildUnicodeStringUTF16(const void* bytes, int64_t count) {
  if (!ValidCount(bytes, count)) return nullptr;
  if (HostVersion() >= kHostWithUTF16Builder)
    return ConvertedToUTF8(REALBuildStringWithEncoding(bytes, static_cast<int32_t>(count), kREALTextEncodingUTF16));
  HostString s = REALBuildString(bytes, static_cast<int32_t>(count));
  if (!s) {
    if (DebugEnabled()) DebugLog("Out of memory in REALBuildUnicodeStringUTF16.");
    return nullptr;
  }
  // The tag has to be set before the conversion, which is given only the String and the target
  // encoding and so learns the source encoding from the tag.
  REALSetStringEncoding(s, kREALTextEncodingUTF16);
  return ConvertedToUTF8(s);
}

HostString REALBuildUnicodeStringUTF32(const void* bytes, int64_t count) {
  if (!ValidCount(bytes, count)) return nullptr;
  if (HostVersion() >= kHostWithUTF32Builder)
    return ConvertedToUTF8(REALBuildStringWithEncoding(bytes, static_cast<int32_t>(count), kREALTextEncodingUTF32));

  // Older hosts: convert here. Every code point may become a surrogate pair, plus the 0 unit.
  const int64_t n = count / 4;
  const int64_t units = 2 * n + 1;
  char16_t onStack[2 * (kStackCodePoints - 1) + 1];
  BufferSlot block;
  char16_t* out = onStack;
  // The largest count that stays on the stack is 199, which needs 2 * 199 + 1 = 399 units, exactly
  // the size of the array. A count of 200 takes the heap block.
  if (n >= kStackCodePoints) {
    block.block = NewZeroedBuffer(units * static_cast<int64_t>(sizeof(char16_t)));
    if (!block.block) {
      if (DebugEnabled()) DebugLog("Out of memory in REALBuildUnicodeStringUTF32.");
      return nullptr;
    }
    out = static_cast<char16_t*>(block.block);
  }
  // `written` leaves out the closing 0 and counts units, hence the factor 2 for bytes. The heap
  // block is released only after the String has been built from it.
  const int64_t written = UTF32ToUTF16(out, static_cast<const uint32_t*>(bytes), n);
  return REALBuildUnicodeStringUTF16(out, 2 * written);
}

// `out` must have room for 2 * count + 1 units. Code points are read in the machine's byte order,
// and the result is the number of units without the closing 0.
int64_t UTF32ToUTF16(char16_t* out, const uint32_t* in, int64_t count) {
  int64_t w = 0;
  for (int64_t i = 0; i < count; ++i) {
    uint32_t c;
    std::memcpy(&c, in + i, sizeof c);  // the caller's bytes need not be aligned
    if (c < 0xD800 || (c >= 0xE000 && c <= 0xFFFF)) {
      out[w++] = static_cast<char16_t>(c);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      continue;  // a lone surrogate has no UTF-16 form of its own
    } else if (c <= 0x10FFFF) {
      // U+1F600 less 0x10000 is 0xF600. Its upper bits give 0xD800 + 0x3D = 0xD83D, its lower ten
      // bits 0xDC00 + 0x200 = 0xDE00.
      out[w++] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out[w++] = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      // Values above 0x10FFFF lie outside Unicode and become the replacement character, so they
      // leave a visible mark, unlike the surrogates skipped above.
      out[w++] = 0xFFFD;
    }
  }
  out[w] = 0;
  return w;
}

// Nil and empty input count as ASCII.
bool IsAsciiText(const void* bytes, int64_t count) {
  if (!bytes) return true;
  const auto* p = static_cast<const unsigned char*>(bytes);
  for (int64_t i = 0; i < count; ++i)
    if (p[i] > 0x7F) return false;
  return true;
}

// Only reports and changes nothing. Text declared with another encoding is not looked at, and the
// first byte past 0x7F ends the scan, so a text gives at most one line.
void CheckAsciiText(int64_t count, const void* bytes, uint32_t encoding) {
  if (encoding != kREALTextEncodingASCII || !bytes) return;
  const auto* p = static_cast<const unsigned char*>(bytes);
  for (int64_t i = 0; i < count; ++i) {
    if (p[i] >= 0x80) {
      // The text as it stands, but never more than the bytes we were given.
      const int shown = count > INT_MAX ? INT_MAX : static_cast<int>(count);
      // The precision in %.*s is an int, hence the clamp above. It also means the bytes need no
      // terminating 0.
      DebugLogFormat("ZQV Debug: %s %.*s", "Error: text is not ascii", shown, static_cast<const char*>(bytes));
      return;
    }
  }
}

HostString CString2RB(const char* text, uint32_t encoding) {
  if (DebugEnabled()) {
    // The warning does not stop the call. strlen ends at the first zero byte, so "AB" in
    // little-endian UTF-16, the bytes 41 00 42 00, counts as one byte.
    if (encoding == kREALTextEncodingUTF16) DebugLog("Error: kREALTextEncodingUTF16 not useful for CString2RB!");
    if (encoding == kREALTextEncodingUTF32) DebugLog("Error: kREALTextEncodingUTF32 not useful for CString2RB!");
  }
  if (!text) return nullptr;
  const int64_t length = static_cast<int64_t>(std::strlen(text));
  if (DebugEnabled()) CheckAsciiText(length, text, encoding);
  return REALBuildUnicodeString(text, length, encoding);
}

// The usual road from kit text to a host String, taken straight: what REALBuildUnicodeString does
// for UTF-16, inside the same handler.
HostString UnicodeCString2RB(const char16_t* text) {
  // Logged before the nil test, so a nil text shows up in the log as "(null)".
  if (DebugEnabled()) DebugLogWide("UnicodeCString2RB", text);
  if (!text) return nullptr;
  const char16_t* end = text;
  while (*end) ++end;
  const int64_t count = 2 * static_cast<int64_t>(end - text);
  // Empty text has a count of 0 and gives nil here, without any host call.
  if (!Buildable(text, count)) return nullptr;
  return Catching([&] { return REALBuildUnicodeStringUTF16(text, count); });
}

HostObject REALNewMemoryBlock(int64_t size) {
  if (DebugEnabled()) DebugLogInt64("REALNewMemoryBlock", size);
  // A negative size gives nil, but 0 is passed on to the host.
  if (size < 0) return nullptr;
  if (size >= kMemoryBlockSizeLimit) {
    if (DebugEnabled()) DebugLogInt("Size too big in REALNewMemoryBlock!", static_cast<int32_t>(size & 0xFFFFFFFF));
    return nullptr;
  }
  HostObject block = newMemoryBlock(static_cast<int32_t>(size));
  if (!block && DebugEnabled()) DebugLog("Failed to allocate memory block.");
  return block;
}

namespace {

// The message is worded in a fixed stack array, so reporting a failed allocation does not first
// need a buffer of its own.
void RaiseMemoryBlockFailure(int64_t size) {
  char message[200];
  std::snprintf(message, sizeof message, "Failed to allocate a memoryblock with %lld bytes in size.",
                static_cast<long long>(size));
  RaiseHostExceptionText("OutOfMemoryException", message);
}

}  // namespace

HostObject REALBuildMemoryblock(const void* bytes, int64_t size) {
  // Nothing to copy gives nil quietly; a host exception is raised only for a block that was wanted
  // and could not be had.
  if (!bytes || size <= 0) return nullptr;
  try {
    // The slot owns the new block until release(). If the block has no data pointer, leaving the
    // try scope gives the block back before the failure is raised below.
    ObjectSlot block(REALNewMemoryBlock(size));
    if (block.object) {
      if (void* data = MemoryBlockData(block.object)) {
        std::memcpy(data, bytes, static_cast<size_t>(size));
        return block.release();
      }
    }
  } catch (const std::bad_alloc&) {
    // Only std::bad_alloc is turned into a host exception here; anything else thrown passes on to
    // the caller.
    if (DebugEnabled()) DebugLog("Got C++ exception in REALBuildMemoryblock.");
    RaiseMemoryBlockFailure(size);
    return nullptr;
  }
  if (DebugEnabled()) DebugLogInt64("Error: Failed to allocate memoryblock", size);
  RaiseMemoryBlockFailure(size);
  return nullptr;
}

void* MemoryBlockData(HostObject memoryBlock) {
  if (!memoryBlock) return nullptr;
  if (HostVersion() >= kHostWithMemoryBlockAccessors) return memoryBlockGetPtr(memoryBlock);
  // On older hosts the object itself is read as a HostMemoryBlockRecord, so that struct must match
  // the host's memory layout field for field.
  return reinterpret_cast<HostMemoryBlockRecord*>(memoryBlock)->data;
}

// Nil gives 0, the same answer as for an empty block.
int32_t MemoryBlockSize(HostObject memoryBlock) {
  if (!memoryBlock) return 0;
  if (HostVersion() >= kHostWithMemoryBlockAccessors) return memoryBlockGetSize(memoryBlock);
  return reinterpret_cast<HostMemoryBlockRecord*>(memoryBlock)->size;
}
