// XLBookZQV's MT members: the same results as their host-thread twins while the host thread
// yields; the book refusing use and staying alive while the worker has it; no thread, no path.
#include <functional>

#include "book_fixture.h"

#include <atomic>

// The module's allocations through operator new, seen from the test program, which replaces it for
// every loaded copy of the module on linux32. While watched they are counted, and they fail.
namespace {
std::atomic<bool> gWatchModuleAllocations{false};
std::atomic<int> gModuleAllocations{0};
}  // namespace

#if !defined(_WIN32)
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace {
bool FromModule(void* caller) {
  Dl_info info;
  return dladdr(caller, &info) && info.dli_fname && std::strstr(info.dli_fname, "xlzqv");
}
void* Allocate(size_t size, void* caller) {
  if (gWatchModuleAllocations.load() && FromModule(caller)) {
    ++gModuleAllocations;
    return nullptr;
  }
  return std::malloc(size ? size : 1);
}
}  // namespace
void* operator new(size_t size) {
  if (void* p = Allocate(size, __builtin_return_address(0))) return p;
  throw std::bad_alloc();
}
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size, __builtin_return_address(0)); }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"  // the new above is malloc
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
#endif

namespace {

const char* const kReadString = "ReadString(row as integer, col as integer) as string";

class BookWorkerThread : public BookTest {
 protected:
  void TearDown() override {
    host->profile().onYield = nullptr;
#if !defined(_WIN32)
    posixwin::ClearFaults();
#endif
    BookTest::TearDown();
  }
  bool CallBool(HostObject self, const char* declaration, std::vector<th::Arg> args) {
    return host->Call(self, declaration, std::move(args)).Bool();
  }
};

TEST_F(BookWorkerThread, EachMemberGivesWhatItsHostThreadTwinGivesWhileTheHostYields) {
  for (bool xml : {false, true}) {
    SCOPED_TRACE(xml ? "XLSX" : "XLS");
    th::Obj source = FilledBook(xml);
    const std::string expected = RawBytes(source);
    const std::string byString = File("string"), byItem = File("item");
    int hookRuns = 0;
    host->profile().onYield = [&] { ++hookRuns; };

    host->ResetCounts();
    EXPECT_TRUE(CallBool(source.get(), "SaveMT(path as string) as boolean", {Kept(byString)}));
    EXPECT_TRUE(CallBool(source.get(), "SaveMT(path as folderitem) as boolean", {KeptItem(byItem)}));
    EXPECT_EQ(ReadFile(byString), expected);
    EXPECT_EQ(ReadFile(byItem), expected);
    th::Slot text, bytes;
    text.Hold(S("held"));
    EXPECT_TRUE(CallBool(source.get(), "SaveRawMT(byref data as string) as boolean", {text}));
    EXPECT_TRUE(CallBool(source.get(), "SaveRawMT(byref data as MemoryBlock) as boolean", {bytes}));
    EXPECT_EQ(host->Bytes(text.StringRef()), expected);
    EXPECT_EQ(host->Encoding(text.StringRef()), static_cast<uint32_t>(kREALTextEncodingUnknown));
    EXPECT_EQ(host->Bytes(bytes.ObjectRef()), expected);

    const std::vector<std::pair<const char*, th::Arg>> loads = {
        {"LoadMT(path as string) as boolean", Kept(byString)},
        {"LoadMT(path as folderitem) as boolean", KeptItem(byItem)},
        {"LoadRawMT(data as string) as boolean", text.StringRef()},
        {"LoadRawMT(data as MemoryBlock) as boolean", bytes.ObjectRef()},
    };
    for (const auto& [declaration, arg] : loads) {
      SCOPED_TRACE(declaration);
      th::Obj copy = NewBook(xml);
      EXPECT_TRUE(CallBool(copy.get(), declaration, {arg})) << ErrorText(copy);
      EXPECT_EQ(Content(copy), "a0 a1 a2 a3 a4|b0 b1 b2 b3 b4");
    }
    EXPECT_EQ(Raised(), "");
    // Each run yields at least before its first poll and once after the work.
    EXPECT_GE(host->YieldCount(), 2 * 8);
    EXPECT_EQ(hookRuns, host->YieldCount());
    host->profile().onYield = nullptr;
  }
}

TEST_F(BookWorkerThread, FailuresAreTheKitsOwnAndNothingRunsWithoutWork) {
  th::Obj book = FilledBook(true);
  const std::string before = RawBytes(book);
  host->ResetCounts();
  EXPECT_FALSE(CallBool(book.get(), "LoadMT(path as string) as boolean", {Kept(File("missing.xlsx"))}));
  EXPECT_NE(ErrorText(book), "");
  EXPECT_FALSE(CallBool(book.get(), "LoadRawMT(data as string) as boolean", {Kept("not a workbook")}));
  EXPECT_NE(ErrorText(book), "");
  EXPECT_FALSE(CallBool(book.get(), "SaveMT(path as string) as boolean", {nullptr}));  // empty text reaches the kit
  EXPECT_NE(ErrorText(book), "");
  EXPECT_GT(host->YieldCount(), 0);
  EXPECT_EQ(RawBytes(book), before);

  host->ResetCounts();  // no bytes, no path: nothing to hand to a worker
  EXPECT_FALSE(CallBool(book.get(), "LoadRawMT(data as MemoryBlock) as boolean", {nullptr}));
  EXPECT_FALSE(CallBool(book.get(), "LoadRawMT(data as string) as boolean", {nullptr}));
  EXPECT_EQ(host->YieldCount(), 0);
  EXPECT_EQ(Raised(), "");
  EXPECT_EQ(RawBytes(book), before);
}

// While the worker has the book, host code that runs in the yields is refused on the book and on
// everything of it, the MT members included; other books work as usual.
TEST_F(BookWorkerThread, WhileTheWorkRunsTheBookAndItsObjectsAreBusy) {
  th::Obj book = FilledBook(false), other = FilledBook(false);
  th::Obj sheet = host->Call(book.get(), "Sheet(index as integer) as XLSheetZQV", {0}).TakeObject();
  th::Obj format = host->Call(book.get(), "AddFormat(initFormat as XLFormatZQV = nil) as XLFormatZQV", {nullptr}).TakeObject();
  const std::string path = File("book.xls");
  const int32_t handle = host->Get(book.get(), "Handle").Int();
  struct Use {
    const char* what;
    std::function<bool()> refused;  // the member's failure value came back
  };
  const std::vector<Use> uses = {
      {"Constructor, called again",
       [&] {
         host->Call(book.get(), "Constructor(xml as boolean = false)", {true});
         return host->Get(book.get(), "Handle").Int() == handle && host->Get(sheet.get(), "Handle").Int() != 0;
       }},
      {"BiffVersion", [&] { return host->Get(book.get(), "BiffVersion").Int() == 0; }},
      {"ErrorMessage", [&] { return host->Get(book.get(), "ErrorMessage").IsNil(); }},
      {"Save", [&] { return !CallBool(book.get(), "Save(path as string) as boolean", {Kept(path)}); }},
      {"SaveRaw",
       [&] {
         th::Slot out;
         return !CallBool(book.get(), "SaveRaw(byref data as string) as boolean", {out}) && !out.StringRef();
       }},
      {"LoadRaw", [&] { return !CallBool(book.get(), "LoadRaw(data as string) as boolean", {Kept("x")}); }},
      {"SaveMT", [&] { return !CallBool(book.get(), "SaveMT(path as string) as boolean", {Kept(path)}); }},
      {"LoadRawMT", [&] { return !CallBool(book.get(), "LoadRawMT(data as string) as boolean", {Kept("x")}); }},
      {"SaveRawMT",
       [&] {
         th::Slot out;
         return !CallBool(book.get(), "SaveRawMT(byref data as MemoryBlock) as boolean", {out}) && !out.ObjectRef();
       }},
      {"AddSheet",
       [&] {
         return host->Call(book.get(), "AddSheet(name as string = \"\", initSheet as XLSheetZQV = nil) as XLSheetZQV")
             .IsNil();
       }},
      {"a sheet's ReadString", [&] { return host->Call(sheet.get(), kReadString, {0, 0}).IsNil(); }},
      {"a sheet's WriteString with the book's format",
       [&] {
         return !CallBool(sheet.get(),
                          "WriteString(row as integer, col as integer, value as string, format as XLFormatZQV = nil) as boolean",
                          {0, 0, Kept("changed"), format});
       }},
  };
  std::vector<std::string> refused, raised;
  bool otherWorked = false;
  host->profile().onYield = [&] {
    if (!refused.empty() || !raised.empty()) return;
    for (const Use& u : uses) {
      if (u.refused()) refused.push_back(u.what);
      raised.push_back(Raised());
    }
    otherWorked = host->Get(other.get(), "BiffVersion").Int() == 0x600 && Raised().empty();
  };
  EXPECT_TRUE(CallBool(book.get(), "SaveMT(path as string) as boolean", {Kept(path)}));
  host->profile().onYield = nullptr;

  std::vector<std::string> all;
  for (const Use& u : uses) all.push_back(u.what);
  EXPECT_EQ(refused, all);
  EXPECT_EQ(raised, std::vector<std::string>(uses.size(), "RuntimeException: Book is busy."));
  EXPECT_TRUE(otherWorked);
  // Afterwards the book is free again, and nothing of the refused calls reached it.
  EXPECT_EQ(host->Get(book.get(), "BiffVersion").Int(), 0x600);
  EXPECT_EQ(host->Utf8(host->Call(sheet.get(), kReadString, {0, 0}).StringRef()), "a0");
  EXPECT_EQ(Raised(), "");
  EXPECT_EQ(ReadFile(path).value_or("").substr(0, 8), kXlsSignature);
}

// Host code may drop its last reference to the book while the worker uses its kit book.
TEST_F(BookWorkerThread, DroppingTheLastReferenceDuringTheRunKeepsTheBookUntilTheMemberReturns) {
  BindFullKit();
  struct Case {
    const char* declaration;
    char arg;  // p path String, d data String, s byref String
  } cases[] = {
      {"SaveMT(path as string) as boolean", 'p'},
      {"LoadMT(path as string) as boolean", 'p'},
      {"LoadRawMT(data as string) as boolean", 'd'},
      {"SaveRawMT(byref data as string) as boolean", 's'},
  };
  const std::string path = File("book.xlsx");
  std::string bytes;
  {
    th::Obj source = FilledBook(true);
    bytes = RawBytes(source);
    ASSERT_TRUE(CallBool(source.get(), "Save(path as string) as boolean", {Kept(path)}));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.declaration);
    th::Obj book = FilledBook(true);
    HostObject self = book.get();
    const KitCounters before = FullKitCounters();
    bool releasedInRun = false;
    host->profile().onYield = [&] {
      if (book) th::Obj dropped = std::move(book);  // host code lets go of the book
      releasedInRun |= FullKitCounters().booksReleased != before.booksReleased;
    };
    th::Slot out;
    th::Arg arg = c.arg == 'p' ? th::Arg(Kept(path)) : c.arg == 'd' ? th::Arg(Kept(bytes)) : th::Arg(out);
    EXPECT_TRUE(CallBool(self, c.declaration, {arg}));
    host->profile().onYield = nullptr;
    EXPECT_FALSE(book);
    EXPECT_FALSE(releasedInRun);
    const KitCounters after = FullKitCounters();
    EXPECT_EQ(after.booksReleased, before.booksReleased + 1);  // released once, when the member let go
    EXPECT_EQ(after.booksAlive, before.booksAlive - 1);
    if (c.arg == 's') {
      EXPECT_EQ(host->Bytes(out.StringRef()), bytes);  // copied before the book went
    }
    EXPECT_EQ(Raised(), "");
  }
}

