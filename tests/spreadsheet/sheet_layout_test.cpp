// XLSheetZQV's rows, columns, view and sheet properties, driven as host code drives them.
#include "sheet_members_fixture.h"

namespace {

using th::Arg;
using M = SheetMember;

namespace decl2 {
// Sets rows, columns, view and sheet properties through the host's calls and checks them by
// reading back, some after a save and load, others through the kit's own test exports. The
// declarations here name members by their full text, and the two long lists give the class order
// that the registration test holds the sheet to. SheetLayout supplies the book and sheet,
// LayoutBothFormats repeats the round trip for XLS and XLSX, and LayoutRefusals feeds one table of
// members to two refusal checks. Setters return nothing, so a refused value shows in the kit's
// error text and in the setting that stays as it was.
constexpr const char* kSetRow =
    "SetRow(row as integer, height as double, format as XLFormatZQV = nil, hidden as boolean = false) as boolean";
constexpr const char* kSetCol =
    "SetCol(colFirst as integer, colLast as integer, width as double, format as XLFormatZQV = nil, hidden as boolean "
    "= false) as boolean";
// There is no result type, so the four outputs are the only sign of whether the address was
// understood.
constexpr const char* kAddrToRowCol =
    "AddrToRowCol(addr as string, byref row as integer, byref col as integer, byref rowRelative as boolean, byref "
    "colRelative as boolean)";
// Relative is the default and means no dollar sign: row 2, column 1 gives "B3", or "$AB$3" for
// column 27 when both flags are false.
constexpr const char* kRowColToAddr =
    "RowColToAddr(row as integer, col as integer, rowRelative as boolean = true, colRelative as boolean = true) as "
    "string";
constexpr const char* kSetAutoFitArea =
    "SetAutoFitArea(rowFirst as integer = 0, colFirst as integer = 0, rowLast as integer = -1, colLast as integer = "
    "-1)";
}  // namespace decl2

// The sheet's member arrays in class order, overloads as one name per record.
const std::vector<std::string> kAllProperties = {
    "Handle", "Book", "PictureCount", "TableSize", "FirstRow", "LastRow", "FirstCol", "LastCol", "GroupSummaryRight",
    "GroupSummaryBelow", "RightToLeft", "PrintRowCol", "VCenter", "HCenter", "DisplayGridlines", "PrintGridlines",
    "MarginLeft", "MarginRight", "MarginTop", "MarginBottom", "Paper", "Landscape", "PrintZoom", "Zoom", "Name",
    "Protect", "Hidden", "AutoFilter", "HyperlinkSize", "MergeSize", "Footer", "Header", "FooterMargin",
    "HeaderMargin", "GetVerPageBreakCount", "GetHorPageBreakCount", "NamedRangeCount"};
// Names with two overloads, such as ReadDate, stand here twice, since the class has one record for
// each overload.
const std::vector<std::string> kAllMethods = {
    "ColWidthPx", "RowHeightPx", "AddDataValidationDouble", "AddDataValidationDouble", "AddDataValidation",
    "AddDataValidation", "RemoveDataValidations", "CopySheet", "CopySheet", "CopyRow", "ApplyFilter", "RemoveFilter",
    "AddIgnoredError", "SetProtectEx", "SetTabRgbColor", "SetTabColor", "Table", "WriteError", "RemoveComment",
    "WriteFormulaString", "WriteFormulaBool", "WriteFormulaNum", "GetPrintRepeatRows", "GetPrintRepeatCols",
    "GetPrintArea", "SetAutoFitArea", "ReadDate", "ReadDate", "WriteDate", "AddHyperlink", "Hyperlink",
    "DelHyperlink", "Merge", "SplitInfo", "DelMergeByIndex", "AddrToRowCol", "RowColToAddr", "GetTopLeftView",
    "SetTopLeftView", "GetPicture", "GetMerge", "SetMerge", "DelMerge", "SetPicture", "SetPicture", "SetRow", "SetCol",
    "GroupCols", "GroupRows", "GetNamedRange", "GetNamedRange", "SetNamedRange", "DelNamedRange", "NamedRange",
    "NamedRange", "SetPrintRepeatRows", "SetPrintRepeatCols", "SetPrintArea", "SetPrintFit", "GetPrintFit",
    "RemoveRow", "RemoveCol", "InsertRow", "InsertCol", "CopyCell", "WriteComment", "ReadComment", "ReadFormula",
    "ReadFormula", "WriteFormula", "ReadBlank", "ReadBlank", "WriteBlank", "ReadBoolean", "ReadBoolean",
    "WriteBoolean", "ReadNumber", "ReadNumber", "WriteNumber", "ReadString", "ReadString", "WriteString", "RowHidden",
    "ColHidden", "RowHeight", "ColWidth", "SetFooter", "SetHeader", "Split", "SetVerPageBreak", "SetHorPageBreak",
    "GetVerPageBreak", "GetHorPageBreak", "ClearPrintRepeats", "ClearPrintArea", "Clear", "ReadError", "IsDate",
    "IsFormula", "CellType", "Constructor", "CellFormat"};

class SheetLayout : public SheetMembersTest {};

// Whatever else is registered, the records stand in the class's order, and these members are there.
TEST_F(SheetLayout, RegisteredInClassOrder) {
  const th::RegisteredClass* c = host->Class("XLSheetZQV");
  ASSERT_NE(c, nullptr);
  // The order is checked from both sides: here the registered records against the full class list,
  // further down the members required here against the registered records.
  EXPECT_TRUE(InOrder(kAllProperties, c->properties));
  EXPECT_TRUE(InOrder(kAllMethods, Names(c->methods)));
  EXPECT_TRUE(InOrder(c->properties, {"GroupSummaryRight", "GroupSummaryBelow", "RightToLeft", "PrintRowCol",
                                      "VCenter", "HCenter", "DisplayGridlines", "PrintGridlines", "MarginLeft",
                                      "MarginRight", "MarginTop", "MarginBottom", "Paper", "Landscape", "PrintZoom",
                                      "Zoom", "Name", "Protect", "Hidden", "Footer", "Header", "FooterMargin",
                                      "HeaderMargin", "GetVerPageBreakCount", "GetHorPageBreakCount"}));
  EXPECT_TRUE(InOrder(Names(c->methods),
                      {"ColWidthPx", "RowHeightPx", "GetPrintRepeatRows", "GetPrintRepeatCols", "GetPrintArea",
                       "SetAutoFitArea", "AddrToRowCol", "RowColToAddr", "GetTopLeftView", "SetTopLeftView", "SetRow",
                       "SetCol", "GroupCols", "GroupRows", "SetPrintRepeatRows", "SetPrintRepeatCols", "SetPrintArea",
                       "SetPrintFit", "GetPrintFit", "RemoveRow", "RemoveCol", "InsertRow", "InsertCol", "RowHidden",
                       "ColHidden", "RowHeight", "ColWidth", "SetFooter", "SetHeader", "Split", "SetVerPageBreak",
                       "SetHorPageBreak", "GetVerPageBreak", "GetHorPageBreak", "ClearPrintRepeats",
                       "ClearPrintArea"}));
  // The sheet states come before the cell types (the scope constants, where registered, before them).
  auto at = std::find(c->constants.begin(), c->constants.end(), "CellTypeEmpty = 0");
  ASSERT_NE(at, c->constants.end());
  // Three entries are read backwards from the place found, so at least three have to stand before
  // it.
  ASSERT_GE(at - c->constants.begin(), 3);
  EXPECT_EQ(std::vector<std::string>(at - 3, at),
            (std::vector<std::string>{"SheetStateVisible = 0", "SheetStateHidden = 1", "SheetStateVeryHidden = 2"}));
  // The assigns forms have their setter; the properties their setter or none.
  for (uint32_t i = 0; i < c->definition->methodCount; ++i) {
    // Walks the raw definition, because the setter pointers being tested are fields of its
    // records.
    const MethodDefinition& m = c->definition->methods[i];
    const std::string d = m.declaration;
    // RowHidden and ColHidden are methods that can also be assigned to, so one record has to carry
    // both the reading function and a setter.
    if (d == "RowHidden(row as integer) as boolean" || d == "ColHidden(col as integer) as boolean") {
      EXPECT_NE(m.setter, nullptr) << d;
    }
  }
  for (uint32_t i = 0; i < c->definition->propertyCount; ++i) {
    const PropertyDefinition& p = c->definition->properties[i];
    const std::string n = p.name;
    for (const char* rw : {"RightToLeft", "Name", "Protect", "Hidden"})
      if (n == rw) {
        EXPECT_NE(p.setter, nullptr) << n;
      }
  }
}

using LayoutBothFormats = InBothFormats<SheetLayout>;

// Every setting these members make, saved to bytes and loaded into a new book, reads back.
TEST_P(LayoutBothFormats, SettingsSurviveSaveAndLoad) {
  HostObject s = sheet.get();
  th::Obj fmt = AddFormat(book.get());
  th::Obj other = AddSheet(book.get(), "Other");  // so that this one may be hidden
  // The opposite of the current value is written, so a setting that was lost and fell back to its
  // default cannot pass the check after loading.
  const bool rtl = !host->Get(s, "RightToLeft").Bool(), prot = !host->Get(s, "Protect").Bool();
  host->Set(s, "RightToLeft", rtl);
  host->Set(s, "Protect", prot);
  host->Set(s, "Hidden", 2);  // SheetStateVeryHidden
  th::Str name = S("Grüße ☃");
  host->Set(s, "Name", name);
  ASSERT_TRUE(Call(s, decl2::kSetRow, {3, 30.0, fmt, false}).Bool());
  // Covers columns 2 to 4, last one included. The checks below read columns 2, 3 and 4 to see the
  // start, the middle and the end.
  ASSERT_TRUE(Call(s, decl2::kSetCol, {2, 4, 20.0, fmt, false}).Bool());
  host->Assign(s, "RowHidden", {7}, true);
  host->Assign(s, "ColHidden", {9}, true);
  // The rows are grouped with the default, which collapses and so hides them, while the columns
  // pass false and stay visible.
  ASSERT_TRUE(Call(s, "GroupRows", {10, 12}).Bool());
  ASSERT_TRUE(Call(s, "GroupCols", {12, 13, false}).Bool());
  Call(s, "SetTopLeftView", {5, 6});
  Call(s, decl2::kSetAutoFitArea, {1, 1, 50, 6});
  ASSERT_TRUE(Call(s, decl::kWriteNumber, {30, 0, 1.0}).Bool());
  EXPECT_EQ(Raised(), "");

  th::Obj back = FirstSheetAfterSaveAndLoad();
  ASSERT_TRUE(back);
  // From here on s is the loaded sheet, so the reads below say nothing about the one that was
  // written.
  s = back.get();
  EXPECT_EQ(host->Get(s, "RightToLeft").Bool(), rtl);
  EXPECT_EQ(host->Get(s, "Protect").Bool(), prot);
  EXPECT_EQ(host->Get(s, "Hidden").Int(), 2);
  EXPECT_EQ(Utf8(host->Get(s, "Name")), "Grüße ☃");
  EXPECT_EQ(Call(s, "RowHeight", {3}).Double(), 30.0);
  // 30 points at 96 pixels to an inch of 72 points are 40 pixels.
  EXPECT_EQ(Call(s, "RowHeightPx", {3}).Int(), 40);
  EXPECT_EQ(Call(s, "RowHeight", {4}).Double(), 15.0) << "the default";
  EXPECT_EQ(Call(s, "ColWidth", {3}).Double(), 20.0);
  // 20 characters of 7 pixels each plus 5 pixels of padding make 145.
  EXPECT_EQ(Call(s, "ColWidthPx", {4}).Int(), 145);
  EXPECT_EQ(Call(s, "ColWidthPx", {9}).Int(), 0) << "hidden";
  // Rows 7, 10 and 12 must be hidden: the first by itself, the others as the ends of the collapsed
  // group. Row 3 was only given a height, and row 13 lies just past the group.
  for (int32_t r : {3, 7, 10, 12, 13}) EXPECT_EQ(Call(s, "RowHidden", {r}).Bool(), r != 3 && r != 13) << r;
  // Column 12 belongs to a group that was not collapsed, so of these three only column 9 is
  // hidden.
  for (int32_t c : {3, 9, 12}) EXPECT_EQ(Call(s, "ColHidden", {c}).Bool(), c == 9) << c;
  // The sheet has no member that returns a line's format or outline level, so the kit's test
  // export is asked. Its second argument is 1 for a row and 0 for a column, and an output that is
  // not wanted is passed as null.
  auto line = Kit<int32_t(XLAPI*)(SheetHandle, int32_t, int32_t, FormatHandle*, int32_t*)>("xlStandinLineW");
  FormatHandle rowFormat = nullptr, colFormat = nullptr;
  int32_t rowLevel = 0, colLevel = 0;
  // Row 11 is inside the group of 10 to 12, so the level is shown to cover the middle and not just
  // the two ends.
  ASSERT_TRUE(line(KitSheet(s), 1, 11, nullptr, &rowLevel) && line(KitSheet(s), 0, 12, nullptr, &colLevel));
  EXPECT_EQ(rowLevel, 1);
  EXPECT_EQ(colLevel, 1);
  ASSERT_TRUE(line(KitSheet(s), 1, 3, &rowFormat, nullptr) && line(KitSheet(s), 0, 2, &colFormat, nullptr));
  EXPECT_NE(rowFormat, nullptr);
  // The row and the column were given one format, and after loading they must still share one.
  EXPECT_EQ(rowFormat, colFormat);
  th::Slot row, col;
  Call(s, "GetTopLeftView", {row, col});
  EXPECT_EQ(std::make_pair(row.Int(), col.Int()), std::make_pair(5, 6));
  auto area = Kit<int32_t(XLAPI*)(SheetHandle, int32_t*, int32_t*, int32_t*, int32_t*)>("xlStandinAutoFitAreaW");
  int32_t a[4] = {};
  ASSERT_TRUE(area(KitSheet(s), &a[0], &a[1], &a[2], &a[3]));
  EXPECT_EQ(std::vector<int32_t>(a, a + 4), (std::vector<int32_t>{1, 1, 50, 6}));
  EXPECT_EQ(Raised(), "");
}

INSTANTIATE_TEST_SUITE_P(BothFormats, LayoutBothFormats, ::testing::Bool(), FormatName);

// Defaults as the declarations write them reach the kit as written.
TEST_F(SheetLayout, DefaultsArePassedAsWritten) {
  HostObject s = sheet.get();
  auto area = Kit<int32_t(XLAPI*)(SheetHandle, int32_t*, int32_t*, int32_t*, int32_t*)>("xlStandinAutoFitAreaW");
  int32_t a[4] = {};
  // Other values are set first. Without them, a second call that did nothing could not be told
  // from one that passed the defaults.
  Call(s, decl2::kSetAutoFitArea, {3, 3, 4, 4});
  Call(s, decl2::kSetAutoFitArea);
  ASSERT_TRUE(area(KitSheet(s), &a[0], &a[1], &a[2], &a[3]));
  EXPECT_EQ(std::vector<int32_t>(a, a + 4), (std::vector<int32_t>{0, 0, -1, -1}));

  ASSERT_TRUE(Call(s, "GroupRows", {1, 2}).Bool());
  ASSERT_TRUE(Call(s, "GroupCols", {1, 2}).Bool());
  // The group members were called without their last argument, so a hidden line shows that the
  // default collapses.
  EXPECT_TRUE(Call(s, "RowHidden", {2}).Bool()) << "collapsed by default";
  EXPECT_TRUE(Call(s, "ColHidden", {2}).Bool());

  th::Obj fmt = AddFormat(book.get());
  auto line = Kit<int32_t(XLAPI*)(SheetHandle, int32_t, int32_t, FormatHandle*, int32_t*)>("xlStandinLineW");
  // The row and columns first get a format and are hidden, then are set again without these
  // arguments. The defaults must take both away: nil clears the format and false shows the line
  // again.
  ASSERT_TRUE(Call(s, decl2::kSetRow, {5, 20.0, fmt, true}).Bool());
  ASSERT_TRUE(Call(s, decl2::kSetCol, {5, 6, 20.0, fmt, true}).Bool());
  ASSERT_TRUE(Call(s, decl2::kSetRow, {5, 21.0}).Bool());
  ASSERT_TRUE(Call(s, decl2::kSetCol, {5, 6, 22.0}).Bool());
  for (int32_t isRow : {1, 0}) {
    // Starts from a pointer that is not null, so the null expected below must have been written by
    // the call.
    FormatHandle f = reinterpret_cast<FormatHandle>(1);
    ASSERT_TRUE(line(KitSheet(s), isRow, 5, &f, nullptr));
    EXPECT_EQ(f, nullptr) << "no format";
  }
  EXPECT_FALSE(Call(s, "RowHidden", {5}).Bool());
  EXPECT_FALSE(Call(s, "ColHidden", {6}).Bool());
  EXPECT_EQ(Call(s, "ColWidth", {6}).Double(), 22.0);

  EXPECT_EQ(Utf8(Call(s, decl2::kRowColToAddr, {2, 1})), "B3");
  // Column 27 is the second one after the 26 single letters, hence AB.
  EXPECT_EQ(Utf8(Call(s, decl2::kRowColToAddr, {2, 27, false, false})), "$AB$3");
  EXPECT_EQ(Utf8(Call(s, decl2::kRowColToAddr, {2, 1, true, false})), "$B3");
  EXPECT_EQ(Raised(), "");
}

TEST_F(SheetLayout, AddrToRowColFillsItsFourOutputs) {
  // A refused address is expected to give 0 and false, the same as for nil or empty text. In
  // "AA$10" the row is 9, counted from 0, and the column 26, with only the row fixed.
  struct Case {
    const char* addr;
    int32_t row, col;
    bool rowRelative, colRelative;
  } cases[] = {
      {"B3", 2, 1, true, true},
      {"$C5", 4, 2, true, false},
      {"AA$10", 9, 26, false, true},
      {"$IV$65536", 65535, 255, false, false},
      {"IW1", 0, 0, false, false},  // past an XLS sheet's columns: the kit refuses, nothing written
      {"B0", 0, 0, false, false},
      {"", 0, 0, false, false},
      {nullptr, 0, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.addr ? c.addr : "nil");
    th::Str addr = c.addr ? S(c.addr) : th::Str();
    th::Slot row, col, rowRel, colRel;
    // The outputs start at values no case expects together, so the zeros of the refused addresses
    // show that the member cleared them and did not just leave them alone.
    row.SetInt(77), col.SetInt(77), rowRel.SetInt(1), colRel.SetInt(1);
    EXPECT_EQ(Call(sheet.get(), decl2::kAddrToRowCol, {addr, row, col, rowRel, colRel}).kind(),
              th::Value::Kind::Nothing);
    EXPECT_EQ(row.Int(), c.row);
    EXPECT_EQ(col.Int(), c.col);
    EXPECT_EQ(rowRel.Bool(), c.rowRelative);
    EXPECT_EQ(colRel.Bool(), c.colRelative);
  }
  EXPECT_EQ(Raised(), "");
}

TEST_F(SheetLayout, InsertAndRemoveMoveCellsByTheirArguments) {
  HostObject s = sheet.get();
  th::Str text = S("here");
  ASSERT_TRUE(Call(s, decl::kWriteString, {20, 5, text}).Bool());
  // Each step names the lines it inserts or removes, both ends included, and the place where the
  // text must be afterwards. The steps build on one another: row 20 becomes 22, then 21, and
  // column 5 becomes 8, then 7.
  struct Step {
    const char* member;
    int32_t first, last, row, col;
  } steps[] = {
      {"InsertRow", 0, 1, 22, 5}, {"RemoveRow", 0, 0, 21, 5}, {"InsertCol", 0, 2, 21, 8}, {"RemoveCol", 1, 1, 21, 7},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.member);
    ASSERT_TRUE(Call(s, st.member, {st.first, st.last}).Bool());
    EXPECT_EQ(Utf8(Call(s, decl::kReadString, {st.row, st.col})), "here");
  }
  EXPECT_FALSE(Call(s, "InsertRow", {5, 2}).Bool()) << "first after last";
  EXPECT_FALSE(Call(s, "RemoveCol", {-1, 0}).Bool());
  // 65531 new rows would move the text from row 21 to 65552, and the last row of an XLS sheet is
  // 65535.
  EXPECT_FALSE(Call(s, "InsertRow", {0, 65530}).Bool()) << "would push the cell past the end";
  // The three refused calls must not have moved anything, so the text is still where the last step
  // left it.
  EXPECT_EQ(Utf8(Call(s, decl::kReadString, {21, 7})), "here");
  EXPECT_EQ(Raised(), "");
}

