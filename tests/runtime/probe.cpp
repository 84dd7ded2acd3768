/*
 * Builds the constant table through which the tests reach the runtime, and exports one C function
 * that returns its address. Plain functions are entered by address; the scoped classes go through
 * thunks that create an object, hand it out as an untyped pointer, call its views and delete it.
 * The casts back are unchecked, so a pointer belongs only with the thunks of the class that made
 * it. Two further entries throw on purpose, one inside the handler and one across live holders.
 * Entries are positional and must keep the order of the fields in RuntimeProbe.
 */
#include "probe.h"

#include <new>
#include <stdexcept>
#include <typeinfo>

// Start-up continues here; the tests choose the part name themselves.
void RegistrationXL() {}

namespace {

// Derives directly from std::exception, so it matches none of the narrower standard types and ends
// in the handler's general clause.
struct ProbeError : std::exception {
  const char* what() const noexcept override { return "probe error"; }
};

// Listing the argument types picks the constructor and yields a plain function pointer. The caller
// owns the object until Delete with the same T.
template <class T, class... A>
void* Make(A... a) {
  return new T(a...);
}
template <class T>
void Delete(void* p) {
  // The cast restores the type, without which the destructor would not run.
  delete static_cast<T*>(p);
}

HostString Thrower(void* context) {
  switch (*static_cast<ProbeThrow*>(context)) {
    case ProbeThrow::BadAlloc: throw std::bad_alloc();
    case ProbeThrow::Range: throw std::range_error("range text");
    case ProbeThrow::OutOfRange: throw std::out_of_range("out of range text");
    case ProbeThrow::Overflow: throw std::overflow_error("overflow text");
    case ProbeThrow::Underflow: throw std::underflow_error("underflow text");
    case ProbeThrow::Logic: throw std::logic_error("logic text");
    case ProbeThrow::Runtime: throw std::runtime_error("runtime text");
    case ProbeThrow::BadCast: throw std::bad_cast();
    case ProbeThrow::Other: throw ProbeError();
    // An int has no what(), so only a catch-all clause can take it.
    case ProbeThrow::Unnamed: throw 42;
  }
  return nullptr;
}

const RuntimeProbe kProbe = {
#define PROBE_VALUE(name) &::name,
    RUNTIME_PROBE_FUNCTIONS(PROBE_VALUE)
#undef PROBE_VALUE

    Make<StringConverter, HostString>,
    Delete<StringConverter>,
    [](void* c) { return static_cast<StringConverter*>(c)->UTF16(); },
    [](void* c) { return static_cast<StringConverter*>(c)->UTF16OrNil(); },
    [](void* c) { return static_cast<StringConverter*>(c)->UTF16Length(); },
    [](void* c) { return static_cast<StringConverter*>(c)->UTF8(); },
    [](void* c) { return static_cast<StringConverter*>(c)->Latin1(); },

    Make<PathArgument, HostString>,
    Make<PathArgument, HostObject>,
    Delete<PathArgument>,
    [](void* p) { return static_cast<PathArgument*>(p)->WidePath(); },

    Make<DataArgument, HostString>,
    Make<DataArgument, HostObject, int32_t, int32_t>,
    Delete<DataArgument>,
    [](void* d) { return static_cast<DataArgument*>(d)->data; },
    [](void* d) { return static_cast<DataArgument*>(d)->length; },

    [](HostObject* object, HostString* string, bool releaseEarly) {
      UnlockGuard guard(object, string);
      // The guard's destructor still runs after this, so an early release must not release twice.
      if (releaseEarly) guard.Release();
    },

    [](ProbeThrow what) { return CatchIntoHostException(Thrower, &what); },

    [](HostString text, HostObject folderItem, HostObject memoryBlock) {
      try {
        StringConverter converter(text);
        converter.UTF16();
        converter.UTF8();
        converter.Latin1();
        PathArgument fromString(text);
        fromString.WidePath();
        PathArgument fromFolder(folderItem);
        fromFolder.WidePath();
        DataArgument bytes(text);
        DataArgument block(memoryBlock, 0, 0);
        BufferSlot buffer(NewZeroedBuffer(64));
        // Thrown while every holder is alive and its views are taken, so unwinding runs all their
        // destructors in reverse order. A destructor that threw now would end the process.
        throw std::runtime_error("passing through");
      } catch (const std::runtime_error&) {
        return true;
      }
    },
};

}  // namespace

// C linkage keeps the exported name undecorated, so it can be looked up by name.
extern "C" const RuntimeProbe* ZqvRuntimeProbe() { return &kProbe; }
