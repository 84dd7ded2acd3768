// XLAutoFilterZQV and XLFilterColumnZQV, driven as host code drives them: from a sheet's AutoFilter
// property down to its filter columns.
#include <functional>

#include "contents_fixture.h"

namespace decl {
// These declarations serve twice: as the names passed to Call and as the text expected in the
// registration test. A changed signature has to be changed here for both.
constexpr const char* kGetCustom =
    "GetCustomFilterEx(byref Op1 as Integer, byref Value1 as String, byref Op2 as Integer, byref Value2 as String, "
    "byref andOp as Boolean) as boolean";
// The default of andOp shows only when a call leaves the argument out, as one call in the byref
// test does.
constexpr const char* kSetCustomEx =
    "SetCustomFilterEx(Op1 as Integer, Value1 as String, Op2 as Integer, Value2 as String, andOp as Boolean = false)";
constexpr const char* kGetTop10 =
    "GetTop10(byref value as double, byref top as boolean, byref percent as boolean) as boolean";
constexpr const char* kColumnByIndex = "ColumnByIndex(colId as Integer) as XLFilterColumnZQV";
}  // namespace decl

namespace {

using th::Arg;

class AutoFilters : public ContentsTest {
 protected:
  void SetUp() override {
    ContentsTest::SetUp();
    Make();
  }
  void TearDown() override {
    // The fixture's members live until its destructor, which runs after TearDown. They are emptied
    // by hand so that the base class's TearDown does not find them still holding objects.
    filter = th::Obj();
    sheet = th::Obj();
    book = th::Obj();
    ContentsTest::TearDown();
  }
  // A book whose sheet holds a header row and five rows of fruit and amounts, and its auto filter
  // over them.
  void Make(bool xml = false) {
    // SetUp has already run this once, and tests call it again for another format or for a fresh
    // filter, so the old objects are dropped first.
    filter = th::Obj();
    sheet = th::Obj();
    book = NewBook(xml);
    sheet = AddSheet(book.get(), "Fruit");
    const char* names[] = {"Name", "pear", "apple", "fig", "Apple", "kiwi"};
    // One amount for each data row, so row r uses amounts[r - 1]: pear 5, apple 40, fig 12, Apple
    // 30, kiwi 1. The two spellings of apple hold the two largest amounts, which the round-trip
    // test relies on.
    const double amounts[] = {5, 40, 12, 30, 1};
    for (int32_t row = 0; row < 6; ++row) {
      th::Str name = S(names[row]);
      Call(sheet.get(), decl::kWriteString, {row, 0, name});
      // Row 0 is the header and has no amount; without the test it would read amounts[-1].
      if (row) Call(sheet.get(), decl::kWriteNumber, {row, 1, amounts[row - 1]});
    }
    filter = Filter(sheet.get());
    ASSERT_TRUE(filter);
    // The order is first row, last row, first column, last column, all counted from 0 and with the
    // header row included.
    Call(filter.get(), "SetRef", {0, 5, 0, 1});
  }
  th::Obj Filter(HostObject s) { return host->Get(s, "AutoFilter").TakeObject(); }
  // Binds the module to a kit DLL; the fixture's book goes first, as no book may hold a kit book then.
  void Rebind(const std::string& dll) {
    // Leaves all three members empty, so a test has to call Make() before it uses them again.
    filter = th::Obj();
    sheet = th::Obj();
    book = th::Obj();
    Bind(dll.c_str());
  }
  // Asking for a column also creates it: after calls for ids 0 and 1 on a new filter, ColumnSize
  // is 2.
  th::Obj Column(HostObject f, int32_t id) { return CallObject(f, "Column", {id}); }

  // The custom filter of a column as "op1 'value1' op2 'value2' and result", nil Strings as <nil>.
  std::string Custom(HostObject column) {
    // The five slots are the call's byref outputs. Two operators and two values always appear in
    // the result, so a one-condition filter such as operator 4 with empty text reads "4 <nil> 0
    // <nil> or". A refused call adds " failed", which keeps it from matching an expected text by
    // accident.
    th::Slot op1, v1, op2, v2, andOp;
    const bool ok = Call(column, decl::kGetCustom, {op1, v1, op2, v2, andOp}).Bool();
    auto text = [&](const th::Slot& s) { return s.StringRef() ? "'" + host->Utf8(s.StringRef()) + "'" : "<nil>"; };
    return std::to_string(op1.Int()) + " " + text(v1) + " " + std::to_string(op2.Int()) + " " + text(v2) + " " +
           (andOp.Bool() ? "and" : "or") + (ok ? "" : " failed");
  }

