/*
 * Checks a class definition, logs what is inconsistent in it and hands it to the host in the
 * layout that the host's API level calls for. RegisterClassDefinition is the entry: it runs the
 * checks on the definition as given, then rounds the instance data size, then registers. Most
 * findings are only logged and do not stop the registration. For hosts below level 10 the
 * definition and its arrays are converted to shorter records, and the caller's definition is
 * overwritten with the result.
 */
#include "class_registration.h"

#include <cstring>

#include "debug_log.h"
#include "host_api.h"
#include "plugin_main.h"
#include "zeroed_buffer.h"

namespace {

// The version a definition must carry on arrival; before registration that word is replaced by the
// host's API level.
constexpr uint32_t kCurrentREALControlVersion = 13;
constexpr int32_t kFirstCurrentLayoutLevel = 10;
constexpr uint32_t kDataSizeGrain = 16;

// Makes a null name printable, since passing null for %s is undefined.
const char* Text(const char* s) { return s ? s : "(null)"; }
int32_t Signed(uint32_t v) { return static_cast<int32_t>(v); }

// An array and its count are both set or both empty.
bool Mismatched(const void* array, uint32_t count) { return (array != nullptr) != (count != 0); }

// The definition as the host reads it: 29 words.
constexpr int kClassWords = sizeof(ClassDefinition) / 4;
// The definition as plain words, so that the tables below can name a field by its word number.
// Those numbers follow the order of ClassDefinition and must change with it.
struct Words {
  uint32_t w[kClassWords];
};
Words WordsOf(const ClassDefinition* d) {
  Words words;
  std::memcpy(words.w, d, sizeof words.w);
  return words;
}
// Words the older layout takes over as they are, besides 1 to 6.
const int kCopiedWords[] = {13, 14, 15, 20};

// Loses nothing, because the module is built with 32-bit pointers only.
uint32_t WordOf(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

// Each array of the definition with its count, in the order they are checked.
struct PairRow {
  int arrayWord;
  int countWord;
  const char* message;
};
// The messages take the class name and then the count, in that order. Rows are logged in table
// order, which is why the attributes at word 16 come after the shared methods at word 23.
const PairRow kPairRows[] = {
    {7, 8, "Error: The class %s has the wrong propertyCount value: %d"},
    {9, 10, "Error: The class %s has the wrong methodCount value: %d"},
    {11, 12, "Error: The class %s has the wrong eventCount value: %d"},
    {13, 14, "Error: The class %s has the wrong eventInstanceCount value: %d"},
    {18, 19, "Error: The class %s has the wrong constantCount value: %d"},
    {21, 22, "Error: The class %s has the wrong sharedPropertyCounttionCount value: %d"},
    {23, 24, "Error: The class %s has the wrong sharedMethodCount value: %d"},
    {16, 17, "Error: The class %s has the wrong attributeCount value: %d"},
    {25, 26, "Error: The class %s has the wrong delegateCount value: %d"},
    {27, 28, "Error: The class %s has the wrong enumCount value: %d"},
};

// Superclasses whose subclasses may carry instance data of their own.
const char* const kDataSuperclasses[] = {"RuntimeException", "Database", "Thread", "PluginGlobalsAnalyser"};

// Folds A to Z only, independent of the locale. Reaching the NUL in both strings at once means
// equal; "Thread" against "Threads" fails where one has its NUL and the other an s.
bool SameIgnoringCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
    if (!x) return true;
  }
}

// superName must not be null; the caller tests that first.
bool MayCarryData(const char* superName) {
  for (const char* name : kDataSuperclasses)
    if (SameIgnoringCase(superName, name)) return true;
  return false;
}

// One side is enough, since a read-only or write-only field still reaches into the instance data.
bool IsDirectField(const PropertyDefinition& p) { return p.getter == kDirectField || p.setter == kDirectField; }

// Each direct field takes 4 bytes from its offset. With a data size of 16, offset 12 ends at 16
// and passes, while 13 ends at 17 and is logged. The size must be the one the definition declared,
// so this runs before the rounding.
void CheckDirectFieldOffsets(const char* name, const ClassDefinition* d) {
  if (!d->properties) return;
  for (uint32_t i = 0; i < d->propertyCount; ++i) {
    const PropertyDefinition& p = d->properties[i];
    if (!IsDirectField(p)) continue;
    const int64_t end = int64_t(Signed(p.param)) + 4;  // a negative end passes
    if (end > int64_t(d->dataSize))
      DebugLogFormat("Error: Offset for variable too big: %s.%s %d %d", name, Text(p.name), Signed(p.param),
                     Signed(d->dataSize));
  }
}

