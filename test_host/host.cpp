// The Host object: the active host, loading, host values made and read by tests, and accounting.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "host_internal.h"
#include "text_encodings.h"

namespace th {
namespace {

// The hosts in the order they were made; the last one is active.
std::vector<Host*> gHosts;

}  // namespace

Host::Impl* Internals::Active() { return gHosts.empty() ? nullptr : gHosts.back()->impl_.get(); }

// For calls coming from the module. It ends the process when no host is active, where Current,
// meant for test code, throws.
Host::Impl& ActiveImpl() {
  Host::Impl* h = Internals::Active();
  if (!h) {
    std::fprintf(stderr, "stand-in host: a host function was called while no Host is active\n");
    std::abort();
  }
  return *h;
}

Host& Current() {
  if (gHosts.empty()) throw std::logic_error("no Host is active");
  return *gHosts.back();
}

// The new Value takes over the references in s and o: its destructor unlocks them, so the caller
// must not.
Value Internals::MakeValue(Value::Kind kind, int64_t i, double d, HostString s, HostObject o) {
  Value v;
  v.kind_ = kind;
  v.i_ = i;
  v.d_ = d;
  v.s_ = s;
  v.o_ = o;
  return v;
}

// A slot marked here is unlocked by its destructor. With neither flag set the mark stays as it
// was.
void Internals::MarkHeld(Slot& s, bool string, bool object) {
  if (string) s.holds_ = Slot::Holds::String;
  else if (object) s.holds_ = Slot::Holds::Object;
}

// Owned references ------------------------------------------------------------------------------

Str& Str::operator=(Str&& o) noexcept {
  // old takes the present string and unlocks it at the end of the block, once the new one is in
  // place. Without the self check, assigning a Str to itself would release its string and leave it
  // empty.
  if (this != &o) {
    Str old(s_);
    s_ = o.s_;
    o.s_ = nullptr;
  }
  return *this;
}
// The unlock goes to the host active now. With no host left the reference is simply dropped, so a
// Str may outlive its host.
Str::~Str() {
  if (Host::Impl* h = Internals::Active(); h && s_) h->UnlockString(s_, "Str released");
}

Obj& Obj::operator=(Obj&& o) noexcept {
  if (this != &o) {
    Obj old(o_);
    o_ = o.o_;
    o.o_ = nullptr;
  }
  return *this;
}
Obj::~Obj() {
  if (Host::Impl* h = Internals::Active(); h && o_) h->UnlockObject(o_, "Obj released");
}

// raw_ is a bare word, and holds_ tells whether it is a reference that must be unlocked. Plain
// numbers need no release.
Slot::~Slot() {
  Host::Impl* h = Internals::Active();
  if (!h || !raw_) return;
  if (holds_ == Holds::String) h->UnlockString(StringRef(), "byref String variable released");
  if (holds_ == Holds::Object) h->UnlockObject(ObjectRef(), "byref object variable released");
}

// The previous content moves into old with its mark and is unlocked when the function returns,
// after the new value is stored. release() hands the reference over, so s does not unlock it as
// well.
void Slot::Hold(Str s) {
  Slot old;
  old.raw_ = raw_;
  old.holds_ = holds_;
  raw_ = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(s.release()));
  holds_ = Holds::String;
}

void Slot::Hold(Obj o) {
  Slot old;
  old.raw_ = raw_;
  old.holds_ = holds_;
  raw_ = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(o.release()));
  holds_ = Holds::Object;
}

// Copies the bit pattern; a cast would convert the number instead.
double Slot::Double() const {
  double d;
  std::memcpy(&d, &raw_, 8);
  return d;
}

// The source keeps its kind and numbers but loses both references, so its destructor unlocks
// nothing.
Value::Value(Value&& o) noexcept : kind_(o.kind_), i_(o.i_), d_(o.d_), s_(o.s_), o_(o.o_) {
  o.s_ = nullptr;
  o.o_ = nullptr;
}

