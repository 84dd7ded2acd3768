// Writes and reads 100,000 cells (numbers, ASCII text, non-ASCII text) through the module's sheet
// members, called through their registered function pointers as the host's compiled code calls them,
// and through the stand-in kit's functions directly with the same arguments; then prints, per
// member, the time of the member over the time of the direct call.
//
// The module is rebound (XLBookZQV.LoadLibrary) to the very kit DLL this program links, and both
// sides work on the same sheet, so they run the same kit code on the same cells. Each iteration
// runs one pass of each side, in turns, timed on the thread's CPU clock, so that load on the
// machine weighs on both alike.
//
// The host is the stand-in host's benchmark profile (lean String and object functions, nothing
// registered), and every member starts from a fresh host, module copy and book, so no member pays
// for what an earlier one left behind. A third pass replays the host calls that the member makes,
// with the same arguments, without the module: its time over the member's is the host's share.
//
// With --instructions[=cells] the program instead runs each member and its direct call over a fixed
// loop under callgrind's client requests, one dump per loop; scripts/bench-instructions reads them.
#include <benchmark/benchmark.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_TOGGLE_COLLECT
#define CALLGRIND_DUMP_STATS_AT(text) ((void)(text))
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench_module.h"
#include "utf.h"

extern "C" {
int32_t XLAPI xlStandinCalls(void);  // the stand-in kit's count of calls into it
double XLAPI xlSheetReadNumW(SheetHandle sheet, int32_t row, int32_t col, FormatHandle* format);
int32_t XLAPI xlSheetWriteStrW(SheetHandle sheet, int32_t row, int32_t col, const XLChar* value, FormatHandle format);
const XLChar* XLAPI xlSheetReadStrW(SheetHandle sheet, int32_t row, int32_t col, FormatHandle* format);
}

namespace {

constexpr int32_t kCells = 100000;
constexpr int kRounds = 15;  // rounds (one pass of each side) per measurement
enum Column : int32_t { kNumbers = 0, kAscii = 1, kNonAscii = 2 };

using WriteNumberFn = HostBoolean(HOSTCALL*)(HostObject, int32_t, int32_t, double, HostObject);
using ReadNumberFn = double(HOSTCALL*)(HostObject, int32_t, int32_t);
using WriteStringFn = HostBoolean(HOSTCALL*)(HostObject, int32_t, int32_t, HostString, HostObject);
using ReadStringFn = HostString(HOSTCALL*)(HostObject, int32_t, int32_t);

// The host functions the replays call, as the module gets them.
struct HostFns {
  REALLockStringFn lock = nullptr;
  REALUnlockStringFn unlock = nullptr;
  REALGetStringEncodingFn encoding = nullptr;
  REALBuildStringWithEncodingFn build = nullptr;
  REALConvertStringFn convert = nullptr;
  PluginGetStringDataFn getData = nullptr;
  PluginDisposeStringDataFn disposeData = nullptr;

  explicit HostFns(const th::Host& host) {
    HostResolver r = host.Resolver();
    lock = reinterpret_cast<REALLockStringFn>(r("REALLockString"));
    unlock = reinterpret_cast<REALUnlockStringFn>(r("REALUnlockString"));
    encoding = reinterpret_cast<REALGetStringEncodingFn>(r("REALGetStringEncoding"));
    build = reinterpret_cast<REALBuildStringWithEncodingFn>(r("REALBuildStringWithEncoding"));
    convert = reinterpret_cast<REALConvertStringFn>(r("REALConvertString"));
    getData = reinterpret_cast<PluginGetStringDataFn>(r("PluginGetStringData"));
    disposeData = reinterpret_cast<PluginDisposeStringDataFn>(r("PluginDisposeStringData"));
  }
};

using bench::Fail;
using bench::ThreadNanoseconds;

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
  const int32_t cells;
  th::Host host;
  HostFns fns{host};
  th::Obj book, moduleSheet;
  SheetHandle kitSheet = nullptr;  // the same sheet, as the kit knows it
  WriteNumberFn writeNumber = nullptr;
  ReadNumberFn readNumber = nullptr;
  WriteStringFn writeString = nullptr;
  ReadStringFn readString = nullptr;
  std::vector<th::Str> asciiStrings, nonAsciiStrings;
  std::vector<std::u16string> asciiText, nonAsciiText;

