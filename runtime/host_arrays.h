// Host arrays of objects.
#pragma once
#include <cstdint>

#include "plugin_api.h"

// A new object array with the given upper bound (-1: empty), or nil.
HostObject NewObjectArray(int32_t upperBound);
// Inserts `object` (nil allowed) at `index`; the array takes its own reference.
void ObjectArrayInsert(HostObject array, int32_t index, HostObject object);
