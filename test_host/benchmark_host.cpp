// The benchmark profile's String, object and MemoryBlock functions: what a real host must do and
// no more. A String is one block (record and bytes) with its reference count in word 0; objects are
// counted in their header; a conversion is one pass into the new String. Nothing is registered, so
// a call costs the same early and late in a run. Whatever needs more (freeing an object, which runs
// its destructor; a String of the checked host reaching zero; a conversion outside the common
// UTF-8 and UTF-16 pairs) goes to the checked host's own code.
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "host_internal.h"
#include "text_encodings.h"

namespace th {
namespace bench_host {
namespace {

constexpr uint32_t kLeanStringMagic = 0x4C535452;      // "LSTR"
constexpr uint32_t kLeanStringDataMagic = 0x4C534454;  // "LSDT"

// A String of this profile: the record the module reads, the magic where the checked host keeps
// its own, then the bytes (one NUL before them, as the record's buffer has, and one after).
struct LeanString {
  HostStringRecord rec;
  uint32_t magic;
};

std::atomic<int> gLive{0};

bool IsLean(HostString s) { return reinterpret_cast<LeanString*>(s)->magic == kLeanStringMagic; }

// A new String of `count` bytes, written by `fill` into its buffer; `fill` returns the bytes it
// wrote (at most `count`).
template <class Fill>
HostString NewLean(size_t count, uint32_t encoding, Fill fill) {
  auto* s = static_cast<LeanString*>(std::malloc(sizeof(LeanString) + count + 2));
  if (!s) return nullptr;
  char* buffer = reinterpret_cast<char*>(s + 1);
  buffer[0] = 0;
  const size_t n = fill(buffer + 1);
  buffer[n + 1] = 0;
  FillStringRecord(s->rec, buffer, static_cast<uint32_t>(n), encoding);
  s->magic = kLeanStringMagic;
  gLive.fetch_add(1, std::memory_order_relaxed);
  return &s->rec;
}

// UTF-16 (little-endian, no swapped mark) to UTF-8; false for what only the general path handles.
bool Utf16ToUtf8Bytes(const char* bytes, size_t count, char* out, size_t* written) {
  if (count % 2) return false;
  const size_t units = count / 2;
  auto unit = [bytes](size_t i) {  // x86: little-endian, unaligned loads allowed
    uint16_t u;
    std::memcpy(&u, bytes + 2 * i, 2);
    return static_cast<uint32_t>(u);
  };
  size_t i = 0, n = 0;
  if (units && unit(0) == 0xFFFE) return false;
  if (units && unit(0) == 0xFEFF) i = 1;
  for (; i < units; ++i) {
    uint32_t c = unit(i);
    if (c < 0x80) {
      out[n++] = static_cast<char>(c);
      continue;
    }
    if (c < 0x800) {
      out[n++] = static_cast<char>(0xC0 | (c >> 6));
    } else if (c < 0xD800 || c >= 0xE000) {
      out[n++] = static_cast<char>(0xE0 | (c >> 12));
      out[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    } else {
      if (c >= 0xDC00 || i + 1 >= units || unit(i + 1) < 0xDC00 || unit(i + 1) >= 0xE000) return false;
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(++i) - 0xDC00);
      out[n++] = static_cast<char>(0xF0 | (c >> 18));
      out[n++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    }
    out[n++] = static_cast<char>(0x80 | (c & 0x3F));
  }
  *written = n;
  return true;
}

// Well-formed UTF-8 without a leading mark to UTF-16; false for anything else.
bool Utf8ToUtf16Bytes(const char* bytes, size_t count, char* out, size_t* written) {
  const auto* p = reinterpret_cast<const uint8_t*>(bytes);
  if (count >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) return false;
  size_t n = 0;
  auto put = [&](uint32_t u) {
    const uint16_t unit = static_cast<uint16_t>(u);
    std::memcpy(out + n, &unit, 2);
    n += 2;
  };
  for (size_t i = 0; i < count;) {
    const uint8_t b = p[i];
    if (b < 0x80) {
      put(b);
      ++i;
      continue;
    }
    const int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0 || i + static_cast<size_t>(extra) >= count) return false;
    uint32_t c = b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      c = (c << 6) | (p[i + k] & 0x3F);
    }
    static const uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    if (c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return false;
    if (c >= 0x10000) {
      put(0xD800 + ((c - 0x10000) >> 10));
      put(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      put(c);
    }
    i += static_cast<size_t>(extra) + 1;
  }
  *written = n;
  return true;
}

// The most bytes FastConvert writes for `count` bytes of one encoding in another.
size_t Bound(size_t count, uint32_t from, uint32_t to) {
  if (from == kREALTextEncodingUTF16 && to == kREALTextEncodingUTF8) return count / 2 * 3;
  if ((from == kREALTextEncodingUTF8 || from == kREALTextEncodingASCII) && to == kREALTextEncodingUTF16)
    return 2 * count;
  return count;
}
// Converts `count` bytes from one encoding to another into `out` (room for Bound bytes); false
// when only the general path converts this pair or this text.
bool FastConvert(const char* bytes, size_t count, uint32_t from, uint32_t to, char* out, size_t* written) {
  if (from == to || from == kREALTextEncodingUnknown || to == kREALTextEncodingUnknown) {
    std::memcpy(out, bytes, count);
    *written = count;
    return true;
  }
  if (from == kREALTextEncodingUTF16 && to == kREALTextEncodingUTF8)
    return Utf16ToUtf8Bytes(bytes, count, out, written);
  if ((from == kREALTextEncodingUTF8 || from == kREALTextEncodingASCII) && to == kREALTextEncodingUTF16)
    return Utf8ToUtf16Bytes(bytes, count, out, written);
  return false;
}

const char* BytesOf(HostString s) { return s->buffer + 1; }

void HOSTCALL LockString(HostString s) {
  if (s) ++s->hostWord0;
}

void HOSTCALL UnlockString(HostString s) {
  if (!s) return;
  if (s->hostWord0 > 1) {
    --s->hostWord0;
  } else if (IsLean(s)) {
    gLive.fetch_sub(1, std::memory_order_relaxed);
    std::free(reinterpret_cast<LeanString*>(s));
  } else {
    ActiveImpl().UnlockString(s, "REALUnlockString");  // a String of the checked host: its own bookkeeping
  }
}

HostString HOSTCALL BuildStringWithEncoding(const void* bytes, int32_t count, uint32_t encoding) {
  if (count < 0 || (!bytes && count > 0)) return nullptr;
  return NewLean(static_cast<size_t>(count), encoding, [&](char* out) {
    if (count) std::memcpy(out, bytes, static_cast<size_t>(count));
    return static_cast<size_t>(count);
  });
}

HostString HOSTCALL BuildString(const void* bytes, int32_t count) {
  return BuildStringWithEncoding(bytes, count, kREALTextEncodingUnknown);
}

void HOSTCALL SetStringEncoding(HostString s, uint32_t encoding) {
  if (s) s->encoding = encoding;
}

uint32_t HOSTCALL GetStringEncoding(HostString s) { return s ? s->encoding : kREALTextEncodingUnknown; }

// The text of `s` in `encoding`: the general path's bytes when the fast one declines.
std::string GeneralConversion(HostString s, uint32_t encoding) {
  return ConvertText(std::string(BytesOf(s), s->length), s->encoding, encoding);
}

HostString HOSTCALL ConvertString(HostString s, uint32_t encoding) {
  if (!s) return nullptr;
  bool fast = true;
  HostString out = NewLean(Bound(s->length, s->encoding, encoding), encoding, [&](char* buffer) {
    size_t n = 0;
    fast = FastConvert(BytesOf(s), s->length, s->encoding, encoding, buffer, &n);
    return fast ? n : 0;
  });
  if (fast || !out) return out;
  UnlockString(out);
  const std::string bytes = GeneralConversion(s, encoding);
  return BuildStringWithEncoding(bytes.data(), static_cast<int32_t>(bytes.size()), encoding);
}

HostBoolean HOSTCALL GetStringData(HostString s, uint32_t encoding, StringDataRecord* record) {
  if (!s || !record) return 0;
  const size_t bound = Bound(s->length, s->encoding, encoding);
  char* buffer = static_cast<char*>(std::malloc(bound + 4));
  if (!buffer) return 0;
  size_t n = 0;
  if (!FastConvert(BytesOf(s), s->length, s->encoding, encoding, buffer, &n)) {
    std::free(buffer);
    const std::string bytes = GeneralConversion(s, encoding);
    n = bytes.size();
    buffer = static_cast<char*>(std::malloc(n + 4));
    if (!buffer) return 0;
    std::memcpy(buffer, bytes.data(), n);
  }
  std::memset(buffer + n, 0, 4);
  record->data = buffer;
  record->length = static_cast<uint32_t>(n);
  record->hostWords[0] = kLeanStringDataMagic;
  record->hostWords[1] = 0;
  record->hostWords[2] = 0;
  return 1;
}

void HOSTCALL DisposeStringData(StringDataRecord* record) {
  if (!record || record->hostWords[0] != kLeanStringDataMagic) return;
  std::free(const_cast<void*>(record->data));
  record->hostWords[0] = 0;
}

void HOSTCALL LockObject(HostObject o) {
  if (o) ++Host::Impl::Header(o)->refCount;
}

void HOSTCALL UnlockObject(HostObject o) {
  if (!o) return;
  ObjectHeader* h = Host::Impl::Header(o);
  if (h->refCount > 1) --h->refCount;
  else ActiveImpl().UnlockObject(o, "REALUnlockObject");  // the last one: the destructor runs there
}

void* HOSTCALL MemoryBlockGetPtr(HostObject block) { return block ? Host::Impl::Header(block)->data : nullptr; }
int32_t HOSTCALL MemoryBlockGetSize(HostObject block) { return block ? Host::Impl::Header(block)->size : 0; }

struct Entry {
  const char* name;
  void* function;
};
const Entry kEntries[] = {
    {"REALLockString", reinterpret_cast<void*>(&LockString)},
    {"REALUnlockString", reinterpret_cast<void*>(&UnlockString)},
    {"REALBuildString", reinterpret_cast<void*>(&BuildString)},
    {"REALBuildStringWithEncoding", reinterpret_cast<void*>(&BuildStringWithEncoding)},
    {"REALSetStringEncoding", reinterpret_cast<void*>(&SetStringEncoding)},
    {"REALGetStringEncoding", reinterpret_cast<void*>(&GetStringEncoding)},
    {"REALConvertString", reinterpret_cast<void*>(&ConvertString)},
    {"PluginGetStringData", reinterpret_cast<void*>(&GetStringData)},
    {"PluginDisposeStringData", reinterpret_cast<void*>(&DisposeStringData)},
    {"REALLockObject", reinterpret_cast<void*>(&LockObject)},
    {"REALUnlockObject", reinterpret_cast<void*>(&UnlockObject)},
    {"memoryBlockGetPtr", reinterpret_cast<void*>(&MemoryBlockGetPtr)},
    {"memoryBlockGetSize", reinterpret_cast<void*>(&MemoryBlockGetSize)},
};

}  // namespace

void* Function(const char* name) {
  for (const Entry& e : kEntries)
    if (std::strcmp(name, e.name) == 0) return e.function;
  return nullptr;
}

}  // namespace bench_host

int BenchmarkHostLiveStrings() { return bench_host::gLive.load(); }

}  // namespace th
