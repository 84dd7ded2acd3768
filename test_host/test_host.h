// The stand-in host: loads the module as the Xojo host does, answers its host functions, keeps
// Strings, MemoryBlocks and objects in the record layouts the module reads, and calls members by
// their declarations, checking each call against the declaration. One Host is active at a time:
// the last one made (the resolver needs no context, so host functions go to the active host).
//
// Choices of this host where the real one is not known:
// - REALBuildString gives a String tagged kREALTextEncodingUnknown (bytes as they are).
// - REALConvertString and PluginGetStringData convert as text_encodings.h says: Unknown (or an
//   encoding number the host does not know) on either side copies the bytes; the same encoding on
//   both sides copies them too (a byte-order mark stays); otherwise a leading mark is dropped.
// - Strings from REALpathFromFolderItem and from declared String defaults are UTF-8; an empty
//   String default is passed as nil.
// - PluginNewInstance makes registered classes, "Date" and the exception classes; FolderItems,
//   MemoryBlocks and arrays come only from their own functions (nil by name).
// - PluginRegisterClass reads the layout of the API level reported through RegisterPluginVersion
//   (word 0 of the definition when none was reported): 25 words and short entries below 10.
// - Objects have an 8-word header (MemoryBlock size and data in words 6 and 7); instance data
//   follows at an offset of its own per registered class (36 to 60), which PluginRegisterClass
//   stores into forSystemUse, and the object ends right after its data (rounded to a word).
// - A Boolean argument is one byte in a word whose bits 8 to 31 are not zero, in member calls and
//   direct-field writes alike.
// - Freed records stay dead in a graveyard (the latest 65536 of each kind) so that misuse of them
//   is reported in Errors() rather than crashing.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "plugin_api.h"

namespace th {

struct Internals;

struct Profile {
  std::optional<double> version = 2020.0;  // what REALGetRBVersion answers; nullopt: the host lacks it
  std::set<std::string> missing;           // names the resolver does not answer (older names too)
  bool olderNamesOnly = false;             // answer only the older names of the property and array functions
  enum class DateConstructor { WithGMTOffset, SixArguments, None };
  DateConstructor date = DateConstructor::WithGMTOffset;
  std::set<std::string> refuseNewInstance;  // class names for which PluginNewInstance gives nil
  bool failNewMemoryBlock = false;          // newMemoryBlock gives nil
  bool memoryBlockWithoutData = false;      // newMemoryBlock gives a block whose data pointer is null
  bool folderItemWithoutPath = false;       // REALpathFromFolderItem gives nil
  bool noNulAfterStringData = false;        // PluginGetStringData text has no NUL after it
  std::function<void()> onYield;            // runs inside REALYieldToRB (not re-entered)
  std::function<void()> onRaise;            // runs inside RuntimeRaiseException, after the host took it
  // The benchmark host: String, object and MemoryBlock functions that only count references, read
  // fields and convert (benchmark_host.cpp), unchecked and uncounted. Its Strings are released
  // through its own REALUnlockString (Resolver()), not through Str.
  bool benchmark = false;
  bool propValueIntegerAnswersZero = false; // REAL{Get,Set}PropValueInteger (and older names) work, answer 0
  bool newInstanceRunsConstructor = false;  // PluginNewInstance runs the class's "Constructor" of defaults
};

// Owned references: unlocked when they go out of scope.
class Str {
 public:
  Str() = default;
  explicit Str(HostString s) : s_(s) {}  // takes over one reference
  Str(Str&& o) noexcept : s_(o.s_) { o.s_ = nullptr; }
  Str& operator=(Str&& o) noexcept;
  ~Str();
  HostString get() const { return s_; }
  HostString release() { HostString s = s_; s_ = nullptr; return s; }
  explicit operator bool() const { return s_ != nullptr; }

 private:
  HostString s_ = nullptr;
};

class Obj {
 public:
  Obj() = default;
  explicit Obj(HostObject o) : o_(o) {}  // takes over one reference
  Obj(Obj&& o) noexcept : o_(o.o_) { o.o_ = nullptr; }
  Obj& operator=(Obj&& o) noexcept;
  ~Obj();
  HostObject get() const { return o_; }
  HostObject release() { HostObject o = o_; o_ = nullptr; return o; }
  explicit operator bool() const { return o_ != nullptr; }