  th::Obj book, sheet, filter;
};

TEST_F(AutoFilters, ClassesAreRegisteredWithTheirMembersInOrder) {
  const th::RegisteredClass* af = host->Class("XLAutoFilterZQV");
  const th::RegisteredClass* fc = host->Class("XLFilterColumnZQV");
  ASSERT_TRUE(af && fc);
  EXPECT_EQ(af->faults, std::vector<std::string>{});
  EXPECT_EQ(fc->faults, std::vector<std::string>{});
  // Whole vectors are compared, so an added, missing or moved member fails as well as a misspelt
  // one.
  EXPECT_EQ(af->properties, (std::vector<std::string>{"Handle", "Owner", "ColumnSize"}));
  EXPECT_EQ(af->methods,
            (std::vector<std::string>{
                "GetSort(byref columnIndex as Integer, byref descending as boolean) as Boolean",
                "SetSort(columnIndex as Integer, descending as boolean)",
                "GetSortRange(byref rowFirst as Integer, byref rowLast as Integer, byref colFirst as Integer, byref "
                "colLast as Integer) as Boolean",
                "GetRef(byref rowFirst as Integer, byref rowLast as Integer, byref colFirst as Integer, byref colLast "
                "as Integer) as Boolean",
                "SetRef(rowFirst as Integer, rowLast as Integer, colFirst as Integer, colLast as Integer)",
                decl::kColumnByIndex, "Column(colId as Integer) as XLFilterColumnZQV", "Constructor"}));
  EXPECT_TRUE(af->constants.empty());
  EXPECT_EQ(fc->properties, (std::vector<std::string>{"Handle", "Owner", "FilterSize", "Index", "FilterType"}));
  EXPECT_EQ(fc->methods,
            (std::vector<std::string>{
                decl::kGetCustom, decl::kSetCustomEx, "SetCustomFilter(Op as Integer, Value as String)",
                decl::kGetTop10, "SetTop10(value as double, top as boolean = true, percent as boolean = false)",
                "Clear", "AddFilter(Filter as String)", "Filter(index as integer) as String", "Constructor"}));
  // The plain numbers in the tests below come from these constants. Operators and filter types
  // both count from 0, so 2 is OperatorGreaterThanOrEqual as an operator but FilterCustom as a
  // type.
  EXPECT_EQ(fc->constants,
            (std::vector<std::string>{"OperatorEqual = 0", "OperatorGreaterThan = 1", "OperatorGreaterThanOrEqual = 2",
                                      "OperatorLessThan = 3", "OperatorLessThanOrEqual = 4", "OperatorNotEqual = 5",
                                      "FilterValue = 0", "FilterTop10 = 1", "FilterCustom = 2", "FilterDynamic = 3",
                                      "FilterColor = 4", "FilterIcon = 5", "FilterExt = 6", "FilterNotSet = 7"}));
}

class FilterRoundTrip : public AutoFilters, public ::testing::WithParamInterface<bool> {};

// A filter with a value, a top-10 and a custom column and a sort, saved to bytes and loaded back.
TEST_P(FilterRoundTrip, SurvivesSaveAndLoad) {
  // Replaces the book from SetUp, which is always built with xml false, by one of the format under
  // test.
  Make(GetParam());
  th::Obj names = Column(filter.get(), 0), amounts = Column(filter.get(), 1);
  th::Str apple = S("apple"), fig = S("fig"), five = S("5"), thirty = S("30");
  Call(names.get(), "AddFilter", {apple});
  Call(names.get(), "AddFilter", {fig});
  // Only the value is passed; top and percent are left to their defaults, which are checked after
  // loading.
  Call(amounts.get(), "SetTop10", {2.0});
  // Sorts by column 1, the amounts, in descending order.
  Call(filter.get(), "SetSort", {1, true});
  th::Obj other = AddSheet(book.get(), "Other");
  th::Obj otherFilter = Filter(other.get());
  Call(otherFilter.get(), "SetRef", {2, 9, 3, 4});
  // Only column id 1 of this filter is ever asked for. After loading it is found by
  // ColumnByIndex(0), because that method counts the columns present while Column takes an id.
  th::Obj custom = Column(otherFilter.get(), 1);
  // The condition is "at least 5 and less than 30": operators 2 and 3, with true joining them by
  // "and".
  Call(custom.get(), decl::kSetCustomEx, {2, five, 3, thirty, true});
  EXPECT_EQ(Raised(), "");

  th::Slot bytes;
  // Fatal if it fails, since everything below reads the book loaded from these bytes.
  ASSERT_TRUE(Call(book.get(), decl::kSaveRaw, {bytes}).Bool());
  // The empty book has to be of the same format as the one that was saved.
  th::Obj loaded = NewBook(GetParam());
  ASSERT_TRUE(Call(loaded.get(), decl::kLoadRaw, {bytes.StringRef()}).Bool());
  th::Obj s0 = CallObject(loaded.get(), "Sheet", {0}), s1 = CallObject(loaded.get(), "Sheet", {1});
  th::Obj f0 = Filter(s0.get()), f1 = Filter(s1.get());
  th::Slot r1, r2, c1, c2, col, desc;
  EXPECT_TRUE(Call(f0.get(), "GetRef", {r1, r2, c1, c2}).Bool());
  EXPECT_EQ((std::vector<int32_t>{r1.Int(), r2.Int(), c1.Int(), c2.Int()}), (std::vector<int32_t>{0, 5, 0, 1}));
  EXPECT_TRUE(Call(f0.get(), "GetSortRange", {r1, r2, c1, c2}).Bool());
  // The sort range starts at row 1 although the filter starts at row 0: the header row is not
  // sorted.
  EXPECT_EQ((std::vector<int32_t>{r1.Int(), r2.Int(), c1.Int(), c2.Int()}), (std::vector<int32_t>{1, 5, 0, 1}));
  EXPECT_TRUE(Call(f0.get(), "GetSort", {col, desc}).Bool());
  EXPECT_EQ(col.Int(), 1);
  EXPECT_TRUE(desc.Bool());
  // Has to hold before the columns at index 0 and 1 are fetched and read.
  ASSERT_EQ(host->Get(f0.get(), "ColumnSize").Int(), 2);
  th::Obj values = CallObject(f0.get(), decl::kColumnByIndex, {0}),
          top = CallObject(f0.get(), decl::kColumnByIndex, {1});
  ASSERT_TRUE(values && top);
  EXPECT_EQ(host->Get(values.get(), "Index").Int(), 0);
  EXPECT_EQ(host->Get(values.get(), "FilterType").Int(), 0);  // FilterValue
  ASSERT_EQ(host->Get(values.get(), "FilterSize").Int(), 2);
  EXPECT_EQ(Utf8(Call(values.get(), "Filter", {0})), "apple");
  EXPECT_EQ(Utf8(Call(values.get(), "Filter", {1})), "fig");
  // An index past the end gives nil without raising, unlike ColumnByIndex; the check for an empty
  // Raised() at the end covers this call too.
  EXPECT_TRUE(Call(values.get(), "Filter", {2}).IsNil()) << "an index the kit does not have";
  EXPECT_EQ(host->Get(top.get(), "Index").Int(), 1);
  EXPECT_EQ(host->Get(top.get(), "FilterType").Int(), 1);  // FilterTop10
  th::Slot value, isTop, percent;
  EXPECT_TRUE(Call(top.get(), decl::kGetTop10, {value, isTop, percent}).Bool());
  EXPECT_EQ(value.Double(), 2.0);
  EXPECT_TRUE(isTop.Bool()) << "SetTop10's default";
  EXPECT_FALSE(percent.Bool());
  th::Obj back = CallObject(f1.get(), decl::kColumnByIndex, {0});
  EXPECT_EQ(host->Get(back.get(), "FilterType").Int(), 2);  // FilterCustom
  EXPECT_EQ(Custom(back.get()), "2 '5' 3 '30' and");

  // Applying the loaded filter sorts by amount, descending, and keeps the apples and figs in the top two.
  Call(s0.get(), "ApplyFilter");
  // The names filter admits apple (40), fig (12) and Apple (30), and the top two amounts are 40
  // and 30. So fig is not among the first rows, and the descending sort puts 40 in row 1, just
  // under the header, and 30 in row 2. The second hit also shows that the value "apple" matches
  // without regard to case.
  EXPECT_EQ(Utf8(Call(s0.get(), decl::kReadString, {1, 0})), "apple");
  EXPECT_EQ(Utf8(Call(s0.get(), decl::kReadString, {2, 0})), "Apple");
  EXPECT_EQ(Raised(), "");
}

// Bool() supplies false and true, which Make() takes as its xml argument.
INSTANTIATE_TEST_SUITE_P(BothFormats, FilterRoundTrip, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Xlsx" : "Xls"; });

// The upper bound in the message is the column count minus one, so an empty filter must report "0
// to -1". Unsigned arithmetic would wrap that to a huge number and let index 0 through.
TEST_F(AutoFilters, ColumnByIndexChecksTheRangeAsSigned64BitNumbers) {
  const std::string small = "OutOfBoundsException: The parameter index to method ColumnByIndex is too small. ";
  const std::string big = "OutOfBoundsException: The parameter index to method ColumnByIndex is too big. ";
  // The cases pair a column count with an index and the exact message, empty when the call
  // succeeds. The smallest int32_t is written as -2147483647 - 1 because 2147483648 does not fit
  // an int before the minus sign is applied.
  struct Case {
    int32_t columns, colId;
    std::string raised;
  } cases[] = {
      {0, 0, big + "Range is 0 to -1, but value is 0."},
      {0, -1, small + "Range is 0 to -1, but value is -1."},
      {2, -1, small + "Range is 0 to 1, but value is -1."},
      {2, 2, big + "Range is 0 to 1, but value is 2."},
      {2, 2147483647, big + "Range is 0 to 1, but value is 2147483647."},
      {2, -2147483647 - 1, small + "Range is 0 to 1, but value is -2147483648."},
      {2, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raised);
    // A new filter for each case, since columns created by an earlier case would raise the count.
    Make();
    for (int32_t id = 0; id < c.columns; ++id) Column(filter.get(), id);
    ASSERT_EQ(host->Get(filter.get(), "ColumnSize").Int(), c.columns);
    th::Obj column = CallObject(filter.get(), decl::kColumnByIndex, {c.colId});
    // An object comes back exactly when nothing is raised.
    EXPECT_EQ(bool(column), c.raised.empty());
    EXPECT_EQ(Raised(), c.raised);
  }
}

// Two calls for one kit column give two objects, each keeping its auto filter alive, which keeps
// its sheet and book alive after host code dropped them.
TEST_F(AutoFilters, AFilterColumnKeepsItsOwnersAlive) {
  th::Obj a = Column(filter.get(), 1), b = CallObject(filter.get(), decl::kColumnByIndex, {0});
  ASSERT_TRUE(a && b);
  EXPECT_NE(a.get(), b.get());
  // Id 1 is the only column created, so it is also the one at index 0, and both objects carry the
  // same kit handle.
  EXPECT_EQ(HandleOf(a.get()), HandleOf(b.get()));
  EXPECT_EQ(host->Get(a.get(), "Owner").ObjectRef(), filter.get());
  EXPECT_EQ(host->Get(filter.get(), "Owner").ObjectRef(), sheet.get());
  // The second column object goes first, so the references held through `a` alone account for the
  // four objects counted below.
  b = th::Obj();
  filter = th::Obj();
  sheet = th::Obj();
  book = th::Obj();
  EXPECT_EQ(host->LiveObjects(), 4) << "column, auto filter, sheet, book";
  // Passes both flags against their defaults, so the values read back can only come from this
  // call.
  Call(a.get(), "SetTop10", {3.0, false, true});
  th::Slot value, isTop, percent;
  EXPECT_TRUE(Call(a.get(), decl::kGetTop10, {value, isTop, percent}).Bool());
  EXPECT_EQ(value.Double(), 3.0);
  EXPECT_FALSE(isTop.Bool());
  EXPECT_TRUE(percent.Bool());
  th::Obj autoFilter = host->Get(a.get(), "Owner").TakeObject();
  th::Obj ownerSheet = host->Get(autoFilter.get(), "Owner").TakeObject();
  // A sheet names its parent Book, while columns and filters use Owner. Walking the whole chain
  // and asking for SheetCount shows that the book still works, not merely that it exists.
  th::Obj ownerBook = host->Get(ownerSheet.get(), "Book").TakeObject();
  EXPECT_EQ(Call(ownerBook.get(), "SheetCount").Int(), 1);
  EXPECT_EQ(Raised(), "");
}

// Byref outputs: none is touched when a test raises; after the kit call every one is written, a
// String output releasing its old String first (the host counts each release).
TEST_F(AutoFilters, ByrefOutputsAreWrittenOnlyAfterTheKitCall) {
  th::Obj column = Column(filter.get(), 0);
  th::Str old1 = S("old 1"), old2 = S("old 2");
  th::Slot op1, v1, op2, v2, andOp, value, top, percent, r1, r2, c1, c2;
  // Fills the outputs with values that a refused kit call does not produce: 9 for the numbers,
  // true for the flags and held Strings. Whether an output was written can then be told from its
  // content. `value` is left out and is not compared in the check below.
  auto fill = [&] {
    op1.SetInt(9), op2.SetInt(9), andOp.SetInt(1), top.SetInt(1), percent.SetInt(1);
    for (th::Slot* s : {&r1, &r2, &c1, &c2}) s->SetInt(9);
    v1.Hold(S("held 1"));
    v2.Hold(S("held 2"));
  };
  auto unchanged = [&] {
    EXPECT_EQ(op1.Int(), 9);
    EXPECT_EQ(op2.Int(), 9);
    EXPECT_TRUE(andOp.Bool() && top.Bool() && percent.Bool());
    for (th::Slot* s : {&r1, &r2, &c1, &c2}) EXPECT_EQ(s->Int(), 9);
    EXPECT_EQ(host->Utf8(v1.StringRef()), "held 1");
    EXPECT_EQ(host->Utf8(v2.StringRef()), "held 2");
  };
  // Kept so that the same objects can be put back to work once the raising calls are done.
  const int32_t columnHandle = HandleOf(column.get()), filterHandle = HandleOf(filter.get());
  fill();
  // With both handles at 0 each of the five calls below must raise before it touches an output.
  SetHandle(column.get(), 0);
  SetHandle(filter.get(), 0);
  EXPECT_FALSE(Call(column.get(), decl::kGetCustom, {op1, v1, op2, v2, andOp}).Bool());
  EXPECT_FALSE(Call(column.get(), decl::kGetTop10, {value, top, percent}).Bool());
  EXPECT_FALSE(Call(filter.get(), "GetSort", {r1, andOp}).Bool());
  EXPECT_FALSE(Call(filter.get(), "GetRef", {r1, r2, c1, c2}).Bool());
  EXPECT_FALSE(Call(filter.get(), "GetSortRange", {r1, r2, c1, c2}).Bool());
  const std::string nil = "NilObjectException: Object not initialized.";
  // Five messages for five calls: none stayed silent and none raised twice.
  EXPECT_EQ(Raised(), nil + "\n" + nil + "\n" + nil + "\n" + nil + "\n" + nil);
  unchanged();
  SetHandle(column.get(), columnHandle);
  SetHandle(filter.get(), filterHandle);

  // The kit refuses (no custom filter, no top-10, no sort): every output holds what the kit gave,
  // the zeros set before the call.
  EXPECT_FALSE(Call(column.get(), decl::kGetCustom, {op1, v1, op2, v2, andOp}).Bool());
  // The Strings held since fill() have been replaced by nil, which also means their references had
  // to be released.
  EXPECT_TRUE(v1.StringRef() == nullptr && v2.StringRef() == nullptr);
  // Both operators held 9 before the call, so a sum of 0 shows that both were written.
  EXPECT_EQ(op1.Int() + op2.Int(), 0);
  EXPECT_FALSE(andOp.Bool());
  EXPECT_FALSE(Call(column.get(), decl::kGetTop10, {value, top, percent}).Bool());
  EXPECT_FALSE(top.Bool() || percent.Bool());
  EXPECT_FALSE(Call(filter.get(), "GetSort", {r1, andOp}).Bool());
  EXPECT_EQ(r1.Int(), 0);

  // A one-condition filter: its second value is nil; the same variable twice ends with Value2.
  th::Str empty = S("");
  // The text is empty but not nil. The kit takes it as a custom filter, yet the value reads back
  // as nil.
  Call(column.get(), "SetCustomFilter", {4, empty});
  EXPECT_EQ(host->Get(column.get(), "FilterType").Int(), 2) << "empty text, not a null pointer";
  EXPECT_EQ(Custom(column.get()), "4 <nil> 0 <nil> or");
  th::Str b = S("b"), z = S("z");
  Call(column.get(), decl::kSetCustomEx, {1, b, 3, z});
  // Filled again so that v1 holds a String to release and andOp starts as true; otherwise the
  // check for false would prove nothing.
  fill();
  // Both conditions go to the same two variables. They receive 1 and "b" first and are then
  // overwritten by 3 and "z", and the intermediate "b" has to be released as well.
  EXPECT_TRUE(Call(column.get(), decl::kGetCustom, {op1, v1, op1, v1, andOp}).Bool());
  EXPECT_EQ(op1.Int(), 3);
  EXPECT_EQ(host->Utf8(v1.StringRef()), "z");
  EXPECT_FALSE(andOp.Bool()) << "SetCustomFilterEx's default";
  // Nil values are accepted for both conditions and read back as nil.
  Call(column.get(), decl::kSetCustomEx, {1, nullptr, 5, nullptr, true});
  EXPECT_EQ(Custom(column.get()), "1 <nil> 5 <nil> and");
  EXPECT_EQ(Raised(), "");
}

// After RemoveFilter, a load or DelSheet, the auto filters and columns obtained before are stale:
// their members raise and nothing reaches the kit with a freed handle.
TEST_F(AutoFilters, WhatDropsTheFilterMakesItsObjectsStale) {
  // Drops the book from SetUp; each case below builds its own with Make().
  Rebind(ZQV_KIT_FULL);
  struct Case {
    const char* what;
    // The lambdas capture by reference, so each one acts on the book and sheet that Make() has
    // created for its own case.
    std::function<void()> drop;
  } cases[] = {
      {"RemoveFilter", [&] { Call(sheet.get(), "RemoveFilter"); }},
      {"LoadRaw",
       [&] {
         th::Slot bytes;
         // Loads the book's own bytes back into it. The content stays the same, but the objects
         // obtained before must still become stale.
         Call(book.get(), decl::kSaveRaw, {bytes});
         Call(book.get(), decl::kLoadRaw, {bytes.StringRef()});
       }},
      {"DelSheet", [&] { Call(book.get(), "DelSheet", {0}); }},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    Make();
    th::Obj column = Column(filter.get(), 1);
    th::Str x = S("x");
    Call(column.get(), "AddFilter", {x});
    // Gives the book a second sheet, so DelSheet does not remove its only one and RemoveFilter has
    // a neighbour it must leave alone.
    th::Obj otherSheet = AddSheet(book.get(), "Other");
    th::Obj otherFilter = Filter(otherSheet.get());
    c.drop();
    // Read after the drop, so the kit calls made by the drop itself do not count.
    const int32_t calls = KitCalls();
    EXPECT_EQ(host->Get(filter.get(), "ColumnSize").Int(), 0);
    EXPECT_EQ(host->Get(column.get(), "FilterType").Int(), 0);
    th::Slot value, top, percent;
    EXPECT_FALSE(Call(column.get(), decl::kGetTop10, {value, top, percent}).Bool());
    EXPECT_TRUE(Call(filter.get(), "Column", {0}).IsNil());
    // One message for each of the four member calls: two property reads, GetTop10 and Column.
    EXPECT_EQ(Raised(),
              "NilObjectException: Object not initialized.\nNilObjectException: Object not initialized.\n"
              "NilObjectException: Object not initialized.\nNilObjectException: Object not initialized.");
    EXPECT_EQ(KitCalls(), calls);
    // Only this way of dropping is checked for what it leaves: the other sheet's filter keeps its
    // handle, and the same sheet can be asked for a filter again.
    if (std::string(c.what) == "RemoveFilter") {
      EXPECT_NE(HandleOf(otherFilter.get()), 0) << "another sheet's filter stays";
      th::Obj fresh = Filter(sheet.get());
      ASSERT_TRUE(fresh);
      EXPECT_EQ(host->Get(fresh.get(), "ColumnSize").Int(), 0) << "a new, empty filter";
    }
  }
}

// Every member on an object whose Handle is 0, then with its entry empty: the entry is named
// first; ColumnByIndex names xlAutoFilterColumnSizeW when both its entries are empty.
TEST_F(AutoFilters, EveryMemberTestsItsEntryThenTheHandle) {
  Rebind(ZQV_KIT_FULL);
  Make();
  th::Obj column = Column(filter.get(), 0);
  // Plain references for the table below; `filter` and `column` keep the objects alive until the
  // test ends.
  HostObject af = filter.get(), fc = column.get();
  th::Slot i1, i2, i3, i4, s1, s2, flag, value;
  th::Str t = S("t");
  // Each row gives the object, the member, its arguments and the kit entry that must be named when
  // it is empty. The closing true stands on the four rows that are properties and not methods.
  // ColumnByIndex can name only its first entry here; the next test covers the second.
  ExpectEntryThenHandle(book.get(), {af, fc, sheet.get()},
                        {
                            {af, "ColumnSize", {}, "xlAutoFilterColumnSizeW", true},
                            {af, "GetSort", {i1, flag}, "xlAutoFilterGetSortW"},
                            {af, "SetSort", {0, true}, "xlAutoFilterSetSortW"},
                            {af, "GetSortRange", {i1, i2, i3, i4}, "xlAutoFilterGetSortRangeW"},
                            {af, "GetRef", {i1, i2, i3, i4}, "xlAutoFilterGetRefW"},
                            {af, "SetRef", {0, 1, 0, 1}, "xlAutoFilterSetRefW"},
                            {af, decl::kColumnByIndex, {0}, "xlAutoFilterColumnSizeW"},
                            {af, "Column", {0}, "xlAutoFilterColumnW"},
                            {fc, "FilterSize", {}, "xlFilterColumnFilterSizeW", true},
                            {fc, "Index", {}, "xlFilterColumnIndexW", true},
                            {fc, "FilterType", {}, "xlFilterColumnFilterTypeW", true},
                            {fc, decl::kGetCustom, {i1, s1, i2, s2, flag}, "xlFilterColumnGetCustomFilterW"},
                            {fc, decl::kSetCustomEx, {0, t, 1, t}, "xlFilterColumnSetCustomFilterExW"},
                            {fc, "SetCustomFilter", {0, t}, "xlFilterColumnSetCustomFilterW"},
                            {fc, decl::kGetTop10, {value, flag, flag}, "xlFilterColumnGetTop10W"},
                            {fc, "SetTop10", {1.0}, "xlFilterColumnSetTop10W"},
                            {fc, "Clear", {}, "xlFilterColumnClearW"},
                            {fc, "AddFilter", {t}, "xlFilterColumnAddFilterW"},
                            {fc, "Filter", {0}, "xlFilterColumnFilterW"},
                        });
}

// Bound to a kit without xlAutoFilterColumnByIndexW: ColumnByIndex tests it after the count's
// entry and before the handle.
TEST_F(AutoFilters, ColumnByIndexTestsItsSecondEntryBeforeTheHandle) {
  const std::string dll = KitDllWithout("xlAutoFilterColumnByIndexW");
  // An empty name means there is no such kit to bind to, and the rest of the test would have
  // nothing to show.
  ASSERT_FALSE(dll.empty());
  // Switched on before binding because the lines read below are written while the entries are
  // bound.
  Debugging(true);
  Rebind(dll);
  std::vector<std::string> nil;  // the binding lines "ZQV Debug: <name> <pointer>" of empty entries
  for (const std::string& line : host->TakeDebugLines()) {
    // The pointer is the text after the last space of the line.
    const std::string pointer = line.substr(line.rfind(' ') + 1);
    // A null pointer may be printed as "(nil)" or as zeros. Text made up only of the characters 0
    // and x, such as "0x0" or "00000000", counts as null, while "0x5f10" contains a 5 and does
    // not.
    if (pointer == "(nil)" || pointer.find_first_not_of("0x") == std::string::npos)
      nil.push_back(line.substr(0, line.rfind(' ')));
  }
  EXPECT_EQ(nil, std::vector<std::string>{"ZQV Debug: xlAutoFilterColumnByIndexW"}) << "only that entry is empty";
  Debugging(false);
  Make();
  Column(filter.get(), 0);
  // With one column present, index 0 is in range, so the exception below cannot come from the
  // range check.
  EXPECT_EQ(host->Get(filter.get(), "ColumnSize").Int(), 1);
  EXPECT_TRUE(Call(filter.get(), decl::kColumnByIndex, {0}).IsNil());
  EXPECT_EQ(Raised(), "FunctionNotFoundException: _xlAutoFilterColumnByIndexW missing");
  // Now both the entry and the handle are missing. The message must still name the entry, which
  // fixes the order of the two tests.
  SetHandle(filter.get(), 0);
  EXPECT_TRUE(Call(filter.get(), decl::kColumnByIndex, {0}).IsNil());
  EXPECT_EQ(Raised(), "FunctionNotFoundException: _xlAutoFilterColumnByIndexW missing");
}

}  // namespace
