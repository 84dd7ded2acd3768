// The sweep's members, objects and values: members read from the class records the host received,
// objects in each state host code can bring them to, and hostile values per declared type.
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <limits>
#include <stdexcept>

#include "sweep.h"

namespace sweep {
namespace {

// Supplies what a sweep over a plugin's members runs on: the list of members, objects in many
// states, and values per declared type. Catalogue turns class records into Member entries, each
// carrying a parsed declaration. A World then builds books and their child objects through host
// calls, owning them in objects_ and strings_ while subjects_ holds only raw handles with a label,
// a book and a good flag. Hostile and Benign draw on those subjects, the prepared strings and the
// saved book bytes, so Build must have run first; the constructor sees to that.
std::string LowerText(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Method and Assign entries can share one declaration text, so the suffix is what keeps their
// names apart. A plain method gets an empty suffix.
const char* KindSuffix(MemberKind k) {
  switch (k) {
    case MemberKind::Assign: return " [assign]";
    case MemberKind::Getter: return " [get]";
    case MemberKind::Setter: return " [set]";
    case MemberKind::SharedMethod: return " [shared]";
    case MemberKind::SharedGetter: return " [shared get]";
    case MemberKind::SharedSetter: return " [shared set]";
    case MemberKind::Method: break;
  }
  return "";
}

// Presents a property as a declaration without parameters, so properties and methods travel in the
// same Member type. A setter's entry therefore finds the type of its value in the result fields.
// Null pointers become empty strings because a std::string must not be assigned from null.
th::Declaration PropertyDeclaration(const char* name, const char* type) {
  th::Declaration d;
  d.name = name ? name : "";
  d.resultName = type ? type : "";
  d.result = th::ClassifyType(d.resultName);
  return d;
}

// A property gives up to two members, one per accessor that is a real function. kDirectField marks
// an accessor with no function to call, so a property with a direct getter and a real setter
// yields only the setter entry.
void AddProperties(std::vector<Member>& out, const std::string& cls, const PropertyDefinition* p, uint32_t n,
                   bool shared) {
  // Testing p here lets a class without a property table pass through with no separate check.
  for (uint32_t i = 0; p && i < n; ++i) {
    if (!p[i].name || !p[i].type) continue;
    th::Declaration d = PropertyDeclaration(p[i].name, p[i].type);
    if (p[i].getter && p[i].getter != kDirectField)
      out.push_back({cls, shared ? MemberKind::SharedGetter : MemberKind::Getter, p[i].name, d});
    if (p[i].setter && p[i].setter != kDirectField)
      out.push_back({cls, shared ? MemberKind::SharedSetter : MemberKind::Setter, p[i].name, d});
  }
}

void AddMethods(std::vector<Member>& out, const std::string& cls, const MethodDefinition* m, uint32_t n, bool shared) {
  for (uint32_t i = 0; m && i < n; ++i) {
    if (!m[i].declaration || !m[i].function) continue;
    th::Declaration d;
    try {
      // Only logic_error is caught, which skips this one method; anything else thrown by the
      // parser ends the catalogue.
      d = th::ParseDeclaration(m[i].declaration);
    } catch (const std::logic_error&) {
      continue;  // the registration suites report what the host cannot read
    }
    // The whole declaration serves as the text, not just the name, so overloads with different
    // parameters stay distinct.
    out.push_back({cls, shared ? MemberKind::SharedMethod : MemberKind::Method, m[i].declaration, d});
    // A method with a setter gets a second entry with the same declaration; shared methods get no
    // such entry.
    if (!shared && m[i].setter) out.push_back({cls, MemberKind::Assign, m[i].declaration, d});
  }
}

// Bytes that no host encoding reads as text it knows, of each kind the converter meets.
std::string Repeat(const std::string& unit, size_t bytes) {
  // Units are appended whole, so a multi-byte character is never cut and the result may run past
  // the requested size. The 9-byte unit used below needs 116509 repeats to reach 1048576 bytes and
  // ends at 1048581. The unit must not be empty, or the loop would not end.
  std::string s;
  s.reserve(bytes + unit.size());
  while (s.size() < bytes) s += unit;
  return s;
}

}  // namespace

// The comparison ignores case, so any spelling of the word in a declaration counts.
bool Member::Constructor() const { return LowerText(decl.name) == "constructor"; }
// True for book members whose name ends in a capital MT with at least one character before it.
// Unlike Constructor, this test depends on case.
bool Member::WorkerThread() const {
  const std::string n = decl.name;
  return cls == "XLBookZQV" && n.size() > 2 && n.compare(n.size() - 2, 2, "MT") == 0;
}
std::string Member::Name() const { return cls + "." + text + KindSuffix(kind); }

// Entries follow the host's class order, and within a class instance properties, instance methods,
// shared properties, shared methods. The order is thus the same for the same registrations.
std::vector<Member> Catalogue(const th::Host& host) {
  std::vector<Member> out;
  for (const th::RegisteredClass& rc : host.Classes()) {
    const ClassDefinition* c = rc.definition;
    // The tables below are read through the current ClassDefinition fields, so a record with an
    // older layout is passed over.
    if (!c || rc.olderLayout) continue;
    AddProperties(out, rc.name, c->properties, c->propertyCount, false);
    AddMethods(out, rc.name, c->methods, c->methodCount, false);
    AddProperties(out, rc.name, c->sharedProperties, c->sharedPropertyCount, true);
    AddMethods(out, rc.name, c->sharedMethods, c->sharedMethodCount, true);
  }
  return out;
}

// ---- the world

World::World(th::Host& host, Level level, const std::vector<Value>& bigStrings) : host_(host) {
  Build(level, bigStrings);
}

// The caller owns these strings. They are not put in strings_, so neither Drop nor a World's
// destructor releases them, and one pair can serve several worlds.
std::vector<th::Str> BigStrings(th::Host& host) {
  std::vector<th::Str> out;
  out.push_back(host.NewString(Repeat("abcdefgh", 1 << 20)));
  out.push_back(host.NewString(Repeat("\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", 1 << 20)));
  return out;
}
// Labels go by position: index 0 must be the ASCII string and index 1 the other. A vector of any
// other size gives no values.
std::vector<Value> BigStringValues(const std::vector<th::Str>& strings) {
  std::vector<Value> out;
  if (strings.size() == 2) out = {{"1 MB ASCII", th::Arg(strings[0])}, {"1 MB non-ASCII", th::Arg(strings[1])}};
  return out;
}

// Must go through the handles before objects_ is cleared, because zeroedHandles_ holds raw object
// handles that need living instances.
World::~World() {
  // Handles written to 0 go back, unless a member has since given the object a handle of its own.
  for (auto& [object, handle] : zeroedHandles_) {
    uint32_t now;
    std::memcpy(&now, host_.InstanceData(object), 4);
    // A zero still in place gets the saved handle back. If a book has since gained a different
    // handle, nothing in the instance refers to the saved one any more, so it is released on its
    // own.
    if (!now) std::memcpy(host_.InstanceData(object), &handle, 4);
    else if (host_.ClassOf(object) == "XLBookZQV" && now != handle) ReleaseOrphanedKitBook(handle);
  }
  // The values, slots and subjects go first because they refer to things that objects_ and
  // strings_ own.
  stringValues_.clear();
  slots_.clear();
  subjects_.clear();
  objects_.clear();
  strings_.clear();
}

// Takes ownership and returns the raw handle, which stays usable until Drop or the destructor
// empties the entry.
HostString World::KeepString(th::Str s) {
  strings_.push_back(std::move(s));
  return strings_.back().get();
}
// An empty object is stored too and gives back null, so callers building a state test the result
// before using it.
HostObject World::KeepObject(th::Obj o) {
  objects_.push_back(std::move(o));
  return objects_.back().get();
}
// The reference goes into byref arguments, so slots_ must be a container whose elements stay put
// while it grows.
th::Slot& World::NewSlot() { return slots_.emplace_back(); }

std::string World::ScratchPath(const std::string& name) const { return "sweep_" + name; }

// The pointers lead into subjects_ itself; treat them as stale after anything that adds or removes
// subjects.
std::vector<const World::Subject*> World::SubjectsOf(const std::string& cls) const {
  std::vector<const Subject*> out;
  for (const Subject& s : subjects_)
    if (s.cls == cls) out.push_back(&s);
  return out;
}

// Records the object and hands ownership straight back, so callers wrap this in KeepObject. A null
// book means the object stands as its own book, which lets a book and its children match on the
// same field. An empty object leaves no subject.
th::Obj World::Make(const std::string& label, const std::string& cls, th::Obj o, HostObject book, bool good) {
  if (o) subjects_.push_back({label, cls, o.get(), book ? book : o.get(), good});
  return o;
}

// Lets go of a book and everything recorded under it. The handles are collected first because
// erasing the subjects would lose the link between book and children. Owners in objects_ are
// emptied in place, and an object kept without a subject is not touched.
void World::DropReferencesTo(HostObject book) {
  std::vector<HostObject> drop;
  for (const Subject& s : subjects_)
    if (s.book == book) drop.push_back(s.object);
  subjects_.erase(std::remove_if(subjects_.begin(), subjects_.end(), [&](const Subject& s) { return s.book == book; }),
                  subjects_.end());
  for (th::Obj& o : objects_)
    if (std::find(drop.begin(), drop.end(), o.get()) != drop.end()) o = th::Obj();
}

// Releases the world's hold on one value. The null tests keep a nil argument from matching entries
// emptied earlier. subjects_ is left alone; DropReferencesTo is the call that removes subjects as
// well.
void World::Drop(const th::Arg& value) {
  for (th::Str& s : strings_)
    if (value.s && s.get() == value.s) s = th::Str();
  for (th::Obj& o : objects_)
    if (value.o && o.get() == value.o) o = th::Obj();
}

namespace {

// Calls that build a state; members that have not landed (or refuse) leave the object out.
th::Obj TryObject(th::Host& h, HostObject self, const std::string& declaration, std::vector<th::Arg> args) {
  // A result that is not an object, or a logic_error from the host, becomes an empty object.
  // TakeExceptions drains what the member raised, so it is not blamed on a later call.
  try {
    th::Value v = h.Call(self, declaration, std::move(args));
    h.TakeExceptions();
    return v.kind() == th::Value::Kind::Object ? v.TakeObject() : th::Obj();
  } catch (const std::logic_error&) {
    return th::Obj();
  }
}
th::Obj TryProperty(th::Host& h, HostObject self, const std::string& property) {
  try {
    th::Value v = h.Get(self, property);
    h.TakeExceptions();
    return v.kind() == th::Value::Kind::Object ? v.TakeObject() : th::Obj();
  } catch (const std::logic_error&) {
    return th::Obj();
  }
}
// For calls made only for their effect: the result is dropped, and exceptions are drained whether
// or not the call threw.
void TryCall(th::Host& h, HostObject self, const std::string& declaration, std::vector<th::Arg> args) {
  try {
    h.Call(self, declaration, std::move(args));
  } catch (const std::logic_error&) {
  }
  h.TakeExceptions();
}

// Calls are made with the full declaration, and the code below passes every argument explicitly,
// with nullptr where nil is the default.
const char* const kAddSheet = "AddSheet(name as string = \"\", initSheet as XLSheetZQV = nil) as XLSheetZQV";
const char* const kWriteString =
    "WriteString(row as integer, col as integer, value as string, format as XLFormatZQV = nil) as boolean";
const char* const kWriteNumber =
    "WriteNumber(row as integer, col as integer, value as double, format as XLFormatZQV = nil) as boolean";

}  // namespace

// Steps depend on each other: the first loop fills the XLS and XLSX bytes, the loaded-over book
// needs the XLS bytes, and handles are zeroed only after the calls that create the objects. The
// level decides which states become subjects, while the bytes and string values are prepared at
// every level.
void World::Build(Level level, const std::vector<Value>& bigStrings) {
  const bool allStates = level == Every;
  th::Host& h = host_;
  auto str = [&](const std::string& s) { return KeepString(h.NewString(s)); };
  auto newBook = [&](bool xml) { return h.New("XLBookZQV", "Constructor(xml as boolean = false)", {xml}); };
  // A book's objects, each a subject: sheets, formats, fonts, filters, and a cell's format.
  auto objectsOf = [&](HostObject book, const std::string& state, bool good, bool fill) {
    // Each later step tests what it needs, so a member that fails leaves out its own object and
    // those reached through it, and the rest are still made.
    th::Obj sheet = TryObject(h, book, kAddSheet, {str("s1"), nullptr});
    th::Obj format = TryObject(h, book, "AddFormat(initFormat as XLFormatZQV = nil) as XLFormatZQV", {nullptr});
    // Cell 0,0 is written with the format so that the CellFormat call below has a formatted cell
    // to read.
    if (sheet) TryCall(h, sheet.get(), kWriteString, {0, 0, str("text"), th::Arg(format.get())});
    if (fill && sheet) {
      TryCall(h, sheet.get(), kWriteNumber, {1, 1, 2.5, nullptr});
      TryCall(h, sheet.get(), kWriteString, {2, 0, str("\xC3\xA4\xE2\x82\xAC"), nullptr});
    }
    th::Obj font = TryObject(h, book, "AddFont(initFont as XLFontZQV = nil) as XLFontZQV", {nullptr});
    th::Obj cellFormat = sheet ? TryObject(h, sheet.get(), "CellFormat(row as integer, col as integer) as XLFormatZQV", {0, 0})
                               : th::Obj();
    th::Obj formatFont = format ? TryProperty(h, format.get(), "Font") : th::Obj();
    th::Obj filter = sheet ? TryProperty(h, sheet.get(), "AutoFilter") : th::Obj();
    th::Obj column = filter ? TryObject(h, filter.get(), "Column", {0}) : th::Obj();
    // The moves empty the local owners, so these lines must stay after the last use of sheet,
    // format and filter above.
    KeepObject(Make("sheet of " + state, "XLSheetZQV", std::move(sheet), book, good));
    KeepObject(Make("format of " + state, "XLFormatZQV", std::move(format), book, good));
    KeepObject(Make("font of " + state, "XLFontZQV", std::move(font), book, good));
    KeepObject(Make("cell format of " + state, "XLFormatZQV", std::move(cellFormat), book, good));
    KeepObject(Make("font of a format of " + state, "XLFontZQV", std::move(formatFont), book, good));
    KeepObject(Make("auto filter of " + state, "XLAutoFilterZQV", std::move(filter), book, good));
    KeepObject(Make("filter column of " + state, "XLFilterColumnZQV", std::move(column), book, good));
  };

  for (bool xml : {false, true}) {
    const std::string fmt = xml ? "XLSX" : "XLS";
    HostObject fresh = KeepObject(Make("fresh " + fmt + " book", "XLBookZQV", newBook(xml), nullptr, true));
    if (fresh) objectsOf(fresh, "fresh " + fmt + " book", true, false);
    // A filled book's bytes, made once: the kit writes the same bytes for the same content.
    static std::string saved[2];
    // The cache lasts for the process, with false indexing the XLS entry and true the XLSX one.
    std::string& bytes = saved[xml];
    // Below the Every level the filled book is needed only for its bytes, so a cached copy saves
    // building it. At Every it is built each time because its objects are wanted as subjects.
    if (!allStates && !bytes.empty()) {
      (xml ? xlsxBytes_ : xlsBytes_) = bytes;
      continue;
    }
    th::Obj kept = newBook(xml);
    HostObject filled = allStates ? KeepObject(Make("filled " + fmt + " book", "XLBookZQV", std::move(kept), nullptr, true))
                                  : KeepObject(std::move(kept));
    if (!filled) continue;
    objectsOf(filled, "filled " + fmt + " book", allStates, true);
    // Takes the filled book's children out of the subjects again, since this level does not offer
    // that state. objects_ still owns them.
    if (!allStates)
      subjects_.erase(std::remove_if(subjects_.begin(), subjects_.end(), [&](const Subject& s) { return s.book == filled; }),
                      subjects_.end());
    th::Slot raw;
    // If saving fails the slot stays empty and so do the bytes. The cache then stays empty too,
    // and the next world tries again.
    TryCall(h, filled, "SaveRaw(byref data as string) as boolean", {raw});
    (xml ? xlsxBytes_ : xlsBytes_) = raw.StringRef() ? h.Bytes(raw.StringRef()) : std::string();
    if (bytes.empty()) bytes = xml ? xlsxBytes_ : xlsBytes_;
  }
  if (allStates) {
    // A book loaded over: what was taken from it before the load is stale.
    HostObject over = KeepObject(Make("book loaded over", "XLBookZQV", newBook(false), nullptr, true));
    if (over) {
      // The objects are taken before the load and marked not good, since the load makes them
      // stale; the book itself stays good.
      objectsOf(over, "book loaded over", false, true);
      TryCall(h, over, "LoadRaw(data as string) as boolean", {str(xlsBytes_)});
    }
    // A deleted sheet, and what came through it.
    HostObject del = KeepObject(Make("book with a deleted sheet", "XLBookZQV", newBook(true), nullptr, true));
    if (del) {
      // This sheet takes index 0, so the sheet that objectsOf adds next has index 1, the one
      // DelSheet removes. A sheet remains in the book afterwards.
      TryObject(h, del, kAddSheet, {str("keep"), nullptr});
      objectsOf(del, "deleted sheet's book", false, true);
      TryCall(h, del, "DelSheet(index as integer) as boolean", {1});
    }
  }
  if (level >= FreshAndHandle0) {
    // Handle set to 0 by host code, on a book and on each object of another book.
    HostObject zero = KeepObject(Make("book with Handle 0", "XLBookZQV", newBook(false), nullptr, false));
    // This book gets no subject and keeps its handle; only its children are zeroed, so a zero
    // child can be met under a working book.
    HostObject zeroObjects = KeepObject(newBook(false));
    if (zero && zeroObjects) {
      objectsOf(zeroObjects, "Handle 0", false, false);
      for (const Subject& s : subjects_)
        if ((s.book == zeroObjects && s.object != zeroObjects) || s.object == zero) {
          uint32_t handle;
          // The handle is the first four bytes of the instance data. It is saved before being
          // overwritten so the destructor can put it back; memcpy avoids relying on alignment.
          std::memcpy(&handle, h.InstanceData(s.object), 4);
          zeroedHandles_.push_back({s.object, handle});
          const uint32_t none = 0;
          std::memcpy(h.InstanceData(s.object), &none, 4);
        }
    }
  }
  if (allStates) {
    th::Obj options = th::Obj();
    try {
      options = h.New("XLCopyOptionsZQV");
    } catch (const std::logic_error&) {
    }
    // With no book given, the options count as their own book, so Pick finds them only when asked
    // for an object of another book.
    KeepObject(Make("copy options", "XLCopyOptionsZQV", std::move(options), nullptr, true));
  }
  // The String values, made once per world.
  auto add = [&](const std::string& label, th::Str s) { stringValues_.push_back({label, th::Arg(KeepString(std::move(s)))}); };
  stringValues_.push_back({"nil String", th::Arg(nullptr)});
  add("empty String", h.NewString(""));
  stringValues_.insert(stringValues_.end(), bigStrings.begin(), bigStrings.end());
  // Three kinds of damage: a lead byte followed by an ordinary character, bytes that UTF-8 never
  // uses, and a three-byte sequence cut off after two.
  add("invalid UTF-8", h.NewString("a\xC3\x28\xFF\xFE\xE2\x82"));
  // The explicit length matters here and below: built from the bare literal, the string would stop
  // at the first NUL and hold only "ab".
  add("embedded NUL", h.NewString(std::string("ab\0cd", 5)));
  // Five bytes make two whole UTF-16 units and one byte left over.
  add("odd-length UTF-16", h.NewString(std::string("a\0b\0c", 5), kREALTextEncodingUTF16));
  add("byte-swapped UTF-16", h.NewUtf16String(u"swapped \u00e4", true, true));
  // In little-endian order this is a high surrogate, the letter a, then a low surrogate, so
  // neither half has its partner. The literal is split because a is a hex digit and would
  // otherwise join the escape before it.
  add("lone surrogates", h.NewString(std::string("\x00\xD8" "a\x00\x00\xDC", 6), kREALTextEncodingUTF16));
  add("unknown-encoding garbage", h.NewString(std::string("\x80\xFF\x00\x81\xC0", 5), kREALTextEncodingUnknown));
  add("Latin-1 text", h.NewString("caf\xE9", kREALTextEncodingWindowsLatin1));
  add("UTF-32 text", h.NewString(std::string("a\0\0\0\xE4\0\0\0", 8), kREALTextEncodingUTF32));
  add("encoding 0x12345", h.NewString("odd", 0x12345));
}

// Returns the first good subject of the class in creation order, from the given book or from any
// other one. The class name must match in case. With a null book, asking for the same book finds
// nothing, because Make never records a null book.
HostObject World::Pick(const std::string& cls, HostObject book, bool sameBook) const {
  for (const Subject& s : subjects_)
    if (s.cls == cls && s.good && ((s.book == book) == sameBook)) return s.object;
  return nullptr;
}

// Returns labelled values for one type. Objects made here go through KeepObject, so they live
// until the world drops them, and each call makes new ones.
std::vector<Value> World::HostileOfType(const th::TypeInfo& t, HostObject selfBook) {
  std::vector<Value> v;
  auto i = [&](const char* l, int x) { v.push_back({l, th::Arg(x)}); };
  auto d = [&](const char* l, double x) { v.push_back({l, th::Arg(x)}); };
  switch (t.kind) {
    case th::TypeKind::Integer:
    case th::TypeKind::Ptr:
      i("0", 0), i("-1", -1), i("1", 1), i("INT_MIN", INT_MIN), i("INT_MAX", INT_MAX), i("65536", 65536),
          i("1048576", 1048576);
      break;
    case th::TypeKind::Int64:
      // INT_MAX is widened before the addition, giving 2147483648, the first value past 32 bits;
      // adding in int would overflow.
      for (int64_t x : {int64_t(0), int64_t(-1), int64_t(INT_MAX) + 1, std::numeric_limits<int64_t>::min(),
                        std::numeric_limits<int64_t>::max()})
        v.push_back({"Int64 " + std::to_string(x), th::Arg::Int64(x)});
      break;
    case th::TypeKind::Double:
    case th::TypeKind::Single:
      // Single receives the same doubles, and 1e308 lies outside the range of a float.
      d("NaN", std::nan("")), d("+inf", HUGE_VAL), d("-inf", -HUGE_VAL), d("1e308", 1e308), d("-1e308", -1e308),
          d("-0", -0.0), d("denormal", 4.9e-324);
      break;
    case th::TypeKind::Boolean:
      v.push_back({"true", th::Arg(true)}), v.push_back({"false", th::Arg(false)});
      break;
    case th::TypeKind::Color:
      for (uint32_t c : {0u, 0xFFFFFFFFu, 0x00FFFFFFu, 0x7F000000u}) v.push_back({"Color " + std::to_string(c), th::Arg::Color(c)});
      break;
    case th::TypeKind::String:
      v = stringValues_;
      break;
    case th::TypeKind::Object: {
      v.push_back({"nil", th::Arg(nullptr)});
      // Array types get nil and nothing else.
      if (t.array) break;
      const std::string c = LowerText(t.className);
      th::Host& h = host_;
      if (c == "folderitem") {
        v.push_back({"FolderItem without a path", th::Arg(KeepObject(h.NewFolderItem("")))});
        v.push_back({"FolderItem in no folder", th::Arg(KeepObject(h.NewFolderItem("/nonexistent/zqv/x.xls")))});
        v.push_back({"FolderItem of a folder", th::Arg(KeepObject(h.NewFolderItem("/tmp")))});
      } else if (c == "memoryblock") {
        v.push_back({"empty MemoryBlock", th::Arg(KeepObject(h.NewMemoryBlock("")))});
        v.push_back({"garbage MemoryBlock", th::Arg(KeepObject(h.NewMemoryBlock(std::string("\xD0\xCF\x11\xE0garbage", 11))))});
        // Cutting real saved bytes gives a block that starts like a valid file and ends early. Had
        // saving failed, the block would be empty.
        v.push_back({"truncated XLS bytes", th::Arg(KeepObject(h.NewMemoryBlock(xlsBytes_.substr(0, xlsBytes_.size() / 2))))});
        v.push_back({"truncated XLSX bytes", th::Arg(KeepObject(h.NewMemoryBlock(xlsxBytes_.substr(0, xlsxBytes_.size() / 3))))});
      } else if (c == "date") {
        v.push_back({"Date 0-0-0", th::Arg(KeepObject(h.NewDate(0, 0, 0)))});
        v.push_back({"Date -1-13-32 25:61:61", th::Arg(KeepObject(h.NewDate(-1, 13, 32, 25, 61, 61)))});
        v.push_back({"Date INT_MAX fields", th::Arg(KeepObject(h.NewDate(INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX)))});
        v.push_back({"Date INT_MIN fields", th::Arg(KeepObject(h.NewDate(INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN)))});
        v.push_back({"Date 9999-12-31", th::Arg(KeepObject(h.NewDate(9999, 12, 31, 23, 59, 59)))});
      } else if (c.compare(0, 2, "xl") == 0) {
        // Recovers the class name as the subjects spell it, because Pick compares exactly while
        // the declared type may differ in case. With no such subject it stays empty and nothing
        // more is added.
        std::string cls;
        for (const Subject& s : subjects_)
          if (LowerText(s.cls) == c) cls = s.cls;
        if (HostObject own = Pick(cls, selfBook, true)) v.push_back({"own " + cls, th::Arg(own)});
        if (HostObject other = Pick(cls, selfBook, false)) v.push_back({cls + " of another book", th::Arg(other)});
        // Offers each object of the class that is stale, deleted or zeroed, whichever book it came
        // from.
        for (const Subject& s : subjects_)
          if (s.cls == cls && !s.good) v.push_back({s.label, th::Arg(s.object)});
      } else {  // Object, Variant
        if (!subjects_.empty()) v.push_back({subjects_.front().label, th::Arg(subjects_.front().object)});
        v.push_back({"a MemoryBlock", th::Arg(KeepObject(h.NewMemoryBlock("abc")))});
      }
      break;
    }
    case th::TypeKind::Void:
      break;
  }
  return v;
}

// Gives one ordinary value per type, falling back to nil where nothing suitable exists.
Value World::BenignOfType(const th::TypeInfo& t, HostObject selfBook) {
  switch (t.kind) {
    case th::TypeKind::Integer: case th::TypeKind::Ptr: return {"0", th::Arg(0)};
    case th::TypeKind::Int64: return {"0", th::Arg::Int64(0)};
    case th::TypeKind::Double: case th::TypeKind::Single: return {"1.5", th::Arg(1.5)};
    case th::TypeKind::Boolean: return {"false", th::Arg(false)};
    case th::TypeKind::Color: return {"Color 255", th::Arg::Color(255)};
    case th::TypeKind::String: return {"\"sweep_benign_é\"", th::Arg(KeepString(host_.NewString(ScratchPath("benign_\xC3\xA9"))))};  // not ASCII: converted
    case th::TypeKind::Object: {
      if (t.array) return {"nil", th::Arg(nullptr)};
      const std::string c = LowerText(t.className);
      if (c == "folderitem") return {"FolderItem sweep_item", th::Arg(KeepObject(host_.NewFolderItem(ScratchPath("item"))))};
      if (c == "memoryblock") return {"MemoryBlock of XLS bytes", th::Arg(KeepObject(host_.NewMemoryBlock(xlsBytes_)))};
      if (c == "date") return {"Date 2020-01-02", th::Arg(KeepObject(host_.NewDate(2020, 1, 2, 3, 4, 5)))};
      // Prefers a good object from the caller's own book, then one from any book, and only then
      // nil.
      for (const Subject& s : subjects_)
        if (LowerText(s.cls) == c && s.good && s.book == selfBook) return {"own " + s.cls, th::Arg(s.object)};
      for (const Subject& s : subjects_)
        if (LowerText(s.cls) == c && s.good) return {"a " + s.cls, th::Arg(s.object)};
      return {"nil", th::Arg(nullptr)};
    }
    case th::TypeKind::Void: break;
  }
  return {"nil", th::Arg(nullptr)};
}

// A byref parameter is tried with two slots, one empty and one already holding something, so a
// member must cope with both when it writes its result.
std::vector<Value> World::Hostile(const th::Parameter& p, HostObject selfBook) {
  if (!p.byRef) return HostileOfType(p.type, selfBook);
  std::vector<Value> v;
  th::Slot& empty = NewSlot();
  v.push_back({"byref holding nothing", th::Arg(empty)});
  th::Slot& old = NewSlot();
  switch (p.type.kind) {
    case th::TypeKind::String: old.Hold(host_.NewString("old value")); break;
    case th::TypeKind::Object: {
      const std::string c = LowerText(p.type.className);
      if (c == "memoryblock") {
        old.Hold(host_.NewMemoryBlock("old block"));
      } else if (c == "xlformatzqv" && selfBook) {
        // Makes a new format in the caller's own book, so each such call adds one to that book. If
        // AddFormat fails, the slot is given an empty object.
        old.Hold(TryObject(host_, selfBook, "AddFormat(initFormat as XLFormatZQV = nil) as XLFormatZQV", {nullptr}));
      } else if (c == "xlfontzqv" && selfBook) {
        old.Hold(TryObject(host_, selfBook, "AddFont(initFont as XLFontZQV = nil) as XLFontZQV", {nullptr}));
      } else {
        // Other classes get a MemoryBlock, so the old object need not be of the declared type.
        old.Hold(host_.NewMemoryBlock("old object"));
      }
      break;
    }
    case th::TypeKind::Boolean: old.SetInt(1); break;  // a Boolean is one byte: true, so a reset reads 0
    // A nonzero pattern makes a slot that was reset distinguishable from one left alone.
    default: old.SetInt(0x5A5A5A5A); break;
  }
  v.push_back({"byref holding an old value", th::Arg(old)});
  return v;
}

Value World::Benign(const th::Parameter& p, HostObject selfBook) {
  // A new slot for each call keeps one call's result from showing up in the next.
  if (p.byRef) return {"byref holding nothing", th::Arg(NewSlot())};
  return BenignOfType(p.type, selfBook);
}

}  // namespace sweep