 private:
  HostObject o_ = nullptr;
};

// A host variable passed byref: a word, an Int64, a Double, or a String or object reference that
// the variable owns (released when the Slot goes).
class Slot {
 public:
  Slot() = default;
  Slot(const Slot&) = delete;
  ~Slot();
  void Hold(Str s);  // the variable now holds this String
  void Hold(Obj o);  // ... or this object
  int32_t Int() const { return static_cast<int32_t>(raw_); }
  int64_t Int64() const { return static_cast<int64_t>(raw_); }
  double Double() const;
  bool Bool() const { return (raw_ & 0xFF) != 0; }
  HostString StringRef() const { return reinterpret_cast<HostString>(static_cast<uintptr_t>(raw_)); }
  HostObject ObjectRef() const { return reinterpret_cast<HostObject>(static_cast<uintptr_t>(raw_)); }
  void SetInt(int32_t v) { raw_ = static_cast<uint32_t>(v); }
  void* Address() { return &raw_; }  // what the member receives

 private:
  friend class Host;
  friend struct Internals;
  uint64_t raw_ = 0;  // one 8-byte variable: a word at its start, or a double/Int64
  enum class Holds { Nothing, String, Object } holds_ = Holds::Nothing;
};

// An argument as host code writes it. The host converts it to the declared parameter type and
// refuses (throws std::logic_error) what the declaration does not allow: Integer takes only an
// Integer; Int64 an Integer or Int64; Double an Integer, Int64 or Double; Boolean, Color only
// their own; String a String or nil; a class an object of that class (or a subclass) or nil;
// Object and Variant any object; a byref parameter only a Slot, and a Slot only a byref parameter.
struct Arg {
  enum class Kind { Integer, Int64, Double, Boolean, Color, String, Object, Nil, ByRef };
  Kind kind;
  int64_t i = 0;
  double d = 0.0;
  HostString s = nullptr;
  HostObject o = nullptr;
  Slot* slot = nullptr;

  Arg(int v) : kind(Kind::Integer), i(v) {}
  Arg(double v) : kind(Kind::Double), d(v) {}
  Arg(bool v) : kind(Kind::Boolean), i(v) {}
  Arg(HostString v) : kind(v ? Kind::String : Kind::Nil), s(v) {}
  Arg(HostObject v) : kind(v ? Kind::Object : Kind::Nil), o(v) {}
  Arg(const Str& v) : Arg(v.get()) {}
  Arg(const Obj& v) : Arg(v.get()) {}
  Arg(std::nullptr_t) : kind(Kind::Nil) {}
  Arg(Slot& v) : kind(Kind::ByRef), slot(&v) {}
  static Arg Int64(int64_t v) { Arg a(0); a.kind = Kind::Int64; a.i = v; return a; }
  static Arg Color(HostColor v) { Arg a(0); a.kind = Kind::Color; a.i = v; return a; }
};

// A result as host code receives it; an owned String or object is released with the Value.
class Value {
 public:
  enum class Kind { Nothing, Integer, Int64, Double, Boolean, Color, String, Object };
  Value() = default;
  Value(Value&& o) noexcept;
  Value& operator=(Value&& o) noexcept;
  ~Value();
  Kind kind() const { return kind_; }
  int32_t Int() const { return static_cast<int32_t>(i_); }
  int64_t Int64() const { return i_; }
  double Double() const { return d_; }
  bool Bool() const { return i_ != 0; }
  HostColor Color() const { return static_cast<HostColor>(i_); }
  HostString StringRef() const { return s_; }
  HostObject ObjectRef() const { return o_; }
  bool IsNil() const { return !s_ && !o_; }
  Str TakeString();
  Obj TakeObject();

 private:
  friend class Host;
  friend struct Internals;
  Kind kind_ = Kind::Nothing;
  int64_t i_ = 0;
  double d_ = 0.0;
  HostString s_ = nullptr;
  HostObject o_ = nullptr;
};

struct RaisedException {
  std::string className;
  std::optional<std::string> message;  // nil Message: nullopt; else its bytes as UTF-8
  int32_t errorNumber = 0;
};

// What the host read from a registered class definition.
struct RegisteredClass {
  ClassDefinition* definition = nullptr;  // the module's record, as handed over
  bool olderLayout = false;               // read as the 25-word layout
  uint32_t version = 0;
  std::string name;
  uint32_t dataSize = 0;
  std::vector<std::string> properties, methods, constants, sharedProperties, sharedMethods;
  std::vector<std::string> faults;  // what the host could not read (nil entries, malformed declarations)
};

class Host {
 public:
  explicit Host(Profile profile = {});
  ~Host();
  Host(const Host&) = delete;

  Profile& profile();

  // Loads a fresh copy of the module file and calls its REALPluginMain with the resolver (or with
  // nil). False when the file or the entry point cannot be had.
  bool Load(const std::string& modulePath, bool passResolver = true);
  void* Symbol(const char* name) const;  // an export of the loaded copy
  HostResolver Resolver() const;          // the resolver this host hands to REALPluginMain
  std::optional<int32_t> ReportedApiLevel() const;

