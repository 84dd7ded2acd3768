// Writes and reads 100,000 cells (numbers, ASCII text, non-ASCII text) through the module's sheet
// members, called through their registered function pointers as the host's compiled code calls them,
// and through the stand-in kit's functions directly with the same arguments; then prints, per
// member, the time of the member over the time of the direct call.
//
// The module is rebound (XLBookZQV.LoadLibrary) to the very kit DLL this program links, and both
// sides work on the same sheet, so they run the same kit code on the same cells.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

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
    moduleSheet = host.Call(book.get(), "AddSheet(name as string = \"\", initSheet as XLSheetZQV = nil) as XLSheetZQV",
                            {name})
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

void WriteNumberModule(benchmark::State& state) {
  Setup& s = *gSetup;
  for (auto _ : state)
    for (int32_t i = 0; i < kCells; ++i) benchmark::DoNotOptimize(s.writeNumber(s.moduleSheet.get(), i, kNumbers, i * 0.25, nullptr));
  state.SetItemsProcessed(state.iterations() * kCells);
}
void WriteNumberDirect(benchmark::State& state) {
  Setup& s = *gSetup;
  for (auto _ : state)
    for (int32_t i = 0; i < kCells; ++i) benchmark::DoNotOptimize(xlSheetWriteNumW(s.kitSheet, i, kNumbers, i * 0.25, nullptr));
  state.SetItemsProcessed(state.iterations() * kCells);
}

void ReadNumberModule(benchmark::State& state) {
  Setup& s = *gSetup;
  for (auto _ : state)
    for (int32_t i = 0; i < kCells; ++i) benchmark::DoNotOptimize(s.readNumber(s.moduleSheet.get(), i, kNumbers));
  state.SetItemsProcessed(state.iterations() * kCells);
}
void ReadNumberDirect(benchmark::State& state) {
  Setup& s = *gSetup;
  for (auto _ : state)
    for (int32_t i = 0; i < kCells; ++i) benchmark::DoNotOptimize(xlSheetReadNumW(s.kitSheet, i, kNumbers, nullptr));
  state.SetItemsProcessed(state.iterations() * kCells);
}

template <Column column>
void WriteStringModule(benchmark::State& state) {
  Setup& s = *gSetup;
  const std::vector<th::Str>& values = column == kAscii ? s.asciiStrings : s.nonAsciiStrings;
  for (auto _ : state)
    for (int32_t i = 0; i < kCells; ++i) benchmark::DoNotOptimize(s.writeString(s.moduleSheet.get(), i, column, values[i].get(), nullptr));
  state.SetItemsProcessed(state.iterations() * kCells);
}
template <Column column>
void WriteStringDirect(benchmark::State& state) {
  Setup& s = *gSetup;
  const std::vector<std::u16string>& values = column == kAscii ? s.asciiText : s.nonAsciiText;
  for (auto _ : state)
    for (int32_t i = 0; i < kCells; ++i) benchmark::DoNotOptimize(xlSheetWriteStrW(s.kitSheet, i, column, values[i].c_str(), nullptr));
  state.SetItemsProcessed(state.iterations() * kCells);
}

// The Strings the member returns are host code's to release; that happens outside the timing.
template <Column column>
void ReadStringModule(benchmark::State& state) {
  Setup& s = *gSetup;
  std::vector<HostString> results(kCells);
  for (auto _ : state) {
    for (int32_t i = 0; i < kCells; ++i) results[i] = s.readString(s.moduleSheet.get(), i, column);
    state.PauseTiming();
    for (HostString& r : results) th::Str release(r);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kCells);
}
template <Column column>
void ReadStringDirect(benchmark::State& state) {
  Setup& s = *gSetup;
  for (auto _ : state)
    for (int32_t i = 0; i < kCells; ++i) benchmark::DoNotOptimize(xlSheetReadStrW(s.kitSheet, i, column, nullptr));
  state.SetItemsProcessed(state.iterations() * kCells);
}

// The console report, then per member the module's time over the direct call's.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(std::map<std::string, double> hostCalls) : hostCalls_(std::move(hostCalls)) {}

  // One time per benchmark: the median when repetitions were asked for, else the single run.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.iterations <= 0) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      const std::string name = run.run_name.str();
      if (median || !times_.count(name)) times_[name] = run.real_accumulated_time * 1e9 / static_cast<double>(run.iterations);
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-24s %14s %14s %7s %16s\n", "member (100,000 cells)", "module ns/cell", "direct ns/cell", "ratio",
                "host calls/cell");
    for (const auto& [name, module] : times_) {
      const std::string base = name.substr(0, name.rfind('/'));
      if (name.compare(base.size(), std::string::npos, "/module") != 0) continue;
      auto direct = times_.find(base + "/direct");
      if (direct == times_.end() || direct->second <= 0) continue;
      std::printf("%-24s %14.1f %14.1f %6.2fx %16.0f\n", base.c_str(), module / kCells, direct->second / kCells,
                  module / direct->second, hostCalls_[base]);
    }
  }

 private:
  std::map<std::string, double> times_;  // nanoseconds per iteration
  std::map<std::string, double> hostCalls_;
};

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

std::map<std::string, double> HostCallsPerMember(Setup& s) {
  std::map<std::string, double> calls;
  calls["WriteNumber"] = HostCallsOf(s.host, [&] { s.writeNumber(s.moduleSheet.get(), 0, kNumbers, 0.0, nullptr); });
  calls["ReadNumber"] = HostCallsOf(s.host, [&] { s.readNumber(s.moduleSheet.get(), 0, kNumbers); });
  calls["WriteString ASCII"] =
      HostCallsOf(s.host, [&] { s.writeString(s.moduleSheet.get(), 0, kAscii, s.asciiStrings[0].get(), nullptr); });
  calls["WriteString non-ASCII"] = HostCallsOf(
      s.host, [&] { s.writeString(s.moduleSheet.get(), 0, kNonAscii, s.nonAsciiStrings[0].get(), nullptr); });
  calls["ReadString ASCII"] = HostCallsOf(s.host, [&] { th::Str r(s.readString(s.moduleSheet.get(), 0, kAscii)); });
  calls["ReadString non-ASCII"] =
      HostCallsOf(s.host, [&] { th::Str r(s.readString(s.moduleSheet.get(), 0, kNonAscii)); });
  return calls;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Setup setup;
  gSetup = &setup;
  auto add = [](const char* name, void (*fn)(benchmark::State&)) {
    benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond);
  };
  add("WriteNumber/module", WriteNumberModule);
  add("WriteNumber/direct", WriteNumberDirect);
  add("ReadNumber/module", ReadNumberModule);
  add("ReadNumber/direct", ReadNumberDirect);
  add("WriteString ASCII/module", WriteStringModule<kAscii>);
  add("WriteString ASCII/direct", WriteStringDirect<kAscii>);
  add("ReadString ASCII/module", ReadStringModule<kAscii>);
  add("ReadString ASCII/direct", ReadStringDirect<kAscii>);
  add("WriteString non-ASCII/module", WriteStringModule<kNonAscii>);
  add("WriteString non-ASCII/direct", WriteStringDirect<kNonAscii>);
  add("ReadString non-ASCII/module", ReadStringModule<kNonAscii>);
  add("ReadString non-ASCII/direct", ReadStringDirect<kNonAscii>);
  RatioReporter reporter(HostCallsPerMember(setup));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  gSetup = nullptr;
  return 0;
}
