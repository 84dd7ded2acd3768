// The one shape of every member: reset byref outputs, refuse a busy book, test the table entries,
// test the handle, test required object arguments, convert the arguments into scoped holders, call
// the kit with the handle first, convert the result and fill the outputs in declared order. Plain
// members are one record line: KitMethod<Kit::xlSheetWriteNumW, Bool(int32_t, int32_t, double, Format)>::Call.
#pragma once
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

#include "argument_holders.h"
#include "host_api.h"
#include "debug_log.h"
#include "host_exceptions.h"
#include "host_strings.h"
#include "libxl_table.h"
#include "string_converter.h"
#include "wrappers.h"

// ---- which class a kit handle belongs to

template <class H> struct HandleKind;
template <> struct HandleKind<BookHandle> { static constexpr WrapperKind kind = WrapperKind::Book; };
template <> struct HandleKind<SheetHandle> { static constexpr WrapperKind kind = WrapperKind::Sheet; };
template <> struct HandleKind<FormatHandle> { static constexpr WrapperKind kind = WrapperKind::Format; };
template <> struct HandleKind<FontHandle> { static constexpr WrapperKind kind = WrapperKind::Font; };
template <> struct HandleKind<AutoFilterHandle> { static constexpr WrapperKind kind = WrapperKind::AutoFilter; };
template <> struct HandleKind<FilterColumnHandle> { static constexpr WrapperKind kind = WrapperKind::FilterColumn; };

template <class Fn> struct FirstParam;
template <class R, class H, class... A> struct FirstParam<R(XLAPI*)(H, A...)> { using type = H; };
template <Kit k> using HandleOfKit = typename FirstParam<typename KitTraits<k>::Fn>::type;

template <class H>
inline H RawHandle(HostObject self) {
  return reinterpret_cast<H>(*InstanceOf<uintptr_t>(self, ClassOfKind(HandleKind<H>::kind)));
}

// ---- the pattern's tests, each raising and returning false/empty on failure

// A book whose worker-thread load or save is running refuses its members and those of its objects.
inline bool CheckObjectNotBusy(HostObject self, WrapperKind kind) {
  if (!AnyBookBusy() || !ObjectIsBusy(self, kind)) return true;  // no book busy: no lookup
  RaiseRuntimeException("Book is busy.");
  return false;
}
inline bool CheckBookNotBusy(HostObject book) { return CheckObjectNotBusy(book, WrapperKind::Book); }
template <class H>
inline bool CheckNotBusy(HostObject self) {
  return CheckObjectNotBusy(self, HandleKind<H>::kind);
}

template <Kit k>
inline typename KitTraits<k>::Fn CheckedEntry() {
  auto f = KitEntry<k>();
  if (!f) {
    if (DebugEnabled()) DebugLogText(KitTraits<k>::label, "is nil");
    RaiseFunctionNotFoundException(KitTraits<k>::missing);
  }
  return f;
}

template <Kit... ks>
inline bool CheckedEntries() {
  return ((CheckedEntry<ks>() != nullptr) && ...);
}

template <class H>
inline H CheckedHandle(HostObject self) {
  H h = RawHandle<H>(self);
  if (!h) RaiseNilObjectException("Object not initialized.");
  return h;
}

// The tests of a hand-written member in the pattern's order: busy book, the entries it calls
// through, the handle. Gives the handle, or 0 after a raise.
template <class H, Kit... ks>
inline H CheckedMember(HostObject self) {
  if (!CheckNotBusy<H>(self) || !CheckedEntries<ks...>()) return H();
  return CheckedHandle<H>(self);
}

// A required object argument: nil raises with the member's label and message.
inline bool CheckRequired(const void* object, const char* label, const char* message) {
  if (object) return true;
  if (DebugEnabled()) DebugLogText(label, "is nil");
  RaiseNilObjectException(message);
  return false;
}