Value& Value::operator=(Value&& o) noexcept {
  if (this != &o) {
    // Moving the current content into old clears both references here; old unlocks them at the end
    // of the block, after the new ones are stored.
    Value old(std::move(*this));
    kind_ = o.kind_;
    i_ = o.i_;
    d_ = o.d_;
    s_ = o.s_;
    o_ = o.o_;
    o.s_ = nullptr;
    o.o_ = nullptr;
  }
  return *this;
}

Value::~Value() {
  Host::Impl* h = Internals::Active();
  if (!h) return;
  if (s_) h->UnlockString(s_, "Value released");
  if (o_) h->UnlockObject(o_, "Value released");
}

// The reference passes to the returned Str. A second call returns an empty one, while the kind
// stays unchanged.
Str Value::TakeString() {
  Str s(s_);
  s_ = nullptr;
  return s;
}

Obj Value::TakeObject() {
  Obj o(o_);
  o_ = nullptr;
  return o;
}

// The host ------------------------------------------------------------------------------------------

Host::Host(Profile profile) : impl_(std::make_unique<Impl>(std::move(profile))) {
  // The newest host becomes the active one and also takes over the debug lines.
  gHosts.push_back(this);
  StartDebugCapture(impl_.get());
}

Host::~Host() {
  StopDebugCapture(impl_.get());
  // Done while this host is still in gHosts, so host functions called during the release still
  // find an active host.
  for (Impl::Held& held : impl_->raised) impl_->UnlockObject(held.object, "dropping a raised exception");
  impl_->raised.clear();
  // Hosts need not be destroyed in reverse order, so the entry is searched for and not just
  // popped.
  for (size_t i = gHosts.size(); i-- > 0;)
    if (gHosts[i] == this) gHosts.erase(gHosts.begin() + static_cast<long>(i));
  // Hands the debug lines back to the host that is now last, if there is one.
  if (Impl* previous = Internals::Active()) StartDebugCapture(previous);
}

Profile& Host::profile() { return impl_->profile; }

// True means that REALPluginMain was found and has returned; it says nothing about what the module
// registered. With passResolver false the module gets a null resolver.
bool Host::Load(const std::string& modulePath, bool passResolver) {
  std::string error;
  void* module = LoadModuleCopy(modulePath, &error);
  if (!module) {
    std::fprintf(stderr, "stand-in host: cannot load %s: %s\n", modulePath.c_str(), error.c_str());
    return false;
  }
  auto main = reinterpret_cast<void(HOSTCALL*)(HostResolver)>(ModuleSymbol(module, "REALPluginMain"));
  if (!main) {
    std::fprintf(stderr, "stand-in host: %s has no REALPluginMain\n", modulePath.c_str());
    return false;
  }
  // Set before the entry point runs, so that Symbol already works for code called from it.
  impl_->module = module;
  main(passResolver ? &Resolve : nullptr);
  return true;
}

HostResolver Host::Resolver() const { return &Resolve; }

void* Host::Symbol(const char* name) const { return impl_->module ? ModuleSymbol(impl_->module, name) : nullptr; }

std::optional<int32_t> Host::ReportedApiLevel() const { return impl_->reportedLevel; }

const std::vector<RegisteredClass>& Host::Classes() const { return impl_->registered; }

const RegisteredClass* Host::Class(const std::string& name) const {
  // Searched from the end, so that of two registrations under one name the later is returned. Case
  // does not matter.
  for (size_t i = impl_->registered.size(); i-- > 0;)
    if (Lower(impl_->registered[i].name) == Lower(name)) return &impl_->registered[i];
  return nullptr;
}

Str Host::NewString(const std::string& bytes, uint32_t encoding) {
  return Str(impl_->MakeString(bytes.data(), bytes.size(), encoding));
}

