// The sweep over every registered member. Each call is judged by the same oracle: no crash, hang
// or sanitizer report; no host misuse; at most one exception, and then the member's failure value
// and no kit call after it; byref outputs reset or kept, never refilled after a raise; no wrapper
// left with a handle its kit no longer knows; nothing leaked once the objects are gone.
//
// A finding prints the member, its arguments, the object's state and the command that runs just
// that member again (SWEEP_MEMBER, and SWEEP_STATE, pick members and states by part of their name).
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <set>
#include <thread>

#include "known_findings.h"
#include "standin_stats.h"
#include "sweep.h"

extern "C" void __sanitizer_set_death_callback(void (*)(void)) __attribute__((weak));
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace sweep {
namespace {

// ---- what is running now, for a crash, a sanitizer report or a hang

char gCase[2048] = "";
std::atomic<int64_t> gCaseStart{0};

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
void PrintCase() {
  const char head[] = "\nsweep: fault while running: ";
  (void)!write(2, head, sizeof head - 1);
  (void)!write(2, gCase, strlen(gCase));
  (void)!write(2, "\n", 1);
}
void OnSignal(int sig) {
  PrintCase();
  signal(sig, SIG_DFL);
  raise(sig);
}
void InstallReporters() {
  static bool done = false;
  if (done) return;
  done = true;
  if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(&PrintCase);
  for (int sig : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL}) signal(sig, &OnSignal);
  std::thread([] {
    for (;;) {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      const int64_t start = gCaseStart.load();
      if (start && NowMs() - start > 60000) {
        const char hang[] = "\nsweep: a call has run for a minute";
        (void)!write(2, hang, sizeof hang - 1);
        PrintCase();
        _exit(3);
      }
    }
  }).detach();
}

// ---- the full stand-in kit DLL, which the module is bound to for the sweep

template <class Fn>
Fn KitSymbol(const char* name) {
  const std::string path = th::NativePath(ZQV_KIT_FULL);
  std::u16string wide(path.begin(), path.end());
  HMODULE m = LoadLibraryW(reinterpret_cast<LPCWSTR>(wide.c_str()));
  return m ? reinterpret_cast<Fn>(GetProcAddress(m, name)) : nullptr;
}
int32_t KitCalls() {
  static auto f = KitSymbol<int32_t(XLAPI*)()>("xlStandinCalls");
  return f ? f() : 0;
}
int32_t KitDllBooksAlive() {
  static auto f = KitSymbol<int32_t(XLAPI*)()>("xlStandinBooksAlive");
  return f ? f() : 0;
}
bool KitHandleAlive(uint32_t handle) {
  static auto f = KitSymbol<int32_t(XLAPI*)(const void*)>("xlStandinHandleAlive");
  return !f || f(reinterpret_cast<const void*>(static_cast<uintptr_t>(handle)));
}

}  // namespace

void ReleaseOrphanedKitBook(uint32_t handle) {
  static auto release = KitSymbol<void(XLAPI*)(BookHandle)>("xlBookReleaseW");
  if (release && handle) release(reinterpret_cast<BookHandle>(static_cast<uintptr_t>(handle)));
}

namespace {

// A finding's text with its addresses cut, so that one fault on many objects is reported once.
std::string WithoutAddresses(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, 2, "0x") == 0) {
      out += "0x.";
      for (i += 2; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i) {
      }
    } else {
      out += text[i++];
    }
  }
  return out;
}

std::string Env(const char* name) {
  const char* v = getenv(name);
  return v ? v : "";
}

const char* const kWrapperClasses[] = {"XLBookZQV", "XLSheetZQV", "XLFormatZQV", "XLFontZQV", "XLAutoFilterZQV",
                                       "XLFilterColumnZQV"};
bool HasHandleWord(const std::string& cls) {
  for (const char* c : kWrapperClasses)
    if (cls == c) return true;
  return false;
}

// ---- the fixture

class Sweep : public ModuleTest {
 protected:
  void SetUp() override {
    InstallReporters();
    ModuleTest::SetUp();
    if (members_.empty()) members_ = Catalogue(*host);
    Bind();
    big_ = BigStrings(*host);
  }
  void TearDown() override {
    gCaseStart = 0;
    posixwin::ClearFaults();
    if (host) {
      host->profile().onYield = nullptr;
      Case c{"end of the test", &kNoMember, "the host", ""};
      NewErrors(c);
    }
    // Every fault has been reported per member above; the host goes before the base fixture's
    // checks, which would report the known findings again.
    big_.clear();
    host.reset();
    ModuleTest::TearDown();
    ReportKnown();
  }

  // A fresh host with this profile and a fresh module copy, bound to the full kit DLL.
  bool Reload(th::Profile profile) {
    big_.clear();
    host.reset();
    errorsSeen_ = 0;
    host = std::make_unique<th::Host>(std::move(profile));
    if (!host->Load(ZQV_MODULE_PATH)) return false;
    Bind();
    big_ = BigStrings(*host);
    return true;
  }
  void Bind() {
    bound_ = false;
    try {
      th::Str path = host->NewString(ZQV_KIT_FULL);
      bound_ = host->CallShared("XLBookZQV", "LoadLibrary(Path as string) as boolean", {path}).Bool();
    } catch (const std::logic_error&) {
    }
    host->TakeExceptions();
  }