// Names, states and visibility the kit refuses: setters and assigns forms return nothing and raise
// nothing; the members with a result give the kit's failure value.
TEST_F(SheetLayout, BadInputGivesTheKitsFailure) {
  HostObject s = sheet.get();
  // A slash is not allowed in a sheet name, and 32 characters are one more than the limit of 31.
  th::Str empty = S(""), bad = S("a/b"), tooLong = S(std::string(32, 'x'));
  for (Arg name : {Arg(empty), Arg(nullptr), Arg(bad), Arg(tooLong)}) {
    host->Set(s, "Name", name);
    EXPECT_NE(ErrorText(), "text is null") << "empty text, not a null pointer";
    EXPECT_NE(ErrorText(), "ok");
    EXPECT_EQ(Utf8(host->Get(s, "Name")), "Layout");
  }
  // The valid states run from 0 to 2. The sheet stays visible after each refused number.
  for (int32_t state : {3, -1, 0x7FFFFFFF}) {
    host->Set(s, "Hidden", state);
    EXPECT_EQ(host->Get(s, "Hidden").Int(), 0);
  }
  // One below the first row, one past the last, and the smallest integer. As columns these are out
  // of range too, so one list serves both directions.
  for (int32_t row : {-1, 65536, static_cast<int32_t>(0x80000000)}) {
    SCOPED_TRACE(row);
    host->Assign(s, "RowHidden", {row}, true);
    // The assignment gives no result, so the error text is the way to see that the kit refused it,
    // and for which reason.
    EXPECT_EQ(ErrorText(), "invalid row");
    host->Assign(s, "ColHidden", {row}, true);
    EXPECT_EQ(ErrorText(), "invalid column");
    EXPECT_FALSE(Call(s, "RowHidden", {row}).Bool());
    EXPECT_EQ(Call(s, "RowHeight", {row}).Double(), 0.0);
    EXPECT_EQ(Call(s, "ColWidth", {row}).Double(), 0.0);
    EXPECT_EQ(Call(s, "RowHeightPx", {row}).Int(), 0);
    EXPECT_EQ(Call(s, "ColWidthPx", {row}).Int(), 0);
    EXPECT_FALSE(Call(s, decl2::kSetRow, {row, 10.0}).Bool());
    EXPECT_FALSE(Call(s, decl2::kSetCol, {0, row, 10.0}).Bool());
    EXPECT_FALSE(Call(s, "GroupRows", {0, row}).Bool());
    EXPECT_TRUE(Call(s, decl2::kRowColToAddr, {row, 0}).IsNil());
    Call(s, "SetTopLeftView", {row, row});
    th::Slot r, c;
    Call(s, "GetTopLeftView", {r, c});
    // Both outputs must be 0, the view the sheet began with, since the call before was refused.
    EXPECT_EQ(r.Int() + c.Int(), 0) << "the view stays";
  }
  // Excel allows a row height of at most 409 points. The next two calls are refused for a negative
  // width and for a first column after the last.
  EXPECT_FALSE(Call(s, decl2::kSetRow, {0, 410.0}).Bool());
  EXPECT_FALSE(Call(s, decl2::kSetCol, {0, 0, -2.0}).Bool());
  EXPECT_FALSE(Call(s, "GroupCols", {3, 1}).Bool());
  th::Obj other = NewBook();
  th::Obj foreign = AddFormat(other.get());
  EXPECT_FALSE(Call(s, decl2::kSetRow, {0, 10.0, foreign}).Bool());
  EXPECT_EQ(Raised(), "RuntimeException: format belongs to another book");
  EXPECT_FALSE(Call(s, decl2::kSetCol, {0, 0, 10.0, foreign}).Bool());
  EXPECT_EQ(Raised(), "RuntimeException: format belongs to another book");
  // 15 is the default height, so neither the 410 points nor the 10 points with the foreign format
  // reached row 0.
  EXPECT_EQ(Call(s, "RowHeight", {0}).Double(), 15.0) << "the row keeps its height";
}

