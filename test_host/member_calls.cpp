// Members called as host code calls them: found by declaration, each argument checked against the
// declared type and laid out as 32-bit words, the function called with the C calling convention,
// and the result decoded by the declared type.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "host_internal.h"
#include "text_encodings.h"

namespace th {
namespace {

// The same 24 is spelled out in TH_24 and in TH_W, so all three change together. Frame::Push keeps
// a call within it, and Invoke copies the words into an array of this size.
constexpr size_t kMaxWords = 24;

// Exact for cdecl on i386: the caller pushes the words and cleans up, so surplus words do no harm;
// integers come back in EDX:EAX and doubles on the x87 stack.
#define TH_24(T) T, T, T, T, T, T, T, T, T, T, T, T, T, T, T, T, T, T, T, T, T, T, T, T
using WordFn = uint64_t(HOSTCALL*)(TH_24(uint32_t));
using DoubleFn = double(HOSTCALL*)(TH_24(uint32_t));
using SingleFn = float(HOSTCALL*)(TH_24(uint32_t));
#undef TH_24

// Thrown for a request that cannot be carried out as asked. Misbehaviour found in a function's
// result goes to the host's error list instead, and the test runs on. Being noreturn, it can end
// functions that would otherwise owe a result.
[[noreturn]] void Refuse(const std::string& what) { throw std::logic_error(what); }

const char* KindName(Arg::Kind k) {
  switch (k) {
    case Arg::Kind::Integer: return "Integer";
    case Arg::Kind::Int64: return "Int64";
    case Arg::Kind::Double: return "Double";
    case Arg::Kind::Boolean: return "Boolean";
    case Arg::Kind::Color: return "Color";
    case Arg::Kind::String: return "String";
    case Arg::Kind::Object: return "object";
    case Arg::Kind::Nil: return "Nil";
    case Arg::Kind::ByRef: return "byref variable";
  }
  return "?";
}

// Where a call stands, put into words only when something is refused.
struct Where {
  const char* verb;                     // "Call", "Get", ...
  // Borrowed pointers: the strings, and the Parameter below, must outlive each copy of this
  // record, including the one a Frame keeps until Invoke is done.
  const std::string* subject;           // the declaration, or the property name
  const std::string* owner = nullptr;   // the class, for properties
  const Parameter* param = nullptr;
  // Counted from 0; Text adds 1 for the reader.
  size_t index = 0;
  const char* role = nullptr;           // "value", "result", ...
  // With an owner the text reads like "Get Account.Total: value", without one like "Call "Add(a as
  // Integer)": argument 1 (a as Integer)".
  std::string Text() const {
    std::string t = verb;
    t += owner ? " " + *owner + "." + *subject : " \"" + *subject + "\"";
    if (param) t += ": argument " + std::to_string(index + 1) + " (" + param->name + " as " + param->typeName + ")";
    if (role) t += std::string(": ") + role;
    return t;
  }
  // Works on a copy, so the caller's record stays without a role and can be used for other
  // messages.
  Where With(const char* r) const {
    Where w = *this;
    w.role = r;
    return w;
  }
};

// One call's words, and the Strings made for declared defaults (released after the call).
struct Frame {
  Where where;
  // In declaration order, words[0] being the function's first argument word.
  std::vector<uint32_t> words;
  // One reference each. Frame has no destructor: Invoke unlocks them after the call, and the catch
  // blocks in CallMethod and Assign do it when pushing an argument throws.
  std::vector<HostString> temps;
  explicit Frame(Where w) : where(w) { words.reserve(8); }
  void Push(uint32_t w) {
    if (words.size() >= kMaxWords) Refuse(where.Text() + ": more than 24 argument words");
    words.push_back(w);
  }
  // Low word first, as a 64-bit argument lies in memory on i386: 0x0000000100000002 becomes the
  // words 2 and 1.
  void Push64(uint64_t v) {
    Push(static_cast<uint32_t>(v));
    Push(static_cast<uint32_t>(v >> 32));
  }
};

uint32_t Word(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

// Membership is tested before the record is read, so a pointer the host never made is not
// dereferenced. It only answers; CheckString is the one that also records an Error.
bool StringAlive(const Host::Impl& h, HostString s) {
  return h.strings.count(s) && reinterpret_cast<const StringBox*>(s)->alive;
}
bool ObjectAlive(const Host::Impl& h, HostObject o) { return h.objects.count(o) && Host::Impl::Header(o)->alive; }

// Nil fits every object type. For an array type only the array kind is checked, not the class of
// its elements, and an empty class name accepts any live object.
void CheckObjectArg(Host::Impl& h, HostObject o, const TypeInfo& t, const Where& where) {
  if (!o) return;
  if (!ObjectAlive(h, o)) Refuse(where.Text() + ": the object is not alive");
  const ClassInfo* cls = Host::Impl::Header(o)->cls;
  if (t.array) {
    if (cls->kind != Builtin::Array) Refuse(where.Text() + ": " + cls->name + " is no array");
    return;
  }
  if (!t.className.empty() && !h.IsA(cls, t.className)) Refuse(where.Text() + ": " + cls->name + " is no " + t.className);
}

// Appends one argument in the layout of its declared type, or refuses it. Integers widen to Int64,
// Double and Single, but nothing narrows. Strings and objects are pushed without taking a
// reference, so the called function merely borrows them and must lock what it keeps.
void PushValue(Host::Impl& h, Frame& f, const TypeInfo& t, const Arg& a, const Where& where) {
  // Does not return, since Refuse throws; the cases below rely on that and push right after the
  // check.
  auto bad = [&]() { Refuse(where.Text() + " got " + KindName(a.kind)); };
  switch (t.kind) {
    case TypeKind::Integer:
      if (a.kind != Arg::Kind::Integer) bad();
      f.Push(static_cast<uint32_t>(a.i));
      break;
    case TypeKind::Ptr:
      if (a.kind != Arg::Kind::Integer && a.kind != Arg::Kind::Nil) bad();
      f.Push(static_cast<uint32_t>(a.i));
      break;
    case TypeKind::Int64:
      if (a.kind != Arg::Kind::Integer && a.kind != Arg::Kind::Int64) bad();
      f.Push64(static_cast<uint64_t>(a.i));
      break;
    case TypeKind::Double: {
      double d = a.kind == Arg::Kind::Double ? a.d : static_cast<double>(a.i);
      if (a.kind != Arg::Kind::Double && a.kind != Arg::Kind::Integer && a.kind != Arg::Kind::Int64) bad();
      uint64_t bits;
      // Copies the bit pattern, not the number: 1.0 is 0x3FF0000000000000 and travels as the words
      // 0 and 0x3FF00000.
      std::memcpy(&bits, &d, 8);
      f.Push64(bits);
      break;
    }
    case TypeKind::Single: {
      float v = static_cast<float>(a.kind == Arg::Kind::Double ? a.d : static_cast<double>(a.i));
      if (a.kind != Arg::Kind::Double && a.kind != Arg::Kind::Integer) bad();
      uint32_t bits;
      // A Single takes one word: 1.0 is pushed as 0x3F800000.
      std::memcpy(&bits, &v, 4);
      f.Push(bits);
      break;
    }
    case TypeKind::Boolean:
      if (a.kind != Arg::Kind::Boolean) bad();
      // True travels as 0x5AA5C301 and false as 0x5AA5C300, so a function that tests the whole
      // word instead of its low byte takes false for true and shows up in a test.
      f.Push(kBooleanJunk | (a.i ? 1u : 0u));
      break;
    case TypeKind::Color:
      if (a.kind != Arg::Kind::Color) bad();
      f.Push(static_cast<uint32_t>(a.i));
      break;
    case TypeKind::String:
      if (a.kind != Arg::Kind::String && a.kind != Arg::Kind::Nil) bad();
      if (a.s && !StringAlive(h, a.s)) Refuse(where.Text() + ": the String is not alive");
      f.Push(Word(a.s));
      break;
    case TypeKind::Object:
      if (a.kind != Arg::Kind::Object && a.kind != Arg::Kind::Nil) bad();
      CheckObjectArg(h, a.o, t, where);
      f.Push(Word(a.o));
      break;
    case TypeKind::Void:
      // Reached, for example, when Assign is used on a member declared without a result type, as
      // there is nothing to lay the value out by.
      Refuse(where.Text() + ": no type");
  }
}

// Reads decimal, &h and &c as hexadecimal, and &b as binary, each with an optional leading minus.
// "-&hFF" loses its sign, then its prefix, and "FF" gives 255, returned as -255.
int64_t ParseInteger(const std::string& text, const std::string& what) {
  std::string s = text;
  bool negative = !s.empty() && s[0] == '-';
  if (negative) s.erase(0, 1);
  int base = 10;
  // More than two characters are required so that a bare "&h" keeps its prefix, fails to parse as
  // decimal and is refused below.
  if (s.size() > 2 && s[0] == '&' && (s[1] == 'h' || s[1] == 'H' || s[1] == 'c' || s[1] == 'C')) base = 16, s.erase(0, 2);
  else if (s.size() > 2 && s[0] == '&' && (s[1] == 'b' || s[1] == 'B')) base = 2, s.erase(0, 2);
  char* end = nullptr;
  // Parsed unsigned so that full 64-bit patterns fit: &hFFFFFFFFFFFFFFFF is accepted here and
  // becomes -1 in the cast below.
  unsigned long long v = std::strtoull(s.c_str(), &end, base);
  // The empty test is needed for "" and "-": there strtoull stops at the terminator at once, which
  // *end alone would take for success.
  if (s.empty() || *end) Refuse(what + ": cannot read the default \"" + text + "\"");
  return negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
}

// The declared default of an omitted argument, as host code would pass it.
Arg DefaultArg(Host::Impl& h, Frame& f, const Parameter& p, const std::string& what) {
  // The caller must have checked that a default exists; PushArguments does so before calling.
  const std::string& text = *p.defaultText;
  std::string low = Lower(text);
  switch (p.type.kind) {
    // Cut to 32 bits, so a default of &hFFFFFFFF arrives as -1.
    case TypeKind::Integer: case TypeKind::Ptr: return Arg(static_cast<int>(ParseInteger(text, what)));
    case TypeKind::Int64: return Arg::Int64(ParseInteger(text, what));
    case TypeKind::Color: return Arg::Color(static_cast<HostColor>(ParseInteger(text, what)));
    case TypeKind::Double: case TypeKind::Single: {
      char* end = nullptr;
      double d = std::strtod(text.c_str(), &end);
      if (text.empty() || *end) Refuse(what + ": cannot read the default \"" + text + "\"");
      return Arg(d);
    }
    case TypeKind::Boolean:
      if (low != "true" && low != "false") Refuse(what + ": cannot read the default \"" + text + "\"");
      return Arg(low == "true");
    case TypeKind::String: {
      if (low == "nil") return Arg(nullptr);
      // The length test keeps a lone quote from counting as both the opening and the closing one.
      if (text.size() < 2 || text.front() != '"' || text.back() != '"')
        Refuse(what + ": cannot read the default \"" + text + "\"");
      // Taken from the text as declared, not from the lower-case copy, so the default keeps its
      // case.
      std::string body = text.substr(1, text.size() - 2);
      if (body.empty()) return Arg(nullptr);  // the host passes an empty String as nil
      HostString s = h.MakeString(body.data(), body.size(), kREALTextEncodingUTF8);
      // Arg carries only the pointer to the function; the reference MakeString gave belongs to the
      // frame, which has to see it released.
      f.temps.push_back(s);
      return Arg(s);
    }
    case TypeKind::Object:
      if (low != "nil") Refuse(what + ": cannot read the default \"" + text + "\"");
      return Arg(nullptr);
    case TypeKind::Void: break;
  }
  Refuse(what + ": no type");
}

// Lays out `count` declared parameters; `count` must not exceed d.params.size(). Arguments match
// by position, so only trailing ones can be omitted. For "Add(a as Integer, b as Integer = 5)"
// with the single argument 3, the words 3 and 5 are pushed.
void PushArguments(Host::Impl& h, Frame& f, const Declaration& d, const std::vector<Arg>& args, size_t count) {
  if (args.size() > count)
    Refuse(f.where.Text() + ": " + std::to_string(args.size()) + " arguments for " + std::to_string(count));
  for (size_t i = 0; i < count; ++i) {
    const Parameter& p = d.params[i];
    Where where = f.where;
    where.param = &p;
    where.index = i;
    if (i >= args.size()) {
      const std::string what = where.Text();
      if (!p.defaultText) Refuse(what + " is missing and has no default");
      if (p.byRef) Refuse(what + " is byref and cannot take its default");
      PushValue(h, f, p.type, DefaultArg(h, f, p, what), where);
      continue;
    }
    const Arg& a = args[i];
    // Refuses both mismatches: a plain value for a byref parameter, and a byref variable for a
    // plain one.
    if (p.byRef != (a.kind == Arg::Kind::ByRef))
      Refuse(where.Text() + (p.byRef ? " is byref and got " : " got ") + KindName(a.kind));
    if (p.byRef) {
      // The word is the address of the slot's raw storage, so the function writes straight into
      // the test's variable and the slot must outlive the call.
      f.Push(Word(&Internals::Raw(*a.slot)));
      // The raw word alone does not tell a number from a reference, so the slot is told here
      // whether the declared type is a String or an object.
      Internals::MarkHeld(*a.slot, p.type.kind == TypeKind::String, p.type.kind == TypeKind::Object);
    } else {
      PushValue(h, f, p.type, a, where);
    }
  }
}

// Calls and decodes; a String or object result is taken over by the Value when `owned`, else locked.
Value Invoke(Host::Impl& h, Frame& f, void* fn, const TypeInfo& result, bool owned) {
  if (!fn) Refuse(f.where.Text() + ": the member has no function");
  // All 24 words are passed on every call. Those beyond the pushed ones are zero, so a function
  // reading more than it was declared to take finds zeros there.
  uint32_t w[kMaxWords] = {};
  for (size_t i = 0; i < f.words.size(); ++i) w[i] = f.words[i];
#define TH_W w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9], w[10], w[11], w[12], w[13], w[14], \
             w[15], w[16], w[17], w[18], w[19], w[20], w[21], w[22], w[23]
  double d = 0;
  uint64_t r = 0;
  // The pointer type must follow the declared result: a floating-point result is left on the x87
  // stack and has to be popped by the caller, while the others are read from registers. The wrong
  // type would yield garbage and unbalance that stack.
  if (result.kind == TypeKind::Double) d = reinterpret_cast<DoubleFn>(fn)(TH_W);
  else if (result.kind == TypeKind::Single) d = reinterpret_cast<SingleFn>(fn)(TH_W);
  else r = reinterpret_cast<WordFn>(fn)(TH_W);
#undef TH_W
  // Only after the call, because the function borrowed these Strings, and before the result is
  // checked, so a result must stand on its own reference.
  for (HostString s : f.temps) h.UnlockString(s, "a default argument");
  f.temps.clear();
  // The upper half of r is whatever EDX held, and means something for Int64 alone.
  const uint32_t eax = static_cast<uint32_t>(r);
  switch (result.kind) {
    case TypeKind::Void: return Value();
    case TypeKind::Integer: case TypeKind::Ptr:
      // The cast to int32_t keeps the sign when the value is widened: 0xFFFFFFFF becomes -1. Color
      // below is widened unsigned instead.
      return Internals::MakeValue(Value::Kind::Integer, static_cast<int32_t>(eax), 0, nullptr, nullptr);
    case TypeKind::Int64: return Internals::MakeValue(Value::Kind::Int64, static_cast<int64_t>(r), 0, nullptr, nullptr);
    case TypeKind::Double: case TypeKind::Single: return Internals::MakeValue(Value::Kind::Double, 0, d, nullptr, nullptr);
    // Only the low byte counts: 0x5AA5C300 decodes as false.
    case TypeKind::Boolean: return Internals::MakeValue(Value::Kind::Boolean, (eax & 0xFF) ? 1 : 0, 0, nullptr, nullptr);
    case TypeKind::Color: return Internals::MakeValue(Value::Kind::Color, eax, 0, nullptr, nullptr);
    case TypeKind::String: {
      auto s = reinterpret_cast<HostString>(static_cast<uintptr_t>(eax));
      if (s && !StringAlive(h, s)) {
        // CheckString is called for the Error it records. The result then turns into nil, so the
        // Value never holds a dead String; objects are treated likewise below.
        h.CheckString(s, f.where.With("result").Text().c_str());
        s = nullptr;
      }
      if (s && !owned) h.LockString(s, "reading a String field");
      return Internals::MakeValue(Value::Kind::String, 0, 0, s, nullptr);
    }
    case TypeKind::Object: {
      auto o = reinterpret_cast<HostObject>(static_cast<uintptr_t>(eax));
      if (o && !ObjectAlive(h, o)) {
        h.CheckObject(o, f.where.With("result").Text().c_str());
        o = nullptr;
      }
      if (o) {
        const ClassInfo* cls = Host::Impl::Header(o)->cls;
        // A result of the wrong class is recorded as an error but still handed over, so its
        // reference is not lost and the test can go on.
        bool fits = result.array ? cls->kind == Builtin::Array : result.className.empty() || h.IsA(cls, result.className);
        if (!fits) h.Error(f.where.Text() + ": result is a " + cls->name + ", declared " + (result.array ? result.className + "()" : result.className));
        if (!owned) h.LockObject(o, "reading an object field");
      }
      return Internals::MakeValue(Value::Kind::Object, 0, 0, nullptr, o);
    }
  }
  return Value();
}

// Each member call on an object starts here, so the class pointer is read from live headers only.
ObjectHeader* Self(Host::Impl& h, HostObject self, const char* where) {
  if (!self) Refuse(std::string(where) + ": nil object");
  if (!ObjectAlive(h, self)) Refuse(std::string(where) + ": the object is not alive");
  return Host::Impl::Header(self);
}

// The host's own classes are refused too, as their members are not in the method and property
// lists searched here.
ClassInfo* ClassNamed(Host::Impl& h, const std::string& name, const std::string& where) {
  ClassInfo* cls = h.FindClass(name);
  if (!cls || cls->kind != Builtin::Plugin) Refuse(where + ": no registered class " + name);
  return cls;
}

// A member by its declaration as registered (case and spacing folded), or by a bare name that
// exactly one member has; superclasses are searched after the class.
const MethodInfo* SearchMethod(Host::Impl& h, ClassInfo* cls, bool shared, const std::string& text,
                               const std::string& where) {
  const std::string norm = NormalizeDeclaration(text);
  const bool bare = text.find_first_of("( ") == std::string::npos;
  const std::string name = Lower(text);
  // Ends at a class without a superclass, or at a superclass name that is not known.
  for (ClassInfo* c = cls; c; c = c->superName.empty() ? nullptr : h.FindClass(c->superName)) {
    // Counted afresh for each class, so a name in the class hides the same name in its superclass
    // and the two are not ambiguous.
    const MethodInfo* byName = nullptr;
    int named = 0;
    for (const MethodInfo& m : shared ? c->sharedMethods : c->methods) {
      // A full declaration wins at once, even after a bare-name match earlier in the list.
      if (m.declaration == text || m.normalized == norm) return &m;
      if (bare && Lower(m.parsed.name) == name) byName = &m, ++named;
    }
    if (named == 1) return byName;
    // With "Find(i as Integer)" and "Find(s as String)" in one class, the text "Find" counts 2 and
    // is refused rather than settled by order.
    if (named > 1) Refuse(where + ": " + std::to_string(named) + " members are named " + text + "; give the declaration");
  }
  Refuse(where + ": " + cls->name + " has no member \"" + text + "\"");
}

const MethodInfo* FindMethod(Host::Impl& h, ClassInfo* cls, bool shared, const std::string& text,
                             const std::string& where) {
  // Keyed by the text as given, so two spellings of one member make two entries. The stored
  // pointers lead into the method vectors of this class or a superclass, so those vectors must not
  // grow or be rebuilt once a lookup has been made. A failed search throws and stores nothing.
  auto& found = cls->found[shared ? 1 : 0];
  auto it = found.find(text);
  if (it != found.end()) return it->second;
  const MethodInfo* m = SearchMethod(h, cls, shared, text, where);
  found.emplace(text, m);
  return m;
}

// `list` selects instance or shared properties, and the same list is followed up the superclasses.
// The nearest class wins.
const PropertyInfo* FindProperty(Host::Impl& h, ClassInfo* cls, std::vector<PropertyInfo> ClassInfo::*list,
                                 const std::string& name, const std::string& where) {
  const std::string lower = Lower(name);
  for (ClassInfo* c = cls; c; c = c->superName.empty() ? nullptr : h.FindClass(c->superName))
    for (const PropertyInfo& p : c->*list)
      if (p.lowerName == lower) return &p;
  Refuse(where + ": " + cls->name + " has no property " + name);
}

// A null `self` means a shared method, which gets no object word; otherwise the object is the
// first word, ahead of the declared parameters.
Value CallMethod(Host::Impl& h, const MethodInfo& m, HostObject self, const std::vector<Arg>& args, const char* verb) {
  Frame f(Where{verb, &m.declaration});
  // Covers the pushing only. Invoke unlocks the default Strings itself, so including it would risk
  // releasing them twice.
  try {
    if (self) f.Push(Word(self));
    PushArguments(h, f, m.parsed, args, m.parsed.params.size());
  } catch (...) {
    for (HostString s : f.temps) h.UnlockString(s, "a default argument");
    throw;
  }
  // The function hands over the reference in its result, so the Value takes it without another
  // lock.
  return Invoke(h, f, m.function, m.parsed.result, true);
}

// Reads a direct field as a value of the declared type.
Value ReadField(Host::Impl& h, HostObject self, const PropertyInfo& p, const TypeInfo& t, const Where& where) {
  // For a direct field `param` is a byte offset into the instance data; for a getter or setter
  // function it is an argument.
  const uint8_t* field = InstanceBytes(self) + p.param;
  uint32_t word;
  std::memcpy(&word, field, 4);
  if (t.kind == TypeKind::Int64 || t.kind == TypeKind::Double) Refuse(where.Text() + ": a direct field holds one word");
  Frame f(where);
  // Decode as a call result would be, borrowing Strings and objects.
  struct Fake {
    // Returns its first word and ignores the surplus ones, which lets Invoke check and decode a
    // stored word as if a function had returned it.
    static uint64_t HOSTCALL Give(uint32_t w) { return w; }
  };
  f.Push(word);
  // Not owned: the field keeps its reference and the Value gets one of its own.
  return Invoke(h, f, reinterpret_cast<void*>(&Fake::Give), t, false);
}

void WriteField(Host::Impl& h, HostObject self, const PropertyInfo& p, const TypeInfo& t, const Arg& value,
                const Where& where) {
  Frame f(where);
  PushValue(h, f, t, value, where.With("value"));
  // Int64 and Double push two words and are turned away here, before the field is touched.
  if (f.words.size() != 1) Refuse(where.Text() + ": a direct field holds one word");
  uint8_t* field = InstanceBytes(self) + p.param;
  uint32_t old;
  std::memcpy(&old, field, 4);
  uint32_t word = f.words[0];  // a Boolean with junk above its byte, as in a call
  // The new value is locked before the old one is unlocked. If the field already holds this String
  // with a count of 1, the count goes 1, 2, 1; the other order would drop it to 0 and free a
  // String that is about to be stored.
  if (t.kind == TypeKind::String && word) h.LockString(reinterpret_cast<HostString>(static_cast<uintptr_t>(word)), "a direct field");
  if (t.kind == TypeKind::Object && word) h.LockObject(reinterpret_cast<HostObject>(static_cast<uintptr_t>(word)), "a direct field");
  std::memcpy(field, &word, 4);
  if (t.kind == TypeKind::String && old) h.UnlockString(reinterpret_cast<HostString>(static_cast<uintptr_t>(old)), "a direct field");
  if (t.kind == TypeKind::Object && old) h.UnlockObject(reinterpret_cast<HostObject>(static_cast<uintptr_t>(old)), "a direct field");
}

// Properties of the host's own objects that host code may read.
Value BuiltinGet(Host::Impl& h, ObjectHeader* o, const std::string& name, const std::string& where) {
  const std::string n = Lower(name);
  NativeState* s = o->native;
  auto integer = [](int64_t v) { return Internals::MakeValue(Value::Kind::Integer, v, 0, nullptr, nullptr); };
  // The object's state keeps its own reference, so the Value needs one more.
  auto string = [&](HostString str) {
    if (str) h.LockString(str, where.c_str());
    return Internals::MakeValue(Value::Kind::String, 0, 0, str, nullptr);
  };
  // Same order as NativeState::date, since the index found here is used there.
  static const char* const kDate[6] = {"year", "month", "day", "hour", "minute", "second"};
  switch (o->cls->kind) {
    case Builtin::Date:
      for (int i = 0; i < 6; ++i)
        if (n == kDate[i]) return integer(s->date[i]);
      break;
    case Builtin::Exception:
      if (n == "message") return string(s->message);
      if (n == "errornumber") return integer(s->errorNumber);
      break;
    case Builtin::MemoryBlock:
      if (n == "size") return integer(o->size);
      break;
    case Builtin::FolderItem:
      // MakeString returns a new String with one reference, which passes to the Value; going
      // through string() would lock it once too often.
      if (n == "nativepath") return Internals::MakeValue(Value::Kind::String, 0, 0,
                                                         h.MakeString(s->path.data(), s->path.size(), kREALTextEncodingUTF8), nullptr);
      break;
    default:
      break;
  }
  Refuse(where + ": " + o->cls->name + " has no property " + name);
}

}  // namespace

Value Host::Call(HostObject self, const std::string& declaration, std::vector<Arg> args) {
  Impl& h = *impl_;
  ObjectHeader* o = Self(h, self, "Call");
  const MethodInfo* m = FindMethod(h, o->cls, false, declaration, "Call");
  return CallMethod(h, *m, self, args, "Call");
}

Value Host::CallShared(const std::string& className, const std::string& declaration, std::vector<Arg> args) {
  Impl& h = *impl_;
  ClassInfo* cls = ClassNamed(h, className, "CallShared");
  const MethodInfo* m = FindMethod(h, cls, true, declaration, "CallShared");
  return CallMethod(h, *m, nullptr, args, "CallShared");
}

// The setter receives the object, the declared parameters and then the value, laid out by the
// member's declared result type. For "Item(i as Integer) as String" the words are the object, i
// and the String.
void Host::Assign(HostObject self, const std::string& declaration, std::vector<Arg> args, Arg value) {
  Impl& h = *impl_;
  ObjectHeader* o = Self(h, self, "Assign");
  const MethodInfo* m = FindMethod(h, o->cls, false, declaration, "Assign");
  Frame f(Where{"Assign", &m->declaration});
  if (!m->setter) Refuse(f.where.Text() + ": the member cannot be assigned to");
  try {
    f.Push(Word(self));
    PushArguments(h, f, m->parsed, args, m->parsed.params.size());
    // Inside the try because default Strings may already be in the frame when the value is
    // refused.
    PushValue(h, f, m->parsed.result, value, f.where.With("the assigned value"));
  } catch (...) {
    for (HostString s : f.temps) h.UnlockString(s, "a default argument");
    throw;
  }
  Invoke(h, f, m->setter, TypeInfo{}, true);
}

Value Host::Get(HostObject self, const std::string& property) {
  Impl& h = *impl_;
  ObjectHeader* o = Self(h, self, "Get");
  const Where where{"Get", &property, &o->cls->name};
  // Host objects have no PropertyInfo, so they are answered from their native state before any
  // lookup.
  if (o->cls->kind != Builtin::Plugin) return BuiltinGet(h, o, property, where.Text());
  const PropertyInfo* p = FindProperty(h, o->cls, &ClassInfo::properties, property, "Get");
  const TypeInfo& t = p->typeInfo;
  if (!p->getter) Refuse(where.Text() + ": the property has no getter");
  // kDirectField is a marker, not a function, and must be caught before the getter is called.
  if (p->getter == kDirectField) return ReadField(h, self, *p, t, where);
  Frame f(where);
  f.Push(Word(self));
  // The registered param goes along as the second word, so one getter can serve several
  // properties.
  f.Push(p->param);
  return Invoke(h, f, p->getter, t, true);
}

void Host::Set(HostObject self, const std::string& property, Arg value) {
  Impl& h = *impl_;
  ObjectHeader* o = Self(h, self, "Set");
  const Where where{"Set", &property, &o->cls->name};
  if (o->cls->kind != Builtin::Plugin) Refuse(where.Text() + ": the host's own objects are set through their members");
  const PropertyInfo* p = FindProperty(h, o->cls, &ClassInfo::properties, property, "Set");
  const TypeInfo& t = p->typeInfo;
  if (!p->setter) Refuse(where.Text() + ": the property is read-only");
  if (p->setter == kDirectField) return WriteField(h, self, *p, t, value, where);
  Frame f(where);
  f.Push(Word(self));
  f.Push(p->param);
  // The value comes last, after the object and the param. The setter only borrows a String or
  // object and must lock it to keep it.
  PushValue(h, f, t, value, where.With("value"));
  Invoke(h, f, p->setter, TypeInfo{}, true);
}

Value Host::GetShared(const std::string& className, const std::string& property) {
  Impl& h = *impl_;
  ClassInfo* cls = ClassNamed(h, className, "GetShared");
  const PropertyInfo* p = FindProperty(h, cls, &ClassInfo::sharedProperties, property, "GetShared");
  const Where where{"GetShared", &property, &cls->name};
  // A direct field needs an instance to lie in, so for a shared property the marker counts as no
  // getter. A real one is called without words: neither object nor param.
  if (!p->getter || p->getter == kDirectField) Refuse(where.Text() + ": the shared property has no getter");
  Frame f(where);
  return Invoke(h, f, p->getter, p->typeInfo, true);
}

void Host::SetShared(const std::string& className, const std::string& property, Arg value) {
  Impl& h = *impl_;
  ClassInfo* cls = ClassNamed(h, className, "SetShared");
  const PropertyInfo* p = FindProperty(h, cls, &ClassInfo::sharedProperties, property, "SetShared");
  const Where where{"SetShared", &property, &cls->name};
  if (!p->setter || p->setter == kDirectField) Refuse(where.Text() + ": the shared property is read-only");
  Frame f(where);
  // The value is the setter's only argument.
  PushValue(h, f, p->typeInfo, value, where.With("value"));
  Invoke(h, f, p->setter, TypeInfo{}, true);
}

Obj Host::New(const std::string& className, const std::string& constructorDeclaration, std::vector<Arg> args) {
  Impl& h = *impl_;
  ClassInfo* cls = ClassNamed(h, className, "New");
  // Superclasses are searched as well, so an inherited constructor can be named. Both this and the
  // name check come before the object is made.
  const MethodInfo* m = FindMethod(h, cls, false, constructorDeclaration, "New");
  if (Lower(m->parsed.name) != "constructor") Refuse("New: \"" + m->declaration + "\" is no constructor");
  // False keeps NewInstance from running a "Constructor" itself, so only the one chosen here runs.
  Obj o(h.NewInstance(className, false));
  if (o) CallMethod(h, *m, o.get(), args, "New");
  return o;
}

// Searches from the object's class upwards and runs at most one constructor; finding none is no
// error.
void RunDefaultConstructor(Host::Impl& h, HostObject o) {
  for (ClassInfo* c = Host::Impl::Header(o)->cls; c; c = c->superName.empty() ? nullptr : h.FindClass(c->superName))
    for (const MethodInfo& m : c->methods) {
      if (Lower(m.parsed.name) != "constructor") continue;
      // Stays true for a constructor without parameters, which therefore qualifies.
      bool defaults = true;
      for (const Parameter& p : m.parsed.params) defaults = defaults && p.defaultText.has_value();
      if (!defaults) continue;
      // With no arguments given, PushArguments fills in each declared default.
      CallMethod(h, m, o, {}, "PluginNewInstance");
      return;
    }
}

}  // namespace th