// One converter: a count and an array of current records into a block of their leading words.
template <class Legacy, class Current>
Legacy* FixEntries(const char* converter, uint32_t count, const Current* records) {
  static_assert(sizeof(Legacy) <= sizeof(Current), "older entries are leading words");
  // No count and no array is a normal empty list. It gives null as a failure does, so the caller
  // has to look at the count to tell them apart.
  if (!count && !records) return nullptr;
  if (!count || !records) {
    DebugLogFormat("Error: %s called with wrong parameters: %p %d", converter, static_cast<const void*>(records),
                   Signed(count));
    return nullptr;
  }
  // Multiplied in 64 bits, so a huge count cannot wrap to a small block.
  auto* entries = static_cast<Legacy*>(NewZeroedBuffer(int64_t(count) * int64_t(sizeof(Legacy))));
  if (!entries) return nullptr;
  // Copying only the leading words drops the attribute count and the attribute pointer, which end
  // each of the four current records.
  for (uint32_t i = 0; i < count; ++i) std::memcpy(&entries[i], &records[i], sizeof(Legacy));
  return entries;
}

void RegisterInCurrentLayout(ClassDefinition* d) {
  // The version word now tells the host which layout it is reading.
  d->version = static_cast<uint32_t>(HostApiLevel());
  PluginRegisterClass(d);
}

// Registers through the caller's own definition, whose first 25 words are replaced. Its array
// pointers then lead to the converted entries, so the definition must not be registered a second
// time.
void RegisterInOlderLayout(ClassDefinition* d) {
  LegacyClassDefinition* legacy = FixClassDefinition(d);
  if (!legacy) return;  // FixClassDefinition said why; the host never hears of the class
  std::memcpy(d, legacy, sizeof *legacy);  // words 25 to 28 keep their values
  PluginRegisterClass(d);
  // Only the class block is released, as its words have been copied. The converted arrays stay
  // allocated because the definition now points to them.
  DisposeBuffer(legacy);
}

}  // namespace

// Silent when either the array or the count is empty; the callers report such a mismatch
// themselves. A missing name and a missing value are logged separately, so one attribute can give
// two lines.
void CheckAttributes(const char* className, const char* memberName, const AttributeDefinition* attributes,
                     uint32_t count) {
  if (!attributes || !count) return;
  for (uint32_t i = 0; i < count; ++i) {
    const AttributeDefinition& a = attributes[i];
    if (!a.name)
      DebugLogFormat("Error: %s.%s has an attribute without name! Index: %d", Text(className), Text(memberName),
                     Signed(i));
    if (!a.value)
      DebugLogFormat("Error: %s.%s has an attribute without value! Name: %s Index: %d", Text(className),
                     Text(memberName), Text(a.name), Signed(i));
  }
}

// A count without an array is logged as entry 0 and ends the check, since there is nothing to
// read.
void CheckMethods(const char* className, const MethodDefinition* methods, uint32_t count) {
  if (!count) return;
  if (!methods) {
    DebugLogFormat("Error: method %s.%d is NULL.", Text(className), 0);
    return;
  }
  for (uint32_t i = 0; i < count; ++i) {
    const MethodDefinition& m = methods[i];
    if (!m.function) DebugLogFormat("Error: The method %s.%s has nil function.", Text(className), Text(m.declaration));
    // Logged by index, because there is no declaration to name the method with.
    if (!m.declaration) DebugLogFormat("Error: The method %s.%d has nil declaration.", Text(className), Signed(i));
    if (Mismatched(m.attributes, m.attributeCount))
      DebugLogFormat("Error: The method %s.%s has the wrong attributeCount value: %d", Text(className),
                     Text(m.declaration), Signed(m.attributeCount));
    CheckAttributes(className, m.declaration, m.attributes, m.attributeCount);
  }
}

void CheckProperties(const char* className, const PropertyDefinition* properties, uint32_t count) {
  // A count without an array is not logged here; the pair check in RegisterClassDefinition has
  // already done that.
  if (!count || !properties) return;
  for (uint32_t i = 0; i < count; ++i) {
    const PropertyDefinition& p = properties[i];
    // A direct field passes, because its kDirectField marker is not null.
    if (!p.getter) DebugLogFormat("Error: The property %s.%s has nil getter.", Text(className), Text(p.name));
    if (!p.name) DebugLogFormat("Error: The property %s.%d has nil name.", Text(className), Signed(i));
    if (!p.type) DebugLogFormat("Error: The property %s.%d has nil type.", Text(className), Signed(i));
    // Any editor is reported, whatever it points to.
    if (p.editor) DebugLogFormat("Error: The property %s.%s has editor.", Text(className), Text(p.name));
    if (Mismatched(p.enumEntries, p.enumCount))
      DebugLogFormat("Error: The property %s.%s has wrong enumCount: %d", Text(className), Text(p.name),
                     Signed(p.enumCount));
    if (Mismatched(p.attributes, p.attributeCount))
      DebugLogFormat("Error: The property %s.%s has attributes: %d", Text(className), Text(p.name),
                     Signed(p.attributeCount));
    CheckAttributes(className, p.name, p.attributes, p.attributeCount);
  }
}

