// String and object records, reference counts, and the graveyard that turns a use after free or a
// release past zero into an Error instead of a crash.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host_internal.h"

namespace th {
namespace {

// Dead records kept before they are really freed; enough for any test, bounded for benchmarks.
constexpr size_t kGraveyard = 1 << 16;

const char* const kExceptionClasses[] = {"RuntimeException", "NilObjectException", "FunctionNotFoundException",
                                         "OutOfBoundsException", "OutOfMemoryException", "IllegalCastException"};

}  // namespace

// Class names are keyed and compared through this, so lookups ignore case. The cast to unsigned
// char matters because tolower is undefined for negative char values other than EOF.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Hex(const void* p) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%p", p);
  return buf;
}

Host::Impl::Impl(Profile p) : profile(std::move(p)) {
  AddBuiltin("Date", Builtin::Date);
  AddBuiltin("FolderItem", Builtin::FolderItem);
  AddBuiltin("MemoryBlock", Builtin::MemoryBlock);
  AddBuiltin("Object()", Builtin::Array);
  for (const char* name : kExceptionClasses) {
    ClassInfo* c = AddBuiltin(name, Builtin::Exception);
    // The root keeps an empty superName, which is where IsA stops climbing. NilObjectException
    // asked for "runtimeexception" fails on its own name, moves up one step and matches.
    if (std::strcmp(name, "RuntimeException") != 0) c->superName = "RuntimeException";
  }
}

Host::Impl::~Impl() {
  // Everything still here goes without running module code: the test has already seen the leak.
  for (const void* o : objects) {
    // Dead records stay in this set until the graveyard evicts them, so the loop frees live and
    // dead ones alike and deadObjects needs no pass of its own.
    auto* h = reinterpret_cast<ObjectHeader*>(const_cast<void*>(o));
    if (h->native && h->native->capacity) std::free(h->data);
    delete h->native;
    std::free(h);
  }
  for (const void* s : strings) {
    auto* box = reinterpret_cast<StringBox*>(const_cast<void*>(s));
    std::free(box->rec.buffer);
    std::free(box);
  }
}

// classStore owns the ClassInfo through a unique_ptr, so the raw pointer kept in the map and in
// object headers stays valid as the vector grows. Adding a name twice redirects lookups to the
// newer entry; the older one stays allocated for objects that still point to it.
ClassInfo* Host::Impl::AddBuiltin(const std::string& name, Builtin kind) {
  auto c = std::make_unique<ClassInfo>();
  c->name = name;
  c->kind = kind;
  ClassInfo* raw = c.get();
  classStore.push_back(std::move(c));
  classes[Lower(name)] = raw;
  return raw;
}

ClassInfo* Host::Impl::FindClass(const std::string& name) const {
  auto it = classes.find(Lower(name));
  return it == classes.end() ? nullptr : it->second;
}

bool Host::Impl::IsA(const ClassInfo* cls, const std::string& name) const {
  std::string want = Lower(name);
  // The depth limit ends the walk when superclass names form a cycle. A superclass that is not
  // registered makes FindClass return null, which ends it as false.
  for (int depth = 0; cls && depth < 32; ++depth) {
    if (Lower(cls->name) == want) return true;
    cls = cls->superName.empty() ? nullptr : FindClass(cls->superName);
  }
  return false;
}

// Strings ---------------------------------------------------------------------------------------

HostString Host::Impl::MakeString(const void* bytes, size_t count, uint32_t encoding) {
  auto* box = static_cast<StringBox*>(std::calloc(1, sizeof(StringBox)));
  // The text sits at offset 1 between two zero bytes: "abc" takes 5 bytes, 0 a b c 0. StringBytes
  // relies on the same offset.
  char* buffer = static_cast<char*>(std::malloc(count + 2));
  if (!box || !buffer) {
    std::free(box);
    std::free(buffer);
    return nullptr;
  }
  buffer[0] = 0;
  if (count) std::memcpy(buffer + 1, bytes, count);
  buffer[count + 1] = 0;
  FillStringRecord(box->rec, buffer, static_cast<uint32_t>(count), encoding);
  box->magic = kStringMagic;
  box->serial = ++serial;
  box->alive = 1;
  strings.insert(box);
  ++liveStrings;
  // Callers hold the address of rec, while the set stores the address of the box. Lookups and the
  // casts back to StringBox work only while rec is the first member.
  return &box->rec;
}

StringBox* Host::Impl::CheckString(HostString s, const char* where) {
  if (!s) {
    Error(std::string(where) + ": nil String");
    return nullptr;
  }
  // Membership is tested before anything is read through the pointer, so a foreign address is
  // reported without being dereferenced.
  if (!strings.count(s)) {
    Error(std::string(where) + ": " + Hex(s) + " is no String of this host");
    return nullptr;
  }
  auto* box = reinterpret_cast<StringBox*>(s);
  if (!box->alive) {
    Error(std::string(where) + ": String " + Hex(s) + " used after it was freed");
    return nullptr;
  }
  return box;
}

void Host::Impl::LockString(HostString s, const char* where) {
  if (StringBox* box = CheckString(s, where)) ++box->rec.hostWord0;
}

void Host::Impl::UnlockString(HostString s, const char* where) {
  // A dead String is caught here first so that a second release gets its own message; CheckString
  // would call it a use after free.
  if (s && strings.count(s) && !reinterpret_cast<StringBox*>(s)->alive) {
    Error(std::string(where) + ": String " + Hex(s) + " released past zero (it was freed before)");
    return;
  }
  StringBox* box = CheckString(s, where);
  if (!box) return;
  if (--box->rec.hostWord0 == 0) FreeString(box);
}

