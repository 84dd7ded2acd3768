// Byref outputs are filled in their declared order: host code that passes one variable for two
// outputs of one type finds in it the value of the later one. Each member is called once for every
// pair of its outputs of one type, the pair sharing one variable.
#include <string>
#include <utility>
#include <vector>

#include "contents_fixture.h"
#include "standin_fixtures.h"

namespace {

using th::Arg;

// What a byref output holds after the call, written so that values of all four types compare.
struct Expected {
  enum Type { Integer, Boolean, Double, String } type;
  std::string shown;
};
Expected I(int32_t v) { return {Expected::Integer, std::to_string(v)}; }
Expected B(bool v) { return {Expected::Boolean, v ? "true" : "false"}; }
Expected D(double v) { return {Expected::Double, std::to_string(v)}; }
Expected T(const char* v) { return {Expected::String, std::string("'") + v + "'"}; }

// A member call whose byref places hold `out` in `args`, the values its outputs must get in declared
// order, and the order in which it fills them when it has one of its own.
struct Case {
  HostObject self;
  const char* member;
  std::vector<Arg> args;
  std::vector<Expected> outputs;
  std::vector<size_t> fillOrder = {};
};

// A PNG header of 2 x 3 pixels: enough for the kit to know its type and size.
const std::string kPng("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x02\0\0\0\x03", 24);

class ByrefOrder : public ContentsTest {
 protected:
  void TearDown() override {
    objects_.clear();
    ContentsTest::TearDown();
  }
  HostObject Keep(th::Obj o) {
    EXPECT_TRUE(o) << Raised();
    objects_.push_back(std::move(o));
    return objects_.back().get();
  }
  SheetHandle KitSheet(HostObject sheet) {
    return reinterpret_cast<SheetHandle>(static_cast<uintptr_t>(static_cast<uint32_t>(HandleOf(sheet))));
  }

  std::string Shown(const th::Slot& s, Expected::Type type) {
    switch (type) {
      case Expected::Integer: return std::to_string(s.Int());
      case Expected::Boolean: return s.Bool() ? "true" : "false";
      case Expected::Double: return std::to_string(s.Double());
      case Expected::String: return s.StringRef() ? "'" + host->Utf8(s.StringRef()) + "'" : "<nil>";
    }
    return "?";
  }

  // Outputs `first` and `second` share one variable; every other output has its own.
  void RunShared(const Case& c, size_t first, size_t second) {
    SCOPED_TRACE(std::string(c.member) + ": outputs " + std::to_string(first + 1) + " and " +
                 std::to_string(second + 1) + " in one variable");
    std::vector<th::Slot> slots(c.outputs.size());
    std::vector<Arg> args;
    size_t output = 0;
    for (const Arg& a : c.args) {
      if (a.kind != Arg::Kind::ByRef) {
        args.push_back(a);
        continue;
      }
      args.emplace_back(slots[output == second ? first : output]);
      ++output;
    }
    ASSERT_EQ(output, c.outputs.size());
    Call(c.self, c.member, args);
    EXPECT_EQ(Raised(), "");
    size_t later = second;
    if (!c.fillOrder.empty()) {
      for (size_t k : c.fillOrder) later = k == first || k == second ? k : later;
    }
    for (size_t k = 0; k < c.outputs.size(); ++k) {
      if (k == second) continue;
      const Expected& e = c.outputs[k == first ? later : k];
      EXPECT_EQ(Shown(slots[k], e.type), e.shown) << "output " << k + 1;
    }
  }

