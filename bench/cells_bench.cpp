// Writes and reads 100,000 cells (numbers, ASCII text, non-ASCII text) through the module's sheet
// members, called through their registered function pointers as the host's compiled code calls them,
// and through the stand-in kit's functions directly with the same arguments; then prints, per
// member, the time of the member over the time of the direct call.
//
// The module is rebound (XLBookZQV.LoadLibrary) to the very kit DLL this program links, and both
// sides work on the same sheet, so they run the same kit code on the same cells. Each iteration
// runs one pass of each side, in turns, timed on the thread's CPU clock, so that load on the
// machine weighs on both alike.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "libxl_api.h"
#include "test_host.h"
#include "utf.h"

extern "C" {
int32_t XLAPI xlStandinCalls(void);  // the stand-in kit's count of calls into it
int32_t XLAPI xlSheetWriteNumW(SheetHandle sheet, int32_t row, int32_t col, double value, FormatHandle format);
double XLAPI xlSheetReadNumW(SheetHandle sheet, int32_t row, int32_t col, FormatHandle* format);
int32_t XLAPI xlSheetWriteStrW(SheetHandle sheet, int32_t row, int32_t col, const XLChar* value, FormatHandle format);
const XLChar* XLAPI xlSheetReadStrW(SheetHandle sheet, int32_t row, int32_t col, FormatHandle* format);
}

namespace {

constexpr int32_t kCells = 100000;
enum Column : int32_t { kNumbers = 0, kAscii = 1, kNonAscii = 2 };

using WriteNumberFn = HostBoolean(HOSTCALL*)(HostObject, int32_t, int32_t, double, HostObject);
using ReadNumberFn = double(HOSTCALL*)(HostObject, int32_t, int32_t);
using WriteStringFn = HostBoolean(HOSTCALL*)(HostObject, int32_t, int32_t, HostString, HostObject);
using ReadStringFn = HostString(HOSTCALL*)(HostObject, int32_t, int32_t);

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "cells_bench: %s\n", why.c_str());
  std::exit(1);
}

std::u16string Utf16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }
std::string Utf8(const std::u16string& text) {
  std::string out(4 * text.size() + 1, '\0');
  out.resize(Utf16ToUtf8(text.c_str(), &out[0], out.size()));
  return out;
}

// The host, one XLSX book (100,000 rows do not fit an XLS sheet) with one sheet, the members'
// functions, and the cell values made beforehand: UTF-8 host Strings for the module (as host code's
// literals are), UTF-16 for the kit.
struct Setup {
  th::Host host;
  th::Obj book, moduleSheet;
  SheetHandle kitSheet = nullptr;  // the same sheet, as the kit knows it
  WriteNumberFn writeNumber = nullptr;
  ReadNumberFn readNumber = nullptr;
  WriteStringFn writeString = nullptr;
  ReadStringFn readString = nullptr;
  std::vector<th::Str> asciiStrings, nonAsciiStrings;
  std::vector<std::u16string> asciiText, nonAsciiText;

  Setup() {
    if (!host.Load(ZQV_MODULE_PATH)) Fail("cannot load the module " ZQV_MODULE_PATH);
    Dl_info dll{};
    if (!dladdr(reinterpret_cast<void*>(&xlSheetWriteNumW), &dll) || !dll.dli_fname) Fail("cannot find the kit DLL");
    th::Str path = host.NewString(dll.dli_fname);
    if (!host.CallShared("XLBookZQV", "LoadLibrary(Path as string) as boolean", {path}).Bool())
      Fail(std::string("the module cannot bind to ") + dll.dli_fname);
    book = host.New("XLBookZQV", "Constructor(xml as boolean = false)", {true});
    th::Str name = host.NewString("Cells");
    moduleSheet =
        host.Call(book.get(), "AddSheet(name as string = \"\", initSheet as XLSheetZQV = nil) as XLSheetZQV", {name})
            .TakeObject();
    if (!moduleSheet) Fail("no sheet");
    kitSheet = reinterpret_cast<SheetHandle>(static_cast<uintptr_t>(host.Get(moduleSheet.get(), "Handle").Int()));

    writeNumber = Member<WriteNumberFn>(
        "WriteNumber(row as integer, col as integer, value as double, format as XLFormatZQV = nil) as boolean");
    readNumber = Member<ReadNumberFn>("ReadNumber(row as integer, col as integer) as double");
    writeString = Member<WriteStringFn>(
        "WriteString(row as integer, col as integer, value as string, format as XLFormatZQV = nil) as boolean");
    readString = Member<ReadStringFn>("ReadString(row as integer, col as integer) as string");

    for (int32_t i = 0; i < kCells; ++i) {
      const std::string n = std::to_string(i);
      const std::string ascii = "Cell text " + n;
      asciiStrings.push_back(host.NewString(ascii));
      asciiText.push_back(Utf16(ascii));
      const std::u16string wide = u"Zürich — Größe № " + Utf16(n) + u" ✓";
      nonAsciiText.push_back(wide);
      nonAsciiStrings.push_back(host.NewString(Utf8(wide)));
    }
    const int32_t before = xlStandinCalls();
    Fill();
    if (xlStandinCalls() - before < 3 * kCells) Fail("the module's calls do not reach the linked kit");
  }