void CheckConstants(const char* className, const ConstantDefinition* constants, uint32_t count) {
  if (!count) return;
  if (!constants) {
    DebugLogFormat("Error: Constant %s.%d is NULL.", Text(className), 0);
    return;
  }
  for (uint32_t i = 0; i < count; ++i) {
    const ConstantDefinition& c = constants[i];
    if (!c.declaration) DebugLogFormat("Error: The constant %s.%d has nil declaration.", Text(className), Signed(i));
    if (Mismatched(c.attributes, c.attributeCount))
      DebugLogFormat("Error: The constant %s.%s has the wrong attributeCount value: %d", Text(className),
                     Text(c.declaration), Signed(c.attributeCount));
    CheckAttributes(className, c.declaration, c.attributes, c.attributeCount);
  }
}

void CheckEvents(const char* className, const EventDefinition* events, uint32_t count) {
  // As with properties, a missing array is left to the pair check.
  if (!count || !events) return;
  for (uint32_t i = 0; i < count; ++i) {
    const EventDefinition& e = events[i];
    if (!e.declaration) DebugLogFormat("Error: The event %s.%d has nil declaration.", Text(className), Signed(i));
    if (Mismatched(e.attributes, e.attributeCount))
      DebugLogFormat("Error: The event %s.%s has the wrong attributeCount value: %d", Text(className),
                     Text(e.declaration), Signed(e.attributeCount));
    CheckAttributes(className, e.declaration, e.attributes, e.attributeCount);
  }
}

// The ten words kept run from the group to the enum entries.
LegacyPropertyEntry* FixProperties(uint32_t count, const PropertyDefinition* properties) {
  return FixEntries<LegacyPropertyEntry>("FixProperties", count, properties);
}

LegacyMethodEntry* FixMethods(uint32_t count, const MethodDefinition* methods) {
  return FixEntries<LegacyMethodEntry>("FixMethods", count, methods);
}

LegacyConstantEntry* FixConstants(uint32_t count, const ConstantDefinition* constants) {
  return FixEntries<LegacyConstantEntry>("FixConstants", count, constants);
}

// Also changes the caller's events: each one's flags word receives the address of its converted
// entry. The copy is made first, so the entry still holds the original flags. The entries must
// therefore live as long as anything reads those flags.
LegacyEventEntry* FixEvents(uint32_t count, EventDefinition* events) {
  LegacyEventEntry* entries = FixEntries<LegacyEventEntry>("FixEvents", count, events);
  if (entries)
    for (uint32_t i = 0; i < count; ++i) events[i].flags = WordOf(&entries[i]);
  return entries;
}

