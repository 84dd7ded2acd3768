#include "libxl_table.h"

#include "debug_log.h"
#include "host_api.h"
#include "module_loading.h"
#include "wrappers.h"

// The kit inside the module.
#define LIBXL_DECLARE(result, name, params) extern "C" result XLAPI name params;
LIBXL_FUNCTIONS(LIBXL_DECLARE)
#undef LIBXL_DECLARE

LibxlFunctionTable gLibxl;

const char* const kLibxlFunctionNames[static_cast<int>(Kit::Count)] = {
#define LIBXL_NAME(result, name, params) #name,
    LIBXL_FUNCTIONS(LIBXL_NAME)
#undef LIBXL_NAME
};

namespace {

HMODULE gModule = nullptr;
HostString gLoadErrorText = nullptr;  // nothing ever stores a String here

// Rebinding while any object holds a kit handle (a book, or a sheet, format or font of the old
// kit), or a book is worked on, would hand one kit's handles to another kit's functions.
bool RebindingAllowed() { return !AnyObjectHoldsKitHandle() && !AnyBookBusy(); }

HostBoolean Rebind(HMODULE module) {
  gModule = module;
  if (!module) return false;
  ClearLibxlFunctionTable();
  BindLibxlModule();
  return KitEntry<Kit::xlBookReleaseW>() != nullptr;
}

template <class Load, class Arg>
HostBoolean LoadLibraryMember(const char* label, Load load, Arg arg) {
  if (DebugEnabled()) DebugLog(label);
  if (gLoadErrorText) {
    REALUnlockString(gLoadErrorText);
    gLoadErrorText = nullptr;
  }
  if (!RebindingAllowed()) return false;
  return Rebind(load(arg));
}

}  // namespace

HMODULE LibxlModuleHandle() { return gModule; }

void BindLinkedLibxl() {
#define LIBXL_BIND(result, name, params) \
  gLibxl.entry[static_cast<int>(Kit::name)] = reinterpret_cast<void*>(&name);
  LIBXL_FUNCTIONS(LIBXL_BIND)
#undef LIBXL_BIND
}

void ClearLibxlFunctionTable() {
  for (void*& e : gLibxl.entry) e = nullptr;
}

void BindLibxlModule() {
  for (int i = 0; i < static_cast<int>(Kit::Count); ++i) {
    void* entry = reinterpret_cast<void*>(GetProcAddress(gModule, kLibxlFunctionNames[i]));
    gLibxl.entry[i] = entry;
    if (DebugEnabled()) DebugLogPointer(kLibxlFunctionNames[i], entry);
  }
}

HostBoolean HOSTCALL LoadLibraryFromPathMember(HostString path) {
  return LoadLibraryMember("rbLoadLibraryS", LoadLibraryFromPath, path);
}

HostBoolean HOSTCALL LoadLibraryFromFolderItemMember(HostObject file) {
  return LoadLibraryMember("rbLoadLibraryF", LoadLibraryFromFolderItem, file);
}

HostString HOSTCALL LoadErrorMember() {
  if (gLoadErrorText) REALLockString(gLoadErrorText);
  return gLoadErrorText;
}
