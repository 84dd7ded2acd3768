// The stand-in host's inner state: object and String records, the classes it knows, and the
// accounting behind the public Host interface. Only the host's own sources include this.
#pragma once
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "declaration.h"
#include "test_host.h"

namespace th {

// Every function the resolver can answer, and the host's own callbacks, counted by these ids.
#define TH_EXTRA_FUNCTIONS(X)                                                        \
  X(PluginObjectArrayInsertProc) X(REALGetPropValueInt) X(REALSetPropValueInt)       \
  X(RuntimeArrayDirectGetInsertProc) X(ArrayInsert) X(DateConstructor)
#define TH_FN_ID(ret, name, params, args) kFn_##name,
#define TH_FN_ID_SHORT(name) kFn_##name,
enum FnId : int {
  HOST_STARTUP_FUNCTIONS(TH_FN_ID) HOST_FUNCTIONS(TH_FN_ID) TH_EXTRA_FUNCTIONS(TH_FN_ID_SHORT) kFnCount
};
#undef TH_FN_ID
#undef TH_FN_ID_SHORT
const char* FunctionName(int id);
int FunctionId(const std::string& name);  // -1 when unknown

enum class Builtin { Plugin, Date, Exception, FolderItem, MemoryBlock, Array };

struct PropertyInfo {
  std::string name;
  std::string lowerName;
  std::string type;
  TypeInfo typeInfo;
  void* getter = nullptr;
  void* setter = nullptr;
  uint32_t param = 0;
  uint32_t flags = 0;
};

struct MethodInfo {
  std::string declaration;
  std::string normalized;  // NormalizeDeclaration(declaration)
  Declaration parsed;
  void* function = nullptr;
  void* setter = nullptr;
  uint32_t flags = 0;
};

struct ClassInfo {
  std::string name;
  Builtin kind = Builtin::Plugin;
  std::string superName;
  uint32_t dataSize = 0;
  uint32_t dataOffset = 32;  // where its instance data starts; each registered class has its own
  ClassHook constructor = nullptr;
  ClassHook destructor = nullptr;
  std::vector<PropertyInfo> properties, sharedProperties;
  std::vector<MethodInfo> methods, sharedMethods;
  // Members already found by the text a test gave, for methods and shared methods.
  std::unordered_map<std::string, const MethodInfo*> found[2];
};

// State of the host's own kinds of object (Date, exceptions, FolderItem, MemoryBlock, arrays).
struct NativeState {
  int32_t date[6] = {1904, 1, 1, 0, 0, 0};  // Year, Month, Day, Hour, Minute, Second
  double gmtOffset = std::numeric_limits<double>::quiet_NaN();  // until a constructor gives one
  std::string path;
  HostString message = nullptr;  // held
  int32_t errorNumber = 0;
  std::vector<HostObject> elements;  // held
  size_t capacity = 0;               // bytes allocated behind a MemoryBlock's data
};

// The header of every object. Words 6 and 7 are a MemoryBlock's size and data, where the module
// reads them directly; plugin instance data follows at its class's dataOffset (kInstanceOffset and
// a few words more, different per class, the gap filled with kGapByte), and the object's memory
// ends right after the data, its size rounded up to a word.
struct ObjectHeader {
  uint32_t magic;
  int32_t refCount;
  ClassInfo* cls;
  uint32_t serial;
  uint32_t alive;
  NativeState* native;
  int32_t size;
  void* data;
};
static_assert(sizeof(ObjectHeader) == 32, "the header is the 8 words before the instance data");
constexpr uint32_t kInstanceOffset = 32;
constexpr uint32_t kObjectMagic = 0x4F424A31;  // "OBJ1"
constexpr uint8_t kGapByte = 0xA5;
// A host Boolean is one byte; the rest of the word it travels in holds whatever was there.
constexpr uint32_t kBooleanJunk = 0x5AA5C300;
inline uint8_t* InstanceBytes(HostObject o) {
  return reinterpret_cast<uint8_t*>(o) + reinterpret_cast<ObjectHeader*>(o)->cls->dataOffset;
}

// The words of a new String's record that the module reads: one reference, the buffer (its bytes
// start at +1), the byte count and the encoding.
inline void FillStringRecord(HostStringRecord& rec, char* buffer, uint32_t length, uint32_t encoding) {
  rec.hostWord0 = 1;
  rec.buffer = buffer;
  rec.hostWord2 = 0;
  rec.length = length;
  rec.encoding = encoding;
}

// A String: the record the module reads, then the host's bookkeeping.
struct StringBox {
  HostStringRecord rec;  // word 0 is the reference count
  uint32_t magic;
  uint32_t serial;
  uint32_t alive;
};
constexpr uint32_t kStringMagic = 0x53545231;  // "STR1"
constexpr uint32_t kStringDataMagic = 0x53444154;  // "SDAT"

struct Host::Impl {
  explicit Impl(Profile p);
  ~Impl();

