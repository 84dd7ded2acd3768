#include "host_arrays.h"

#include "host_api.h"

namespace {
constexpr int32_t kObjectElementType = 4;
}

HostObject NewObjectArray(int32_t upperBound) {
  return RuntimeArrayCreateSingleDimBoundedArray(kObjectElementType, upperBound);
}

void ObjectArrayInsert(HostObject array, int32_t index, HostObject object) {
  if (!array) return;  // a host that could not make the array has nothing to insert into
  PluginObjectArrayInsertProc(array, index, object);  // asks for the insert procedure every time
}
