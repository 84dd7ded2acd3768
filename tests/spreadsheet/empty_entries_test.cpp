// Every member of every class, with each kit function's table entry empty in turn: a member may
// raise or fail, but none may call the kit through the empty entry. Such a call is caught by the
// stand-in host's guard and reported with the member and the entry, instead of ending the program.
#include <algorithm>
#include <cctype>
#include <map>
#include <memory>

#include "contents_fixture.h"
#include "declaration.h"

namespace {

const char* const kEntries[] = {
#define ENTRY_NAME(result, name, params) #name,
    LIBXL_FUNCTIONS(ENTRY_NAME)
#undef ENTRY_NAME
};

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// What a sweep does with one member: call a method, read a property or assign to it.
struct Member {
  std::string cls, text;
  enum { Method, Shared, Get, Set } how;
  th::TypeInfo type;  // a property's type
};

class EmptyEntries : public ContentsTest {
 protected:
  void TearDown() override {
#if !defined(_WIN32)
    posixwin::ClearFaults();
#endif
    if (!objects_.empty()) BindWithout(nullptr);  // released by the kit that made them
    objects_.clear();
    path_ = th::Str();
    item_ = th::Obj();
    block_ = th::Obj();
    date_ = th::Obj();
    ContentsTest::TearDown();
  }

  // The objects the members are called on, by class name, and their kit handles.
  std::map<std::string, th::Obj> objects_;
  std::map<std::string, int32_t> handles_;
  th::Str path_;
  th::Obj item_, block_, date_;

  void MakeObjects() {
    const std::string missing = testing::TempDir() + "zqv_no_such_folder/book.xls";  // loads and saves fail
    path_ = S(missing);
    item_ = host->NewFolderItem(missing);
    block_ = host->NewMemoryBlock("not a workbook");
    date_ = host->NewDate(2024, 2, 29);
    th::Obj book = NewBook();
    th::Obj sheet = AddSheet(book.get(), "S");
    objects_["XLFormatZQV"] = AddFormat(book.get());
    objects_["XLFontZQV"] = CallObject(book.get(), "AddFont", {nullptr});
    if (HasMethod("XLSheetZQV", "AutoFilter")) {
      objects_["XLAutoFilterZQV"] = CallObject(sheet.get(), "AutoFilter");
      if (objects_["XLAutoFilterZQV"] && HasMethod("XLAutoFilterZQV", "Column"))
        objects_["XLFilterColumnZQV"] = CallObject(objects_["XLAutoFilterZQV"].get(), "Column", {0});
    }
    objects_["XLBookZQV"] = std::move(book);
    objects_["XLSheetZQV"] = std::move(sheet);
    for (auto it = objects_.begin(); it != objects_.end();)
      it = it->second ? std::next(it) : objects_.erase(it);
    for (auto& [name, o] : objects_) handles_[name] = HandleOf(o.get());
    host->TakeExceptions();
  }
  bool HasMethod(const std::string& cls, const std::string& name) {
    const th::RegisteredClass* c = host->Class(cls);
    if (!c) return false;
    return std::any_of(c->methods.begin(), c->methods.end(),
                       [&](const std::string& m) { return Lower(th::ParseDeclaration(m).name) == Lower(name); });
  }
  void SetHandles(bool restore) {
    for (auto& [name, o] : objects_) host->Set(o.get(), "Handle", restore ? handles_[name] : 0);
  }
  // Rebinds to the full kit DLL with one entry left empty (none for nullptr); the objects keep
  // handles of that same DLL.
  void BindWithout(const char* entry) {
    SetHandles(false);
#if !defined(_WIN32)
    posixwin::HideProcAddress(entry);
#endif
    th::Str path = S(th::NativePath(ZQV_KIT_FULL));
    host->CallShared("XLBookZQV", decl::kLoadLibrary, {path});
#if !defined(_WIN32)
    posixwin::HideProcAddress(nullptr);
#endif
    SetHandles(true);
  }

