#include "string_converter.h"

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
int64_t OwnCount(HostString s) { return s->length; }

bool StringIsAscii(HostString s) {
  const auto* p = reinterpret_cast<const unsigned char*>(OwnBytes(s));
  for (int64_t i = 0, n = OwnCount(s); i < n; ++i)
    if (p[i] >= 0x80) return false;
  return true;
}

}  // namespace

StringConverter::StringConverter(HostString string) {
  Reset();
  if (!string) return;
  source_ = string;
  sourceLocked_ = HostCanLockStrings();
  if (sourceLocked_) REALLockString(source_);
  for (int64_t& length : length_) length = -1;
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
  for (HostString s : converted_)
    if (s) REALUnlockString(s);
  for (int i = 0; i < kSlots; ++i)
    if (recordInUse_[i]) PluginDisposeStringData(&record_[i]);
  for (void* block : ownBuffer_) DisposeBuffer(block);
  Reset();
}

void StringConverter::Reset() {
  source_ = nullptr;
  ascii_ = false;
  for (int i = 0; i < kSlots; ++i) {
    converted_[i] = nullptr;
    length_[i] = 0;
    data_[i] = EmptyText(i);
    ownBuffer_[i] = nullptr;
    record_[i] = StringDataRecord{};
    recordInUse_[i] = false;
  }
}

void StringConverter::MakeEmpty(int slot) {
  length_[slot] = 0;
  data_[slot] = EmptyText(slot);
}

// ASCII-only text: the 8-bit views are the host's own bytes.
void StringConverter::ShareAsciiBytes() {
  if (ascii_) return;
  ascii_ = true;
  for (int i = 0; i <= 4; ++i) {
    data_[i] = OwnBytes(source_);
    length_[i] = OwnCount(source_);
    ownBuffer_[i] = nullptr;
  }
}

// Bytes without an encoding are taken as Windows Latin-1.
void StringConverter::ReadUnknownAsLatin1() {
  if (StringIsAscii(source_)) {
    ShareAsciiBytes();
    return;
  }
  // Only rebuild when there is room for the text at all; else the host converts the Unknown String.
  void* room = NewZeroedBuffer(OwnCount(source_) + 4);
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
  if (HostVersion() >= kHostWithStringData) {
    if (!PluginGetStringData(source_, encoding, &record_[slot])) return false;
    recordInUse_[slot] = true;
    if (!record_[slot].data) return false;
    data_[slot] = record_[slot].data;
    length_[slot] = record_[slot].length / unitSize;
    return true;
  }
  converted_[slot] = REALConvertString(source_, encoding);
  if (!converted_[slot]) return false;
  data_[slot] = OwnBytes(converted_[slot]);
  length_[slot] = OwnCount(converted_[slot]) / unitSize;
  return true;
}

// Copies the slot's text into a zeroed block of its own, which ends in at least 4 zero bytes.
bool StringConverter::OwnCopy(int slot, int64_t units, uint32_t unitSize) {
  void* block = NewZeroedBuffer(units * unitSize + 4);
  if (!block) return false;
  if (units > 0) std::memcpy(block, data_[slot], static_cast<size_t>(units * unitSize));
  ownBuffer_[slot] = block;
  data_[slot] = block;
  length_[slot] = units;
  return true;
}

void StringConverter::MakeUTF16() {
  MakeEmpty(kUTF16);
  if (!source_) return;
  if (ascii_) {
    const int64_t n = length_[2];
    if (n <= 0) return;
    void* block = NewZeroedBuffer(2 * n + 4);
    if (!block) return;
    const auto* bytes = static_cast<const unsigned char*>(data_[2]);
    auto* units = static_cast<char16_t*>(block);
    for (int64_t i = 0; i < n; ++i) units[i] = bytes[i];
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
  int64_t n = length_[kUTF16];
  if (n > 0 && text[0] == 0xFFFE) {  // byte-swapped text
    for (int64_t i = 0; i < n; ++i) text[i] = static_cast<char16_t>((text[i] << 8) | (text[i] >> 8));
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
  return static_cast<int32_t>(length_[kUTF16]);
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
