// The host functions as the module calls them: each resolves its host function by name on first
// use and caches it; a missing one gives 0, nil or false and is asked for again at the next call.
#pragma once
#include "plugin_api.h"

#define HOST_GLUE_DECLARATION(ret, name, params, args) ret name params;
HOST_FUNCTIONS(HOST_GLUE_DECLARATION)
#undef HOST_GLUE_DECLARATION

// Asks the host for the array's insert procedure and calls it with (array, index, object).
void PluginObjectArrayInsertProc(HostObject array, int32_t index, HostObject object);

// The resolver REALPluginMain was given, or nil.
HostResolver HostFunctionResolver();