// Returns a new block that the caller disposes of, or null after logging the reason. The data size
// is copied as it stands, so it has to be rounded before this call.
LegacyClassDefinition* FixClassDefinition(const ClassDefinition* d) {
  const char* name = Text(d->name);
  auto* legacy = static_cast<LegacyClassDefinition*>(NewZeroedBuffer(sizeof(LegacyClassDefinition)));
  if (!legacy) {
    DebugLogFormat("Error: The class %s is not registered: no memory for the older class layout.", name);
    return nullptr;
  }
  const Words source = WordsOf(d);
  uint32_t* w = legacy->words;
  w[0] = static_cast<uint32_t>(HostApiLevel());
  // Name, superclass, data size, the forSystemUse word and the two hooks have the same places in
  // both layouts.
  for (int i = 1; i <= 6; ++i) w[i] = source.w[i];

  // The converted arrays, in the order they are made. A count whose array cannot be had would
  // send the host reading through nil, so the class is not registered then.
  struct Converted {
    int arrayWord;
    int countWord;
    const char* what;
    void* entries;
  } converted[] = {
      {7, 8, "properties", FixProperties(d->propertyCount, d->properties)},
      {9, 10, "methods", FixMethods(d->methodCount, d->methods)},
      {11, 12, "events", FixEvents(d->eventCount, d->events)},
      {18, 19, "constants", FixConstants(d->constantCount, d->constants)},
      {23, 24, "shared methods", FixMethods(d->sharedMethodCount, d->sharedMethods)},
      {21, 22, "shared properties", FixProperties(d->sharedPropertyCount, d->sharedProperties)},
  };
  // Keeps the first failure for the message. A null result counts as a failure only where the
  // count is not 0, so an empty list passes.
  const Converted* failed = nullptr;
  for (const Converted& c : converted)
    if (!failed && source.w[c.countWord] != 0 && !c.entries) failed = &c;
  if (failed) {
    DebugLogFormat("Error: The class %s is not registered: its %s could not be converted to the older layout.",
                   name, failed->what);
    // The class is given up as a whole, so the arrays that did convert are released along with the
    // block.
    for (const Converted& c : converted) DisposeBuffer(c.entries);
    DisposeBuffer(legacy);
    return nullptr;
  }
  for (const Converted& c : converted) {
    w[c.arrayWord] = WordOf(c.entries);
    // The count goes over unchanged, since conversion shortens the entries but keeps their number.
    w[c.countWord] = source.w[c.countWord];
  }
  for (int i : kCopiedWords) w[i] = source.w[i];
  return legacy;  // words 16 and 17 stay 0: class attributes have no place in this layout
}

// A nil definition, a missing part name or a data size too big to round ends the call before the
// host is asked. The other checks in this function only log, so the definition still goes on to
// registration.
void RegisterClassDefinition(ClassDefinition* d) {
  if (!d) {
    DebugLogFormat("Error: A class registered is nil.");
    return;
  }
  const char* name = Text(d->name);
  if (!PluginPartName()) {
    DebugLogFormat("Error: gpartname is nil!? %s", name);
    return;
  }
  // Has to come before registration, which overwrites the version word.
  if (d->version != kCurrentREALControlVersion)
    DebugLogFormat("Error: The class %s has the wrong kCurrentREALControlVersion: %d vs. %d", name, Signed(d->version),
                   Signed(kCurrentREALControlVersion));
  if (!d->name) DebugLogFormat("Error: A class without name.");
  if (d->forSystemUse != 0)
    DebugLogFormat("Error: The class %s has the wrong forSystemUse value: %d", name, Signed(d->forSystemUse));

  // A copy taken before the definition is changed, used only for the pair checks.
  const Words words = WordsOf(d);
  for (const PairRow& row : kPairRows) {
    const uint32_t count = words.w[row.countWord];
    if ((words.w[row.arrayWord] != 0) != (count != 0)) DebugLogFormat(row.message, name, Signed(count));
  }
  if (Mismatched(d->attributes, d->attributeCount))
    DebugLogFormat("Error: The class extension %s has wrong attributes: %d", name, Signed(d->attributeCount));
  // Only a warning: the class is still registered with its data size.
  if (d->superName && d->dataSize > 0 && !MayCarryData(d->superName))
    DebugLogFormat("Warning: The subclass %s of %s has data size: %d", name, d->superName, Signed(d->dataSize));

  CheckAttributes("", d->name, d->attributes, d->attributeCount);
  CheckMethods(d->name, d->methods, d->methodCount);
  CheckProperties(d->name, d->properties, d->propertyCount);
  CheckConstants(d->name, d->constants, d->constantCount);
  CheckEvents(d->name, d->events, d->eventCount);
  CheckDirectFieldOffsets(name, d);

  // Rounds up to a multiple of 16: 20 gives 35 / 16 = 2 and so 32, while 16 stays 16 and 0 stays
  // 0. The sum is made in 64 bits so that adding 15 cannot wrap.
  const uint64_t rounded = (uint64_t(d->dataSize) + kDataSizeGrain - 1) / kDataSizeGrain * kDataSizeGrain;
  // The largest size that passes is 0xFFFFFFF0; one more would round to 0x100000000, which no
  // longer fits the 32-bit word.
  if (rounded > UINT32_MAX) {
    // Rounding would wrap to a small size that the members' data would overrun.
    DebugLogFormat("Error: The class %s is not registered: data size too big: %u", name, d->dataSize);
    return;
  }
  // Stored in the definition itself, because both layouts take the size from there.
  d->dataSize = static_cast<uint32_t>(rounded);

  // Level 10 itself already gets the current layout; level 9 gets the older one.
  if (HostApiLevel() >= kFirstCurrentLayoutLevel)
    RegisterInCurrentLayout(d);
  else
    RegisterInOlderLayout(d);
}
