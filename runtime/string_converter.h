// One host String as native text: NUL-terminated UTF-16, UTF-8 or Windows Latin-1, each view made
// on first use and valid until the converter goes. Views are never null (but UTF16OrNil).
#pragma once
#include <cstdint>

#include "plugin_api.h"

class StringConverter {
 public:
  explicit StringConverter(HostString string);  // the caller keeps its own reference
  ~StringConverter();
  StringConverter(const StringConverter&) = delete;
  StringConverter& operator=(const StringConverter&) = delete;

  const char16_t* UTF16();
  const char16_t* UTF16OrNil();  // null when the UTF-16 text is empty
  int32_t UTF16Length();         // units, byte-order marks removed
  const char* UTF8();
  const char* Latin1();

  static constexpr int kSlots = 7;

 private:
  enum Slot { kLatin1 = 0, kUTF8 = 3, kUTF16 = 5 };

  void ShareAsciiBytes();
  void ReadUnknownAsLatin1();
  void MakeUTF16();
  void MakeLatin1();
  void MakeUTF8();
  void MakeEightBit(int slot, uint32_t encoding);
  void BeginSlot(int slot);
  bool Fetch(int slot, uint32_t encoding, uint32_t unitSize);
  bool OwnCopy(int slot, int32_t units, uint32_t unitSize);
  void MakeEmpty(int slot);

  // Only what a slot's state needs is written: length_ always; data_ once the slot is made;
  // converted_, ownBuffer_, record_ and recordInUse_ only for the slots in held_, those that a
  // conversion has begun and that the destructor must look at.
  HostString source_;
  bool sourceLocked_ = false;  // a host that cannot lock lends the String for the call
  HostString converted_[kSlots];
  int32_t length_[kSlots];  // in the slot's units; -1: not made yet
  const void* data_[kSlots];
  void* ownBuffer_[kSlots];
  StringDataRecord record_[kSlots];
  bool recordInUse_[kSlots];
  bool ascii_;
  uint8_t held_;  // one bit per slot
};

// "ZQV Debug: <label> <String reference>: <UTF-8 text>"; callers test Debugging first.
void DebugLogString(const char* label, HostString string);
