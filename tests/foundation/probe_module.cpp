// A small module made of the runtime and one class of its own: it lets the foundation suites call
// the debug log family and exercise the stand-in host's calls by declaration through real module
// code, before the spreadsheet classes exist.
#include <cstring>

#include "class_registration.h"
#include "debug_log.h"
#include "host_api.h"
#include "plugin_main.h"

namespace {

// Builds a module with one registered class, FoundationProbeZQV, and a set of plain exports that
// pass their arguments straight to runtime calls. RegistrationXL fills gProbeClass from the static
// tables below and registers it; calls made by declaration then arrive in the small functions the
// tables point at. Instance state is a single int32_t reached through Field, while gShared and
// gDestroyed belong to the whole module. The tables and gProbeClass have to outlive start-up,
// because Field reads gProbeClass on each access.
bool gRegistrationRan = false;
int32_t gShared = 0;
int32_t gDestroyed = 0;
ClassDefinition gProbeClass;

// forSystemUse is a byte offset from the object to its data, so the pointer is cast to uint8_t*
// before adding. RegistrationXL clears the offset, so this is of use only once the class has been
// registered.
int32_t* Field(HostObject self) {
  return reinterpret_cast<int32_t*>(reinterpret_cast<uint8_t*>(self) + gProbeClass.forSystemUse);
}

int32_t HOSTCALL Sum(HostObject, int32_t a, int32_t b) { return a + b; }
int64_t HOSTCALL Twice64(HostObject, int64_t v) { return v * 2; }
double HOSTCALL Half(HostObject, double v) { return v / 2; }
// Just the low byte carries the answer, in and out. Negate(1) returns 0xABCD0000, which is false
// as a byte but nonzero as a whole, so a caller that tests all 32 bits gets it wrong.
uint32_t HOSTCALL Negate(HostObject, uint32_t b) { return 0xABCD0000u | ((b & 0xFF) ? 0u : 1u); }  // junk above the byte
HostColor HOSTCALL Tint(HostObject, HostColor c) { return c ^ 0x00FFFFFFu; }
// The result is a second reference to the caller's string, so it takes its own lock; a null string
// passes through unlocked.
HostString HOSTCALL Same(HostObject, HostString s) {
  if (s) REALLockString(s);
  return s;
}
// The slot owns its string: the old reference is released before the pointer is overwritten, and
// the new string's reference passes to the slot.
void HOSTCALL Swap(HostObject, HostString* s) {
  if (*s) REALUnlockString(*s);
  *s = REALBuildString("swapped", 7);
}
HostObject HOSTCALL Self(HostObject self) {
  REALLockObject(self);
  return self;
}
// Each argument shows up in its own part of the sum: Mix(1, 1.5, &h100000000, True) is 1 + 15 + 1
// + 1000 = 1017. The third term uses the upper half of c, so it drops to 0 if c arrives cut to 32
// bits.
int32_t HOSTCALL Mix(HostObject, int32_t a, double b, int64_t c, HostBoolean d) {
  return a + static_cast<int32_t>(b * 10) + static_cast<int32_t>(c >> 32) + (d ? 1000 : 0);
}
int32_t HOSTCALL CellGet(HostObject self, int32_t row) { return *Field(self) + row; }
// Stores the value less its row, which CellGet adds back: Cell(3) = 10 stores 7, so Cell(3) reads
// 10 and Cell(0) reads 7.
void HOSTCALL CellSet(HostObject self, int32_t row, int32_t value) { *Field(self) = value - row; }
int32_t HOSTCALL TwiceGet(HostObject self, uint32_t) { return *Field(self) * 2; }
// Integer division drops the odd unit: setting 7 stores 3, and TwiceGet then returns 6. The field
// is the one Cell uses, so each changes the other.
void HOSTCALL TwiceSet(HostObject self, uint32_t, int32_t v) { *Field(self) = v / 2; }
int32_t HOSTCALL SharedGet() { return gShared; }
void HOSTCALL SharedSet(int32_t v) { gShared = v; }
int32_t HOSTCALL Destroyed() { return gDestroyed; }
HostObject HOSTCALL Make() { return PluginNewInstance("FoundationProbeZQV"); }
void HOSTCALL Construct(HostObject self) { *Field(self) = 11; }
// The count runs for the life of the module and is not reset by registration, so compare it before
// and after.
void HOSTCALL Destruct(HostObject) { ++gDestroyed; }

PropertyDefinition gProperties[] = {
    {nullptr, "Value", "Integer", 6, kDirectField, kDirectField, 0, nullptr, 0, nullptr, 0, nullptr},
    {nullptr, "Twice", "Integer", 6, reinterpret_cast<void*>(&TwiceGet), reinterpret_cast<void*>(&TwiceSet), 0,
     nullptr, 0, nullptr, 0, nullptr},
};
#define PROBE_METHOD(fn, declaration) {reinterpret_cast<void*>(&fn), nullptr, declaration, 4, 0, nullptr}
// The casts in these rows hide the C signatures from the compiler, so each declaration must be
// kept in step with its function by hand.
MethodDefinition gMethods[] = {
    PROBE_METHOD(Sum, "Sum(a as Integer, b as Integer = 5) as Integer"),
    PROBE_METHOD(Twice64, "Twice64(v as Int64) as Int64"),
    PROBE_METHOD(Half, "Half(v as Double) as Double"),
    PROBE_METHOD(Negate, "Negate(b as Boolean) as Boolean"),
    PROBE_METHOD(Tint, "Tint(c as Color) as Color"),
    PROBE_METHOD(Same, "Same(s as String) as String"),
    PROBE_METHOD(Swap, "Swap(byref s as String)"),
    PROBE_METHOD(Self, "Self() as FoundationProbeZQV"),
    PROBE_METHOD(Mix, "Mix(a as Integer, b as Double = 1.5, c as Int64 = &h100000000, d as Boolean = True) as Integer"),
    {reinterpret_cast<void*>(&CellGet), reinterpret_cast<void*>(&CellSet), "Cell(row as Integer) as Integer", 4, 0,
     nullptr},
};
PropertyDefinition gSharedProperties[] = {
    {nullptr, "Shared", "Integer", 0x26, reinterpret_cast<void*>(&SharedGet), reinterpret_cast<void*>(&SharedSet), 0,
     nullptr, 0, nullptr, 0, nullptr},
};
MethodDefinition gSharedMethods[] = {
    PROBE_METHOD(Make, "Make() as FoundationProbeZQV"),
    PROBE_METHOD(Destroyed, "Destroyed() as Integer"),
};
#undef PROBE_METHOD
ConstantDefinition gConstants[] = {{"Answer = 42", 0, 0, 0, nullptr}};

}  // namespace

