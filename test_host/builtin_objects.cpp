// The host's own objects as the module sees them: instances made by name, Dates with their
// constructors and Integer properties, exceptions with Message and ErrorNumber, MemoryBlocks,
// object arrays, and the property functions that reach them.
#include <cstdlib>
#include <cstring>

#include "host_internal.h"
#include "text_encodings.h"

namespace th {
namespace {

// The position of a name here is its slot in NativeState's date array, and FillDate stores its
// values in the same order: Month is slot 1 in both. Reorder one without the other and a Date
// would be read back with its fields mixed up.
const char* const kDateFields[6] = {"Year", "Month", "Day", "Hour", "Minute", "Second"};

int DateFieldIndex(const char* name) {
  for (int i = 0; i < 6; ++i)
    if (Lower(kDateFields[i]) == Lower(name)) return i;
  return -1;
}

// LoadObjectMethod compares these texts with strcmp, so every space and capital counts. The two
// also differ in the case of hour, minute and second, so one can't be derived from the other by
// cutting off the last parameter.
const char kDateConstructor7[] =
    "Constructor(Year as Integer, Month as Integer, Day as Integer, Hour as Integer, Minute as Integer, "
    "Second as Integer, GMTOffset as Double)";
const char kDateConstructor6[] =
    "Constructor(Year as Integer, Month as Integer, Day as Integer, hour as Integer, minute as Integer, "
    "second as Integer)";

NativeState* DateState(HostObject date, const char* where) {
  Host::Impl& h = ActiveImpl();
  ObjectHeader* o = h.CheckObject(date, where);
  if (!o) return nullptr;
  if (o->cls->kind != Builtin::Date) {
    h.Error(std::string(where) + ": " + o->cls->name + " is no Date");
    return nullptr;
  }
  return o->native;
}

// Values are stored as given, with no range check or carry: month 13 stays 13 and reads back as
// 13.
void FillDate(NativeState* n, int32_t y, int32_t mo, int32_t d, int32_t hh, int32_t mi, int32_t s) {
  const int32_t v[6] = {y, mo, d, hh, mi, s};
  std::memcpy(n->date, v, sizeof v);
}

void HOSTCALL DateConstructorWithOffset(HostObject date, int32_t y, int32_t mo, int32_t d, int32_t hh, int32_t mi,
                                        int32_t s, double gmtOffset) {
  // Counted before DateState looks at the object, so a call on a wrong object counts too.
  ++ActiveImpl().calls[kFn_DateConstructor];
  if (NativeState* n = DateState(date, "Date.Constructor")) {
    FillDate(n, y, mo, d, hh, mi, s);
    n->gmtOffset = gmtOffset;
  }
}

// Leaves gmtOffset as it was; only the seven-argument form writes it. Both forms share one call
// counter.
void HOSTCALL DateConstructorSix(HostObject date, int32_t y, int32_t mo, int32_t d, int32_t hh, int32_t mi,
                                 int32_t s) {
  ++ActiveImpl().calls[kFn_DateConstructor];
  if (NativeState* n = DateState(date, "Date.Constructor")) FillDate(n, y, mo, d, hh, mi, s);
}

// Ignores case and returns the first match in this class's own property list, or null, which the
// callers turn into their error.
const PropertyInfo* FindProperty(const ClassInfo* cls, const char* name) {
  for (const PropertyInfo& p : cls->properties)
    if (Lower(p.name) == Lower(name)) return &p;
  return nullptr;
}

}  // namespace

HostObject Host::Impl::NewInstance(const std::string& className, bool constructorMethod) {
  // A refused name gives nil without an Error entry, as does an unknown class below. The name must
  // match the profile's entry exactly.
  if (profile.refuseNewInstance.count(className)) return nullptr;
  ClassInfo* cls = FindClass(className);
  if (!cls || cls->kind == Builtin::FolderItem || cls->kind == Builtin::MemoryBlock || cls->kind == Builtin::Array)
    return nullptr;
  HostObject o = MakeObject(cls);
  // The class's native constructor runs first, so the instance data is set up before the default
  // constructor method can use it. That second step needs both the caller's request and the
  // profile's consent.
  if (o && cls->kind == Builtin::Plugin && cls->constructor) cls->constructor(o);
  if (o && cls->kind == Builtin::Plugin && constructorMethod && profile.newInstanceRunsConstructor)
    RunDefaultConstructor(*this, o);
  return o;
}

HostObject Host::Impl::NewMemoryBlockObject(int32_t size) {
  if (size < 0 || profile.failNewMemoryBlock) return nullptr;
  void* data = nullptr;
  if (!profile.memoryBlockWithoutData) {
    // The extra byte keeps a block of size 0 from asking calloc for nothing, which may return null
    // and look like a failure. It also leaves a zero after the data. The size recorded below stays
    // the requested one; only capacity counts the extra byte.
    data = std::calloc(static_cast<size_t>(size) + 1, 1);
    if (!data) return nullptr;
  }
  HostObject o = MakeObject(FindClass("MemoryBlock"));
  // The header doesn't own the data yet, so it must be freed here.
  if (!o) {
    std::free(data);
    return nullptr;
  }
  ObjectHeader* h = Header(o);
  h->size = size;
  h->data = data;
  h->native->capacity = data ? static_cast<size_t>(size) + 1 : 0;
  return o;
}

HostObject Host::Impl::NewArray(int32_t upperBound) {
  // The bound is the last index, not a count: 4 makes five nil elements and -1 makes an empty
  // array.
  if (upperBound < -1) return nullptr;
  HostObject o = MakeObject(FindClass("Object()"));
  if (o) Header(o)->native->elements.assign(static_cast<size_t>(upperBound + 1), nullptr);
  return o;
}

void Host::Impl::ArrayInsert(HostObject array, int32_t index, HostObject object) {
  ObjectHeader* a = CheckObject(array, "array insert");
  if (!a) return;
  if (a->cls->kind != Builtin::Array) {
    Error("array insert: " + a->cls->name + " is no array");
    return;
  }
  auto& e = a->native->elements;
  // An index equal to the size is allowed and appends: with three elements, 0 to 3 are valid.
  if (index < 0 || static_cast<size_t>(index) > e.size()) {
    Error("array insert: index " + std::to_string(index) + " outside 0 to " + std::to_string(e.size()));
    return;
  }
  // The array takes its own reference to the object, so the caller keeps the one it had. Nil
  // elements are stored without a lock.
  if (object) {
    if (!CheckObject(object, "array insert")) return;
    LockObject(object, "array insert");
  }
  e.insert(e.begin() + index, object);
}

bool Host::Impl::SetIntegerProperty(HostObject o, const char* name, int32_t value, const char* where) {
  ObjectHeader* h = CheckObject(o, where);
  if (!h) return false;
  if (!name) {
    Error(std::string(where) + ": nil property name");
    return false;
  }
  // Logged before the property is looked up, so a write that then fails is in the list as well.
  propertyWrites.push_back(h->cls->name + "." + name + "=" + std::to_string(value));
  switch (h->cls->kind) {
    case Builtin::Date: {
      int i = DateFieldIndex(name);
      if (i < 0) break;
      h->native->date[i] = value;
      return true;
    }
    case Builtin::Exception:
      if (Lower(name) != "errornumber") break;
      h->native->errorNumber = value;
      return true;
    case Builtin::Plugin: {
      const PropertyInfo* p = FindProperty(h->cls, name);
      if (!p || !p->setter) break;
      uint8_t* data = InstanceBytes(o);
      // For a direct field, param is the byte offset of the value in the instance's data.
      // Otherwise setter is a function, and param is handed to it so that one function can serve
      // several properties.
      if (p->setter == kDirectField) std::memcpy(data + p->param, &value, 4);
      else reinterpret_cast<void(HOSTCALL*)(HostObject, uint32_t, int32_t)>(p->setter)(o, p->param, value);
      return true;
    }
    default:
      break;
  }
  Error(std::string(where) + ": " + h->cls->name + " has no Integer property " + name + " to set");
  return false;
}

bool Host::Impl::GetIntegerProperty(HostObject o, const char* name, int32_t* value, const char* where) {
  ObjectHeader* h = CheckObject(o, where);
  if (!h) return false;
  // On every failure path *value is left untouched, so callers must go by the result.
  if (!name || !value) {
    Error(std::string(where) + ": nil property name or value address");
    return false;
  }
  switch (h->cls->kind) {
    case Builtin::Date: {
      int i = DateFieldIndex(name);
      if (i < 0) break;
      *value = h->native->date[i];
      return true;
    }
    case Builtin::Exception:
      if (Lower(name) != "errornumber") break;
      *value = h->native->errorNumber;
      return true;
    case Builtin::Plugin: {
      const PropertyInfo* p = FindProperty(h->cls, name);
      if (!p || !p->getter) break;
      uint8_t* data = InstanceBytes(o);
      if (p->getter == kDirectField) std::memcpy(value, data + p->param, 4);
      else *value = reinterpret_cast<int32_t(HOSTCALL*)(HostObject, uint32_t)>(p->getter)(o, p->param);
      return true;
    }
    default:
      break;
  }
  Error(std::string(where) + ": " + h->cls->name + " has no Integer property " + name + " to read");
  return false;
}

bool Host::Impl::SetStringProperty(HostObject o, const char* name, HostString value, const char* where) {
  ObjectHeader* h = CheckObject(o, where);
  if (!h) return false;
  if (!name) {
    Error(std::string(where) + ": nil property name");
    return false;
  }
  // A nil value is accepted: it is logged without "=" and clears an exception's message.
  if (value && !CheckString(value, where)) return false;
  std::string text = h->cls->name + "." + name;
  if (value) text += "=" + ConvertText(StringBytes(value), value->encoding, kREALTextEncodingUTF8);
  propertyWrites.push_back(text);
  if (h->cls->kind == Builtin::Exception && Lower(name) == "message") {
    // The new String is locked before the old one is released. If both are the same String with a
    // single reference, the other order would free it while it is still being stored.
    if (value) LockString(value, where);
    if (h->native->message) UnlockString(h->native->message, where);
    h->native->message = value;
    return true;
  }
  if (h->cls->kind == Builtin::Plugin) {
    const PropertyInfo* p = FindProperty(h->cls, name);
    // Strings reach a plugin class only through a setter function; a direct field ends in the
    // error below.
    if (p && p->setter && p->setter != kDirectField) {
      reinterpret_cast<void(HOSTCALL*)(HostObject, uint32_t, HostString)>(p->setter)(o, p->param, value);
      return true;
    }
  }
  Error(std::string(where) + ": " + h->cls->name + " has no String property " + name + " to set");
  return false;
}

void Host::Impl::Raise(HostObject exception) {
  ObjectHeader* h = CheckObject(exception, "RuntimeRaiseException");
  if (!h) return;
  // Only reports the wrong class; the object is still recorded as raised.
  if (!IsA(h->cls, "RuntimeException")) Error("RuntimeRaiseException: " + h->cls->name + " is no exception class");
  Held held;
  held.info.className = h->cls->name;
  if (h->native) {
    // The message is copied as UTF-8 text now, so later changes to the exception don't alter what
    // was recorded.
    if (h->native->message)
      held.info.message =
          ConvertText(StringBytes(h->native->message), h->native->message->encoding, kREALTextEncodingUTF8);
    held.info.errorNumber = h->native->errorNumber;
  }
  held.object = exception;
  // The entry in raised holds its own reference, so the exception outlives the module's release of
  // it.
  LockObject(exception, "RuntimeRaiseException");
  raised.push_back(std::move(held));
  // Runs last, so the callback already finds the new entry in raised.
  if (profile.onRaise) profile.onRaise();
}

void* Host::Impl::LoadObjectMethod(HostObject o, const char* declaration) {
  ObjectHeader* h = CheckObject(o, "REALLoadObjectMethod");
  if (!h || !declaration) return nullptr;
  if (h->cls->kind == Builtin::Date) {
    // Only the form the profile selects is found; asking for the other gives null without an
    // error, as on a host that lacks it.
    if (profile.date == Profile::DateConstructor::WithGMTOffset && std::strcmp(declaration, kDateConstructor7) == 0)
      return reinterpret_cast<void*>(&DateConstructorWithOffset);
    if (profile.date == Profile::DateConstructor::SixArguments && std::strcmp(declaration, kDateConstructor6) == 0)
      return reinterpret_cast<void*>(&DateConstructorSix);
    return nullptr;
  }
  if (h->cls->kind == Builtin::Plugin)
    for (const MethodInfo& m : h->cls->methods)
      if (m.declaration == declaration) return m.function;
  return nullptr;
}

}  // namespace th
