// The seven class records as the host receives them: their sizes, and the sheet's member order,
// which several files fill.
#include <string>
#include <vector>

#include "module_fixture.h"

namespace {

// Compares the records that the host lists for the registered classes with literal tables. The
// first test looks up six classes by name, checks member counts and faults, treats the book apart
// and then compares the registration order. The second test takes the sheet's record alone and
// compares its properties name by name, its methods after NameOf and Expand have brought both
// sides to plain names, and its constants as a sequence of prefixes. A member added, removed or
// moved in a record therefore needs its table here changed with it.
class ClassRecords : public ModuleTest {};

// A declaration's member name: what stands before its argument list or result.
std::string NameOf(const std::string& declaration) {
  // The cut falls at whichever of the three characters comes first, so "ReadDate(row as integer,
  // col as integer) as date" gives "ReadDate". A declaration with none of them, such as
  // "Constructor", comes back whole, because find_first_of then returns npos and substr takes
  // everything.
  return declaration.substr(0, declaration.find_first_of(" (="));
}

// Turns name and count pairs into a flat list: {"CopySheet", 2}, {"CopyRow", 1} becomes CopySheet,
// CopySheet, CopyRow. Overloads share one name once NameOf has cut them, so a count of 2 stands
// for two neighbouring overloads.
std::vector<std::string> Expand(std::initializer_list<std::pair<const char*, int>> runs) {
  std::vector<std::string> out;
  for (const auto& [name, n] : runs) out.insert(out.end(), n, name);
  return out;
}

TEST_F(ClassRecords, EveryClassHoldsItsCounts) {
  struct Counts {
    const char* name;
    // An overload counts as a method of its own: the sheet's 102 are 90 names, 12 of them declared
    // twice.
    size_t properties, methods, constants;
  } const expected[] = {
      {"XLFilterColumnZQV", 5, 9, 14}, {"XLAutoFilterZQV", 3, 8, 0}, {"XLFormatZQV", 26, 5, 86},
      {"XLFontZQV", 10, 1, 69},        {"XLSheetZQV", 37, 102, 181}, {"XLCopyOptionsZQV", 11, 1, 0},
  };
  for (const Counts& e : expected) {
    const th::RegisteredClass* c = host->Class(e.name);
    // A null record must end the test here, since the lines below dereference it; the count checks
    // use EXPECT so that one run reports each mismatch of a class.
    ASSERT_NE(c, nullptr) << e.name;
    EXPECT_EQ(c->properties.size(), e.properties) << e.name;
    EXPECT_EQ(c->methods.size(), e.methods) << e.name;
    EXPECT_EQ(c->constants.size(), e.constants) << e.name;
    // Comparing with an empty list, instead of testing empty(), makes a failure print the entries.
    EXPECT_EQ(c->faults, std::vector<std::string>{}) << e.name;
  }
  const th::RegisteredClass* book = host->Class("XLBookZQV");
  ASSERT_NE(book, nullptr);
  EXPECT_EQ(book->properties.size(), 8u);
  EXPECT_EQ(book->constants.size(), 12u);
  std::vector<std::string> order;
  for (const th::RegisteredClass& c : host->Classes()) order.push_back(c.name);
  // The whole list is compared, so an extra class fails as well as a moved one.
  EXPECT_EQ(order, (std::vector<std::string>{"XLFilterColumnZQV", "XLAutoFilterZQV", "XLFormatZQV", "XLFontZQV",
                                             "XLSheetZQV", "XLBookZQV", "XLCopyOptionsZQV"}));
}

TEST_F(ClassRecords, SheetMembersStandInTheirOrder) {
  const th::RegisteredClass* c = host->Class("XLSheetZQV");
  ASSERT_NE(c, nullptr);
  // Vector equality is sensitive to order: two swapped properties fail here though the count of 37
  // in the test above still holds.
  EXPECT_EQ(c->properties,
            (std::vector<std::string>{
                "Handle",        "Book",           "PictureCount",   "TableSize",         "FirstRow",
                "LastRow",       "FirstCol",       "LastCol",        "GroupSummaryRight", "GroupSummaryBelow",
                "RightToLeft",   "PrintRowCol",    "VCenter",        "HCenter",           "DisplayGridlines",
                "PrintGridlines", "MarginLeft",    "MarginRight",    "MarginTop",         "MarginBottom",
                "Paper",         "Landscape",      "PrintZoom",      "Zoom",              "Name",
                "Protect",       "Hidden",         "AutoFilter",     "HyperlinkSize",     "MergeSize",
                "Footer",        "Header",         "FooterMargin",   "HeaderMargin",      "GetVerPageBreakCount",
                "GetHorPageBreakCount", "NamedRangeCount"}));
  std::vector<std::string> methods;
  for (const std::string& d : c->methods) methods.push_back(NameOf(d));
  // Only names are compared, so the order of two overloads within a run does not show; a run split
  // by another method does.
  EXPECT_EQ(methods,
            Expand({{"ColWidthPx", 1},         {"RowHeightPx", 1},        {"AddDataValidationDouble", 2},
                    {"AddDataValidation", 2},  {"RemoveDataValidations", 1}, {"CopySheet", 2},
                    {"CopyRow", 1},            {"ApplyFilter", 1},        {"RemoveFilter", 1},
                    {"AddIgnoredError", 1},    {"SetProtectEx", 1},       {"SetTabRgbColor", 1},
                    {"SetTabColor", 1},        {"Table", 1},              {"WriteError", 1},
                    {"RemoveComment", 1},      {"WriteFormulaString", 1}, {"WriteFormulaBool", 1},
                    {"WriteFormulaNum", 1},    {"GetPrintRepeatRows", 1}, {"GetPrintRepeatCols", 1},
                    {"GetPrintArea", 1},       {"SetAutoFitArea", 1},     {"ReadDate", 2},
                    {"WriteDate", 1},          {"AddHyperlink", 1},       {"Hyperlink", 1},
                    {"DelHyperlink", 1},       {"Merge", 1},              {"SplitInfo", 1},
                    {"DelMergeByIndex", 1},    {"AddrToRowCol", 1},       {"RowColToAddr", 1},
                    {"GetTopLeftView", 1},     {"SetTopLeftView", 1},     {"GetPicture", 1},
                    {"GetMerge", 1},           {"SetMerge", 1},           {"DelMerge", 1},
                    {"SetPicture", 2},         {"SetRow", 1},             {"SetCol", 1},
                    {"GroupCols", 1},          {"GroupRows", 1},          {"GetNamedRange", 2},
                    {"SetNamedRange", 1},      {"DelNamedRange", 1},      {"NamedRange", 2},
                    {"SetPrintRepeatRows", 1}, {"SetPrintRepeatCols", 1}, {"SetPrintArea", 1},
                    {"SetPrintFit", 1},        {"GetPrintFit", 1},        {"RemoveRow", 1},
                    {"RemoveCol", 1},          {"InsertRow", 1},          {"InsertCol", 1},
                    {"CopyCell", 1},           {"WriteComment", 1},       {"ReadComment", 1},
                    {"ReadFormula", 2},        {"WriteFormula", 1},       {"ReadBlank", 2},
                    {"WriteBlank", 1},         {"ReadBoolean", 2},        {"WriteBoolean", 1},
                    {"ReadNumber", 2},         {"WriteNumber", 1},        {"ReadString", 2},
                    {"WriteString", 1},        {"RowHidden", 1},          {"ColHidden", 1},
                    {"RowHeight", 1},          {"ColWidth", 1},           {"SetFooter", 1},
                    {"SetHeader", 1},          {"Split", 1},              {"SetVerPageBreak", 1},
                    {"SetHorPageBreak", 1},    {"GetVerPageBreak", 1},    {"GetHorPageBreak", 1},
                    {"ClearPrintRepeats", 1},  {"ClearPrintArea", 1},     {"Clear", 1},
                    {"ReadError", 1},          {"IsDate", 1},             {"IsFormula", 1},
                    {"CellType", 1},           {"Constructor", 1},        {"CellFormat", 1}}));
  // The constant runs, in list order.
  std::vector<std::string> runs;
  // Collapses neighbouring constants with the same prefix into one entry, whatever the length of
  // the run. A prefix that turns up again after another one is pushed a second time and breaks the
  // comparison.
  for (const std::string& k : c->constants) {
    std::string run;
    // No listed prefix begins another, so at most one matches and the loop needs no break. A
    // constant that matches none leaves `run` empty, which adds an "" entry and fails the test.
    for (const char* prefix : {"Scope", "SheetState", "CellType", "ErrorType", "Paper", "IgnoreError", "Protect",
                               "Validation"})
      if (k.rfind(prefix, 0) == 0) run = prefix;
    // The empty() test must stand first, because back() on an empty vector is undefined.
    if (runs.empty() || runs.back() != run) runs.push_back(run);
  }
  EXPECT_EQ(runs, (std::vector<std::string>{"Scope", "SheetState", "CellType", "ErrorType", "Paper", "IgnoreError",
                                            "Protect", "Validation"}));
}

}  // namespace