  std::vector<th::Obj> objects_;
  th::Slot out;  // the byref places of Case::args
};

TEST_F(ByrefOrder, OneVariableForTwoOutputsHoldsTheLaterOne) {
  HostObject book = Keep(NewBook());
  HostObject sheet = Keep(AddSheet(book, "S"));
  th::Str png = host->NewString(kPng, kREALTextEncodingUnknown), area = S("Area"), link = S("https://example.com");
  th::Str address = S("$C5"), a = S("a"), b = S("b");
  Call(sheet, "SetTopLeftView", {7, 3});
  Call(sheet, "SetPrintRepeatRows", {2, 5});
  Call(sheet, "SetPrintRepeatCols", {1, 4});
  Call(sheet, "SetPrintArea", {2, 10, 1, 4});
  Call(sheet, "SetPrintFit", {2, 3});
  Call(sheet, "Split", {4, 2});
  ASSERT_TRUE(Call(sheet, "SetMerge", {1, 3, 2, 5}).Bool());
  ASSERT_EQ(Call(book, "AddPictureData", {png}).Int(), 0);
  Call(sheet,
       "SetPicture(row as integer, col as integer, PictureID as integer, width as integer, height as integer, OffsetX "
       "as integer = 0, OffsetY as integer = 0, pos as Integer = 0)",
       {3, 1, 0, 200, 100, 7, 9});
  ASSERT_TRUE(Call(sheet, "SetNamedRange", {area, 2, 4, 3, 5, 0}).Bool());
  ASSERT_EQ(Kit<decltype(&xlStandinSetNamedRangeHiddenW)>("xlStandinSetNamedRangeHiddenW")(KitSheet(sheet), u"Area", 0,
                                                                                           1),
            1);
  ASSERT_EQ(Kit<decltype(&xlStandinAddTableW)>("xlStandinAddTableW")(KitSheet(sheet), u"T", 10, 20, 2, 3, 1, 0), 1);
  Call(sheet, "AddHyperlink", {link, 1, 2, 3, 4});
  HostObject filter = Keep(host->Get(sheet, "AutoFilter").TakeObject());
  Call(filter, "SetRef", {1, 7, 3, 5});
  HostObject top10 = Keep(CallObject(filter, "Column", {0}));
  Call(top10, "SetTop10", {5.0, true, false});
  HostObject custom = Keep(CallObject(filter, "Column", {1}));
  Call(custom, "SetCustomFilterEx", {1, a, 4, b, true});
  host->Set(book, "RgbMode", true);
  const int32_t color = Call(book, decl::kPackColorParts, {10, 20, 30}).Int();
  const double date = Call(book, decl::kPackDateParts, {2021, 3, 4, 5, 6, 7, 8}).Double();
  ASSERT_EQ(Raised(), "");

  const std::vector<Case> cases = {
      {sheet, "GetTopLeftView", {out, out}, {I(7), I(3)}},
      // The column flag is filled first, then the row flag, the row and the column.
      {sheet,
       "AddrToRowCol",
       {address, out, out, out, out},
       {I(4), I(2), B(true), B(false)},
       {3, 2, 0, 1}},
      {sheet, "GetPrintRepeatRows", {out, out}, {I(2), I(5)}},
      {sheet, "GetPrintRepeatCols", {out, out}, {I(1), I(4)}},
      {sheet, "GetPrintArea", {out, out, out, out}, {I(2), I(1), I(10), I(4)}},
      {sheet, "GetPrintFit", {out, out}, {I(2), I(3)}},
      {sheet, "SplitInfo", {out, out}, {I(4), I(2)}},
      {sheet, "GetMerge", {1, 2, out, out, out, out}, {I(1), I(3), I(2), I(5)}},
      {sheet, "Merge", {0, out, out, out, out}, {I(1), I(3), I(2), I(5)}},
      {sheet,
       "GetPicture",
       {0, out, out, out, out, out, out, out, out},
       {I(3), I(1), I(8), I(4), I(200), I(100), I(7), I(9)}},
      {sheet,
       "GetNamedRange(name as string, byref rowFirst as integer, byref rowLast as integer, byref colFirst as integer, "
       "byref colLast as integer, ScopeID as integer, byref Hidden as integer) as boolean",
       {area, out, out, out, out, 0, out},
       {I(2), I(4), I(3), I(5), I(1)}},
      {sheet,
       "GetNamedRange(name as string, byref rowFirst as integer, byref rowLast as integer, byref colFirst as integer, "
       "byref colLast as integer) as boolean",
       {area, out, out, out, out},
       {I(2), I(4), I(3), I(5)}},
      {sheet,
       "NamedRange(index as integer, byref rowFirst as integer, byref rowLast as integer, byref ColFirst as integer, "
       "byref ColLast as integer) as string",
       {0, out, out, out, out},
       {I(2), I(4), I(3), I(5)}},
      {sheet,
       "NamedRange(index as integer, byref rowFirst as integer, byref rowLast as integer, byref ColFirst as integer, "
       "byref ColLast as integer, byref scopeId as integer, byref Hidden as Boolean) as string",
       {0, out, out, out, out, out, out},
       {I(2), I(4), I(3), I(5), I(0), B(true)}},
      {sheet, "Table", {0, out, out, out, out, out, out}, {I(10), I(20), I(2), I(3), I(1), I(0)}},
      {sheet, "Hyperlink", {0, out, out, out, out}, {I(1), I(2), I(3), I(4)}},
      {filter, "GetRef", {out, out, out, out}, {I(1), I(7), I(3), I(5)}},
      {filter, "GetSortRange", {out, out, out, out}, {I(2), I(7), I(3), I(5)}},
      {top10, "GetTop10", {out, out, out}, {D(5.0), B(true), B(false)}},
      // Filled as Op1, Op2, andOp, Value1, Value2: for outputs of one type, the declared order.
      {custom, "GetCustomFilterEx", {out, out, out, out, out}, {I(1), T("a"), I(4), T("b"), B(true)}},
      {book, decl::kUnpackColorParts, {color, out, out, out}, {I(10), I(20), I(30)}},
      {book,
       "UnpackDate(Value as double, byref year as integer, byref month as integer, byref day as integer, byref hour "
       "as integer, byref min as integer, byref sec as integer, byref msec as integer) as boolean",
       {date, out, out, out, out, out, out, out},
       {I(2021), I(3), I(4), I(5), I(6), I(7), I(8)}},
      {book,
       "UnpackDate(Value as double, byref year as integer, byref month as integer, byref day as integer, byref hour "
       "as integer, byref min as integer, byref sec as integer) as boolean",
       {date, out, out, out, out, out, out},
       {I(2021), I(3), I(4), I(5), I(6), I(7)}},
      {book,
       "UnpackDate(Value as double, byref year as integer, byref month as integer, byref day as integer) as boolean",
       {date, out, out, out},
       {I(2021), I(3), I(4)}},
  };
  for (const Case& c : cases)
    for (size_t first = 0; first < c.outputs.size(); ++first)
      for (size_t second = first + 1; second < c.outputs.size(); ++second)
        if (c.outputs[first].type == c.outputs[second].type) RunShared(c, first, second);
}

}  // namespace
