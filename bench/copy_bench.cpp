// Copies a sheet of 10^4, 10^5 and 10^6 cells (numbers and text in ten columns, a few formats)
// with XLSheetZQV.CopySheet(dest as XLBookZQV), called through its registered function pointer as
// the host's compiled code calls it, and makes the same reads and writes directly through the
// stand-in kit's functions: per row the column range, row height and hidden state; per cell its
// type, formula flag, value with format, comment, and the write with the format made for it in the
// destination; per column its width. It prints the time per cell of each side and their ratio, so
// that the cost per cell can be compared across the sizes, and the module's own share of it.
//
// The module is rebound (XLBookZQV.LoadLibrary) to the very kit DLL this program links. Each
// iteration copies into a fresh destination book on each side, in turns, timed on the thread's CPU
// clock; making and releasing the destination books is not timed.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "bench_module.h"

extern "C" {
#define ZQV_BENCH_DECLARE(result, name, params) result XLAPI name params;
LIBXL_FUNCTIONS(ZQV_BENCH_DECLARE)
#undef ZQV_BENCH_DECLARE
}

namespace {

constexpr int32_t kColumns = 10;
constexpr const char* kCopySheet = "CopySheet(dest as XLBookZQV, Options as XLCopyOptionsZQV = nil)";
using CopySheetFn = void(HOSTCALL*)(HostObject, HostObject, HostObject);

using bench::Fail;
using bench::ThreadNanoseconds;

// The host, the member's function, and one source book per size.
struct Setup {
  th::Host host;
  CopySheetFn copySheet = nullptr;
  struct Source {
    th::Obj book, sheet;
    SheetHandle kitSheet = nullptr;
  };
  std::map<int32_t, Source> sources;

  Setup() {
    bench::LoadBoundToLinkedKit(host);
    copySheet = bench::MemberFunction<CopySheetFn>(host, "XLSheetZQV", kCopySheet);
  }

  th::Obj NewBook() { return bench::NewXlsxBook(host); }
  BookHandle KitBook(const th::Obj& book) { return bench::KitHandle<BookHandle>(host, book); }