// The kit keeps its objects per book: an object argument of another book is refused before the kit
// sees it (copying between books is the copy engine's work). Nil passes.
inline bool CheckSameBook(const Owner& owner, HostObject object, WrapperKind kind, const char* message) {
  if (!object || SameBook(owner, object, kind)) return true;
  RaiseRuntimeException(message);
  return false;
}

// ---- argument kinds, as declarations give them, and how each reaches the kit

struct Bool {};       // host Boolean byte -> kit 0 or 1
struct Text {};       // host String -> NUL-terminated UTF-16, never null
struct TextOrNil {};  // host String -> UTF-16, null when empty
struct Format {};     // optional XLFormatZQV -> its handle, 0 for nil
struct Font {};       // optional XLFontZQV
struct RequiredFont {};  // XLFontZQV that must name a font: nil or Handle 0 raises "font is nil"
struct Sheet {};      // optional XLSheetZQV
struct OutFormat {};  // byref XLFormatZQV: released first, filled with the kit's format after the call
template <class T> struct Out {};  // byref Integer, Double or Boolean: zeroed first, filled after
struct Path {};       // path String -> its UTF-16 path in a fresh buffer; nil gives a null path
struct PathItem {};   // path FolderItem, required: nil raises "path is nil" (debug label "value")
struct FileItem {};   // the same, with the debug label "file"
struct TempItem {};   // optional FolderItem path: nil gives a null path
struct Bytes {};      // String -> its own bytes and byte count (two kit arguments); nil: null and 0
struct BytesBlock {}; // MemoryBlock -> its whole data and size; nil: null and 0
template <class T> struct OutKept {};  // byref scalar as Out, but not zeroed before the tests
template <class T> struct NoOut {};    // no host argument: the kit gets a null T* and skips that output