  template <class F>
  F Member(const char* declaration) {
    const th::RegisteredClass* sheet = host.Class("XLSheetZQV");
    if (!sheet) Fail("XLSheetZQV is not registered");
    const ClassDefinition* d = sheet->definition;
    for (uint32_t i = 0; i < d->methodCount; ++i)
      if (std::string(d->methods[i].declaration) == declaration) return reinterpret_cast<F>(d->methods[i].function);
    Fail(std::string("no member ") + declaration);
  }

  // Every cell holds its value before any read is timed.
  void Fill() {
    for (int32_t i = 0; i < kCells; ++i) {
      writeNumber(moduleSheet.get(), i, kNumbers, i * 0.25, nullptr);
      writeString(moduleSheet.get(), i, kAscii, asciiStrings[i].get(), nullptr);
      writeString(moduleSheet.get(), i, kNonAscii, nonAsciiStrings[i].get(), nullptr);
    }
  }
};

Setup* gSetup = nullptr;

double ThreadNanoseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e9 + t.tv_nsec;
}

// One pass over the 100,000 cells; returns its CPU time in nanoseconds.
using Pass = double (*)(Setup&);

template <class Body>
double Timed(Body body) {
  const double start = ThreadNanoseconds();
  for (int32_t i = 0; i < kCells; ++i) body(i);
  return ThreadNanoseconds() - start;
}

double WriteNumberModule(Setup& s) {
  return Timed(
      [&](int32_t i) { benchmark::DoNotOptimize(s.writeNumber(s.moduleSheet.get(), i, kNumbers, i * 0.25, nullptr)); });
}
double WriteNumberDirect(Setup& s) {
  return Timed(
      [&](int32_t i) { benchmark::DoNotOptimize(xlSheetWriteNumW(s.kitSheet, i, kNumbers, i * 0.25, nullptr)); });
}
double ReadNumberModule(Setup& s) {
  return Timed([&](int32_t i) { benchmark::DoNotOptimize(s.readNumber(s.moduleSheet.get(), i, kNumbers)); });
}
double ReadNumberDirect(Setup& s) {
  return Timed([&](int32_t i) { benchmark::DoNotOptimize(xlSheetReadNumW(s.kitSheet, i, kNumbers, nullptr)); });
}
template <Column column>
double WriteStringModule(Setup& s) {
  const std::vector<th::Str>& values = column == kAscii ? s.asciiStrings : s.nonAsciiStrings;
  return Timed([&](int32_t i) {
    benchmark::DoNotOptimize(s.writeString(s.moduleSheet.get(), i, column, values[i].get(), nullptr));
  });
}
template <Column column>
double WriteStringDirect(Setup& s) {
  const std::vector<std::u16string>& values = column == kAscii ? s.asciiText : s.nonAsciiText;
  return Timed([&](int32_t i) {
    benchmark::DoNotOptimize(xlSheetWriteStrW(s.kitSheet, i, column, values[i].c_str(), nullptr));
  });
}
// The Strings the member returns are host code's to release; that happens outside the timing.
template <Column column>
double ReadStringModule(Setup& s) {
  static std::vector<HostString> results(kCells);
  const double ns = Timed([&](int32_t i) { results[i] = s.readString(s.moduleSheet.get(), i, column); });
  for (HostString& r : results) th::Str release(r);
  return ns;
}
template <Column column>
double ReadStringDirect(Setup& s) {
  return Timed([&](int32_t i) { benchmark::DoNotOptimize(xlSheetReadStrW(s.kitSheet, i, column, nullptr)); });
}