// Writes each unit as two bytes, low byte first unless swapped. "A" becomes 41 00, or 00 41 when
// swapped, and the byte order mark FF FE or FE FF. The string is labelled UTF-16 in both cases.
Str Host::NewUtf16String(const std::u16string& text, bool byteOrderMark, bool swapped) {
  std::u16string units;
  if (byteOrderMark) units += u'\uFEFF';
  units += text;
  std::string bytes;
  for (char16_t u : units) {
    char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
    bytes += swapped ? hi : lo;
    bytes += swapped ? lo : hi;
  }
  return NewString(bytes, kREALTextEncodingUTF16);
}

Obj Host::NewMemoryBlock(const std::string& bytes) {
  // Only the two switches are set aside: the profile's hooks may be running (host code in onYield).
  Profile& p = impl_->profile;
  const bool fail = p.failNewMemoryBlock, noData = p.memoryBlockWithoutData;
  p.failNewMemoryBlock = p.memoryBlockWithoutData = false;
  HostObject o = impl_->NewMemoryBlockObject(static_cast<int32_t>(bytes.size()));
  p.failNewMemoryBlock = fail;
  p.memoryBlockWithoutData = noData;
  if (o && !bytes.empty()) std::memcpy(Impl::Header(o)->data, bytes.data(), bytes.size());
  return Obj(o);
}

Obj Host::NewFolderItem(const std::string& nativePath) {
  HostObject o = impl_->MakeObject(impl_->FindClass("FolderItem"));
  if (o) Impl::Header(o)->native->path = NativePath(nativePath);
  return Obj(o);
}

Obj Host::NewDate(int year, int month, int day, int hour, int minute, int second) {
  HostObject o = impl_->MakeObject(impl_->FindClass("Date"));
  if (o) {
    // The order matches the names in DateField, which reads the fields back by index.
    const int32_t v[6] = {year, month, day, hour, minute, second};
    std::memcpy(Impl::Header(o)->native->date, v, sizeof v);
  }
  return Obj(o);
}

Obj Host::New(const std::string& className) { return Obj(impl_->NewInstance(className)); }

// A null string counts as the empty string and is no error.
std::string Host::Bytes(HostString s) const {
  if (!s) return {};
  if (!impl_->CheckString(s, "Bytes")) return {};
  return impl_->StringBytes(s);
}

std::string Host::Utf8(HostString s) const {
  if (!s || !impl_->CheckString(s, "Utf8")) return {};
  return ConvertText(impl_->StringBytes(s), s->encoding, kREALTextEncodingUTF8);
}

uint32_t Host::Encoding(HostString s) const {
  StringBox* box = impl_->CheckString(s, "Encoding");
  return box ? box->rec.encoding : kREALTextEncodingUnknown;
}

std::string Host::Bytes(HostObject memoryBlock) const {
  ObjectHeader* h = impl_->CheckObject(memoryBlock, "Bytes");
  if (!h) return {};
  if (h->cls->kind != Builtin::MemoryBlock) {
    impl_->Error("Bytes: " + h->cls->name + " is no MemoryBlock");
    return {};
  }
  // SetMemoryBlockSize can store a size that does not fit the data, so a negative one is read as 0
  // and a large one is capped: size 100 on a block with capacity 8 gives 8 bytes.
  size_t size = h->size < 0 ? 0 : static_cast<size_t>(h->size);
  if (!h->data) return {};
  if (size > h->native->capacity) size = h->native->capacity;
  return std::string(static_cast<const char*>(h->data), size);
}

// Changes the reported size alone; the data and its capacity stay as they are.
void Host::SetMemoryBlockSize(HostObject memoryBlock, int32_t size) {
  if (ObjectHeader* h = impl_->CheckObject(memoryBlock, "SetMemoryBlockSize")) h->size = size;
}

std::vector<HostObject> Host::ArrayElements(HostObject array) const {
  ObjectHeader* h = impl_->CheckObject(array, "ArrayElements");
  if (!h) return {};
  if (h->cls->kind != Builtin::Array) {
    impl_->Error("ArrayElements: " + h->cls->name + " is no array");
    return {};
  }
  return h->native->elements;
}

