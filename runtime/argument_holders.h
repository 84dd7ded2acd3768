// Holders of path and byte arguments for one kit call: they keep the host object locked and
// release it, and what they made, on every way out of the member.
#pragma once
#include <cstdint>

#include "plugin_api.h"

// A path given as a String or a FolderItem; its UTF-16 form is made on first use.
class PathArgument {
 public:
  explicit PathArgument(HostObject folderItem);
  explicit PathArgument(HostString path);
  ~PathArgument();
  PathArgument(const PathArgument&) = delete;
  PathArgument& operator=(const PathArgument&) = delete;

  // NUL-terminated UTF-16, or null when none could be made (the next call tries again).
  const char16_t* WidePath();

 private:
  HostObject folderItem_ = nullptr;
  HostString pathString_ = nullptr;
  char16_t* widePath_ = nullptr;
  bool lockedItem_ = false;
  bool lockedString_ = false;
};

// Bytes of a String or of a MemoryBlock, the host's own (no copy), with the object locked.
class DataArgument {
 public:
  explicit DataArgument(HostString string);
  // length 0: the whole block. A range outside the block gives no data.
  DataArgument(HostObject memoryBlock, int32_t offset, int32_t length);
  ~DataArgument();
  DataArgument(const DataArgument&) = delete;
  DataArgument& operator=(const DataArgument&) = delete;

  HostString string = nullptr;
  HostObject memoryBlock = nullptr;
  const void* data = nullptr;
  uint32_t length = 0;
  // Whether the String or MemoryBlock is locked, so that it outlives host code that drops it.
  bool Held() const { return lockedString_ || lockedBlock_; }

 private:
  bool lockedBlock_ = false;
  bool lockedString_ = false;
};

// A zeroed block with the String's UTF-16 text followed by at least four zero units; null for a
// nil String. The caller frees it with DisposeBuffer.
char16_t* CopyStringToWide(HostString string);
// The same for the FolderItem's native path; null when the host gives none.
char16_t* FolderItemToWidePath(HostObject folderItem);

// Unlocks what the variables hold, when set, and sets them nil; at release or on going out of scope.
class UnlockGuard {
 public:
  UnlockGuard(HostObject* object, HostString* string) : object_(object), string_(string) {}
  ~UnlockGuard() { Release(); }
  UnlockGuard(const UnlockGuard&) = delete;
  UnlockGuard& operator=(const UnlockGuard&) = delete;
  void Release();

 private:
  HostObject* object_;
  HostString* string_;
};

// When the variable holds a String: unlock it and set the variable nil.
void ClearStringSlot(HostString* slot);
