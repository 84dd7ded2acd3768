#include "string_converter.h"

#include <climits>
#include <cstring>

#include "debug_log.h"
#include "host_api.h"
#include "host_strings.h"
#include "plugin_main.h"
#include "zeroed_buffer.h"

namespace {

constexpr double kHostWithStringData = 2012.0;

// The text of an empty or unmade view; static, all zero, never freed.
const char kEmpty8[4] = {};
const char16_t kEmpty16[2] = {};
const uint32_t kEmpty32[1] = {};

const void* EmptyText(int slot) {
  if (slot == 5) return kEmpty16;
  if (slot == 6) return kEmpty32;
  return kEmpty8;
}

// The host String record: bytes at word 1 + 1, count at word 3, a NUL after the bytes.
const char* OwnBytes(HostString s) { return s->buffer + 1; }
int32_t OwnCount(HostString s) { return static_cast<int32_t>(s->length); }  // below 2^31 bytes

bool StringIsAscii(HostString s) {
  const auto* p = reinterpret_cast<const unsigned char*>(OwnBytes(s));
  const int32_t n = OwnCount(s);
  int32_t i = 0;
  for (; i + 4 <= n; i += 4) {  // four bytes at a time
    uint32_t word;
    std::memcpy(&word, p + i, 4);
    if (word & 0x80808080u) return false;
  }
  for (; i < n; ++i)
    if (p[i] >= 0x80) return false;
  return true;
}

}  // namespace

StringConverter::StringConverter(HostString string) : source_(string), ascii_(false), held_(0) {
  if (!string) {
    for (int i = 0; i < kSlots; ++i) MakeEmpty(i);
    return;
  }
  sourceLocked_ = LockIfHostCan(source_);
  for (int32_t& length : length_) length = -1;
  switch (REALGetStringEncoding(source_)) {
    case kREALTextEncodingMacRoman:
    case kREALTextEncodingISOLatin1:
    case kREALTextEncodingWindowsLatin1:
    case kREALTextEncodingASCII:
    case kREALTextEncodingUTF8:
      if (StringIsAscii(source_)) ShareAsciiBytes();
      break;
    case kREALTextEncodingUnknown:
      ReadUnknownAsLatin1();
      break;
    default:
      break;  // converted view by view, on first use
  }
}

StringConverter::~StringConverter() {
  if (source_ && sourceLocked_) REALUnlockString(source_);
  if (!held_) return;
  // Strings first, then string data, then own blocks, each only for the slots that hold them.
  for (unsigned bits = held_; bits; bits &= bits - 1)
    if (HostString s = converted_[__builtin_ctz(bits)]) REALUnlockString(s);
  for (unsigned bits = held_; bits; bits &= bits - 1)
    if (recordInUse_[__builtin_ctz(bits)]) PluginDisposeStringData(&record_[__builtin_ctz(bits)]);
  for (unsigned bits = held_; bits; bits &= bits - 1)
    if (void* block = ownBuffer_[__builtin_ctz(bits)]) DisposeBuffer(block);
}

void StringConverter::MakeEmpty(int slot) {
  length_[slot] = 0;
  data_[slot] = EmptyText(slot);
}

// A slot whose making may take a String, a string data record or a block of its own.
void StringConverter::BeginSlot(int slot) {
  converted_[slot] = nullptr;
  ownBuffer_[slot] = nullptr;
  recordInUse_[slot] = false;
  held_ = static_cast<uint8_t>(held_ | 1u << slot);
}

// ASCII-only text: the 8-bit views are the host's own bytes.
void StringConverter::ShareAsciiBytes() {
  if (ascii_) return;
  ascii_ = true;
  for (int i = 0; i <= 4; ++i) {
    data_[i] = OwnBytes(source_);
    length_[i] = OwnCount(source_);
  }
}

// Bytes without an encoding are taken as Windows Latin-1.
void StringConverter::ReadUnknownAsLatin1() {
  if (StringIsAscii(source_)) {
    ShareAsciiBytes();
    return;
  }
  // Only rebuild when there is room for the text at all; else the host converts the Unknown String.
  void* room = NewZeroedBuffer(int64_t(OwnCount(source_)) + 4);
  if (!room) return;
  DisposeBuffer(room);
  HostString rebuilt = REALBuildUnicodeString(OwnBytes(source_), OwnCount(source_), kREALTextEncodingWindowsLatin1);
  if (sourceLocked_) REALUnlockString(source_);
  source_ = rebuilt;  // the one reference building gave, or nil
  sourceLocked_ = true;
  if (!source_) {
    for (int i = 0; i < kSlots; ++i) MakeEmpty(i);
    return;
  }
  if (StringIsAscii(source_)) ShareAsciiBytes();
}

// The host's text of the source in `encoding`: read in place from 2012.0 on, else a converted
// String. False leaves the view empty.
bool StringConverter::Fetch(int slot, uint32_t encoding, uint32_t unitSize) {
  BeginSlot(slot);
  uint32_t units;
  if (HostVersion() >= kHostWithStringData) {
    if (!PluginGetStringData(source_, encoding, &record_[slot])) return false;
    recordInUse_[slot] = true;
    if (!record_[slot].data) return false;
    data_[slot] = record_[slot].data;
    units = record_[slot].length / unitSize;
  } else {
    converted_[slot] = REALConvertString(source_, encoding);
    if (!converted_[slot]) return false;
    data_[slot] = OwnBytes(converted_[slot]);
    units = converted_[slot]->length / unitSize;
  }
  if (units > INT32_MAX) return false;  // no view of 2^31 units or more
  length_[slot] = static_cast<int32_t>(units);
  return true;
}