  // Every member the objects have, in class order; what would change the binding or the objects
  // themselves (LoadLibrary, a constructor, Handle) is left out.
  std::vector<Member> Members() {
    std::vector<Member> all;
    for (const th::RegisteredClass& c : host->Classes()) {
      if (!objects_.count(c.name)) continue;
      for (const std::string& m : c.methods)
        if (Lower(th::ParseDeclaration(m).name) != "constructor") all.push_back({c.name, m, Member::Method, {}});
      for (const std::string& m : c.sharedMethods)
        if (Lower(th::ParseDeclaration(m).name) != "loadlibrary") all.push_back({c.name, m, Member::Shared, {}});
      for (uint32_t i = 0; i < c.definition->propertyCount; ++i) {
        const PropertyDefinition& p = c.definition->properties[i];
        if (Lower(p.name) == "handle") continue;
        const th::TypeInfo type = th::ClassifyType(p.type);
        all.push_back({c.name, p.name, Member::Get, type});
        if (p.setter) all.push_back({c.name, p.name, Member::Set, type});
      }
    }
    return all;
  }

  // Plain values of a parameter's declared type.
  th::Arg PlainArg(const th::TypeInfo& type, bool byRef, std::vector<std::unique_ptr<th::Slot>>& slots) {
    if (byRef) {
      slots.push_back(std::make_unique<th::Slot>());
      return th::Arg(*slots.back());
    }
    switch (type.kind) {
      case th::TypeKind::Integer: case th::TypeKind::Ptr: return th::Arg(0);
      case th::TypeKind::Int64: return th::Arg::Int64(0);
      case th::TypeKind::Double: case th::TypeKind::Single: return th::Arg(0.0);
      case th::TypeKind::Boolean: return th::Arg(false);
      case th::TypeKind::Color: return th::Arg::Color(0);
      case th::TypeKind::String: return th::Arg(path_);
      case th::TypeKind::Object: {
        const std::string cls = Lower(type.className);
        if (type.array) return th::Arg(nullptr);
        if (cls == "folderitem") return th::Arg(item_);
        if (cls == "memoryblock") return th::Arg(block_);
        if (cls == "date") return th::Arg(date_);
        for (auto& [name, o] : objects_)
          if (Lower(name) == cls) return th::Arg(o);
        return th::Arg(nullptr);
      }
      case th::TypeKind::Void: break;
    }
    return th::Arg(nullptr);
  }

  void Run(const Member& m) {
    std::vector<std::unique_ptr<th::Slot>> slots;
    HostObject self = objects_[m.cls].get();
    switch (m.how) {
      case Member::Method:
      case Member::Shared: {
        std::vector<th::Arg> args;
        for (const th::Parameter& p : th::ParseDeclaration(m.text).params) args.push_back(PlainArg(p.type, p.byRef, slots));
        if (m.how == Member::Method) host->Call(self, m.text, std::move(args));
        else host->CallShared(m.cls, m.text, std::move(args));
        break;
      }
      case Member::Get:
        host->Get(self, m.text);
        break;
      case Member::Set:
        host->Set(self, m.text, PlainArg(m.type, false, slots));
        break;
    }
  }
};

TEST_F(EmptyEntries, NoMemberCallsTheKitThroughAnEmptyEntry) {
  REQUIRE_FAULT_SWITCHES();
  MakeObjects();
  const std::vector<Member> members = Members();
  ASSERT_GT(members.size(), 100u);
  for (const char* entry : kEntries) {
    // Fresh objects for each entry: members that add sheets or copy a book into itself would
    // otherwise make every later round larger.
    if (objects_.empty()) MakeObjects();
    BindWithout(entry);
    for (const Member& m : members) {
      const bool calledThroughNil = th::CallsThroughNil([&] { Run(m); });
      SetHandles(true);  // a load leaves the objects stale; they are to reach the kit again
      host->TakeExceptions();
      if (calledThroughNil) {
        ADD_FAILURE() << m.cls << "." << m.text << " calls " << entry << " through its empty entry";
        objects_.clear();  // what the interrupted call left cannot be trusted
        host.reset();
        return;
      }
    }
    BindWithout(nullptr);
    objects_.clear();
  }
}

// The guard itself: a call through a null function pointer is an answer, not the end.
TEST_F(EmptyEntries, TheGuardTurnsACallThroughNilIntoAnAnswer) {
  REQUIRE_FAULT_SWITCHES();
  void (*volatile nil)() = nullptr;
  EXPECT_TRUE(th::CallsThroughNil([&] { nil(); }));
  EXPECT_FALSE(th::CallsThroughNil([] {}));
}

}  // namespace
