// PluginRegisterClass: reads a class definition in the layout of the API level the module reported
// (the current 29-word layout from level 10, the older 25-word one below), stores the instance-data
// offset into forSystemUse and keeps what it read for member calls.
#include <cstring>

#include "host_internal.h"

namespace th {
namespace {

// Word strides of the entries in the two layouts.
struct Layout {
  // Strides count 32-bit words, not bytes. Method 2 of an older-layout table starts at word 2 * 4
  // = 8, and at word 2 * 6 = 12 in the current layout.
  uint32_t property, method, constant;
};
constexpr Layout kCurrent{12, 6, 5};
constexpr Layout kOlder{10, 4, 3};

const uint32_t* Words(const void* p) { return static_cast<const uint32_t*>(p); }
template <typename T>
T As(uint32_t word) {
  return reinterpret_cast<T>(static_cast<uintptr_t>(word));
}

// Words 1 to 6 of an entry are read at the same places in both layouts; the layouts differ here in
// the stride alone. An entry is added to out and names together or to neither, so the two lists
// stay parallel.
void ReadProperties(uint32_t array, uint32_t count, uint32_t stride, std::vector<PropertyInfo>* out,
                    std::vector<std::string>* names, RegisteredClass& rc, const char* what) {
  if (!array || !count) return;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t* w = As<const uint32_t*>(array) + i * stride;
    const char* name = As<const char*>(w[1]);
    const char* type = As<const char*>(w[2]);
    if (!name || !type) {
      // The number in the message is the entry's place in the module's table, which differs from
      // its index in out once an entry has been skipped.
      rc.faults.push_back(std::string(what) + " " + std::to_string(i) + " has no name or type");
      continue;
    }
    PropertyInfo p;
    p.name = name;
    p.lowerName = Lower(name);
    p.type = type;
    p.typeInfo = ClassifyType(type);
    p.flags = w[3];
    p.getter = As<void*>(w[4]);
    p.setter = As<void*>(w[5]);
    p.param = w[6];
    out->push_back(p);
    names->push_back(name);
  }
}

// Works like ReadProperties, but the text sits in word 2 and the two function pointers in words 0
// and 1.
void ReadMethods(uint32_t array, uint32_t count, uint32_t stride, std::vector<MethodInfo>* out,
                 std::vector<std::string>* names, RegisteredClass& rc, const char* what) {
  if (!array || !count) return;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t* w = As<const uint32_t*>(array) + i * stride;
    const char* declaration = As<const char*>(w[2]);
    if (!declaration) {
      rc.faults.push_back(std::string(what) + " " + std::to_string(i) + " has no declaration");
      continue;
    }
    MethodInfo m;
    m.declaration = declaration;
    m.normalized = NormalizeDeclaration(declaration);
    m.function = As<void*>(w[0]);
    m.setter = As<void*>(w[1]);
    m.flags = w[3];
    // ParseDeclaration throws on malformed text. Catching it per entry turns the error into a
    // fault of this class and lets the remaining methods still be read.
    try {
      m.parsed = ParseDeclaration(declaration);
    } catch (const std::logic_error& e) {
      rc.faults.push_back(e.what());
      continue;
    }
    out->push_back(std::move(m));
    names->push_back(declaration);
  }
}

}  // namespace

void RegisterClass(Host::Impl& h, ClassDefinition* definition) {
  if (!definition) {
    h.Error("PluginRegisterClass: nil definition");
    return;
  }
  const uint32_t* w = Words(definition);
  RegisteredClass rc;
  rc.definition = definition;
  rc.version = w[0];
  // The level the module reported decides the layout; the definition's own version word counts
  // only when none was reported. Level 9 selects the older layout, level 10 the current one. A
  // mismatch between the two is noted as a fault, and reading goes on.
  const int32_t level = h.reportedLevel.value_or(static_cast<int32_t>(w[0]));
  rc.olderLayout = level < 10;
  if (h.reportedLevel && static_cast<int32_t>(w[0]) != *h.reportedLevel)
    rc.faults.push_back("version " + std::to_string(w[0]) + " but API level " + std::to_string(*h.reportedLevel));
  const Layout& layout = rc.olderLayout ? kOlder : kCurrent;

  const char* name = As<const char*>(w[1]);
  // A nameless class is still listed in registered, so its fault can be seen, but it gets no
  // ClassInfo and no data offset.
  if (!name) {
    rc.faults.push_back("a class without name");
    h.registered.push_back(std::move(rc));
    return;
  }
  rc.name = name;
  rc.dataSize = w[3];
  auto cls = std::make_unique<ClassInfo>();
  cls->name = name;
  cls->kind = Builtin::Plugin;
  if (const char* super = As<const char*>(w[2])) cls->superName = super;
  cls->dataSize = w[3];
  cls->constructor = As<ClassHook>(w[5]);
  cls->destructor = As<ClassHook>(w[6]);
  ReadProperties(w[7], w[8], layout.property, &cls->properties, &rc.properties, rc, "property");
  ReadMethods(w[9], w[10], layout.method, &cls->methods, &rc.methods, rc, "method");
  // The declaration is the first word of a constant's entry, so stepping by the stride alone finds
  // it.
  if (w[18] && w[19])
    for (uint32_t i = 0; i < w[19]; ++i) {
      const char* declaration = As<const char*>(As<const uint32_t*>(w[18])[i * layout.constant]);
      if (declaration) rc.constants.push_back(declaration);
      else rc.faults.push_back("constant " + std::to_string(i) + " has no declaration");
    }
  // Words 21 to 24 are the last ones read. Index 24 is also the last word of the 25-word layout,
  // so a higher index here would need a check of olderLayout first.
  ReadProperties(w[21], w[22], layout.property, &cls->sharedProperties, &rc.sharedProperties, rc, "shared property");
  ReadMethods(w[23], w[24], layout.method, &cls->sharedMethods, &rc.sharedMethods, rc, "shared method");

  // Its own offset, so that a module reading one class's data at another's offset is caught.
  cls->dataOffset = kInstanceOffset + 4u * static_cast<uint32_t>(1 + h.registered.size() % 7);
  // The offset is 4 * (1 + size % 7) past kInstanceOffset: the first class gets 4, the seventh 28,
  // and the eighth 4 again.
  definition->forSystemUse = cls->dataOffset;
  if (ClassInfo* old = h.FindClass(name)) {
    if (old->kind != Builtin::Plugin) {
      h.Error(std::string("PluginRegisterClass: ") + name + " is a class of the host itself");
      return;
    }
    rc.faults.push_back("registered again; the new definition replaces the old one");
  }
  // The map holds a plain pointer and classStore the ownership, so the pointer has to be taken
  // before cls is moved away.
  h.classes[Lower(name)] = cls.get();
  h.classStore.push_back(std::move(cls));
  h.registered.push_back(std::move(rc));
}

}  // namespace th