  // Numbers in even columns, text in odd ones; three formats (one with a custom number format)
  // sharing one font, on every other cell.
  Source& SourceOf(int32_t cells) {
    Source& s = sources[cells];
    if (s.book) return s;
    s.book = NewBook();
    s.sheet = bench::AddSheet(host, s.book, "Source");
    BookHandle b = KitBook(s.book);
    s.kitSheet = bench::KitHandle<SheetHandle>(host, s.sheet);
    FontHandle font = xlBookAddFontW(b, nullptr);
    xlFontSetBoldW(font, 1);
    FormatHandle formats[3];
    for (int i = 0; i < 3; ++i) {
      formats[i] = xlBookAddFormatW(b, nullptr);
      xlFormatSetFontW(formats[i], font);
      xlFormatSetAlignHW(formats[i], i + 1);
    }
    xlFormatSetNumFormatW(formats[0], xlBookAddCustomNumFormatW(b, u"0.000"));
    const std::u16string text = u"Cell text";
    for (int32_t i = 0; i < cells; ++i) {
      const int32_t row = i / kColumns, col = i % kColumns;
      FormatHandle f = i % 2 ? formats[(i / 2) % 3] : nullptr;
      if (col % 2 == 0)
        xlSheetWriteNumW(s.kitSheet, row, col, i * 0.5, f);
      else
        xlSheetWriteStrW(s.kitSheet, row, col, text.c_str(), f);
    }
    return s;
  }
};

Setup* gSetup = nullptr;

// The reads and writes of the copy, made directly, with a map of the formats made in `dest`.
void DirectCopy(BookHandle source, SheetHandle src, BookHandle dest) {
  SheetHandle dst = xlBookAddSheetW(dest, xlSheetNameW(src), nullptr);
  std::map<FormatHandle, FormatHandle> formats;
  std::map<FontHandle, FontHandle> fonts;
  auto copied = [&](FormatHandle f) -> FormatHandle {
    if (!f) return nullptr;
    auto found = formats.find(f);
    if (found != formats.end()) return found->second;
    FormatHandle made = xlBookAddFormatW(dest, nullptr);
    formats.emplace(f, made);
    const int32_t number = xlFormatNumFormatW(f);
    const XLChar* custom = number >= 164 ? xlBookCustomNumFormatW(source, number) : nullptr;
    xlFormatSetNumFormatW(made, custom ? xlBookAddCustomNumFormatW(dest, custom) : number);
    xlFormatSetAlignHW(made, xlFormatAlignHW(f));
    FontHandle font = xlFormatFontW(f);
    auto foundFont = fonts.find(font);
    FontHandle madeFont = foundFont != fonts.end() ? foundFont->second : xlBookAddFontW(dest, nullptr);
    fonts.emplace(font, madeFont);
    xlFontSetBoldW(madeFont, xlFontBoldW(font));
    xlFormatSetFontW(made, madeFont);
    return made;
  };
  const int32_t firstRow = xlSheetFirstRowW(src), lastRow = xlSheetLastRowW(src);
  for (int32_t row = firstRow; row < lastRow; ++row) {
    const int32_t first = xlSheetFirstColW(src), last = xlSheetLastColW(src);
    for (int32_t col = first; col < last; ++col) {
      FormatHandle f = nullptr;
      const int32_t type = xlSheetCellTypeW(src, row, col);
      benchmark::DoNotOptimize(xlSheetIsFormulaW(src, row, col));
      if (type == 1) {
        const double v = xlSheetReadNumW(src, row, col, &f);
        xlSheetWriteNumW(dst, row, col, v, copied(f));
      } else if (type == 2) {
        const XLChar* t = xlSheetReadStrW(src, row, col, &f);
        xlSheetWriteStrW(dst, row, col, t, copied(f));
      }
      benchmark::DoNotOptimize(xlSheetReadCommentW(src, row, col));
    }
  }
  for (int32_t row = firstRow; row < lastRow; ++row)
    xlSheetSetRowW(dst, row, xlSheetRowHeightW(src, row), nullptr, xlSheetRowHiddenW(src, row));
  for (int32_t col = xlSheetFirstColW(src); col < xlSheetLastColW(src); ++col)
    xlSheetSetColW(dst, col, col, xlSheetColWidthW(src, col), nullptr, xlSheetColHiddenW(src, col));
}

void CopySheetBench(benchmark::State& state) {
  Setup& s = *gSetup;
  const int32_t cells = static_cast<int32_t>(state.range(0));
  Setup::Source& source = s.SourceOf(cells);
  const BookHandle sourceBook = s.KitBook(source.book);
  double moduleNs = 0, directNs = 0;
  int64_t rounds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    th::Obj moduleDest = s.NewBook();
    BookHandle directDest = xlCreateXMLBookCW();
    state.ResumeTiming();
    auto module = [&] {
      const double start = ThreadNanoseconds();
      s.copySheet(source.sheet.get(), moduleDest.get(), nullptr);
      moduleNs += ThreadNanoseconds() - start;
    };
    auto direct = [&] {
      const double start = ThreadNanoseconds();
      DirectCopy(sourceBook, source.kitSheet, directDest);
      directNs += ThreadNanoseconds() - start;
    };
    if (rounds++ % 2 == 0) {
      module();
      direct();
    } else {
      direct();
      module();
    }
    state.PauseTiming();
    if (xlBookSheetCountW(s.KitBook(moduleDest)) != 1 || xlBookSheetCountW(directDest) != 1) Fail("nothing copied");
    moduleDest = th::Obj();
    xlBookReleaseW(directDest);
    state.ResumeTiming();
  }
  const double total = static_cast<double>(rounds) * cells;
  state.counters["module_ns"] = moduleNs / total;
  state.counters["direct_ns"] = directNs / total;
  state.counters["ratio"] = directNs > 0 ? moduleNs / directNs : 0;
  state.counters["own_ns"] = (moduleNs - directNs) / total;  // the module's share of a cell
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Setup setup;
  gSetup = &setup;
  for (int64_t cells : {10000, 100000, 1000000})
    benchmark::RegisterBenchmark("CopySheet", CopySheetBench)
        ->Arg(cells)
        ->Iterations(std::max<int64_t>(1, 2000000 / cells))
        ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  gSetup = nullptr;
  return 0;
}
