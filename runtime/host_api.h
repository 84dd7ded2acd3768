// The host functions as the module calls them: each resolves its host function by name on first
// use and caches it; a missing one gives 0, nil or false and is asked for again at the next call.
#pragma once
#include "plugin_api.h"

#define HOST_GLUE_DECLARATION(ret, name, params, args) ret name params;
HOST_FUNCTIONS(HOST_GLUE_DECLARATION)
#undef HOST_GLUE_DECLARATION

// Asks the host for the array's insert procedure and calls it with (array, index, object).
void PluginObjectArrayInsertProc(HostObject array, int32_t index, HostObject object);

// Whether the host can lock and unlock objects: where it cannot, a lock that could not be given
// back (or an unlock of a lock never taken) would be wrong, so none is taken.
bool HostCanLockObjects();
bool HostCanLockStrings();  // the same for Strings
// Takes a lock on `s` or `o` where the host can give it back; true when it was taken, and only
// then is the matching unlock owed. Nil takes none.
bool LockIfHostCan(HostString s);
bool LockIfHostCan(HostObject o);
// The resolver REALPluginMain was given, or nil.
HostResolver HostFunctionResolver();
