// The kit function table: one entry per kit C function, in table order, the only road to the kit.
// An empty entry means the function is unavailable; members test their entries before each call.
#pragma once
#include "libxl_api.h"
#include "plugin_api.h"
#include "win.h"

enum class Kit : int {
#define LIBXL_ENUM(result, name, params) name,
  LIBXL_FUNCTIONS(LIBXL_ENUM)
#undef LIBXL_ENUM
  Count
};

struct LibxlFunctionTable {
  void* entry[static_cast<int>(Kit::Count)];
};
extern LibxlFunctionTable gLibxl;
extern const char* const kLibxlFunctionNames[static_cast<int>(Kit::Count)];

// Per kit function: its pointer type, the debug label "_" + name, and the message "_" + name + " missing".
template <Kit k>
struct KitTraits;
#define LIBXL_TRAITS(result, name, params)                          \
  template <>                                                       \
  struct KitTraits<Kit::name> {                                     \
    using Fn = LibxlFn_##name;                                      \
    static constexpr const char* label = "_" #name;                 \
    static constexpr const char* missing = "_" #name " missing";    \
  };
LIBXL_FUNCTIONS(LIBXL_TRAITS)
#undef LIBXL_TRAITS

template <Kit k>
inline typename KitTraits<k>::Fn KitEntry() {
  return reinterpret_cast<typename KitTraits<k>::Fn>(gLibxl.entry[static_cast<int>(k)]);
}

void BindLinkedLibxl();
void BindLibxlModule();
void ClearLibxlFunctionTable();
HMODULE LibxlModuleHandle();

// The shared methods of XLBookZQV that rebind the table to a kit DLL.
HostBoolean HOSTCALL LoadLibraryFromPathMember(HostString path);
HostBoolean HOSTCALL LoadLibraryFromFolderItemMember(HostObject file);
HostString HOSTCALL LoadErrorMember();