  Profile profile;

  // Classes: the host's own and the registered ones, by lower-case name.
  std::vector<std::unique_ptr<ClassInfo>> classStore;
  std::map<std::string, ClassInfo*> classes;
  std::vector<RegisteredClass> registered;
  ClassInfo* FindClass(const std::string& name) const;
  ClassInfo* AddBuiltin(const std::string& name, Builtin kind);
  bool IsA(const ClassInfo* cls, const std::string& name) const;

  // Records. Freed ones are kept dead for a while (the graveyard) so misuse is reported, not fatal.
  std::unordered_set<const void*> objects, strings;
  std::deque<void*> deadObjects, deadStrings;
  int liveObjects = 0, liveStrings = 0;
  uint32_t serial = 0;

  HostString MakeString(const void* bytes, size_t count, uint32_t encoding);
  StringBox* CheckString(HostString s, const char* where);  // null (and an Error) for misuse
  void LockString(HostString s, const char* where);
  void UnlockString(HostString s, const char* where);
  std::string StringBytes(HostString s) const;
  void FreeString(StringBox* box);

  HostObject MakeObject(ClassInfo* cls);
  ObjectHeader* CheckObject(HostObject o, const char* where);
  void LockObject(HostObject o, const char* where);
  void UnlockObject(HostObject o, const char* where);
  void FreeObject(ObjectHeader* h);
  static ObjectHeader* Header(HostObject o) { return reinterpret_cast<ObjectHeader*>(o); }

  // Objects of the host's own classes.
  // PluginNewInstance; with `constructorMethod`, a profile that asks for it runs "Constructor".
  HostObject NewInstance(const std::string& className, bool constructorMethod = true);
  HostObject NewMemoryBlockObject(int32_t size);          // newMemoryBlock
  HostObject NewArray(int32_t upperBound);
  void ArrayInsert(HostObject array, int32_t index, HostObject object);
  bool SetIntegerProperty(HostObject o, const char* name, int32_t value, const char* where);
  bool GetIntegerProperty(HostObject o, const char* name, int32_t* value, const char* where);
  bool SetStringProperty(HostObject o, const char* name, HostString value, const char* where);
  void Raise(HostObject exception);
  void* LoadObjectMethod(HostObject o, const char* declaration);

  // String data records lent to the module.
  uint32_t nextStringData = 1;
  std::map<uint32_t, std::unique_ptr<char[]>> openStringData;

  // What the module did.
  std::vector<std::string> errors;
  std::mutex debugMutex;
  std::vector<std::string> debugLines;
  std::vector<std::string> propertyWrites;
  struct Held {
    RaisedException info;
    HostObject object;
  };
  std::vector<Held> raised;
  int calls[kFnCount] = {};
  std::map<std::string, int> lookups;
  int yields = 0;
  bool inYield = false;
  std::optional<int32_t> reportedLevel;
  void* module = nullptr;

  std::thread::id mainThread = std::this_thread::get_id();
  std::mutex errorMutex;  // a host function called from another thread reports from there
  void Error(const std::string& text) {
    std::lock_guard<std::mutex> lock(errorMutex);
    errors.push_back(text);
  }
  void AddDebugLine(const char* text, size_t length);
};

// Access to the private parts of the public value types.
struct Internals {
  static Host::Impl& Of(Host& h) { return *h.impl_; }
  static Host::Impl* Active();  // the active host's state, or null
  static Value MakeValue(Value::Kind kind, int64_t i, double d, HostString s, HostObject o);
  static uint64_t& Raw(Slot& s) { return s.raw_; }
  static void MarkHeld(Slot& s, bool string, bool object);
};

Host::Impl& ActiveImpl();  // aborts when no host is active
// Runs the first "Constructor" of the object's class whose parameters all have defaults, if any.
void RunDefaultConstructor(Host::Impl& h, HostObject o);
void* HOSTCALL Resolve(const char* name);  // the resolver handed to REALPluginMain
void RegisterClass(Host::Impl& h, ClassDefinition* definition);  // PluginRegisterClass
std::string Lower(std::string s);
std::string Hex(const void* p);

// The benchmark profile's function for a name, or null when the checked one serves.
namespace bench_host {
void* Function(const char* name);
}

// Debug line capture (debug_capture.cpp).
void StartDebugCapture(Host::Impl* impl);
void StopDebugCapture(Host::Impl* impl);

// Module loading (module_loader.cpp).
std::string NativeModulePath(const std::string& path);
void* LoadModuleCopy(const std::string& path, std::string* error);
void* ModuleSymbol(void* module, const char* name);

}  // namespace th
