// What the benchmarks against the direct kit call share: the module in a stand-in host, bound to the
// very kit DLL this program links, so that both sides run the same kit code; books and sheets made
// as host code makes them; members called through their registered function pointers, as the
// host's compiled code calls them; and the thread's CPU clock.
#pragma once
#include <dlfcn.h>
#include <errno.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "libxl_api.h"
#include "test_host.h"

extern "C" int32_t XLAPI xlSheetWriteNumW(SheetHandle sheet, int32_t row, int32_t col, double value, FormatHandle format);

namespace bench {

[[noreturn]] inline void Fail(const std::string& why) {
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, why.c_str());
  std::exit(1);
}

inline double ThreadNanoseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e9 + t.tv_nsec;
}

// Loads the module and rebinds it (XLBookZQV.LoadLibrary) to the kit DLL linked here.
inline void LoadBoundToLinkedKit(th::Host& host) {
  if (!host.Load(ZQV_MODULE_PATH)) Fail("cannot load the module " ZQV_MODULE_PATH);
  Dl_info dll{};
  if (!dladdr(reinterpret_cast<void*>(&xlSheetWriteNumW), &dll) || !dll.dli_fname) Fail("cannot find the kit DLL");
  th::Str path = host.NewString(dll.dli_fname);
  if (!host.CallShared("XLBookZQV", "LoadLibrary(Path as string) as boolean", {path}).Bool())
    Fail(std::string("the module cannot bind to ") + dll.dli_fname);
}

inline th::Obj NewXlsxBook(th::Host& host) {
  return host.New("XLBookZQV", "Constructor(xml as boolean = false)", {true});
}

inline th::Obj AddSheet(th::Host& host, const th::Obj& book, const std::string& name) {
  th::Str n = host.NewString(name);
  th::Obj sheet =
      host.Call(book.get(), "AddSheet(name as string = \"\", initSheet as XLSheetZQV = nil) as XLSheetZQV", {n})
          .TakeObject();
  if (!sheet) Fail("no sheet");
  return sheet;
}

// The kit's handle of a module object.
template <class H>
H KitHandle(th::Host& host, const th::Obj& object) {
  return reinterpret_cast<H>(static_cast<uintptr_t>(host.Get(object.get(), "Handle").Int()));
}

// The function pointer of a registered method of `className`.
template <class F>
F MemberFunction(const th::Host& host, const char* className, const std::string& declaration) {
  const th::RegisteredClass* c = host.Class(className);
  if (!c) Fail(std::string(className) + " is not registered");
  const ClassDefinition* d = c->definition;
  for (uint32_t i = 0; i < d->methodCount; ++i)
    if (declaration == d->methods[i].declaration) return reinterpret_cast<F>(d->methods[i].function);
  Fail("no member " + declaration);
}

}  // namespace bench
