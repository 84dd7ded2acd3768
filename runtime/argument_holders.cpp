/*
 * Keeps host Strings, FolderItems and MemoryBlocks locked while a call uses their path or bytes,
 * and unlocks them in the destructors. Paths are converted to UTF-16 copies that the holder owns,
 * while byte arguments point straight into the host's memory and are valid only as long as the
 * holder lives. Each holder remembers whether its lock was taken, so that it unlocks just what it
 * locked.
 */
#include "argument_holders.h"

#include <cstring>

#include "host_api.h"
#include "host_strings.h"
#include "string_converter.h"
#include "zeroed_buffer.h"

// Where the host cannot lock, the holder reads the object without keeping it (nothing to unlock).
PathArgument::PathArgument(HostObject folderItem) : folderItem_(folderItem), lockedItem_(LockIfHostCan(folderItem)) {}

PathArgument::PathArgument(HostString path) : pathString_(path), lockedString_(LockIfHostCan(path)) {}

PathArgument::~PathArgument() {
  if (lockedItem_) REALUnlockObject(folderItem_);
  if (lockedString_) REALUnlockString(pathString_);
  DisposeBuffer(widePath_);
  folderItem_ = nullptr;
  pathString_ = nullptr;
  widePath_ = nullptr;
}

// The buffer belongs to this object and is freed in the destructor, so callers must not keep it
// longer.
const char16_t* PathArgument::WidePath() {
  if (widePath_) return widePath_;
  widePath_ = folderItem_ ? FolderItemToWidePath(folderItem_) : CopyStringToWide(pathString_);
  return widePath_;
}

DataArgument::DataArgument(HostString s) {
  if (!s) return;
  string = s;
  lockedString_ = LockIfHostCan(string);
  // The text starts one byte into the host's buffer.
  data = string->buffer + 1;
  length = string->length;
}

DataArgument::DataArgument(HostObject block, int32_t offset, int32_t givenLength) {
  if (!block) return;
  memoryBlock = block;
  lockedBlock_ = LockIfHostCan(memoryBlock);
  const int32_t size = MemoryBlockSize(memoryBlock);  // negative: the host does not know it
  const int64_t wanted = givenLength != 0 ? givenLength : size < 0 ? 0 : size;
  auto* p = static_cast<const uint8_t*>(MemoryBlockData(memoryBlock));
  if (!p) return;
  // The kit reads `length` bytes at `data`: where the block's size is known, they stay inside it.
  if (offset < 0 || wanted < 0) return;
  // Added in 64 bits so that a large offset and length cannot wrap. With a 100-byte block, offset
  // 96 and length 8 make 104 and give no data.
  if (size >= 0 && int64_t(offset) + wanted > size) return;
  data = p + offset;
  length = static_cast<uint32_t>(wanted);
}

DataArgument::~DataArgument() {
  if (lockedString_) REALUnlockString(string);
  if (lockedBlock_) REALUnlockObject(memoryBlock);
  string = nullptr;
  memoryBlock = nullptr;
  data = nullptr;
  length = 0;
}

char16_t* CopyStringToWide(HostString string) {
  if (!string) return nullptr;
  StringConverter text(string);
  const int64_t units = text.UTF16Length();
  // Two bytes per unit, and 8 more for the four zero units at the end.
  void* block = NewZeroedBuffer(2 * units + 8);
  if (block && units > 0) std::memcpy(block, text.UTF16(), static_cast<size_t>(2 * units));
  return static_cast<char16_t*>(block);
}

char16_t* FolderItemToWidePath(HostObject folderItem) {
  if (!folderItem) return nullptr;
  // The path String is released by the guard after the copy has been made.
  HostString path = REALpathFromFolderItem(folderItem);
  UnlockGuard release(nullptr, &path);
  return CopyStringToWide(path);
}

void UnlockGuard::Release() {
  if (object_) {
    if (*object_) REALUnlockObject(*object_);
    *object_ = nullptr;
    object_ = nullptr;
  }
  if (string_) {
    if (*string_) REALUnlockString(*string_);
    *string_ = nullptr;
    string_ = nullptr;
  }
}

void ClearStringSlot(HostString* slot) {
  if (!slot) return;
  if (*slot) REALUnlockString(*slot);
  *slot = nullptr;
}