  bool Selected(const Member& m) const {
    const std::string pick = Env("SWEEP_MEMBER");
    return pick.empty() || m.Name().find(pick) != std::string::npos;
  }
  static bool StateSelected(const std::string& state) {
    const std::string pick = Env("SWEEP_STATE");
    return pick.empty() || state.find(pick) != std::string::npos;
  }

  // ---- findings

  struct Case {
    std::string mode;
    const Member* member;
    std::string state;
    std::string args;
  };
  std::string Describe(const Case& c) const {
    return "[" + c.mode + "] " + c.member->Name() + " on " + c.state + " with (" + c.args + ")";
  }
  static bool Matches(const KnownFinding& k, const Case& c, const std::string& what) {
    return k.reason && c.member->Name().find(k.member) != std::string::npos && c.mode.find(k.mode) != std::string::npos &&
           what.find(k.what) != std::string::npos;
  }
  // A case that a known finding says crashes is counted, not run.
  bool KnownCrash(const Case& c) {
    for (const KnownFinding& k : kKnownFindings)
      if (std::string(k.what) == "crash" && Matches(k, c, "crash") && c.args.find(k.args) != std::string::npos) {
        known_[k.reason]++;
        return true;
      }
    return false;
  }
  void Finding(const Case& c, const std::string& what) {
    const std::string text = Describe(c) + ": " + what;
    for (const KnownFinding& k : kKnownFindings) {
      if (!Matches(k, c, what)) continue;
      known_[std::string(k.reason)]++;
      return;
    }
    // One report per member and fault; the same fault on other states or values only counts.
    if (seen_[c.member->Name() + ": " + WithoutAddresses(what)]++) return;
    if (++findings_ > 60) return;  // enough to go on; the count is still failed below
    ADD_FAILURE() << text << "\n  reproduce: SWEEP_MEMBER='" << c.member->text << "' SWEEP_STATE='" << c.state
                  << "' build/<flavour>/bin/sweep_test --gtest_filter="
                  << testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() << "."
                  << testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  void ReportKnown() {
    std::string raised;
    for (const auto& [cls, n] : raisedCalls_) raised += " " + std::to_string(n) + " " + cls;
    std::printf("sweep: %d calls; raised:%s\n", calls_, raised.c_str());
    for (const auto& [reason, count] : known_)
      std::printf("sweep: known finding, %d case(s): %s\n", count, reason.c_str());
    if (findings_ > 60) ADD_FAILURE() << findings_ << " findings in all; the first 60 are above";
    known_.clear();
    seen_.clear();
    findings_ = 0;
  }

  // ---- one call and the oracle

  struct Outcome {
    bool called = false;
    std::vector<th::RaisedException> raised;
  };

  static bool IsFailureValue(const th::Value& v) {
    switch (v.kind()) {
      case th::Value::Kind::Nothing: return true;
      case th::Value::Kind::Integer: case th::Value::Kind::Int64: case th::Value::Kind::Color:
      case th::Value::Kind::Boolean: return v.Int64() == 0;
      case th::Value::Kind::Double: return v.Double() == 0.0;
      case th::Value::Kind::String: case th::Value::Kind::Object: return v.IsNil();
    }
    return true;
  }

  void CheckHandles(World& w, const Case& c, const th::Value* result) {
    // While a worker loads into the busy book, its objects are refused until the load is done.
    if (!bound_ || workerRunning_) return;
    auto check = [&](HostObject o, const std::string& what) {
      if (!o || !HasHandleWord(host->ClassOf(o))) return;
      uint32_t handle;
      std::memcpy(&handle, host->InstanceData(o), 4);
      if (handle && !KitHandleAlive(handle) && reportedStale_.insert(o).second)
        Finding(c, what + " holds a handle its kit object has left");
    };
    for (const World::Subject& s : w.Subjects()) check(s.object, s.label);
    if (result && result->kind() == th::Value::Kind::Object && result->ObjectRef()) {
      HostObject o = result->ObjectRef();
      if (host->ClassOf(o) == "Object()")
        for (HostObject e : host->ArrayElements(o)) check(e, "an element of the result");
      else
        check(o, "the result");
    }
  }

  Outcome Call(World& w, const Case& c, HostObject self, std::vector<th::Arg> args, const th::Arg* assigned = nullptr) {
    Outcome out;
    const Member& m = *c.member;
    if (KnownCrash(c)) return out;
    std::snprintf(gCase, sizeof gCase, "%s", Describe(c).c_str());
    // Byref variables before the call, to tell a reset or kept output from a refilled one.
    std::vector<std::pair<th::Slot*, uint64_t>> slots;
    for (const th::Arg& a : args)
      if (a.kind == th::Arg::Kind::ByRef) {
        uint64_t word = 0;
        std::memcpy(&word, a.slot->Address(), 8);
        slots.push_back({a.slot, word});
      }
    int32_t callsAtRaise = -1;
    host->profile().onRaise = [&] {
      if (callsAtRaise < 0) callsAtRaise = KitCalls();
    };
    th::Value result;
    gCaseStart = NowMs();
    try {
      switch (m.kind) {
        case MemberKind::Method: result = host->Call(self, m.text, std::move(args)); break;
        case MemberKind::Assign: host->Assign(self, m.text, std::move(args), *assigned); break;
        case MemberKind::Getter: result = host->Get(self, m.text); break;
        case MemberKind::Setter: host->Set(self, m.text, *assigned); break;
        case MemberKind::SharedMethod: result = host->CallShared(m.cls, m.text, std::move(args)); break;
        case MemberKind::SharedGetter: result = host->GetShared(m.cls, m.text); break;
        case MemberKind::SharedSetter: host->SetShared(m.cls, m.text, *assigned); break;
      }
      out.called = true;
    } catch (const std::logic_error& e) {
      gCaseStart = 0;
      host->profile().onRaise = nullptr;
      host->TakeExceptions();
      Finding(c, std::string("the host refused the call (a fault of the sweep's values): ") + e.what());
      return out;
    } catch (const std::exception& e) {
      Finding(c, std::string("a C++ exception left the member: ") + e.what());
    } catch (...) {
      Finding(c, "a C++ exception left the member");
    }
    gCaseStart = 0;
    host->profile().onRaise = nullptr;
    const int32_t callsAfter = KitCalls();
    out.raised = host->TakeExceptions();
    host->TakeDebugLines();
    NewErrors(c);
    if (out.raised.size() > 1) {
      std::string list;
      for (const auto& r : out.raised) list += " " + r.className + " \"" + r.message.value_or("<nil>") + "\"";
      Finding(c, std::to_string(out.raised.size()) + " exceptions:" + list);
    }
    if (!out.raised.empty()) {
      const std::string raised = out.raised[0].className + " \"" + out.raised[0].message.value_or("<nil>") + "\"";
      if (!IsFailureValue(result)) Finding(c, "after " + raised + " the result is not the failure value");
      if (bound_ && !workerRunning_ && callsAtRaise >= 0 && callsAfter != callsAtRaise)
        Finding(c, "after " + raised + " the kit was called " + std::to_string(callsAfter - callsAtRaise) + " time(s)");
      for (auto& [slot, before] : slots) {
        uint64_t now = 0;
        std::memcpy(&now, slot->Address(), 8);
        const bool kept = now == before, reset = (now & 0xFFFFFFFFu) == 0;
        if (!kept && !reset) Finding(c, "after " + raised + " a byref output holds a new value");
      }
    }
    CheckHandles(w, c, &result);
    ++calls_;
    if (!out.raised.empty()) ++raisedCalls_[out.raised[0].className];
    last_ = out.raised.empty() ? std::string() : out.raised[0].className + ": " + out.raised[0].message.value_or("<nil>");
    return out;
  }

  void NewErrors(const Case& c) {
    const std::vector<std::string> errors = host->Errors();
    for (size_t i = errorsSeen_; i < errors.size(); ++i) Finding(c, "host error: " + errors[i]);
    errorsSeen_ = errors.size();
  }

  // After a world is gone: nothing of it may be left.
  void CheckClean(const Case& c, int kitBooksBefore) {
    std::snprintf(gCase, sizeof gCase, "%s (releasing the objects)", Describe(c).c_str());
    host->TakeExceptions();
    NewErrors(c);
    // A host that cannot take a reference back keeps what it gave: those are its leaks, not ours.
    const std::set<std::string>& lacks = host->profile().missing;
    const bool keepsObjects = lacks.count("REALUnlockObject"), keepsStrings = lacks.count("REALUnlockString");
    if (host->LiveObjects() && !keepsObjects) Finding(c, std::to_string(host->LiveObjects()) + " host object(s) leaked");
    const int strings = host->LiveStrings() - static_cast<int>(big_.size());  // the 1 MB values stay
    if (strings && !keepsStrings) Finding(c, std::to_string(strings) + " String(s) leaked");
    if (host->OpenStringData() && !lacks.count("PluginDisposeStringData")) Finding(c, "PluginGetStringData records not given back");
    if (posixwin::LiveGlobalBlocks() != blocksBaseline_)
      Finding(c, std::to_string(posixwin::LiveGlobalBlocks() - blocksBaseline_) + " GlobalAlloc block(s) leaked");
    if (bound_ && !keepsObjects && KitDllBooksAlive() != kitBooksBefore)
      Finding(c, std::to_string(KitDllBooksAlive() - kitBooksBefore) + " kit book(s) leaked");
    // Leave the next member a clean slate whatever this one did.
    blocksBaseline_ = posixwin::LiveGlobalBlocks();
  }

  // ---- sweeping one member

  enum class Values { Benign, Hostile };
  struct Plan {
    Plan(std::string m, Values v = Values::Hostile, World::Level l = World::Every)
        : mode(std::move(m)), values(v), level(l) {}
    std::string mode;
    Values values;
    World::Level level;
    bool goodSubjectsOnly = false;
    bool bigStrings = true;                // the 1 MB values too
    std::function<void()> beforeEachCall;  // arms a fault, say
  };

  // The selves a member is called on: its class's subjects, or none for a shared member.
  std::vector<std::pair<std::string, HostObject>> Selves(World& w, const Member& m, bool goodOnly) {
    std::vector<std::pair<std::string, HostObject>> out;
    if (m.Shared()) {
      out.push_back({"the class", nullptr});
      return out;
    }
    for (const World::Subject* s : w.SubjectsOf(m.cls))
      if ((!goodOnly || s->good) && StateSelected(s->label)) out.push_back({s->label, s->object});
    return out;
  }
  HostObject BookOf(World& w, HostObject self) {
    for (const World::Subject& s : w.Subjects())
      if (s.object == self) return s.book;
    return nullptr;
  }

  // Every argument list for one member on one self: all benign, then each hostile value in one place.
  void SweepOn(World& w, const Member& m, const std::string& state, HostObject self, const Plan& plan,
               const std::function<void(const Case&, const Outcome&)>& judge = nullptr) {
    HostObject book = BookOf(w, self);
    const bool assigns = m.kind == MemberKind::Assign || m.kind == MemberKind::Setter || m.kind == MemberKind::SharedSetter;
    const bool hasArgs = m.kind == MemberKind::Method || m.kind == MemberKind::Assign || m.kind == MemberKind::SharedMethod;
    const size_t n = hasArgs ? m.decl.params.size() : 0;
    const size_t places = n + (assigns ? 1 : 0);
    auto run = [&](size_t place, const Value* hostile) {
      std::vector<th::Arg> args;
      std::string labels;
      for (size_t i = 0; i < n; ++i) {
        Value v = (hostile && i == place) ? *hostile : w.Benign(m.decl.params[i], book);
        args.push_back(v.arg);
        labels += (i ? ", " : "") + v.label;
      }
      Value assigned = assigns ? ((hostile && place == n) ? *hostile : w.BenignOfType(m.decl.result, book)) : Value{"", th::Arg(0)};
      if (assigns) labels += std::string(n ? "; " : "") + "value " + assigned.label;
      Case c{plan.mode, &m, state, labels};
      if (plan.beforeEachCall) plan.beforeEachCall();
      Outcome o = Call(w, c, self, args, &assigned.arg);
      posixwin::ClearFaults();
      if (judge) judge(c, o);
      if (m.kind == MemberKind::SharedSetter) {  // the switch goes back off for what follows
        try {
          host->SetShared(m.cls, m.text, th::Arg(debugging_));
        } catch (const std::logic_error&) {
        }
        host->TakeExceptions();
        host->TakeDebugLines();
      }
    };
    run(SIZE_MAX, nullptr);
    if (plan.values == Values::Benign) return;
    for (size_t place = 0; place < places; ++place) {
      const th::TypeInfo& type = place < n ? m.decl.params[place].type : m.decl.result;
      std::vector<Value> values = place < n ? w.Hostile(m.decl.params[place], book) : w.HostileOfType(type, book);
      for (const Value& v : values) run(place, &v);
    }
    SameValueTwice(w, m, state, self, plan.mode);
  }

  // The same String or object for a by-value and a byref parameter of one call.
  void SameValueTwice(World& w, const Member& m, const std::string& state, HostObject self, const std::string& mode) {
    if (m.kind != MemberKind::Method && m.kind != MemberKind::SharedMethod) return;
    const auto& ps = m.decl.params;
    for (size_t byref = 0; byref < ps.size(); ++byref) {
      if (!ps[byref].byRef || (ps[byref].type.kind != th::TypeKind::String && ps[byref].type.kind != th::TypeKind::Object))
        continue;
      for (size_t byval = 0; byval < ps.size(); ++byval) {
        if (ps[byval].byRef || ps[byval].type.kind != ps[byref].type.kind) continue;
        HostObject book = BookOf(w, self);
        th::Slot& slot = w.NewSlot();
        th::Arg shared(nullptr);
        if (ps[byref].type.kind == th::TypeKind::String) {
          th::Str s = host->NewString(w.WorkbookBytes(false), kREALTextEncodingUnknown);
          shared = th::Arg(s.get());
          slot.Hold(std::move(s));
        } else {
          Value b = w.BenignOfType(ps[byval].type, book);
          if (!b.arg.o || host->ClassOf(b.arg.o) != "MemoryBlock") continue;
          th::Obj block = host->NewMemoryBlock(w.WorkbookBytes(false));
          shared = th::Arg(block.get());
          slot.Hold(std::move(block));
        }
        std::vector<th::Arg> args;
        std::string labels;
        for (size_t i = 0; i < ps.size(); ++i) {
          if (i == byref) args.push_back(th::Arg(slot)), labels += std::string(i ? ", " : "") + "byref holding the same value";
          else if (i == byval) args.push_back(shared), labels += std::string(i ? ", " : "") + "the value the byref holds";
          else {
            Value v = w.Benign(ps[i], book);
            args.push_back(v.arg);
            labels += (i ? ", " : "") + v.label;
          }
        }
        Case c{mode, &m, state, labels};
        Call(w, c, self, args);
      }
    }
  }

  // Every selected member, each in a world of its own.
  void SweepAll(const Plan& plan, const std::function<void(const Case&, const Outcome&)>& judge = nullptr) {
    for (const Member& m : members_) {
      if (!Selected(m) || Skipped(m) || !host->Class(m.cls)) continue;
      const int books = KitDllBooksAlive();
      blocksBaseline_ = posixwin::LiveGlobalBlocks();
      {
        World w(*host, plan.level, plan.bigStrings ? BigStringValues(big_) : std::vector<Value>());
        reportedStale_.clear();
        host->TakeExceptions();
        for (auto& [state, self] : Selves(w, m, plan.goodSubjectsOnly)) SweepOn(w, m, state, self, plan, judge);
      }
      Case c{plan.mode, &m, "its world", ""};
      CheckClean(c, books);
    }
  }


  // What host code does in the yield hook while `m` runs on `busy`.
  void Reenter(World& w, const Member& m, HostObject busy, HostObject other, const Case& outer) {
    std::set<std::string> classes;
    for (const World::Subject& s : w.Subjects())
      if (s.book == busy) classes.insert(s.cls);
    for (const Member& mm : members_) {
      if (mm.Shared() || !classes.count(mm.cls)) continue;
      for (const World::Subject* s : w.SubjectsOf(mm.cls)) {
        if (s->book != busy) continue;
        std::vector<th::Arg> args;
        for (const th::Parameter& p : mm.decl.params)
          if (mm.kind == MemberKind::Method || mm.kind == MemberKind::Assign) args.push_back(w.Benign(p, busy).arg);
        Value assigned = w.BenignOfType(mm.decl.result, busy);
        Case c{"re-entry into " + outer.member->Name(), &mm, s->label + " of the busy book", "benign"};
        Outcome o = Call(w, c, s->object, args, &assigned.arg);
        const bool privateConstructor = mm.Constructor() && mm.decl.params.empty() && mm.cls != "XLBookZQV";
        if (o.called && !privateConstructor && (o.raised.size() != 1 || o.raised[0].message != std::optional<std::string>("Book is busy.")))
          Finding(c, "the busy book's member did not refuse with \"Book is busy.\" (" + last_ + ")");
      }
    }
    // Another worker-thread member on the same book refuses; on another book it runs.
    std::vector<th::Arg> args;
    for (const th::Parameter& p : m.decl.params) args.push_back(w.Benign(p, other).arg);
    Case again{"re-entry", &m, "the busy book, again", "benign"};
    Outcome o = Call(w, again, busy, args);
    if (o.raised.size() != 1) Finding(again, "a second run on the busy book did not refuse");
    std::vector<th::Arg> otherArgs;
    for (const th::Parameter& p : m.decl.params) otherArgs.push_back(w.Benign(p, other).arg);
    Case second{"re-entry", &m, "another book while one is busy", "benign"};
    Call(w, second, other, otherArgs);
    // Rebinding the kit is refused while a book is busy.
    th::Str path = host->NewString(ZQV_KIT_FULL);
    if (host->CallShared("XLBookZQV", "LoadLibrary(Path as string) as boolean", {path}).Bool())
      Finding(again, "LoadLibrary rebound the kit while a book was busy");
    host->TakeExceptions();
    // Host code writes Handle and puts it back, then lets go of the book and all of it.
    uint32_t handle;
    std::memcpy(&handle, host->InstanceData(busy), 4);
    host->Set(busy, "Handle", 0);
    host->Set(busy, "Handle", static_cast<int>(handle));
    w.DropReferencesTo(busy);
  }

  // Rebinding from inside the sweep would undo the binding the sweep needs.
  static bool Skipped(const Member& m) { return m.decl.name == "LoadLibrary"; }

  static std::vector<Member> members_;
  bool bound_ = false;
  std::vector<th::Str> big_;
  bool workerRunning_ = false;  // the kit counts a worker's calls too
  size_t errorsSeen_ = 0;
  static const Member kNoMember;
  bool debugging_ = false;
  int blocksBaseline_ = 0;
  int findings_ = 0;
  std::map<std::string, int> known_, seen_;
  std::set<HostObject> reportedStale_;
  std::string last_;
  int calls_ = 0;
  std::map<std::string, int> raisedCalls_;
};
std::vector<Member> Sweep::members_;
const Member Sweep::kNoMember{"", MemberKind::Method, "(no member)", {}};

TEST_F(Sweep, EveryMemberWithHostileValuesOnObjectsInEveryState) {
  ASSERT_TRUE(bound_);
  std::printf("sweep: %zu members\n", members_.size());
  if (!Env("SWEEP_LIST").empty()) {  // what the sweep reaches: members and object states
    for (const Member& m : members_) std::printf("  member %s\n", m.Name().c_str());
    World w(*host, World::Every, BigStringValues(big_));
    for (const World::Subject& s : w.Subjects()) std::printf("  state %s: %s\n", s.cls.c_str(), s.label.c_str());
  }
  SweepAll(Plan{"hostile values"});
}

TEST_F(Sweep, EveryMemberWithDebuggingOn) {
  host->SetShared("XLBookZQV", "Debugging", true);
  debugging_ = true;
  Plan plan{"debugging on", Values::Benign};
  SweepAll(plan);
  host->SetShared("XLBookZQV", "Debugging", false);
  host->TakeDebugLines();
}


// Entries a member tests only after its handle: PackDate tests its handle first, and the sheet's
// date members reach the book's date entries through the book's own members.
bool EntryTestedAfterHandle(const std::string& member, const std::string& entry) {
  if (member.find("PackDate(") != std::string::npos) return true;
  // The copy members test their destination and one entry first; the copy engine tests the
  // entries it calls as it reaches them, after the handles.
  for (const char* copy : {".CopySheet(", ".CopyRow(", ".CopyContent("})
    if (member.find(copy) != std::string::npos) return true;
  if (member.find(".WriteDate(") != std::string::npos) return entry == "xlBookDatePackW";
  if (member.find(".ReadDate(") != std::string::npos) return entry == "xlBookDateUnpackW";
  return false;
}

// Each kit entry empty in turn (GetProcAddress refusing its name while the module binds): a member
// that calls through it raises FunctionNotFoundException naming it, also when the object's Handle
// is 0 (entries are tested before the handle), and never calls through it.
TEST_F(Sweep, EachKitEntryEmptyInTurn) {
#define SWEEP_KIT_NAME(result, name, params) #name,
  static const char* const kNames[] = {LIBXL_FUNCTIONS(SWEEP_KIT_NAME)};
#undef SWEEP_KIT_NAME
  const std::string pickEntry = Env("SWEEP_ENTRY");
  std::map<std::string, std::set<std::string>> entriesOf;  // member -> entries whose loss it reports
  for (const char* name : kNames) {
    if (!pickEntry.empty() && pickEntry != name) continue;
    posixwin::HideProcAddress(name);
    Bind();
    posixwin::HideProcAddress(nullptr);
    // Without xlBookReleaseW no kit book can be given back: those books are the kit's to keep.
    const bool noRelease = std::string(name) == "xlBookReleaseW";
    if (noRelease && __lsan_disable) __lsan_disable();
    const std::string expected = std::string("_") + name + " missing";
    std::map<std::string, std::map<std::string, std::string>> raised;  // member -> state -> exception
    Plan plan{std::string("kit entry ") + name + " empty", Values::Benign, World::FreshAndHandle0};
    SweepAll(plan, [&](const Case& c, const Outcome& o) {
      if (o.raised.empty()) return;
      const th::RaisedException& e = o.raised[0];
      raised[c.member->Name()][c.state] = e.className + ": " + e.message.value_or("");
      if (e.className == "FunctionNotFoundException" && e.message != expected)
        Finding(c, "raised \"" + e.message.value_or("<nil>") + "\" where only " + name + " is empty");
      if (e.className == "FunctionNotFoundException") entriesOf[c.member->Name()].insert(name);
    });
    if (noRelease && __lsan_enable) __lsan_enable();
    for (const auto& [member, states] : raised) {
      bool reports = false;
      for (const auto& [state, what] : states) reports |= what == "FunctionNotFoundException: " + expected;
      if (!reports || EntryTestedAfterHandle(member, name)) continue;
      for (const auto& [state, what] : states)
        if (state.find("Handle 0") != std::string::npos && what != "FunctionNotFoundException: " + expected) {
          Member m{"", MemberKind::Method, member, {}};
          Finding(Case{plan.mode, &m, state, "benign"}, "the handle was tested before the empty entry: " + what);
        }
    }
  }
  std::printf("sweep: %zu members report an empty entry\n", entriesOf.size());
}

// Each host function the module resolves missing in turn, and the host's other profiles.
TEST_F(Sweep, EachHostFunctionMissingAndEveryHostProfile) {
#define SWEEP_HOST_NAME(ret, name, params, args) #name,
  std::vector<std::string> names = {HOST_STARTUP_FUNCTIONS(SWEEP_HOST_NAME) HOST_FUNCTIONS(SWEEP_HOST_NAME)};
#undef SWEEP_HOST_NAME
  for (const char* older : {"REALGetPropValueInt", "REALSetPropValueInt", "RuntimeArrayDirectGetInsertProc"})
    names.push_back(older);
  std::vector<std::pair<std::string, th::Profile>> profiles;
  for (const std::string& n : names) {
    th::Profile p;
    p.missing = {n};
    profiles.push_back({"host without " + n, p});
  }
  auto add = [&](const std::string& label, std::function<void(th::Profile&)> f) {
    th::Profile p;
    f(p);
    profiles.push_back({label, p});
  };
  for (double v : {2011.0, 2012.0, 2013.0, 2013.03, 2016.0}) add("host " + std::to_string(v), [v](th::Profile& p) { p.version = v; });
  add("host without a version", [](th::Profile& p) { p.version.reset(); });
  add("host with older names only", [](th::Profile& p) { p.olderNamesOnly = true; });
  add("host with the six-argument Date constructor", [](th::Profile& p) { p.date = th::Profile::DateConstructor::SixArguments; });
  add("host without a Date constructor", [](th::Profile& p) { p.date = th::Profile::DateConstructor::None; });
  add("host that cannot make MemoryBlocks", [](th::Profile& p) { p.failNewMemoryBlock = true; });
  add("host whose MemoryBlocks have no data", [](th::Profile& p) { p.memoryBlockWithoutData = true; });
  add("host whose FolderItems have no path", [](th::Profile& p) { p.folderItemWithoutPath = true; });
  add("host without a NUL after string data", [](th::Profile& p) { p.noNulAfterStringData = true; });
  for (const char* cls : kWrapperClasses)
    add(std::string("host that cannot make ") + cls, [cls](th::Profile& p) { p.refuseNewInstance = {cls}; });
  const std::string pick = Env("SWEEP_PROFILE");
  for (auto& [label, profile] : profiles) {
    if (!pick.empty() && label.find(pick) == std::string::npos) continue;
    ASSERT_TRUE(Reload(profile)) << label;
    blocksBaseline_ = posixwin::LiveGlobalBlocks();
    const bool missing = !profile.missing.empty();
    // A host that cannot take references back keeps the objects, and with them their kit books.
    const bool keeps = profile.missing.count("REALUnlockObject") || profile.missing.count("REALUnlockString");
    if (keeps && __lsan_disable) __lsan_disable();
    Plan plan{label, missing ? Values::Benign : Values::Hostile, World::Fresh};
    plan.bigStrings = false;  // the main sweep has them; here they would only repeat its conversions
    SweepAll(plan);
    if (keeps && __lsan_enable) __lsan_enable();
  }
}

// GlobalAlloc, CreateThread and CreateMutexW failing at the 1st, 2nd, ... call of each member, and
// at every call from the first on.
TEST_F(Sweep, WindowsCallsFailingAtEachCallOfAMember) {
  const struct {
    posixwin::Call call;
    const char* name;
    int calls;
  } kCalls[] = {{posixwin::Call::GlobalAlloc, "GlobalAlloc", 6}, {posixwin::Call::CreateThread, "CreateThread", 1},
                {posixwin::Call::CreateMutexW, "CreateMutexW", 1}};
  for (const auto& k : kCalls)
    for (int n = -1; n < k.calls; ++n) {
      const std::string mode = std::string(k.name) + (n < 0 ? " failing from the first call" : " failing at call " + std::to_string(n + 1));
      Plan plan{mode, Values::Benign, World::Fresh};
      plan.beforeEachCall = [&k, n] { posixwin::FailCalls(k.call, n < 0 ? 0 : n, n < 0 ? -1 : 1); };
      SweepAll(plan);
    }
}

// Host code in the yield hook while a worker-thread member runs: every member of the busy book and
// of its objects refuses, another worker-thread member runs on another book, LoadLibrary refuses,
// Handle is written and the world lets go of the book; nothing is freed under the worker.
TEST_F(Sweep, WorkerThreadMembersUnderReentry) {
  for (const Member& m : members_) {
    if (!m.WorkerThread() || !Selected(m)) continue;
    for (bool xml : {false, true}) {
      const std::string state = std::string("filled ") + (xml ? "XLSX" : "XLS") + " book";
      const int books = KitDllBooksAlive();
      blocksBaseline_ = posixwin::LiveGlobalBlocks();
      {
        World w(*host, World::Every, BigStringValues(big_));
        HostObject busy = nullptr, other = nullptr;
        for (const World::Subject& s : w.Subjects()) {
          if (s.label == state) busy = s.object;
          if (s.label == "fresh XLS book") other = s.object;
        }
        ASSERT_TRUE(busy && other);
        // The benign path and item name a workbook, so that loads have something to read.
        host->Call(busy, "Save(path as string) as boolean", {w.BenignOfType(th::ClassifyType("String"), busy).arg});
        host->Call(busy, "Save(path as folderitem) as boolean", {w.BenignOfType(th::ClassifyType("FolderItem"), busy).arg});
        host->TakeExceptions();
        std::vector<th::Arg> args;
        std::string labels;
        for (const th::Parameter& p : m.decl.params) {
          Value v = w.Benign(p, busy);
          args.push_back(v.arg);
          labels += (labels.empty() ? "" : ", ") + v.label;
        }
        Case outer{"re-entry", &m, state, labels};
        bool fired = false;
        host->profile().onYield = [&] {
          if (fired) return;
          fired = true;
          workerRunning_ = true;
          Reenter(w, m, busy, other, outer);
          for (const th::Arg& a : args) w.Drop(a);  // and of the run's arguments
          workerRunning_ = false;
        };
        Call(w, outer, busy, args);
        host->profile().onYield = nullptr;
        if (!fired) Finding(outer, "the host was never yielded to");
      }
      CheckClean(Case{"re-entry", &m, state, "after the run"}, books);
    }
  }
}

// Deterministic fuzzing: random bytes in every host encoding through the string converter, and
// mutated and truncated workbooks of both formats through the loads into the kit's reader.
TEST_F(Sweep, FuzzedTextAndWorkbookBytes) {
  std::mt19937 rng(20261227);
  auto below = [&](size_t n) { return n ? static_cast<size_t>(rng() % n) : 0; };
  const int cases = std::atoi(Env("SWEEP_FUZZ_CASES").c_str()) > 0 ? std::atoi(Env("SWEEP_FUZZ_CASES").c_str()) : 250;
  const uint32_t kEncodings[] = {kREALTextEncodingUTF16, kREALTextEncodingUTF8, kREALTextEncodingUTF32,
                                 kREALTextEncodingASCII, kREALTextEncodingWindowsLatin1, kREALTextEncodingISOLatin1,
                                 kREALTextEncodingMacRoman, kREALTextEncodingUnknown, 0x12345};
  const int books = KitDllBooksAlive();
  blocksBaseline_ = posixwin::LiveGlobalBlocks();
  {
    World w(*host, World::Fresh, BigStringValues(big_));
    HostObject sheet = w.SubjectsOf("XLSheetZQV").at(0)->object;
    HostObject book = w.SubjectsOf("XLBookZQV").at(0)->object;
    const Member write{"XLSheetZQV", MemberKind::Method,
                       "WriteString(row as integer, col as integer, value as string, format as XLFormatZQV = nil) as boolean", {}};
    const Member read{"XLSheetZQV", MemberKind::Method, "ReadString(row as integer, col as integer) as string", {}};
    const Member addSheet{"XLBookZQV", MemberKind::Method,
                          "AddSheet(name as string = \"\", initSheet as XLSheetZQV = nil) as XLSheetZQV", {}};
    for (int i = 0; i < cases; ++i) {
      std::string bytes(below(48), '\0');
      for (char& b : bytes) b = static_cast<char>(rng());
      const uint32_t encoding = kEncodings[below(std::size(kEncodings))];
      char label[64];
      std::snprintf(label, sizeof label, "fuzz case %d, encoding 0x%X", i, encoding);
      HostString text = w.KeepString(host->NewString(bytes, encoding));
      Call(w, Case{"fuzzed text", &write, label, "0, 0, the text"}, sheet, {0, 0, text, nullptr});
      Call(w, Case{"fuzzed text", &read, label, "0, 0"}, sheet, {0, 0});
      Call(w, Case{"fuzzed text", &addSheet, label, "the text, nil"}, book, {text, nullptr});
    }
    // Workbook bytes: flipped, zeroed, inserted and cut, then given to every load of bytes or files.
    std::vector<const Member*> loads;
    for (const Member& m : members_)
      for (const char* n : {"LoadRaw", "LoadRaw2", "LoadPartially", "Load2", "LoadRawPartially", "Load"})
        if (m.decl.name == n && (m.kind == MemberKind::Method || m.kind == MemberKind::SharedMethod)) loads.push_back(&m);
    const std::string file = w.ScratchPath("fuzzed");
    for (int i = 0; i < cases; ++i) {
      const bool xml = i % 2;
      std::string bytes = w.WorkbookBytes(xml);
      switch (below(4)) {
        case 0: for (size_t k = below(8) + 1; k-- && !bytes.empty();) bytes[below(bytes.size())] ^= static_cast<char>(1 << below(8)); break;
        case 1: bytes.resize(below(bytes.size() + 1)); break;
        case 2: bytes.insert(below(bytes.size() + 1), std::string(below(64) + 1, static_cast<char>(rng()))); break;
        case 3: { size_t at = below(bytes.size() + 1), n = std::min(bytes.size() - at, below(64)); bytes.replace(at, n, n, '\0'); } break;
      }
      std::FILE* f = std::fopen(file.c_str(), "wb");
      if (f) std::fwrite(bytes.data(), 1, bytes.size(), f), std::fclose(f);
      char label[64];
      std::snprintf(label, sizeof label, "fuzz case %d of %s bytes", i, xml ? "XLSX" : "XLS");
      for (const Member* m : loads) {
        std::vector<th::Arg> args;
        for (const th::Parameter& p : m->decl.params) {
          if (p.byRef) args.push_back(th::Arg(w.NewSlot()));
          else if (p.type.kind == th::TypeKind::Integer) args.push_back(th::Arg(static_cast<int>(below(4)) - 1));
          else if (p.type.kind == th::TypeKind::String && p.name.find("ath") != std::string::npos)
            args.push_back(th::Arg(w.KeepString(host->NewString(file))));
          else if (p.type.kind == th::TypeKind::String) args.push_back(th::Arg(w.KeepString(host->NewString(bytes, kREALTextEncodingUnknown))));
          else if (p.type.className == "MemoryBlock") args.push_back(th::Arg(w.KeepObject(host->NewMemoryBlock(bytes))));
          else if (p.type.className == "FolderItem" || p.type.className == "folderitem")
            args.push_back(th::Arg(w.KeepObject(host->NewFolderItem(file))));
          else args.push_back(w.Benign(p, book).arg);
        }
        Call(w, Case{"fuzzed workbooks", m, label, "the fuzzed bytes"}, m->Shared() ? nullptr : book, args);
      }
    }
  }
  CheckClean(Case{"fuzzing", &kNoMember, "its world", ""}, books);
}

}  // namespace
}  // namespace sweep