// A sheet whose Handle host code set to 0, and a kit without the member's own function: each
// member raises, gives its failure value, leaves its outputs 0 and calls nothing.
class LayoutRefusals : public SheetLayout {
 protected:
  // The slots belong to the fixture because the records returned by Members() hold pointers to
  // them, which have to stay valid after that function has ended.
  th::Slot row, col, rowRel, colRel;
  std::vector<SheetMember> Members() {
    HostString addr = Kept("C7");
    // A record gives the kind of access, the member, its arguments and the kit function it depends
    // on, then the integer outputs and the boolean outputs to be checked. RowHidden and ColHidden
    // appear twice because reading and assigning use different kit functions.
    return {
        {M::Getter, "RightToLeft", {}, "xlSheetRightToLeftW"},
        {M::Setter, "RightToLeft", {true}, "xlSheetSetRightToLeftW"},
        {M::Getter, "Name", {}, "xlSheetNameW"},
        {M::Setter, "Name", {addr}, "xlSheetSetNameW"},
        {M::Getter, "Protect", {}, "xlSheetProtectW"},
        {M::Setter, "Protect", {true}, "xlSheetSetProtectW"},
        {M::Getter, "Hidden", {}, "xlSheetHiddenW"},
        {M::Setter, "Hidden", {1}, "xlSheetSetHiddenW"},
        {M::Method, "ColWidthPx", {1}, "xlSheetColWidthPxW"},
        {M::Method, "RowHeightPx", {1}, "xlSheetRowHeightPxW"},
        {M::Method, decl2::kSetAutoFitArea, {}, "xlSheetSetAutoFitAreaW"},
        {M::Method, decl2::kAddrToRowCol, {addr, row, col, rowRel, colRel}, "xlSheetAddrToRowColW", {&row, &col},
         {&rowRel, &colRel}},
        {M::Method, decl2::kRowColToAddr, {1, 1}, "xlSheetRowColToAddrW"},
        {M::Method, "GetTopLeftView", {row, col}, "xlSheetGetTopLeftViewW", {&row, &col}},
        {M::Method, "SetTopLeftView", {1, 1}, "xlSheetSetTopLeftViewW"},
        {M::Method, decl2::kSetRow, {1, 20.0}, "xlSheetSetRowW"},
        {M::Method, decl2::kSetCol, {1, 2, 20.0}, "xlSheetSetColW"},
        {M::Method, "GroupCols", {1, 2}, "xlSheetGroupColsW"},
        {M::Method, "GroupRows", {1, 2}, "xlSheetGroupRowsW"},
        {M::Method, "RemoveRow", {1, 2}, "xlSheetRemoveRowW"},
        {M::Method, "RemoveCol", {1, 2}, "xlSheetRemoveColW"},
        {M::Method, "InsertRow", {1, 2}, "xlSheetInsertRowW"},
        {M::Method, "InsertCol", {1, 2}, "xlSheetInsertColW"},
        {M::Method, "RowHidden", {1}, "xlSheetRowHiddenW"},
        {M::Assigns, "RowHidden", {1, true}, "xlSheetSetRowHiddenW"},
        {M::Method, "ColHidden", {1}, "xlSheetColHiddenW"},
        {M::Assigns, "ColHidden", {1, true}, "xlSheetSetColHiddenW"},
        {M::Method, "RowHeight", {1}, "xlSheetRowHeightW"},
        {M::Method, "ColWidth", {1}, "xlSheetColWidthW"},
    };
  }
};

// Both tests take the whole table, so a member added to it is checked for a zero handle and for a
// missing kit function alike.
TEST_F(LayoutRefusals, HandleZero) { ExpectEachRefusesHandleZero(Members()); }
TEST_F(LayoutRefusals, MissingEntry) { ExpectEachNamesItsMissingEntry(Members()); }

}  // namespace
