// Every kit function with the integers and doubles a caller may pass at their extremes: the kit
// must refuse them as a real kit would, without arithmetic that overflows or a conversion out of
// range (the sanitizer flavour stops at either).
#include <climits>
#include <cmath>
#include <functional>
#include <tuple>
#include <type_traits>
#include <vector>

#include "kit_test_util.h"

namespace {

// The objects a call works on, made afresh for each call so that no call sees another's leftovers.
struct Objects {
  OwnedBook book{true};
  SheetHandle sheet = nullptr;
  FormatHandle format = nullptr;
  FontHandle font = nullptr;
  AutoFilterHandle autoFilter = nullptr;
  FilterColumnHandle column = nullptr;
  Objects() {
    sheet = xlBookAddSheetW(book, u"S", nullptr);
    format = xlBookAddFormatW(book, nullptr);
    font = xlBookAddFontW(book, nullptr);
    xlSheetWriteNumW(sheet, 1, 1, 2.5, nullptr);
    xlSheetWriteStrW(sheet, 2, 2, u"text", format);
    xlSheetSetMergeW(sheet, 3, 4, 3, 4);
    autoFilter = xlSheetAutoFilterW(sheet);
    xlAutoFilterSetRefW(autoFilter, 0, 4, 0, 4);
    column = xlAutoFilterColumnW(autoFilter, 0);
  }
};

// One way of filling a call's integers and doubles, by their position.
struct Pattern {
  const char* name;
  int32_t (*integer)(int position);
};
const Pattern kPatterns[] = {
    {"all INT_MIN", [](int) { return INT_MIN; }},
    {"all INT_MAX", [](int) { return INT_MAX; }},
    {"INT_MIN, INT_MAX, ...", [](int i) { return i % 2 ? INT_MAX : INT_MIN; }},
    {"INT_MAX, INT_MIN, ...", [](int i) { return i % 2 ? INT_MIN : INT_MAX; }},
    {"0, INT_MAX, ...", [](int i) { return i % 2 ? INT_MAX : 0; }},
    {"INT_MAX, 0, ...", [](int i) { return i % 2 ? 0 : INT_MAX; }},
    {"all -1", [](int) { return -1; }},
    {"0, INT_MIN, ...", [](int i) { return i % 2 ? INT_MIN : 0; }},
};

double DoubleFor(int32_t v) {
  if (v == INT_MIN) return -1e300;
  if (v == INT_MAX) return 1e300;
  if (v == -1) return std::nan("");
  return HUGE_VAL;
}

// The value of one parameter: handles are the call's objects, out-parameters point at scratch,
// text is a scratch path, bytes are one byte.
struct Arguments {
  Objects& o;
  const Pattern& pattern;
  const std::u16string& path;
  int position = 0;
  int32_t ints[8] = {};
  uint32_t uints[2] = {};
  double doubles[2] = {};
  FormatHandle formats[1] = {};
  const XLChar* texts[1] = {};
  const char* bytes[1] = {};

  template <class T>
  T Get() {
    const int32_t v = pattern.integer(position++);
    if constexpr (std::is_same_v<T, int32_t>) return v;
    else if constexpr (std::is_same_v<T, uint32_t>) return 1;
    else if constexpr (std::is_same_v<T, double>) return DoubleFor(v);
    else if constexpr (std::is_same_v<T, BookHandle>) return o.book;
    else if constexpr (std::is_same_v<T, SheetHandle>) return o.sheet;
    else if constexpr (std::is_same_v<T, FormatHandle>) return o.format;
    else if constexpr (std::is_same_v<T, FontHandle>) return o.font;
    else if constexpr (std::is_same_v<T, AutoFilterHandle>) return o.autoFilter;
    else if constexpr (std::is_same_v<T, FilterColumnHandle>) return o.column;
    else if constexpr (std::is_same_v<T, const XLChar*>) return path.c_str();
    else if constexpr (std::is_same_v<T, const char*>) return "C";
    else if constexpr (std::is_same_v<T, int32_t*>) return &ints[position % 8];
    else if constexpr (std::is_same_v<T, uint32_t*>) return &uints[position % 2];
    else if constexpr (std::is_same_v<T, double*>) return &doubles[position % 2];
    else if constexpr (std::is_same_v<T, FormatHandle*>) return formats;
    else if constexpr (std::is_same_v<T, const XLChar**>) return texts;
    else if constexpr (std::is_same_v<T, const char**>) return bytes;
    else static_assert(sizeof(T) == 0, "a parameter type the sweep does not know");
  }
};

template <class R, class... A>
void CallWithPattern(R(XLAPI* f)(A...), const Pattern& pattern, const std::u16string& path) {
  Objects o;
  [[maybe_unused]] Arguments args{o, pattern, path};
  std::tuple<A...> values{args.template Get<A>()...};  // braces: left to right
  if constexpr (std::is_void_v<R>) {
    std::apply(f, values);
  } else {
    R result = std::apply(f, values);
    if constexpr (std::is_same_v<R, BookHandle>) xlBookReleaseW(result);
  }
}

struct Function {
  const char* name;
  std::function<void(const Pattern&, const std::u16string&)> call;
};

const std::vector<Function>& Functions() {
  static const std::vector<Function> all = {
#define KIT_SWEEP(result, name, params) \
  {#name, [](const Pattern& p, const std::u16string& path) { CallWithPattern(&name, p, path); }},
      LIBXL_FUNCTIONS(KIT_SWEEP)
#undef KIT_SWEEP
  };
  return all;
}

TEST(Integers, EveryFunctionTakesTheExtremesWithoutMisbehaving) {
  TempPath file("extremes.xlsx");
  const std::u16string path = file.u16();
  ASSERT_EQ(Functions().size(), 281u);
  for (const Function& f : Functions()) {
    if (std::string(f.name) == "xlBookReleaseW") continue;  // would release the call's book
    for (const Pattern& p : kPatterns) {
      SCOPED_TRACE(std::string(f.name) + " with " + p.name);
      f.call(p, path);
    }
  }
}

// The computations that overflowed before: each refuses, with the kit's text.
TEST(Integers, IndexesNearTheEndsAreRefused) {
  OwnedBook b(true);
  for (int32_t fmt : {INT_MIN, INT_MIN + 1, -1, 163, INT_MAX}) {
    EXPECT_EQ(xlBookCustomNumFormatW(b, fmt), nullptr) << fmt;
    EXPECT_EQ(b.Error(), "no custom number format of that number") << fmt;
  }
}

}  // namespace