// Copies the slot's text into a zeroed block of its own, which ends in at least 4 zero bytes.
bool StringConverter::OwnCopy(int slot, int32_t units, uint32_t unitSize) {
  void* block = NewZeroedBuffer(int64_t(units) * unitSize + 4);
  if (!block) return false;
  if (units > 0) std::memcpy(block, data_[slot], static_cast<size_t>(int64_t(units) * unitSize));
  ownBuffer_[slot] = block;
  data_[slot] = block;
  length_[slot] = units;
  return true;
}

void StringConverter::MakeUTF16() {
  MakeEmpty(kUTF16);
  if (!source_) return;
  if (ascii_) {
    const int32_t n = length_[2];
    if (n <= 0) return;
    void* block = NewZeroedBuffer(2 * int64_t(n) + 4);
    if (!block) return;
    const auto* bytes = static_cast<const unsigned char*>(data_[2]);
    auto* units = static_cast<char16_t*>(block);
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {  // four bytes into four units at a time (little-endian words)
      uint32_t word;
      std::memcpy(&word, bytes + i, 4);
      const uint32_t low = (word & 0xFFu) | (word & 0xFF00u) << 8;
      const uint32_t high = (word >> 16 & 0xFFu) | (word >> 8 & 0xFF0000u);
      std::memcpy(units + i, &low, 4);
      std::memcpy(units + i + 2, &high, 4);
    }
    for (; i < n; ++i) units[i] = bytes[i];
    BeginSlot(kUTF16);
    ownBuffer_[kUTF16] = block;
    data_[kUTF16] = block;
    length_[kUTF16] = n;
    return;
  }
  if (!Fetch(kUTF16, kREALTextEncodingUTF16, 2)) {
    MakeEmpty(kUTF16);
    return;
  }
  // Neither the host's String (one NUL byte) nor its string data (none) promises a 16-bit
  // terminator, so the text is always copied.
  if (!OwnCopy(kUTF16, length_[kUTF16], 2)) {
    MakeEmpty(kUTF16);
    return;
  }
  auto* text = static_cast<char16_t*>(ownBuffer_[kUTF16]);
  int32_t n = length_[kUTF16];
  if (n > 0 && text[0] == 0xFFFE) {  // byte-swapped text
    for (int32_t i = 0; i < n; ++i) text[i] = static_cast<char16_t>((text[i] << 8) | (text[i] >> 8));
  }
  if (n > 0 && text[0] == 0xFEFF) {
    ++text;
    --n;
  }
  if (n > 0 && text[0] == 0xFFFE) {
    ++text;
    --n;
  }
  data_[kUTF16] = text;
  length_[kUTF16] = n;
}

void StringConverter::MakeEightBit(int slot, uint32_t encoding) {
  if (!Fetch(slot, encoding, 1)) {
    MakeEmpty(slot);
    return;
  }
  // A host String's bytes are followed by a NUL; string data promises none and is copied.
  const bool terminated = !recordInUse_[slot] && static_cast<const char*>(data_[slot])[length_[slot]] == 0;
  if (!terminated && !OwnCopy(slot, length_[slot], 1)) MakeEmpty(slot);
}

void StringConverter::MakeLatin1() {
  MakeEmpty(kLatin1);
  if (!source_) return;
  MakeEightBit(kLatin1, kREALTextEncodingWindowsLatin1);
}

void StringConverter::MakeUTF8() {
  MakeEmpty(kUTF8);
  if (!source_) return;
  if (source_->encoding == kREALTextEncodingASCII || source_->encoding == kREALTextEncodingUTF8) {
    data_[kUTF8] = OwnBytes(source_);  // already UTF-8, and NUL-terminated by the host
    length_[kUTF8] = OwnCount(source_);
    return;
  }
  MakeEightBit(kUTF8, kREALTextEncodingUTF8);
}

const char16_t* StringConverter::UTF16() {
  if (length_[kUTF16] < 0) MakeUTF16();
  return static_cast<const char16_t*>(data_[kUTF16]);
}

const char16_t* StringConverter::UTF16OrNil() {
  const char16_t* text = UTF16();
  return length_[kUTF16] > 0 ? text : nullptr;
}

int32_t StringConverter::UTF16Length() {
  UTF16();
  return length_[kUTF16];
}

const char* StringConverter::UTF8() {
  if (length_[kUTF8] < 0) MakeUTF8();
  return static_cast<const char*>(data_[kUTF8]);
}

const char* StringConverter::Latin1() {
  if (length_[kLatin1] < 0) MakeLatin1();
  return static_cast<const char*>(data_[kLatin1]);
}

void DebugLogString(const char* label, HostString string) {
  StringConverter text(string);
  DebugLogFormat("ZQV Debug: %s %p: %s", label ? label : "(null)", static_cast<const void*>(string), text.UTF8());
}