// Each kind: Host (the type the member receives), Reset (before any test), Require (after the
// handle test, given the member's Owner), a holder built from the host value whose kit() is passed
// on, and for a byref output Done (after the call), which fills it.
template <class T> struct ArgOf {
  using Host = T;  // int32_t, double: passed unchanged
  static void Reset(Host) {}
  static bool Require(const Owner&, Host) { return true; }
  T value;
  ArgOf(const Owner&, Host v) : value(v) {}
  T kit() const { return value; }
};
template <> struct ArgOf<Bool> : ArgOf<int32_t> {
  using Host = HostBoolean;
  ArgOf(const Owner& o, Host v) : ArgOf<int32_t>(o, v ? 1 : 0) {}
  static void Reset(Host) {}
};
template <> struct ArgOf<Text> {
  using Host = HostString;
  static void Reset(Host) {}
  static bool Require(const Owner&, Host) { return true; }
  StringConverter text;
  ArgOf(const Owner&, Host s) : text(s) {}
  const XLChar* kit() { return text.UTF16(); }
};
template <> struct ArgOf<TextOrNil> : ArgOf<Text> {
  using ArgOf<Text>::ArgOf;
  const XLChar* kit() { return text.UTF16OrNil(); }
};
template <class H, H (*Reader)(HostObject), WrapperKind kind> struct ObjectArg {
  using Host = HostObject;
  static void Reset(Host) {}
  H handle;
  ObjectArg(const Owner&, Host o) : handle(Reader(o)) {}
  H kit() const { return handle; }
};
template <> struct ArgOf<Format> : ObjectArg<FormatHandle, FormatHandleOf, WrapperKind::Format> {
  using ObjectArg::ObjectArg;
  static bool Require(const Owner& o, Host f) {
    return CheckSameBook(o, f, WrapperKind::Format, "format belongs to another book");
  }
};
template <> struct ArgOf<Font> : ObjectArg<FontHandle, FontHandleOf, WrapperKind::Font> {
  using ObjectArg::ObjectArg;
  static bool Require(const Owner& o, Host f) {
    return CheckSameBook(o, f, WrapperKind::Font, "font belongs to another book");
  }
};
template <> struct ArgOf<RequiredFont> : ArgOf<Font> {
  using ArgOf<Font>::ArgOf;
  static bool Require(const Owner& o, Host f) {
    return CheckRequired(FontHandleOf(f), "f", "font is nil") && ArgOf<Font>::Require(o, f);
  }
};
template <> struct ArgOf<Sheet> : ObjectArg<SheetHandle, SheetHandleOf, WrapperKind::Sheet> {
  using ObjectArg::ObjectArg;
  static bool Require(const Owner& o, Host s) {
    return CheckSameBook(o, s, WrapperKind::Sheet, "sheet belongs to another book");
  }
};
template <> struct ArgOf<OutFormat> {
  using Host = HostObject*;
  static void Reset(Host slot) { ClearObjectSlot(slot); }
  static bool Require(const Owner&, Host) { return true; }
  FormatHandle handle = nullptr;
  ArgOf(const Owner&, Host) {}
  FormatHandle* kit() { return &handle; }
  void Done(const Owner& owner, Host slot) { *slot = NewFormatObject(handle, owner); }
};
template <class H> struct PathArg {
  using Host = H;
  static void Reset(Host) {}
  static bool Require(const Owner&, Host) { return true; }
  PathArgument path;
  PathArg(const Owner&, Host p) : path(p) {}
  const XLChar* kit() { return path.WidePath(); }
};
template <> struct ArgOf<Path> : PathArg<HostString> { using PathArg::PathArg; };
template <> struct ArgOf<TempItem> : PathArg<HostObject> { using PathArg::PathArg; };
template <> struct ArgOf<PathItem> : PathArg<HostObject> {
  using PathArg::PathArg;
  static bool Require(const Owner&, Host item) { return CheckRequired(item, "value", "path is nil"); }
};
template <> struct ArgOf<FileItem> : PathArg<HostObject> {
  using PathArg::PathArg;
  static bool Require(const Owner&, Host item) { return CheckRequired(item, "file", "path is nil"); }
};
// Byte holders give the kit two arguments: kit() and size(). The kit reads the host's own bytes.
template <class H> struct BytesArg {
  using Host = H;
  static void Reset(Host) {}
  static bool Require(const Owner&, Host) { return true; }
  DataArgument bytes;
  template <class... Extra>
  BytesArg(Host v, Extra... extra) : bytes(v, extra...) {}
  const char* kit() const { return static_cast<const char*>(bytes.data); }
  uint32_t size() const { return bytes.length; }
};
template <> struct ArgOf<Bytes> : BytesArg<HostString> {
  ArgOf(const Owner&, Host s) : BytesArg(s) {}
};
template <> struct ArgOf<BytesBlock> : BytesArg<HostObject> {
  ArgOf(const Owner&, Host block) : BytesArg(block, 0, 0) {}  // the whole block
};
template <class T> struct ArgOf<Out<T>> {
  using Host = T*;
  static void Reset(Host p) { *p = T(); }
  static bool Require(const Owner&, Host) { return true; }
  T value = T();
  ArgOf(const Owner&, Host) {}
  T* kit() { return &value; }
  void Done(const Owner&, Host p) { *p = value; }
};
// A byref scalar that keeps what it held when a test raises: written only after the kit call.
template <class T> struct ArgOf<OutKept<T>> : ArgOf<Out<T>> {
  using typename ArgOf<Out<T>>::Host;
  using ArgOf<Out<T>>::ArgOf;
  static void Reset(Host) {}
};
template <> struct ArgOf<Out<Bool>> {
  using Host = HostBoolean*;
  static void Reset(Host p) { *p = 0; }
  static bool Require(const Owner&, Host) { return true; }
  int32_t value = 0;
  ArgOf(const Owner&, Host) {}
  int32_t* kit() { return &value; }
  void Done(const Owner&, Host p) { *p = static_cast<HostBoolean>(value & 0xFF); }
};

template <class T> struct ArgOf<NoOut<T>> {
  using Host = std::nullptr_t;
  static void Reset(Host) {}
  static bool Require(const Owner&, Host) { return true; }
  ArgOf(const Owner&, Host) {}
  T* kit() const { return nullptr; }
};

// ---- result kinds: how the kit's result becomes the host's