// A host that cannot lock objects and Strings cannot keep the book, or the bytes it loads, alive
// through the yields: host code then may not run while the kit works on them.
class BookWorkerThreadWithoutLocks : public BookWorkerThread {
 protected:
  th::Profile MakeProfile() override {
    th::Profile p;
    p.missing = {"REALLockObject", "REALLockString"};
    return p;
  }
};

TEST_F(BookWorkerThreadWithoutLocks, HostCodeGetsNoChanceToFreeWhatTheKitWorksOn) {
  const std::string path = File("unlocked.xlsx");
  const std::string bytes = RawBytes(NewBook(true));
  for (const char* declaration : {"LoadRawMT(data as string) as boolean", "SaveMT(path as string) as boolean",
                                  "LoadMT(path as string) as boolean", "SaveRawMT(byref data as string) as boolean"}) {
    SCOPED_TRACE(declaration);
    th::Obj book = NewBook(true);
    HostObject self = book.get();
    th::Str data = S(std::string(declaration).rfind("LoadRawMT", 0) == 0 ? bytes : path);
    th::Slot out;
    const KitCounters before = FullKitCounters();
    int yields = 0;
    host->profile().onYield = [&] {
      ++yields;
      book = th::Obj();  // host code lets go of the book and of the argument
      data = th::Str();
    };
    HostString given = data.get();
    const bool byref = std::string(declaration).find("byref") != std::string::npos;
    EXPECT_TRUE(CallBool(self, declaration, {byref ? th::Arg(out) : th::Arg(given)})) << Raised();
    host->profile().onYield = nullptr;
    EXPECT_EQ(yields, 0);
    EXPECT_EQ(FullKitCounters().booksReleased, before.booksReleased);
    EXPECT_EQ(Raised(), "");
  }
}