void RegistrationXL() {
  gRegistrationRan = true;
  InitPluginPart("FP");
  gProbeClass = ClassDefinition{};
  // Only a starting value: the start-up suite expects the class to be registered with the chosen
  // API level, such as 9 when the host lacks REALGetRBVersion.
  gProbeClass.version = 13;
  gProbeClass.name = "FoundationProbeZQV";
  // Room for the one int32_t behind Field; a further field needs a larger size.
  gProbeClass.dataSize = 4;
  gProbeClass.constructor = &Construct;
  gProbeClass.destructor = &Destruct;
  gProbeClass.properties = gProperties;
  // Written by hand, as are the constant and shared counts, so a new row in those tables needs its
  // count raised here; methodCount follows its table.
  gProbeClass.propertyCount = 2;
  gProbeClass.methods = gMethods;
  gProbeClass.methodCount = sizeof gMethods / sizeof gMethods[0];
  gProbeClass.constants = gConstants;
  gProbeClass.constantCount = 1;
  gProbeClass.flags = 4;
  gProbeClass.sharedProperties = gSharedProperties;
  gProbeClass.sharedPropertyCount = 1;
  gProbeClass.sharedMethods = gSharedMethods;
  gProbeClass.sharedMethodCount = 2;
  RegisterClassDefinition(&gProbeClass);
}

PLUGIN_EXPORT int HOSTCALL ProbeRegistrationRan() { return gRegistrationRan ? 1 : 0; }
PLUGIN_EXPORT void HOSTCALL ProbeLog(const char* text) { DebugLog(text); }
PLUGIN_EXPORT void HOSTCALL ProbeLogText(const char* label, const char* text) { DebugLogText(label, text); }
PLUGIN_EXPORT void HOSTCALL ProbeLogInt64(const char* label, int64_t value) { DebugLogInt64(label, value); }
PLUGIN_EXPORT void HOSTCALL ProbeLogDouble(const char* label, double value) { DebugLogDouble(label, value); }
// Calls PluginGetStringData without giving the record back, and disposes of a record twice.
PLUGIN_EXPORT void HOSTCALL ProbeStringDataOnce(HostString s, StringDataRecord* record) {
  PluginGetStringData(s, kREALTextEncodingUTF16, record);
}
PLUGIN_EXPORT void HOSTCALL ProbeDisposeStringData(StringDataRecord* record) { PluginDisposeStringData(record); }
PLUGIN_EXPORT void HOSTCALL ProbeUnlockString(HostString s) { REALUnlockString(s); }
PLUGIN_EXPORT void HOSTCALL ProbeUnlockObject(HostObject o) { REALUnlockObject(o); }
PLUGIN_EXPORT int32_t HOSTCALL ProbeGetInteger(HostObject o, const char* name) {
  // Returned if the call writes nothing, so a property that really holds -1 looks the same.
  int32_t v = -1;
  REALGetPropValueInteger(o, name, &v);
  return v;
}
PLUGIN_EXPORT void HOSTCALL ProbeSetInteger(HostObject o, const char* name, int32_t v) {
  REALSetPropValueInteger(o, name, v);
}
PLUGIN_EXPORT void HOSTCALL ProbeInsert(HostObject array, int32_t index, HostObject o) {
  PluginObjectArrayInsertProc(array, index, o);
}
PLUGIN_EXPORT HostObject HOSTCALL ProbeNewArray() { return RuntimeArrayCreateSingleDimBoundedArray(4, -1); }
