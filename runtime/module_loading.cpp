/*
 * Turns a host String or FolderItem into a loaded module; the FolderItem route first asks the host
 * for a path String and then follows the String route.
 */
#include "module_loading.h"

#include <cstdint>

#include "host_api.h"
#include "string_converter.h"

HMODULE LoadLibraryFromPath(HostString path) {
  if (!path) return nullptr;
  StringConverter text(path);
  HMODULE module = LoadLibraryW(reinterpret_cast<LPCWSTR>(text.UTF16()));
  // Results of 32 and below are error codes, never module handles.
  if (reinterpret_cast<uintptr_t>(module) <= 32) return nullptr;
  return module;
}

HMODULE LoadLibraryFromFolderItem(HostObject folderItem) {
  if (!folderItem) return nullptr;
  HostString path = REALpathFromFolderItem(folderItem);
  if (!path) return nullptr;
  HMODULE module = LoadLibraryFromPath(path);
  // Released only after the load, which reads its text.
  REALUnlockString(path);
  return module;
}