// The guards and the stale-object bookkeeping need no memory of their own: with every allocation
// of the module failing, the busy book still refuses, and objects still go stale.
TEST_F(BookWorkerThread, TheGuardsHoldWithoutMemoryForTheModulesBookkeeping) {
  REQUIRE_FAULT_SWITCHES();
  const std::string path = File("book.xls");
  {
    th::Obj source = FilledBook(false);
    ASSERT_TRUE(CallBool(source.get(), "Save(path as string) as boolean", {Kept(path)}));
  }
  gModuleAllocations = 0;
  gWatchModuleAllocations = true;
  th::Obj book = FilledBook(false);
  th::Obj sheet = host->Call(book.get(), "Sheet(index as integer) as XLSheetZQV", {1}).TakeObject();
  th::Obj format = host->Call(book.get(), "AddFormat(initFormat as XLFormatZQV = nil) as XLFormatZQV", {nullptr}).TakeObject();
  ASSERT_TRUE(sheet && format);
  std::string inRun;
  host->profile().onYield = [&] {
    if (inRun.empty()) inRun = host->Get(book.get(), "BiffVersion").Int() == 0 ? Raised() : "not refused";
  };
  EXPECT_TRUE(CallBool(book.get(), "LoadMT(path as string) as boolean", {Kept(path)}));
  host->profile().onYield = nullptr;
  EXPECT_EQ(inRun, "RuntimeException: Book is busy.");
  EXPECT_EQ(host->Get(sheet.get(), "Handle").Int(), 0) << "the load left it stale";
  th::Obj second = host->Call(book.get(), "Sheet(index as integer) as XLSheetZQV", {1}).TakeObject();
  EXPECT_TRUE(CallBool(book.get(), "DelSheet(index as integer) as boolean", {1}));
  EXPECT_EQ(host->Get(second.get(), "Handle").Int(), 0) << "the deleted sheet's object";
  gWatchModuleAllocations = false;
  EXPECT_EQ(gModuleAllocations, 0) << "allocations of the module";
  EXPECT_EQ(Raised(), "");
}