struct NewFormat {};
struct NewFont {};
struct NewSheet {};
struct NewAutoFilter {};
struct NewFilterColumn {};

struct Loaded {};  // Boolean result of a load into the book, whose content the kit then replaced

template <class R> struct ResultOf {  // int32_t, double: returned as the kit gave it
  using Host = R;
  template <class K> static Host From(const Owner&, K v) { return v; }
};
template <> struct ResultOf<void> { using Host = void; };
template <> struct ResultOf<Bool> {
  using Host = HostBoolean;
  static Host From(const Owner&, int32_t v) { return v != 0; }
};
template <> struct ResultOf<Text> {
  using Host = HostString;
  static Host From(const Owner&, const XLChar* text) { return UnicodeCString2RB(text); }
};
// The kit may have dropped what the book held, whatever it answers: the objects made from it go
// stale. No host code ran since the call, so the book's handle is the one the kit was given.
template <> struct ResultOf<Loaded> {
  using Host = HostBoolean;
  static Host From(const Owner& owner, int32_t v) {
    ForgetBookContents(BookHandleOf(owner.book));
    return v != 0;
  }
};
template <class H, HostObject (*Factory)(H, const Owner&)> struct WrapResult {
  using Host = HostObject;
  static Host From(const Owner& owner, H handle) { return Factory(handle, owner); }
};
template <> struct ResultOf<NewFormat> : WrapResult<FormatHandle, NewFormatObject> {};
template <> struct ResultOf<NewFont> : WrapResult<FontHandle, NewFontObject> {};
template <> struct ResultOf<NewSheet> : WrapResult<SheetHandle, NewSheetObject> {};
template <> struct ResultOf<NewAutoFilter> : WrapResult<AutoFilterHandle, NewAutoFilterObject> {};
template <> struct ResultOf<NewFilterColumn> : WrapResult<FilterColumnHandle, NewFilterColumnObject> {};

template <class R>
inline typename ResultOf<R>::Host FailValue() {
  if constexpr (!std::is_void_v<typename ResultOf<R>::Host>) return typename ResultOf<R>::Host();
}

template <class T, class = void> struct GivesSize : std::false_type {};
template <class T> struct GivesSize<T, std::void_t<decltype(std::declval<T&>().size())>> : std::true_type {};
// A holder with a Done fills a byref output after the call.
template <class T, class = void> struct FillsOutput : std::false_type {};
template <class T> struct FillsOutput<T, std::void_t<decltype(&T::Done)>> : std::true_type {};

// Whether a chain of the holders below fills any output; the kit call at its head fills none.
template <class Call> struct ChainFills : std::false_type {};

// Calls `call` with the kit value(s) of one holder in front of those of the holders after it. A
// named type rather than a lambda: lambdas nested once per argument give debug names that double
// in size with each argument.
template <class Call, class Holder> struct PrependKit {
  Call& call;
  Holder& holder;
  typename Holder::Host host;
  template <class... Later>
  auto operator()(Later&&... later) {
    if constexpr (GivesSize<Holder>::value)
      return call(holder.kit(), holder.size(), later...);
    else
      return call(holder.kit(), later...);
  }
  // The outputs in declared order, those of the holders before this one first: of two outputs
  // given one host variable, the later one is what it holds.
  void Fill(const Owner& owner) {
    if constexpr (ChainFills<Call>::value) call.Fill(owner);
    if constexpr (FillsOutput<Holder>::value) holder.Done(owner, host);
  }
};
template <class Call, class Holder>
struct ChainFills<PrependKit<Call, Holder>>
    : std::bool_constant<ChainFills<Call>::value || FillsOutput<Holder>::value> {};