  Setup(int32_t cellCount, bool benchmarkHost) : cells(cellCount), host(Profile(benchmarkHost)) {
    bench::LoadBoundToLinkedKit(host);
    book = bench::NewXlsxBook(host);
    moduleSheet = bench::AddSheet(host, book, "Cells");
    kitSheet = bench::KitHandle<SheetHandle>(host, moduleSheet);

    writeNumber = Member<WriteNumberFn>(
        "WriteNumber(row as integer, col as integer, value as double, format as XLFormatZQV = nil) as boolean");
    readNumber = Member<ReadNumberFn>("ReadNumber(row as integer, col as integer) as double");
    writeString = Member<WriteStringFn>(
        "WriteString(row as integer, col as integer, value as string, format as XLFormatZQV = nil) as boolean");
    readString = Member<ReadStringFn>("ReadString(row as integer, col as integer) as string");

    for (int32_t i = 0; i < cells; ++i) {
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
    if (xlStandinCalls() - before < 3 * cells) Fail("the module's calls do not reach the linked kit");
  }

  static th::Profile Profile(bool benchmarkHost) {
    th::Profile p;
    p.benchmark = benchmarkHost;
    return p;
  }

  // A String the module returned, released as host code's release does.
  void Release(HostString s) {
    if (s) fns.unlock(s);
  }

  template <class F>
  F Member(const char* declaration) {
    return bench::MemberFunction<F>(host, "XLSheetZQV", declaration);
  }

  // Every cell holds its value before any read is timed.
  void Fill() {
    for (int32_t i = 0; i < cells; ++i) {
      writeNumber(moduleSheet.get(), i, kNumbers, i * 0.25, nullptr);
      writeString(moduleSheet.get(), i, kAscii, asciiStrings[i].get(), nullptr);
      writeString(moduleSheet.get(), i, kNonAscii, nonAsciiStrings[i].get(), nullptr);
    }
  }
};

// One pass over the 100,000 cells; returns its CPU time in nanoseconds.
using Pass = double (*)(Setup&);

template <class Body>
double Timed(const Setup& s, Body body) {
  const double start = ThreadNanoseconds();
  for (int32_t i = 0; i < s.cells; ++i) body(i);
  return ThreadNanoseconds() - start;
}

double WriteNumberModule(Setup& s) {
  return Timed(s,
      [&](int32_t i) { benchmark::DoNotOptimize(s.writeNumber(s.moduleSheet.get(), i, kNumbers, i * 0.25, nullptr)); });
}
double WriteNumberDirect(Setup& s) {
  return Timed(s,
      [&](int32_t i) { benchmark::DoNotOptimize(xlSheetWriteNumW(s.kitSheet, i, kNumbers, i * 0.25, nullptr)); });
}
double ReadNumberModule(Setup& s) {
  return Timed(s, [&](int32_t i) { benchmark::DoNotOptimize(s.readNumber(s.moduleSheet.get(), i, kNumbers)); });
}
double ReadNumberDirect(Setup& s) {
  return Timed(s, [&](int32_t i) { benchmark::DoNotOptimize(xlSheetReadNumW(s.kitSheet, i, kNumbers, nullptr)); });
}
template <Column column>
double WriteStringModule(Setup& s) {
  const std::vector<th::Str>& values = column == kAscii ? s.asciiStrings : s.nonAsciiStrings;
  return Timed(s, [&](int32_t i) {
    benchmark::DoNotOptimize(s.writeString(s.moduleSheet.get(), i, column, values[i].get(), nullptr));
  });
}
template <Column column>
double WriteStringDirect(Setup& s) {
  const std::vector<std::u16string>& values = column == kAscii ? s.asciiText : s.nonAsciiText;
  return Timed(s, [&](int32_t i) {
    benchmark::DoNotOptimize(xlSheetWriteStrW(s.kitSheet, i, column, values[i].c_str(), nullptr));
  });
}
// The Strings the member returns are host code's to release; that happens outside the timing.
template <Column column>
double ReadStringModule(Setup& s) {
  static std::vector<HostString> results;
  results.assign(s.cells, nullptr);
  const double ns = Timed(s, [&](int32_t i) { results[i] = s.readString(s.moduleSheet.get(), i, column); });
  for (HostString r : results) s.Release(r);
  return ns;
}
template <Column column>
double ReadStringDirect(Setup& s) {
  return Timed(s, [&](int32_t i) { benchmark::DoNotOptimize(xlSheetReadStrW(s.kitSheet, i, column, nullptr)); });
}

// The host calls of the members, replayed with the same arguments and without the module.
template <Column column>
double WriteStringHost(Setup& s) {
  const std::vector<th::Str>& values = column == kAscii ? s.asciiStrings : s.nonAsciiStrings;
  const HostFns& h = s.fns;
  return Timed(s, [&](int32_t i) {
    HostString v = values[i].get();
    h.lock(v);
    if (h.encoding(v) != kREALTextEncodingUTF8) Fail("the replay expects UTF-8 Strings");
    StringDataRecord record{};
    const bool converted = column == kNonAscii && h.getData(v, kREALTextEncodingUTF16, &record);
    h.unlock(v);
    if (converted) h.disposeData(&record);
  });
}
template <Column column>
double ReadStringHost(Setup& s) {
  const std::vector<std::u16string>& texts = column == kAscii ? s.asciiText : s.nonAsciiText;
  const HostFns& h = s.fns;
  static std::vector<HostString> results;
  results.assign(s.cells, nullptr);
  const double ns = Timed(s, [&](int32_t i) {
    const std::u16string& t = texts[i];
    HostString utf16 = h.build(t.data(), static_cast<int32_t>(2 * t.size()), kREALTextEncodingUTF16);
    results[i] = h.convert(utf16, kREALTextEncodingUTF8);
    h.unlock(utf16);
  });
  for (HostString r : results) s.Release(r);
  return ns;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// One member, from a fresh host: module, direct and host passes in turns, the order rotating. The
// figures are medians over the rounds, so that a round disturbed by other work on the machine does
// not move them.
void Compare(benchmark::State& state, Pass module, Pass direct, Pass host) {
  Setup s(kCells, true);
  Pass passes[3] = {module, direct, host};
  std::vector<double> ns[3], ratios;
  int64_t rounds = 0;
  for (auto _ : state) {
    double round[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
      const int which = static_cast<int>((rounds + k) % 3);
      if (passes[which]) round[which] = passes[which](s) / kCells;
    }
    for (int k = 0; k < 3; ++k) ns[k].push_back(round[k]);
    if (round[1] > 0) ratios.push_back(round[0] / round[1]);
    ++rounds;
  }
  if (th::BenchmarkHostLiveStrings() != 0) Fail("the benchmark host holds Strings nobody released");
  const double moduleNs = Median(ns[0]);
  state.counters["module_ns"] = moduleNs;
  state.counters["direct_ns"] = Median(ns[1]);
  state.counters["host_ns"] = Median(ns[2]);
  state.counters["ratio"] = Median(ratios);
  state.counters["host_share"] = moduleNs > 0 ? Median(ns[2]) / moduleNs : 0;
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
  Pass module, direct, host;         // host: the replay of its host calls, or null for none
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
      if (!rows_.count(name)) order_.push_back(name);
      rows_[name] = {at("module_ns"), at("direct_ns"), at("host_ns"), at("ratio"), at("host_share")};
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-24s %14s %14s %7s %12s %11s %12s\n", "member (100,000 cells)", "module ns/cell",
                "direct ns/cell", "ratio", "host ns/cell", "host share", "host calls");
    for (const std::string& name : order_) {
      const Row& row = rows_[name];
      std::printf("%-24s %14.1f %14.1f %6.3fx %12.1f %10.0f%% %12.0f\n", name.c_str(), row.module, row.direct,
                  row.ratio, row.host, 100 * row.hostShare, hostCalls_[name]);
    }
    std::printf("(medians over %d rounds; host share: the member's time in host functions, from a replay of its host"
                " calls)\n",
                kRounds);
  }