std::string Host::ClassOf(HostObject object) const {
  ObjectHeader* h = impl_->CheckObject(object, "ClassOf");
  return h ? h->cls->name : std::string();
}

// Answers 0 for null, unknown and dead objects without recording an error, so a test can ask about
// an object already released. The map is checked first because the header may only be read for a
// known address.
int32_t Host::RefCount(HostObject object) const {
  if (!object || !impl_->objects.count(object)) return 0;
  ObjectHeader* h = Impl::Header(object);
  return h->alive ? h->refCount : 0;
}

int32_t Host::DateField(HostObject date, const std::string& name) const {
  static const char* const kNames[6] = {"year", "month", "day", "hour", "minute", "second"};
  ObjectHeader* h = impl_->CheckObject(date, "DateField");
  if (!h || h->cls->kind != Builtin::Date) throw std::logic_error("DateField: not a live Date");
  for (int i = 0; i < 6; ++i)
    if (Lower(name) == kNames[i]) return h->native->date[i];
  throw std::logic_error("DateField: no field " + name);
}

double Host::DateGMTOffset(HostObject date) const {
  ObjectHeader* h = impl_->CheckObject(date, "DateGMTOffset");
  if (!h || h->cls->kind != Builtin::Date) throw std::logic_error("DateGMTOffset: not a live Date");
  return h->native->gmtOffset;
}

uint8_t* Host::InstanceData(HostObject object) const {
  ObjectHeader* h = impl_->CheckObject(object, "InstanceData");
  return h ? InstanceBytes(object) : nullptr;
}

std::vector<RaisedException> Host::TakeExceptions() {
  std::vector<Impl::Held> held;
  // The list is emptied before the releases, so an exception raised during one lands in the new
  // list and does not disturb this loop.
  held.swap(impl_->raised);
  std::vector<RaisedException> out;
  for (Impl::Held& e : held) {
    out.push_back(e.info);
    impl_->UnlockObject(e.object, "dropping a raised exception");
  }
  return out;
}

std::vector<std::string> Host::TakeDebugLines() {
  // The same lock as in AddDebugLine, which may run on another thread.
  std::lock_guard<std::mutex> lock(impl_->debugMutex);
  std::vector<std::string> out;
  out.swap(impl_->debugLines);
  return out;
}

std::vector<std::string> Host::PropertyWrites() const { return impl_->propertyWrites; }

// An unknown name also gives 0, so a misspelt one looks like a function never called.
int Host::CallCount(const std::string& hostFunction) const {
  int id = FunctionId(hostFunction);
  return id < 0 ? 0 : impl_->calls[id];
}

// Counts requests to the resolver, including those it refused. The name must match exactly, case
// included.
int Host::LookupCount(const std::string& name) const {
  auto it = impl_->lookups.find(name);
  return it == impl_->lookups.end() ? 0 : it->second;
}

int Host::TotalHostCalls() const {
  int n = 0;
  for (int c : impl_->calls) n += c;
  for (const auto& l : impl_->lookups) n += l.second;
  return n;
}

int Host::YieldCount() const { return impl_->yields; }

// Errors, debug lines and raised exceptions are not counts and stay.
void Host::ResetCounts() {
  for (int& c : impl_->calls) c = 0;
  impl_->lookups.clear();
  impl_->yields = 0;
  impl_->propertyWrites.clear();
}

int Host::LiveObjects() const { return impl_->liveObjects; }
int Host::LiveStrings() const { return impl_->liveStrings; }
int Host::OpenStringData() const { return static_cast<int>(impl_->openStringData.size()); }
std::vector<std::string> Host::Errors() const {
  std::lock_guard<std::mutex> lock(impl_->errorMutex);
  return impl_->errors;
}

std::string NativePath(const std::string& path) { return NativeModulePath(path); }

}  // namespace th