TEST_F(BookWorkerThread, WithoutAThreadEveryMemberGivesFalseAndChangesNothing) {
  REQUIRE_FAULT_SWITCHES();
  th::Obj book = FilledBook(false);
  th::Obj sheet = host->Call(book.get(), "Sheet(index as integer) as XLSheetZQV", {0}).TakeObject();
  const std::string before = RawBytes(book);
#if !defined(_WIN32)
  posixwin::FailCalls(posixwin::Call::CreateThread, 0, -1);
#endif
  for (const BookMember& m : kBookMembers) {
    if (!m.workerThread) continue;
    SCOPED_TRACE(m.declaration);
    MemberArgs a;
    Fill(a, m);
    if (*m.args == 'd') a.list[0] = Kept(before);  // what would load, had a thread been made
    if (*m.args == 'm') a.list[0] = KeptBlock(before);
    host->ResetCounts();
    EXPECT_FALSE(host->Call(book.get(), m.declaration, std::move(a.list)).Bool());
    EXPECT_EQ(Raised(), "");
    EXPECT_FALSE(Holds(Output(a, m)));
    EXPECT_EQ(host->YieldCount(), 0);
    EXPECT_EQ(ReadFile(a.file), std::nullopt);
  }
#if !defined(_WIN32)
  posixwin::ClearFaults();
#endif
  EXPECT_EQ(RawBytes(book), before);
  EXPECT_EQ(host->Utf8(host->Call(sheet.get(), kReadString, {0, 0}).StringRef()), "a0");  // nothing was loaded
}

// A FolderItem without a native path: the save is not turned into a raw save that reports success.
TEST_F(BookWorkerThread, AFolderItemWithoutAPathStartsNoWorker) {
  BindFullKit();
  th::Obj book = FilledBook(false);
  host->profile().folderItemWithoutPath = true;
  HostObject item = KeptItem(File("book.xls"));
  for (const char* declaration : {"SaveMT(path as folderitem) as boolean", "LoadMT(path as folderitem) as boolean"}) {
    SCOPED_TRACE(declaration);
    host->ResetCounts();
    const KitCounters before = FullKitCounters();
    EXPECT_FALSE(CallBool(book.get(), declaration, {item}));
    EXPECT_EQ(Raised(), "");
    EXPECT_EQ(host->YieldCount(), 0);
    EXPECT_EQ(FullKitCounters().calls, before.calls);
  }
  // The host-thread twin hands the kit its null path and reports the kit's false.
  EXPECT_FALSE(CallBool(book.get(), "Save(path as folderitem) as boolean", {item}));
  EXPECT_EQ(Raised(), "");
  EXPECT_NE(ErrorText(book), "");
  host->profile().folderItemWithoutPath = false;
}

}  // namespace