// One member: module pass and direct pass in turns, the side that goes first alternating.
void Compare(benchmark::State& state, Pass module, Pass direct) {
  Setup& s = *gSetup;
  double moduleNs = 0, directNs = 0;
  int64_t rounds = 0;
  for (auto _ : state) {
    if (rounds++ % 2 == 0) {
      moduleNs += module(s);
      directNs += direct(s);
    } else {
      directNs += direct(s);
      moduleNs += module(s);
    }
  }
  const double cells = static_cast<double>(rounds) * kCells;
  state.counters["module_ns"] = moduleNs / cells;
  state.counters["direct_ns"] = directNs / cells;
  state.counters["ratio"] = directNs > 0 ? moduleNs / directNs : 0;
}

// How many host functions one member call uses: the host's part of the module's time.
double HostCallsOf(th::Host& host, const std::function<void()>& call) {
  static const char* const kNames[] = {
#define TH_HOST_NAME(ret, name, params, args) #name,
      HOST_FUNCTIONS(TH_HOST_NAME)
#undef TH_HOST_NAME
  };
  host.ResetCounts();
  call();
  double calls = 0;
  for (const char* name : kNames) calls += host.CallCount(name);
  return calls;
}

struct Member {
  const char* name;
  Pass module, direct;
  std::function<void(Setup&)> once;  // one module call, to count its host calls
};

// The console report, then the table of ratios: the median over repetitions when there are any.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(std::map<std::string, double> hostCalls) : hostCalls_(std::move(hostCalls)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      const std::string name = run.run_name.function_name;
      if (!median && rows_.count(name)) continue;
      auto at = [&](const char* counter) {
        auto c = run.counters.find(counter);
        return c == run.counters.end() ? 0.0 : c->second.value;
      };
      rows_[name] = {at("module_ns"), at("direct_ns"), at("ratio")};
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-24s %14s %14s %7s %16s\n", "member (100,000 cells)", "module ns/cell", "direct ns/cell", "ratio",
                "host calls/cell");
    for (const auto& [name, row] : rows_)
      std::printf("%-24s %14.1f %14.1f %6.2fx %16.0f\n", name.c_str(), row.module, row.direct, row.ratio,
                  hostCalls_[name]);
  }

 private:
  struct Row {
    double module, direct, ratio;
  };
  std::map<std::string, Row> rows_;
  std::map<std::string, double> hostCalls_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Setup setup;
  gSetup = &setup;
  const Member members[] = {
      {"WriteNumber", WriteNumberModule, WriteNumberDirect,
       [](Setup& s) { s.writeNumber(s.moduleSheet.get(), 0, kNumbers, 0.0, nullptr); }},
      {"ReadNumber", ReadNumberModule, ReadNumberDirect,
       [](Setup& s) { s.readNumber(s.moduleSheet.get(), 0, kNumbers); }},
      {"WriteString ASCII", WriteStringModule<kAscii>, WriteStringDirect<kAscii>,
       [](Setup& s) { s.writeString(s.moduleSheet.get(), 0, kAscii, s.asciiStrings[0].get(), nullptr); }},
      {"ReadString ASCII", ReadStringModule<kAscii>, ReadStringDirect<kAscii>,
       [](Setup& s) { th::Str r(s.readString(s.moduleSheet.get(), 0, kAscii)); }},
      {"WriteString non-ASCII", WriteStringModule<kNonAscii>, WriteStringDirect<kNonAscii>,
       [](Setup& s) { s.writeString(s.moduleSheet.get(), 0, kNonAscii, s.nonAsciiStrings[0].get(), nullptr); }},
      {"ReadString non-ASCII", ReadStringModule<kNonAscii>, ReadStringDirect<kNonAscii>,
       [](Setup& s) { th::Str r(s.readString(s.moduleSheet.get(), 0, kNonAscii)); }},
  };
  std::map<std::string, double> hostCalls;
  for (const Member& m : members) {
    hostCalls[m.name] = HostCallsOf(setup.host, [&] { m.once(setup); });
    benchmark::RegisterBenchmark(m.name, Compare, m.module, m.direct)->Unit(benchmark::kMillisecond);
  }
  RatioReporter reporter(std::move(hostCalls));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  gSetup = nullptr;
  return 0;
}