// Builds the holders one argument at a time, so each lives until the kit call has returned and the
// outputs are filled.
template <class... A> struct Holders;
template <> struct Holders<> {
  template <class Call>
  static auto With(const Owner& owner, Call&& call) {
    if constexpr (!ChainFills<std::remove_reference_t<Call>>::value) {
      return call();
    } else if constexpr (std::is_void_v<decltype(call())>) {
      call();
      call.Fill(owner);
    } else {
      auto result = call();
      call.Fill(owner);
      return result;
    }
  }
};
template <class A, class... Rest> struct Holders<A, Rest...> {
  template <class Call>
  static auto With(const Owner& owner, Call&& call, typename ArgOf<A>::Host a, typename ArgOf<Rest>::Host... rest) {
    ArgOf<A> holder(owner, a);
    PrependKit<std::remove_reference_t<Call>, ArgOf<A>> inner{call, holder, a};
    return Holders<Rest...>::With(owner, inner, rest...);
  }
};

// Kit bytes into a byref String (of unknown encoding) or MemoryBlock: the old value is released,
// the new one holds a copy of the bytes, nil when the kit gave none. False when the host could not
// make the copy (the MemoryBlock's maker has raised OutOfMemoryException; a String raises it here).
inline void ClearBytesOutput(HostString* slot) { ClearStringSlot(slot); }
inline void ClearBytesOutput(HostObject* slot) { ClearObjectSlot(slot); }
inline bool FillBytesOutput(HostString* slot, const char* bytes, uint32_t count) {
  ClearStringSlot(slot);
  *slot = REALBuildUnicodeString(bytes, static_cast<int64_t>(count), kREALTextEncodingUnknown);
  if (*slot || !bytes || !count) return true;
  RaiseHostExceptionText("OutOfMemoryException", "Failed to allocate memory.");
  return false;
}
inline bool FillBytesOutput(HostObject* slot, const char* bytes, uint32_t count) {
  ClearObjectSlot(slot);
  *slot = REALBuildMemoryblock(bytes, static_cast<int64_t>(count));
  return *slot || !bytes || !count;
}

// Kit text into a byref String: the old String is released, then the new one (nil for no text) stored.
inline void FillTextOutput(HostString* slot, const XLChar* text) {
  ClearStringSlot(slot);
  *slot = UnicodeCString2RB(text);
}
// Host code may pass one String or object both by value and for a byref output (Load2(s, s)):
// clearing the output would release what the by-value argument still needs. A member with a byref
// String or object output holds its by-value Strings and objects for the call.
// Each by-value String or object is unlocked only when its lock was taken (a host that cannot give
// a lock back is not asked for one).
inline bool HoldValue(HostString s) { return LockIfHostCan(s); }
inline bool HoldValue(HostObject o) { return LockIfHostCan(o); }
template <class T> inline bool HoldValue(T) { return false; }
inline void LetGoValue(HostString s) { REALUnlockString(s); }
inline void LetGoValue(HostObject o) { REALUnlockObject(o); }
template <class T> inline void LetGoValue(T) {}

template <class... H>
constexpr bool kHasByrefReference = ((std::is_same_v<H, HostString*> || std::is_same_v<H, HostObject*>) || ...);

template <bool active, class... H> struct HeldArguments {
  explicit HeldArguments(H...) {}
};
template <class... H> struct HeldArguments<true, H...> {
  std::tuple<H...> values;
  bool held[sizeof...(H)];
  explicit HeldArguments(H... v) : values(v...), held{HoldValue(v)...} {}
  ~HeldArguments() { LetGo(std::index_sequence_for<H...>{}); }
  template <size_t... i>
  void LetGo(std::index_sequence<i...>) {
    ((held[i] ? LetGoValue(std::get<i>(values)) : void()), ...);
  }
  HeldArguments(const HeldArguments&) = delete;
  HeldArguments& operator=(const HeldArguments&) = delete;
};
template <class... H> using HeldFor = HeldArguments<kHasByrefReference<H...>, H...>;

// ---- the thunks