  // Registered classes, in registration order.
  const std::vector<RegisteredClass>& Classes() const;
  const RegisteredClass* Class(const std::string& name) const;

  // Host values.
  Str NewString(const std::string& bytes, uint32_t encoding = kREALTextEncodingUTF8);
  Str NewUtf16String(const std::u16string& text, bool byteOrderMark = false, bool swapped = false);
  Obj NewMemoryBlock(const std::string& bytes);
  Obj NewFolderItem(const std::string& nativePath);
  Obj NewDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
  Obj New(const std::string& className);  // PluginNewInstance as the host does it
  Obj New(const std::string& className, const std::string& constructorDeclaration, std::vector<Arg> args);

  // Reading host values.
  std::string Bytes(HostString s) const;    // the raw bytes
  std::string Utf8(HostString s) const;     // the text converted to UTF-8 ("" for nil)
  uint32_t Encoding(HostString s) const;
  std::string Bytes(HostObject memoryBlock) const;
  void SetMemoryBlockSize(HostObject memoryBlock, int32_t size);  // writes word 6 as host code could
  std::vector<HostObject> ArrayElements(HostObject array) const;  // borrowed
  std::string ClassOf(HostObject object) const;
  int32_t RefCount(HostObject object) const;
  int32_t DateField(HostObject date, const std::string& name) const;  // Year .. Second
  double DateGMTOffset(HostObject date) const;  // as the constructor received it; NaN when none ran
  uint8_t* InstanceData(HostObject object) const;

  // Members by declaration. The text must be the declaration as registered (case and spacing do
  // not matter), or a bare name when exactly one member has it; superclasses are searched too.
  // Omitted trailing arguments take their declared defaults. A mismatch, an unknown member or a
  // dead self throws std::logic_error. A result that does not fit its declaration (a dead String,
  // an object of another class) is reported in Errors(). Get and Set on a direct field read and
  // write the word at instance data + param (a String or object field is locked for the Value).
  // Get also reads the host's own objects: Date Year..Second, exception Message and ErrorNumber,
  // MemoryBlock Size, FolderItem NativePath.
  Value Call(HostObject self, const std::string& declaration, std::vector<Arg> args = {});
  Value CallShared(const std::string& className, const std::string& declaration, std::vector<Arg> args = {});
  void Assign(HostObject self, const std::string& declaration, std::vector<Arg> args, Arg value);
  Value Get(HostObject self, const std::string& property);
  void Set(HostObject self, const std::string& property, Arg value);
  Value GetShared(const std::string& className, const std::string& property);
  void SetShared(const std::string& className, const std::string& property, Arg value);

  // What the module did.
  std::vector<RaisedException> TakeExceptions();  // raised since the last call, oldest first
  std::vector<std::string> TakeDebugLines();
  // Every REALSetPropValue* in order: "Date.Day=3", "NilObjectException.Message=Object not
  // initialized." (the text as UTF-8), "RuntimeException.Message" for a nil String.
  std::vector<std::string> PropertyWrites() const;
  // Calls of a host function, under the name the module asked for ("REALGetPropValueInt" when it
  // took the older name). The host's own callbacks count too: "ArrayInsert" (the insert procedure)
  // and "DateConstructor". Lookups are the resolver's answers to a name, found or not.
  int CallCount(const std::string& hostFunction) const;
  int LookupCount(const std::string& name) const;
  int TotalHostCalls() const;  // every call and every lookup
  int YieldCount() const;
  void ResetCounts();  // calls, lookups, yields and property writes

  // Accounting. Errors are misuse the host saw: a release past zero, use of a freed object or
  // String, a record disposed twice, a nil where the host needs a value, a result that does not
  // fit its declaration, a host function called off the main thread. What the host could not
  // read in a class definition is in RegisteredClass::faults instead.
  int LiveObjects() const;
  int LiveStrings() const;
  int OpenStringData() const;  // PluginGetStringData records not given back
  std::vector<std::string> Errors() const;

  struct Impl;

 private:
  friend struct Internals;
  std::unique_ptr<Impl> impl_;
};

// A native path for a file named by a POSIX path: on Windows "/a/b" becomes "Z:\\a\\b" (Wine's
// drive for the file system root); elsewhere the path as it is.
std::string NativePath(const std::string& path);

// The host currently active (the one the resolver answers for).
Host& Current();

// Strings of the benchmark host not yet released.
int BenchmarkHostLiveStrings();
// Runs `body`; true when it called through a null function pointer, which on linux32 ends the
// body there instead of the test program (the state it leaves is not to be trusted). Elsewhere
// it only runs the body.
bool CallsThroughNil(const std::function<void()>& body);

}  // namespace th