// The box stays in strings with alive at 0, which lets later misuse be recognised. The 65537th
// dead String pushes out the oldest, whose address is from then on reported as unknown.
void Host::Impl::FreeString(StringBox* box) {
  box->alive = 0;
  --liveStrings;
  deadStrings.push_back(box);
  if (deadStrings.size() > kGraveyard) {
    auto* old = static_cast<StringBox*>(deadStrings.front());
    deadStrings.pop_front();
    strings.erase(old);
    std::free(old->rec.buffer);
    std::free(old);
  }
}

std::string Host::Impl::StringBytes(HostString s) const {
  if (!s || !strings.count(s)) return {};
  return std::string(s->buffer + 1, s->length);
}

// Objects ---------------------------------------------------------------------------------------

HostObject Host::Impl::MakeObject(ClassInfo* cls) {
  // Rounds up to whole 4-byte words: 10 becomes 13 / 4 * 4 = 12, and 12 stays 12. Built-in classes
  // have no instance data here, as their state lives in NativeState.
  const size_t dataSize = cls->kind == Builtin::Plugin ? (cls->dataSize + 3u) / 4u * 4u : 0;
  const size_t offset = cls->kind == Builtin::Plugin ? cls->dataOffset : kInstanceOffset;
  auto* h = static_cast<ObjectHeader*>(std::calloc(1, offset + dataSize));
  if (!h) return nullptr;
  // Only the gap between header and instance data gets the filler; the data itself stays zero from
  // calloc. The offset must not be smaller than the header, or the unsigned subtraction wraps.
  std::memset(reinterpret_cast<uint8_t*>(h) + sizeof(ObjectHeader), kGapByte, offset - sizeof(ObjectHeader));
  h->magic = kObjectMagic;
  h->refCount = 1;
  h->cls = cls;
  h->serial = ++serial;
  h->alive = 1;
  if (cls->kind != Builtin::Plugin) h->native = new NativeState;
  objects.insert(h);
  ++liveObjects;
  return reinterpret_cast<HostObject>(h);
}

ObjectHeader* Host::Impl::CheckObject(HostObject o, const char* where) {
  if (!o) {
    Error(std::string(where) + ": nil object");
    return nullptr;
  }
  if (!objects.count(o)) {
    Error(std::string(where) + ": " + Hex(o) + " is no object of this host");
    return nullptr;
  }
  ObjectHeader* h = Header(o);
  if (!h->alive) {
    Error(std::string(where) + ": " + h->cls->name + " " + Hex(o) + " used after it was freed");
    return nullptr;
  }
  return h;
}

void Host::Impl::LockObject(HostObject o, const char* where) {
  if (ObjectHeader* h = CheckObject(o, where)) ++h->refCount;
}

void Host::Impl::UnlockObject(HostObject o, const char* where) {
  if (o && objects.count(o) && !Header(o)->alive) {
    Error(std::string(where) + ": " + Header(o)->cls->name + " " + Hex(o) + " released past zero (it was freed before)");
    return;
  }
  ObjectHeader* h = CheckObject(o, where);
  if (!h) return;
  // During FreeObject the count is already 0 while alive is still 1, so a destructor releasing its
  // own object passes CheckObject and is stopped here before the count goes negative.
  if (h->refCount <= 0) {
    Error(std::string(where) + ": " + h->cls->name + " " + Hex(o) + " released while it is being destroyed");
    return;
  }
  if (--h->refCount == 0) FreeObject(h);
}

void Host::Impl::FreeObject(ObjectHeader* h) {
  auto o = reinterpret_cast<HostObject>(h);
  ClassInfo* cls = h->cls;
  if (cls->kind == Builtin::Plugin && cls->destructor) {
    // The destructor runs before alive is cleared, so the host functions it calls on its own
    // object still accept it.
    cls->destructor(o);
    if (h->refCount != 0) Error(cls->name + " " + Hex(o) + " was locked again by its destructor");
  }
  if (NativeState* n = h->native) {
    if (n->message) UnlockString(n->message, "releasing an exception's Message");
    n->message = nullptr;
    std::vector<HostObject> elements;
    // Releasing an element can re-enter FreeObject, so the list is detached first and the loop
    // walks a vector nothing else can reach. Nil elements are skipped because UnlockObject reports
    // nil as an error.
    elements.swap(n->elements);
    for (HostObject e : elements)
      if (e) UnlockObject(e, "releasing an array element");
    if (cls->kind == Builtin::MemoryBlock) {
      // A nonzero capacity marks data this record must free; with capacity 0 the pointer is only
      // cleared. Clearing it also keeps the destructor of Impl from freeing the buffer again.
      std::free(n->capacity ? h->data : nullptr);
      h->data = nullptr;
      h->size = 0;
    }
  }
  h->alive = 0;
  --liveObjects;
  deadObjects.push_back(h);
  if (deadObjects.size() > kGraveyard) {
    auto* old = static_cast<ObjectHeader*>(deadObjects.front());
    deadObjects.pop_front();
    // The address leaves the set before the memory is freed, since a later calloc may hand out the
    // same address for a new object.
    objects.erase(old);
    delete old->native;
    std::free(old);
  }
}

}  // namespace th