 private:
  struct Row {
    double module, direct, host, ratio, hostShare;
  };
  std::map<std::string, Row> rows_;
  std::vector<std::string> order_;  // as the members ran
  std::map<std::string, double> hostCalls_;
};

// One measured loop under callgrind: the stats are zeroed, collected for the loop alone and dumped
// under the loop's name.
__attribute__((noinline)) void MeasuredLoop(const char* name, Pass pass, Setup& s) {
  CALLGRIND_ZERO_STATS;
  CALLGRIND_TOGGLE_COLLECT;
  pass(s);
  CALLGRIND_TOGGLE_COLLECT;
  CALLGRIND_DUMP_STATS_AT(name);
}

int MeasureInstructions(const Member* members, size_t count, int32_t cells) {
  Setup s(cells, true);
  std::printf("cells %d\n", cells);
  for (size_t m = 0; m < count; ++m) {
    const Member& member = members[m];
    member.module(s);  // once before, so that lazy binding and first-use lookups stay outside
    member.direct(s);
    const std::string module = std::string(member.name) + "|module";
    const std::string direct = std::string(member.name) + "|direct";
    MeasuredLoop(module.c_str(), member.module, s);
    MeasuredLoop(direct.c_str(), member.direct, s);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const Member members[] = {
      {"WriteNumber", WriteNumberModule, WriteNumberDirect, nullptr,
       [](Setup& s) { s.writeNumber(s.moduleSheet.get(), 0, kNumbers, 0.0, nullptr); }},
      {"ReadNumber", ReadNumberModule, ReadNumberDirect, nullptr,
       [](Setup& s) { s.readNumber(s.moduleSheet.get(), 0, kNumbers); }},
      {"WriteString ASCII", WriteStringModule<kAscii>, WriteStringDirect<kAscii>, WriteStringHost<kAscii>,
       [](Setup& s) { s.writeString(s.moduleSheet.get(), 0, kAscii, s.asciiStrings[0].get(), nullptr); }},
      {"ReadString ASCII", ReadStringModule<kAscii>, ReadStringDirect<kAscii>, ReadStringHost<kAscii>,
       [](Setup& s) { th::Str r(s.readString(s.moduleSheet.get(), 0, kAscii)); }},
      {"WriteString non-ASCII", WriteStringModule<kNonAscii>, WriteStringDirect<kNonAscii>, WriteStringHost<kNonAscii>,
       [](Setup& s) { s.writeString(s.moduleSheet.get(), 0, kNonAscii, s.nonAsciiStrings[0].get(), nullptr); }},
      {"ReadString non-ASCII", ReadStringModule<kNonAscii>, ReadStringDirect<kNonAscii>, ReadStringHost<kNonAscii>,
       [](Setup& s) { th::Str r(s.readString(s.moduleSheet.get(), 0, kNonAscii)); }},
  };
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--instructions", 14) == 0) {
      const int32_t cells = argv[i][14] == '=' ? std::atoi(argv[i] + 15) : 2000;
      return MeasureInstructions(members, sizeof members / sizeof members[0], cells > 0 ? cells : 2000);
    }
  }
  benchmark::Initialize(&argc, argv);
  // Host calls per member call, counted by the checked host on a small book of its own.
  std::map<std::string, double> hostCalls;
  {
    Setup counting(4, false);
    for (const Member& m : members) hostCalls[m.name] = HostCallsOf(counting.host, [&] { m.once(counting); });
  }
  for (const Member& m : members)
    benchmark::RegisterBenchmark(m.name, Compare, m.module, m.direct, m.host)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(kRounds);
  RatioReporter reporter(std::move(hostCalls));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
