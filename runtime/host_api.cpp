/*
 * The HOST_FUNCTIONS list is expanded twice here, once into cache words and once into forwarding
 * functions with the host's own names. A call passes through Resolve, which uses the cached
 * pointer or goes to Lookup, and then either forwards its arguments or returns a neutral value.
 * The lock helpers test the same cache words, so they can learn whether a function exists without
 * calling it.
 */
#include "host_api.h"

#include <string_view>
#include <type_traits>

#include "plugin_main.h"

namespace {

// One word for each host function, nil until found.
struct HostFunctionCache {
#define HOST_CACHE_WORD(ret, name, params, args) void* name;
  HOST_FUNCTIONS(HOST_CACHE_WORD)
#undef HOST_CACHE_WORD
  void* PluginObjectArrayInsertProc;
};
HostFunctionCache gCache;

constexpr const char* OlderNameOf(std::string_view name) {
#define HOST_OLDER(current, older) \
  if (name == #current) return older;
  HOST_OLDER_NAMES(HOST_OLDER)
#undef HOST_OLDER
  return nullptr;
}

// Asks the resolver for a function the cache does not hold yet.
[[gnu::noinline]] void* Lookup(void*& word, const char* name) {
  // The resolver is fetched anew at each lookup, so a call made while it is still nil does no
  // lasting harm: the word stays nil and a later call can fill it.
  HostResolver resolver = HostFunctionResolver();
  if (resolver) {
    // The current name is tried first. A pointer found under the older name lands in the same
    // word, so later calls do not depend on which name matched.
    word = resolver(name);
    if (!word) {
      if (const char* older = OlderNameOf(name)) word = resolver(older);
    }
  }
  return word;
}

// The cached function, asking the resolver again while it has none.
template <typename Fn>
inline Fn Resolve(void*& word, const char* name) {
  return reinterpret_cast<Fn>(word ? word : Lookup(word, name));
}

// What a missing function gives: 0, nil or false, or nothing.
template <typename T>
T NotFound() {
  if constexpr (!std::is_void_v<T>) return T();
}

}  // namespace

// `return f args` is also valid where ret is void, so one body serves functions with and without a
// result.
#define HOST_GLUE(ret, name, params, args)                    \
  ret name params {                                           \
    if (auto f = Resolve<name##Fn>(gCache.name, #name)) return f args; \
    return NotFound<ret>();                                   \
  }
HOST_FUNCTIONS(HOST_GLUE)
#undef HOST_GLUE

bool HostCanLockObjects() {
  return Resolve<REALLockObjectFn>(gCache.REALLockObject, "REALLockObject") &&
         Resolve<REALUnlockObjectFn>(gCache.REALUnlockObject, "REALUnlockObject");
}
bool HostCanLockStrings() {
  return Resolve<REALLockStringFn>(gCache.REALLockString, "REALLockString") &&
         Resolve<REALUnlockStringFn>(gCache.REALUnlockString, "REALUnlockString");
}

bool LockIfHostCan(HostString s) {
  if (!s || !HostCanLockStrings()) return false;
  REALLockString(s);
  return true;
}
bool LockIfHostCan(HostObject o) {
  if (!o || !HostCanLockObjects()) return false;
  REALLockObject(o);
  return true;
}

void PluginObjectArrayInsertProc(HostObject array, int32_t index, HostObject object) {
  // Two steps can come up empty: the host may lack this function, or it may give no insert
  // procedure for the array. In both cases the insert is dropped without a report.
  auto f = Resolve<PluginObjectArrayInsertProcFn>(gCache.PluginObjectArrayInsertProc, "PluginObjectArrayInsertProc");
  if (!f) return;
  if (ArrayInsertProc insert = f(array)) insert(array, index, object);
}