template <Kit k, class Sig> struct KitMethod;
template <Kit k, class R, class... A> struct KitMethod<k, R(A...)> {
  using H = HandleOfKit<k>;
  using HostResult = typename ResultOf<R>::Host;

  static HostResult HOSTCALL Call(HostObject self, typename ArgOf<A>::Host... a) {
    [[maybe_unused]] HeldFor<typename ArgOf<A>::Host...> held(a...);
    (ArgOf<A>::Reset(a), ...);
    if (!CheckNotBusy<H>(self)) return FailValue<R>();
    auto f = CheckedEntry<k>();
    if (!f) return FailValue<R>();
    H h = CheckedHandle<H>(self);
    if (!h) return FailValue<R>();
    const Owner owner = OwnerOf(self, HandleKind<H>::kind);
    if (!(ArgOf<A>::Require(owner, a) && ...)) return FailValue<R>();
    return Holders<A...>::With(
        owner,
        [&](auto... kitArgs) -> HostResult {
          if constexpr (std::is_void_v<HostResult>)
            f(h, kitArgs...);
          else
            return ResultOf<R>::From(owner, f(h, kitArgs...));
        },
        a...);
  }
};

// An index member ("Sheet(index)", "ColumnByIndex(colId)"): both entries of `Items` (count, then
// item) are tested, then the handle; the index must lie within 0 to count - 1, compared as 64-bit
// numbers, or RaiseParameterOutOfBounds names "index" and the member. The item is wrapped with the
// member's own object as owner.
template <class Items>
HostObject HOSTCALL ItemAt(HostObject self, int32_t index) {
  using H = HandleOfKit<Items::count>;
  H h = CheckedMember<H, Items::count, Items::item>(self);
  if (!h) return nullptr;
  const int64_t count = KitEntry<Items::count>()(h);
  if (index < 0 || index >= count) {
    RaiseParameterOutOfBounds(index, 0, count, "index", Items::name);
    return nullptr;
  }
  return ResultOf<typename Items::Wrap>::From(OwnerOf(self, HandleKind<H>::kind), KitEntry<Items::item>()(h, index));
}

// Property functions: a getter is called with (instance, param), a setter with (instance, param, value).
template <Kit k, class R>
typename ResultOf<R>::Host HOSTCALL KitGetter(HostObject self, uint32_t) {
  return KitMethod<k, R()>::Call(self);
}
template <Kit k, class A>
void HOSTCALL KitSetter(HostObject self, uint32_t, typename ArgOf<A>::Host value) {
  KitMethod<k, void(A)>::Call(self, value);
}

// ---- record builders for the class tables

template <class F>
inline void* Fn(F f) {
  return reinterpret_cast<void*>(f);
}

inline MethodDefinition Method(void* function, const char* declaration, uint32_t flags = 4, void* setter = nullptr) {
  return MethodDefinition{function, setter, declaration, flags, 0, nullptr};
}
inline PropertyDefinition Property(const char* name, const char* type, void* getter, void* setter = nullptr,
                                   uint32_t param = 0, uint32_t flags = 6) {
  return PropertyDefinition{nullptr, name, type, flags, getter, setter, param, nullptr, 0, nullptr, 0, nullptr};
}
inline ConstantDefinition Constant(const char* declaration) { return ConstantDefinition{declaration, 0, 0, 0, nullptr}; }

// A property over one getter and one optional setter kit function.
#define KIT_PROPERTY(name, type, getKit, R) Property(name, type, Fn(&KitGetter<Kit::getKit, R>))
#define KIT_PROPERTY_RW(name, type, getKit, R, setKit, A) \
  Property(name, type, Fn(&KitGetter<Kit::getKit, R>), Fn(&KitSetter<Kit::setKit, A>))
#define KIT_METHOD(kit, sig, declaration) Method(Fn(&KitMethod<Kit::kit, sig>::Call), declaration)
// A method with an assigns form ("RowHidden(row) = value"): the host calls the setter with the
// method's arguments and then the value.
#define KIT_METHOD_ASSIGNS(getKit, getSig, setKit, setSig, declaration) \
  Method(Fn(&KitMethod<Kit::getKit, getSig>::Call), declaration, 4,     \
         Fn(&KitMethod<Kit::setKit, setSig>::Call))

template <size_t N, class T>
constexpr uint32_t CountOf(T (&)[N]) {
  return N;
}
