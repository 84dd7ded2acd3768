// The runtime probe: a module made of the runtime's own objects that hands the tests a table of
// the runtime functions, so that they run with the module's state (host version, function cache)
// of the copy the stand-in host loaded.
#pragma once
#include <cstdint>

#include "argument_holders.h"
#include "class_registration.h"
#include "debug_log.h"
#include "host_api.h"
#include "host_arrays.h"
#include "host_dates.h"
#include "host_exceptions.h"
#include "host_strings.h"
#include "module_loading.h"
#include "plugin_main.h"
#include "string_converter.h"
#include "worker_thread.h"
#include "zeroed_buffer.h"

#define RUNTIME_PROBE_FUNCTIONS(X)                                                                       \
  X(InitPluginPart) X(HostVersion) X(HostApiLevel) X(DebuggingSetter)                                   \
  X(RegisterClassDefinition) X(FixClassDefinition) X(FixProperties) X(FixMethods) X(FixConstants)       \
  X(FixEvents)                                                                                           \
  X(RaiseHostException) X(RaiseHostExceptionText) X(RaiseNilObjectException)                            \
  X(RaiseFunctionNotFoundException) X(RaiseRuntimeException) X(RaiseOutOfBoundsException)               \
  X(RaiseOutOfBoundsText) X(RaiseParameterOutOfBounds) X(ClearBufferSlot) X(ClearObjectSlot)            \
  X(REALBuildUnicodeString) X(REALBuildUnicodeStringUTF16) X(REALBuildUnicodeStringUTF32)               \
  X(UTF32ToUTF16) X(IsAsciiText) X(CheckAsciiText) X(CString2RB) X(UnicodeCString2RB)                   \
  X(REALNewMemoryBlock) X(REALBuildMemoryblock) X(MemoryBlockData) X(MemoryBlockSize)                   \
  X(NewZeroedBuffer) X(DisposeBuffer)                                                                   \
  X(DebugLogString) X(CopyStringToWide) X(FolderItemToWidePath) X(ClearStringSlot)                      \
  X(NewObjectArray) X(ObjectArrayInsert) X(NewDate) X(LoadLibraryFromPath) X(LoadLibraryFromFolderItem) \
  X(RunOnWorkerThread) X(WorkerThreadMain) X(WaitForWorker)                                             \
  X(REALGetPropValueInteger) X(REALSetPropValueInteger)

// What a C++ exception thrown inside the handler of REALBuildUnicodeString is, one per row.
enum class ProbeThrow { BadAlloc, Range, OutOfRange, Overflow, Underflow, Logic, Runtime, BadCast, Other, Unnamed };

struct RuntimeProbe {
#define PROBE_ENTRY(name) decltype(&::name) name;
  RUNTIME_PROBE_FUNCTIONS(PROBE_ENTRY)
#undef PROBE_ENTRY

  // The scoped classes, made and released through thunks.
  void* (*NewConverter)(HostString);
  void (*DeleteConverter)(void*);
  const char16_t* (*ConverterUTF16)(void*);
  const char16_t* (*ConverterUTF16OrNil)(void*);
  int32_t (*ConverterUTF16Length)(void*);
  const char* (*ConverterUTF8)(void*);
  const char* (*ConverterLatin1)(void*);

  void* (*NewPathFromString)(HostString);
  void* (*NewPathFromFolderItem)(HostObject);
  void (*DeletePath)(void*);
  const char16_t* (*PathWidePath)(void*);

  void* (*NewDataFromString)(HostString);
  void* (*NewDataFromMemoryBlock)(HostObject, int32_t offset, int32_t length);
  void (*DeleteData)(void*);
  const void* (*DataBytes)(void*);
  uint32_t (*DataLength)(void*);

  // UnlockGuard over the two variables, released by going out of scope (early: Release first).
  void (*GuardVariables)(HostObject* object, HostString* string, bool releaseEarly);

  // Runs the handler around a body that throws `what`; gives what the handler gives.
  HostString (*ThrowInsideHandler)(ProbeThrow what);
  // Makes every holder over the arguments, takes their views, then lets an exception pass through
  // them; true when it was caught outside.
  bool (*ThrowThroughHolders)(HostString text, HostObject folderItem, HostObject memoryBlock);
};

extern "C" {
#if defined(_WIN32)
__declspec(dllexport)
#else
__attribute__((visibility("default")))
#endif
const RuntimeProbe* ZqvRuntimeProbe();
}
