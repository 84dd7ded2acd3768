// The worker-thread loads and saves against the host-thread ones: LoadMT against Load and SaveMT
// against Save, by path String, for a book of 10 cells and one of 100,000 cells. The members are
// called by declaration through the stand-in host, as host code calls them; each round runs the four
// in turns (the order rotating) and the program prints the median wall-clock time of each, and by
// how much the worker-thread member exceeds its host-thread counterpart. The difference is the
// price of the worker thread: making it, and the wait loop noticing that the work is done.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "test_host.h"

namespace {

using WriteNumberFn = HostBoolean(HOSTCALL*)(HostObject, int32_t, int32_t, double, HostObject);

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "worker_thread_bench: %s\n", why.c_str());
  std::exit(1);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

struct Figures {
  double load, loadMT, save, saveMT;
};

Figures Measure(th::Host& host, int32_t cells, int rounds, const std::string& file) {
  th::Obj book = host.New("XLBookZQV", "Constructor(xml as boolean = false)", {true});
  th::Str name = host.NewString("Cells");
  th::Obj sheet =
      host.Call(book.get(), "AddSheet(name as string = \"\", initSheet as XLSheetZQV = nil) as XLSheetZQV", {name})
          .TakeObject();
  if (!sheet) Fail("no sheet");
  // The cells go in through the member's function, as compiled host code calls it.
  WriteNumberFn writeNumber = nullptr;
  const ClassDefinition* d = host.Class("XLSheetZQV")->definition;
  for (uint32_t i = 0; i < d->methodCount; ++i)
    if (std::string(d->methods[i].declaration) ==
        "WriteNumber(row as integer, col as integer, value as double, format as XLFormatZQV = nil) as boolean")
      writeNumber = reinterpret_cast<WriteNumberFn>(d->methods[i].function);
  if (!writeNumber) Fail("no WriteNumber");
  for (int32_t i = 0; i < cells; ++i)
    if (!writeNumber(sheet.get(), i / 10, i % 10, i * 0.5, nullptr)) Fail("a cell was refused");
  sheet = th::Obj();

  th::Str path = host.NewString(th::NativePath(file));
  const char* const kDeclarations[4] = {"Load(path as string) as boolean", "LoadMT(path as string) as boolean",
                                        "Save(path as string) as boolean", "SaveMT(path as string) as boolean"};
  if (!host.Call(book.get(), kDeclarations[2], {path}).Bool()) Fail("the first save failed");
  std::vector<double> ms[4];
  for (int r = 0; r < rounds; ++r) {
    for (int k = 0; k < 4; ++k) {
      const int which = (r + k) % 4;
      const auto start = std::chrono::steady_clock::now();
      const bool ok = host.Call(book.get(), kDeclarations[which], {path}).Bool();
      const auto end = std::chrono::steady_clock::now();
      if (!ok) Fail(std::string(kDeclarations[which]) + " failed");
      ms[which].push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
  }
  if (!host.Errors().empty()) Fail("the host saw misuse: " + host.Errors().front());
  return {Median(ms[0]), Median(ms[1]), Median(ms[2]), Median(ms[3])};
}

}  // namespace

int main() {
  th::Host host;
  if (!host.Load(ZQV_MODULE_PATH)) Fail("cannot load the module " ZQV_MODULE_PATH);
  const std::filesystem::path dir = std::filesystem::temp_directory_path();
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  const std::string file = (dir / ("zqv_worker_bench_" + std::to_string(stamp) + ".xlsx")).string();

  struct Size {
    int32_t cells;
    int rounds;
  };
  const Size sizes[] = {{10, 101}, {100000, 7}};
  std::printf("%-14s %10s %10s %10s %10s %12s %12s\n", "book", "Load ms", "LoadMT ms", "Save ms", "SaveMT ms",
              "LoadMT-Load", "SaveMT-Save");
  for (const Size& size : sizes) {
    const Figures f = Measure(host, size.cells, size.rounds, file);
    std::printf("%7d cells %10.3f %10.3f %10.3f %10.3f %12.3f %12.3f\n", size.cells, f.load, f.loadMT, f.save,
                f.saveMT, f.loadMT - f.load, f.saveMT - f.save);
  }
  std::error_code ec;
  std::filesystem::remove(file, ec);
  std::printf("(medians over 101 and 7 rounds; wall-clock time per call)\n");
  return 0;
}
