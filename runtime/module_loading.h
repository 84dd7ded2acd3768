// Loading a Windows module by a path given as a host String or FolderItem. The module is never
// freed here; the caller keeps the handle.
#pragma once
#include "plugin_api.h"
#include "win.h"

HMODULE LoadLibraryFromPath(HostString path);  // 0 for nil or when Windows loads nothing
HMODULE LoadLibraryFromFolderItem(HostObject folderItem);
