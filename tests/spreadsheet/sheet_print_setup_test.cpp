// XLSheetZQV's page setup and printing members, driven as host code drives them.
#include <cmath>

#include "sheet_members_fixture.h"

namespace {

using th::Arg;
using M = SheetMember;

// The outputs alternate row and column, unlike the setter below, which takes both rows first. An
// area set with {2, 10, 1, 4} therefore reads back as {2, 1, 10, 4}.
constexpr const char* kGetPrintArea =
    "GetPrintArea(byref rowFirst as integer, byref colFirst as integer, byref rowLast as integer, byref colLast as "
    "integer) as boolean";
constexpr const char* kSetPrintArea =
    "SetPrintArea(rowFirst as integer, rowLast as integer, colFirst as integer, colLast as integer)";
constexpr const char* kSetHeader = "SetHeader(header as string, margin as double) as boolean";
constexpr const char* kSetFooter = "SetFooter(footer as string, margin as double) as boolean";
// Calls that pass only the position rely on the declared default of true and add a break; passing
// false removes the one at that position.
constexpr const char* kSetHorPageBreak = "SetHorPageBreak(row as integer, pageBreak as boolean = true) as boolean";
constexpr const char* kSetVerPageBreak = "SetVerPageBreak(row as integer, pageBreak as boolean = true) as boolean";

// The save and load test pairs these names by index with the values it wrote, so both of its loops
// must walk this one array in the same order.
const char* const kBooleanProperties[] = {"GroupSummaryRight", "GroupSummaryBelow", "PrintRowCol",   "VCenter",
                                          "HCenter",           "DisplayGridlines",  "PrintGridlines", "Landscape"};

// Adds one helper to the shared sheet fixture. It serves the plain tests, the tests run in both
// book formats and the refusal tests, so anything added here reaches all three.
class SheetPrintSetup : public SheetMembersTest {
 protected:
  // Reads the slots in the order given, so one vector comparison checks several byref outputs, and
  // a swapped pair fails as clearly as a wrong value.
  std::vector<int32_t> Ints(const std::vector<th::Slot*>& slots) {
    std::vector<int32_t> v;
    for (th::Slot* s : slots) v.push_back(s->Int());
    return v;
  }
};

TEST_F(SheetPrintSetup, PropertiesAndPaperConstantsAreRegisteredAsDeclared) {
  const th::RegisteredClass* c = host->Class("XLSheetZQV");
  ASSERT_NE(c, nullptr);
  // Type names are compared as exact text, so the lower-case "integer" of the two counts matters
  // as much as the capital in "Double".
  const std::vector<std::pair<std::string, std::string>> readOnly = {
      {"Footer", "String"},       {"Header", "String"},
      {"FooterMargin", "Double"}, {"HeaderMargin", "Double"},
      {"GetVerPageBreakCount", "integer"}, {"GetHorPageBreakCount", "integer"}};
  for (const auto& [name, type] : readOnly) {
    const PropertyDefinition* p = nullptr;
    for (uint32_t i = 0; i < c->definition->propertyCount; ++i)
      if (name == c->definition->properties[i].name) p = &c->definition->properties[i];
    // Stops the test when the name is not registered, because the next two checks dereference the
    // pointer.
    ASSERT_NE(p, nullptr) << name;
    EXPECT_EQ(std::string(p->type), type) << name;
    // A property without a setter function is what makes it read-only to host code.
    EXPECT_EQ(p->setter, nullptr) << name;
  }

  std::vector<std::string> papers;
  // The position in the list is the constant's value: "Default" is 0, "A4" is 9 and the last name,
  // "EnvelopeInvite", is 47. Inserting or reordering a name shifts every value after it.
  const char* first[] = {"Default", "Letter", "LetterSmall", "Tabloid", "Ledger", "Legal", "Statement", "Executive",
                         "A3", "A4", "A4Small", "A5", "B4", "B5", "Folio", "Quatro", "10X14", "10X17", "Note",
                         "Envelope9", "Envelope10", "Envelope11", "Envelope12", "Envelope14", "CSize", "DSize",
                         "ESize", "EnvelopeDL", "EnvelopeC5", "EnvelopeC3", "EnvelopeC4", "EnvelopeC6", "EnvelopeC65",
                         "EnvelopeB4", "EnvelopeB5", "EnvelopeB6", "Envelope", "EnvelopeMonarch", "USEnvelope",
                         "Fanfold", "GermanStdFanfold", "GermanLegalFanfold", "B4Iso", "JapanesePostcard", "9X11",
                         "10X11", "15X11", "EnvelopeInvite"};
  const char* second[] = {
      "USLetterExtra", "USLegalExtra", "USTabloidExtra", "A4Extra", "LetterTransverse", "A4Transverse",
      "LetterExtraTransverse", "Supera", "Superb", "USLetterPlus", "A4Plus", "A5Transverse", "B5Transverse", "A3Extra",
      "A5Extra", "B5Extra", "A2", "A3Transverse", "A3ExtraTransverse", "JapaneseDoublePostcard", "A6",
      "JapaneseEnvelopeKaku2", "JapaneseEnvelopeKaku3", "JapaneseEnvelopeChou3", "JapaneseEnvelopeChou4",
      "LetterRotated", "A3Rotated", "A4Rotated", "A5Rotated", "B4Rotated", "B5Rotated", "JapanesePostcardRotated",
      "DoubleJapanesePostcardRotated", "A6Rotated", "JapaneseEnvelopeKaku2Rotated", "JapaneseEnvelopeKaku3Rotated",
      "JapaneseEnvelopeChou3Rotated", "JapaneseEnvelopeChou4Rotated", "B6", "B6Rotated", "12X11",
      "JapaneseEnvelopeYou4", "JapaneseEnvelopeYou4Rotated", "Prc16K", "Prc32K", "Prc32KBig", "PrcEnvelope1",
      "PrcEnvelope2", "PrcEnvelope3", "PrcEnvelope4", "PrcEnvelope5", "PrcEnvelope6", "PrcEnvelope7", "PrcEnvelope8",
      "PrcEnvelope9", "PrcEnvelope10", "Prc16KRotated", "Prc32KRotated", "Prc32KbigRotated", "PrcEnvelope1Rotated",
      "PrcEnvelope2Rotated", "PrcEnvelope3Rotated", "PrcEnvelope4Rotated", "PrcEnvelope5Rotated",
      "PrcEnvelope6Rotated", "PrcEnvelope7Rotated", "PrcEnvelope8Rotated", "PrcEnvelope9Rotated",
      "PrcEnvelope10Rotated"};
  int value = 0;
  for (const char* n : first) papers.push_back("Paper" + std::string(n) + " = " + std::to_string(value++));
  // Numbering jumps from 47 to 50, so 48 and 49 have no constant. Zoom and paper checks further
  // down rely on the same gap: the kit refuses both numbers as a paper size.
  value = 50;
  for (const char* n : second) papers.push_back("Paper" + std::string(n) + " = " + std::to_string(value++));
  // The registered text ends in a space and the comparison is exact, so the expected text needs it
  // too. Index 48 is the first name of the second list, as the first list fills 0 to 47.
  papers[48] += " ";  // "PaperUSLetterExtra = 50 "
  // 48 names from the first list and 69 from the second, which ends at 118. This guards the fixed
  // offsets used below.
  ASSERT_EQ(papers.size(), 117u);

  // The paper sizes follow the error types at once.
  auto at = std::find(c->constants.begin(), c->constants.end(), "ErrorTypeNoError = &hFF");
  ASSERT_NE(at, c->constants.end());
  // The distance counts the anchor constant itself plus the 117 papers. With fewer entries, at +
  // 118 would lie past the end of the vector.
  ASSERT_GE(c->constants.end() - at, 118);
  EXPECT_EQ(std::vector<std::string>(at + 1, at + 118), papers);
  // Offset 49 from the anchor is papers[48], since the papers start at offset 1. The entry with
  // the trailing space is thus also checked against a literal, apart from the generated list.
  EXPECT_EQ(at[49], "PaperUSLetterExtra = 50 ");
  EXPECT_EQ(host->TakeDebugLines(), std::vector<std::string>{}) << "registration found nothing wrong";
}

using PrintBothFormats = InBothFormats<SheetPrintSetup>;

// Every print setting, saved to bytes and loaded into a new book, reads back.
TEST_P(PrintBothFormats, SettingsSurviveSaveAndLoad) {
  HostObject s = sheet.get();
  std::vector<bool> flipped;
  for (const char* p : kBooleanProperties) {
    // Each value is the opposite of what the new sheet reports, so a setting lost on the way shows
    // up as a mismatch instead of passing by equalling its default.
    flipped.push_back(!host->Get(s, p).Bool());
    // The cast turns the proxy object that vector<bool> returns into a plain bool before it
    // becomes an argument.
    host->Set(s, p, static_cast<bool>(flipped.back()));
  }
  const std::vector<std::pair<const char*, double>> margins = {
      {"MarginLeft", 1.25}, {"MarginRight", 1.5}, {"MarginTop", 0.5}, {"MarginBottom", 2.0}};
  for (const auto& [p, v] : margins) host->Set(s, p, v);
  // These values lie inside the ranges the kit accepts; 66 is the constant PaperA2.
  const std::vector<std::pair<const char*, int32_t>> ints = {{"Paper", 66}, {"PrintZoom", 75}, {"Zoom", 150}};
  for (const auto& [p, v] : ints) host->Set(s, p, v);
  // The snowman is outside ASCII, so the header also tests that text survives conversion in both
  // directions and the saved file.
  th::Str header = S("&LLinks ☃"), footer = S("Seite &P");
  ASSERT_TRUE(Call(s, kSetHeader, {header, 0.4}).Bool());
  ASSERT_TRUE(Call(s, kSetFooter, {footer, 0.6}).Bool());
  Call(s, "SetPrintRepeatRows", {1, 2});
  Call(s, "SetPrintRepeatCols", {0, 3});
  Call(s, kSetPrintArea, {2, 10, 1, 4});
  Call(s, "SetPrintFit", {2, 3});
  // The breaks go in as 9, then 5, on purpose: the reads by index below expect 5 first, which
  // shows that the list is ordered by row and not by time of insertion.
  for (int32_t r : {9, 5}) ASSERT_TRUE(Call(s, kSetHorPageBreak, {r}).Bool());
  ASSERT_TRUE(Call(s, kSetVerPageBreak, {3}).Bool());
  Call(s, "Split", {4, 2});
  EXPECT_EQ(Raised(), "");

  th::Obj back = FirstSheetAfterSaveAndLoad();
  ASSERT_TRUE(back);
  // From here on every call goes to the loaded sheet. The variable is only a plain reference, so
  // `back` has to stay alive until the end of the test.
  s = back.get();
  for (size_t i = 0; i < flipped.size(); ++i)
    EXPECT_EQ(host->Get(s, kBooleanProperties[i]).Bool(), flipped[i]) << kBooleanProperties[i];
  for (const auto& [p, v] : margins) EXPECT_EQ(host->Get(s, p).Double(), v) << p;
  for (const auto& [p, v] : ints) EXPECT_EQ(host->Get(s, p).Int(), v) << p;
  EXPECT_EQ(Utf8(host->Get(s, "Header")), "&LLinks ☃");
  EXPECT_EQ(Utf8(host->Get(s, "Footer")), "Seite &P");
  // 0.4 has no exact binary form, yet the check is for equality: the saved file must give back the
  // very same double, not a near one.
  EXPECT_EQ(host->Get(s, "HeaderMargin").Double(), 0.4);
  EXPECT_EQ(host->Get(s, "FooterMargin").Double(), 0.6);
  th::Slot a, b, c, d;
  EXPECT_TRUE(Call(s, "GetPrintRepeatRows", {a, b}).Bool());
  EXPECT_EQ(Ints({&a, &b}), (std::vector<int32_t>{1, 2}));
  EXPECT_TRUE(Call(s, "GetPrintRepeatCols", {a, b}).Bool());
  EXPECT_EQ(Ints({&a, &b}), (std::vector<int32_t>{0, 3}));
  EXPECT_TRUE(Call(s, kGetPrintArea, {a, b, c, d}).Bool());
  EXPECT_EQ(Ints({&a, &b, &c, &d}), (std::vector<int32_t>{2, 1, 10, 4})) << "rowFirst, colFirst, rowLast, colLast";
  EXPECT_TRUE(Call(s, "GetPrintFit", {a, b}).Bool());
  EXPECT_EQ(Ints({&a, &b}), (std::vector<int32_t>{2, 3}));
  EXPECT_EQ(host->Get(s, "GetHorPageBreakCount").Int(), 2);
  EXPECT_EQ(host->Get(s, "GetVerPageBreakCount").Int(), 1);
  EXPECT_EQ(Call(s, "GetHorPageBreak", {0}).Int(), 5);
  EXPECT_EQ(Call(s, "GetHorPageBreak", {1}).Int(), 9);
  EXPECT_EQ(Call(s, "GetVerPageBreak", {0}).Int(), 3);
  // The split position is read straight from the kit's own function, using the sheet's Handle
  // turned back into a kit pointer, so this check does not depend on another sheet member.
  auto splitInfo = Kit<int32_t(XLAPI*)(SheetHandle, int32_t*, int32_t*)>("xlSheetSplitInfoW");
  int32_t splitRow = 0, splitCol = 0;
  ASSERT_TRUE(splitInfo(KitSheet(s), &splitRow, &splitCol));
  EXPECT_EQ(std::make_pair(splitRow, splitCol), std::make_pair(4, 2));

  // Cleared, the getters give the kit's false and outputs that it did not write read 0.
  Call(s, "ClearPrintRepeats");
  Call(s, "ClearPrintArea");
  // Removes only the break at row 9. The one at row 5 remains, which is why the count below drops
  // from 2 to 1.
  ASSERT_TRUE(Call(s, kSetHorPageBreak, {9, false}).Bool());
  for (const char* m : {"GetPrintRepeatRows", "GetPrintRepeatCols"}) {
    // The slots still hold earlier results, so they are loaded with 77 first. A 0 afterwards can
    // then only come from the call itself.
    a.SetInt(77), b.SetInt(77);
    EXPECT_FALSE(Call(s, m, {a, b}).Bool()) << m;
    EXPECT_EQ(Ints({&a, &b}), (std::vector<int32_t>{0, 0})) << m;
  }
  for (th::Slot* o : {&a, &b, &c, &d}) o->SetInt(77);
  EXPECT_FALSE(Call(s, kGetPrintArea, {a, b, c, d}).Bool());
  EXPECT_EQ(Ints({&a, &b, &c, &d}), (std::vector<int32_t>{0, 0, 0, 0}));
  EXPECT_EQ(host->Get(s, "GetHorPageBreakCount").Int(), 1);
  EXPECT_EQ(Raised(), "");
}

// Bool() supplies false and true, which the fixture's SetUp turns into an XLS and an XLSX book;
// FormatName puts the format in the test name.
INSTANTIATE_TEST_SUITE_P(BothFormats, PrintBothFormats, ::testing::Bool(), FormatName);

TEST_F(SheetPrintSetup, HeaderAndFooterTextNeverNull) {
  HostObject s = sheet.get();
  EXPECT_TRUE(host->Get(s, "Header").IsNil()) << "the kit's empty text";
  th::Str empty = S("");
  // Host code can pass either no string at all or an empty one, and both must have the same
  // effect.
  for (Arg text : {Arg(nullptr), Arg(empty)}) {
    EXPECT_TRUE(Call(s, kSetHeader, {text, 0.5}).Bool()) << "empty text, not a null pointer";
    EXPECT_TRUE(Call(s, kSetFooter, {text, 0.25}).Bool());
    EXPECT_TRUE(host->Get(s, "Header").IsNil());
    EXPECT_TRUE(host->Get(s, "Footer").IsNil());
    // The two margins differ, so these reads show that each call really reached its own setting
    // and that header and footer were not mixed up.
    EXPECT_EQ(host->Get(s, "HeaderMargin").Double(), 0.5);
    EXPECT_EQ(host->Get(s, "FooterMargin").Double(), 0.25);
  }
  // One text is refused for its length of 256 characters. The other is short enough and is refused
  // only for its negative margin, and the footer must then stay empty.
  th::Str tooLong = S(std::string(256, 'h')), fine = S("fine");
  EXPECT_FALSE(Call(s, kSetHeader, {tooLong, 0.5}).Bool());
  EXPECT_FALSE(Call(s, kSetFooter, {fine, -1.0}).Bool());
  EXPECT_TRUE(host->Get(s, "Footer").IsNil());

  // A sheet the book deleted: the kit refuses its old handle and gives a null pointer.
  th::Obj gone = AddSheet(book.get(), "Gone");
  // The handle is taken before the delete and put back after it, so the getters pass the stale
  // value to the kit whatever the delete did to the object's Handle.
  const int32_t handle = HandleOf(gone.get());
  ASSERT_TRUE(Call(book.get(), "DelSheet", {1}).Bool());
  SetHandle(gone.get(), handle);
  EXPECT_TRUE(host->Get(gone.get(), "Header").IsNil());
  EXPECT_TRUE(host->Get(gone.get(), "Footer").IsNil());
  EXPECT_EQ(Raised(), "");
}

// Values no kit takes go to it unchanged: it refuses them and the setting stays.
TEST_F(SheetPrintSetup, BadInputGivesTheKitsFailure) {
  HostObject s = sheet.get();
  const int32_t huge = 0x7FFFFFFF, low = static_cast<int32_t>(0x80000000);
  // Each row lists refused values and the value a new sheet has, which must survive them. Many sit
  // right at a limit: zoom 9 and 401, and paper 119, one past the last constant.
  struct Case {
    const char* property;
    std::vector<int32_t> refused;
    int32_t stays;
  } cases[] = {
      {"Zoom", {9, 401, -1, 0, huge, low}, 100},
      {"PrintZoom", {9, 401, -100, huge}, 100},
      {"Paper", {48, 49, -1, 119, huge, low}, 0},
  };
  for (const Case& c : cases)
    for (int32_t v : c.refused) {
      SCOPED_TRACE(std::string(c.property) + " " + std::to_string(v));
      host->Set(s, c.property, v);
      EXPECT_EQ(ErrorText(), "invalid value");
      EXPECT_EQ(host->Get(s, c.property).Int(), c.stays);
    }
  for (double v : {-0.01, 49.5, 1e300, -1e300}) {
    host->Set(s, "MarginTop", v);
    EXPECT_EQ(host->Get(s, "MarginTop").Double(), 0.75) << v;
  }
  // NaN needs its own check because every ordered comparison with it is false, so a range test
  // written as "too small or too large" would let it through.
  host->Set(s, "MarginTop", std::nan(""));
  EXPECT_EQ(host->Get(s, "MarginTop").Double(), 0.75);

  th::Slot a, b, c, d;
  Call(s, "SetPrintFit", {-1, 2});
  EXPECT_FALSE(Call(s, "GetPrintFit", {a, b}).Bool());
  // The first area has its rows reversed, 5 to 2, and the second ends at a negative row. Neither
  // may be stored, so the getter still reports that there is no area.
  Call(s, kSetPrintArea, {5, 2, 0, 0});
  Call(s, kSetPrintArea, {0, low, 0, 0});
  EXPECT_FALSE(Call(s, kGetPrintArea, {a, b, c, d}).Bool());
  Call(s, "SetPrintRepeatRows", {3, 1});
  Call(s, "SetPrintRepeatCols", {-1, 1});
  EXPECT_FALSE(Call(s, "GetPrintRepeatRows", {a, b}).Bool());
  EXPECT_FALSE(Call(s, "GetPrintRepeatCols", {a, b}).Bool());
  EXPECT_FALSE(Call(s, kSetVerPageBreak, {-1}).Bool());
  // This is an XLS sheet, whose rows run from 0 to 65535, so 65536 is the first row beyond it.
  EXPECT_FALSE(Call(s, kSetHorPageBreak, {65536}).Bool());
  EXPECT_FALSE(Call(s, kSetHorPageBreak, {4, false}).Bool()) << "no break there";
  // Both the row and the column are out of range here; the message expected is the one about the
  // row.
  Call(s, "Split", {low, huge});
  EXPECT_EQ(ErrorText(), "invalid row");

  // One past the last break and other indexes no list has: the kit's answer, unchanged.
  ASSERT_TRUE(Call(s, kSetHorPageBreak, {7}).Bool());
  const int32_t count = host->Get(s, "GetHorPageBreakCount").Int();
  // The refused breaks above must have added nothing. With one break in the list, index 0 is valid
  // and the count itself, 1, is the first index past the end.
  ASSERT_EQ(count, 1);
  for (int32_t index : {count, -1, huge, low}) {
    EXPECT_EQ(Call(s, "GetHorPageBreak", {index}).Int(), -1) << index;
    EXPECT_EQ(Call(s, "GetVerPageBreak", {index}).Int(), -1) << index;
  }
  EXPECT_EQ(ErrorText(), "invalid page break index");
  EXPECT_EQ(Raised(), "");
}

// A sheet whose Handle host code set to 0, and a kit without the member's own function: each
// member raises, gives its failure value, leaves its outputs 0 and calls nothing.
class PrintRefusals : public SheetPrintSetup {
 protected:
  // The table holds these slots as arguments and as pointers, so they are fixture members that
  // outlive Members() and not locals in it.
  th::Slot a, b, c, d;
  // Builds one row per callable form: 21 getters, 15 setters and 17 methods. The arguments are
  // ordinary valid ones, so a refusal can only come from the zero Handle or the absent function. A
  // new member needs a row here to be covered by both tests below.
  std::vector<SheetMember> Members() {
    // The rows keep only a reference to the string, so the fixture has to own it until the test
    // ends.
    HostString text = Kept("text");
    std::vector<SheetMember> m;
    struct Property {
      const char* name;
      const char* getter;
      const char* setter;
      Arg value;
    } properties[] = {
        {"GroupSummaryRight", "xlSheetGroupSummaryRightW", "xlSheetSetGroupSummaryRightW", true},
        {"GroupSummaryBelow", "xlSheetGroupSummaryBelowW", "xlSheetSetGroupSummaryBelowW", true},
        {"PrintRowCol", "xlSheetPrintRowColW", "xlSheetSetPrintRowColW", true},
        {"VCenter", "xlSheetVCenterW", "xlSheetSetVCenterW", true},
        {"HCenter", "xlSheetHCenterW", "xlSheetSetHCenterW", true},
        {"DisplayGridlines", "xlSheetDisplayGridlinesW", "xlSheetSetDisplayGridlinesW", true},
        {"PrintGridlines", "xlSheetPrintGridlinesW", "xlSheetSetPrintGridlinesW", true},
        {"MarginLeft", "xlSheetMarginLeftW", "xlSheetSetMarginLeftW", 1.0},
        {"MarginRight", "xlSheetMarginRightW", "xlSheetSetMarginRightW", 1.0},
        {"MarginTop", "xlSheetMarginTopW", "xlSheetSetMarginTopW", 1.0},
        {"MarginBottom", "xlSheetMarginBottomW", "xlSheetSetMarginBottomW", 1.0},
        {"Paper", "xlSheetPaperW", "xlSheetSetPaperW", 9},
        {"Landscape", "xlSheetLandscapeW", "xlSheetSetLandscapeW", true},
        {"PrintZoom", "xlSheetPrintZoomW", "xlSheetSetPrintZoomW", 50},
        {"Zoom", "xlSheetZoomW", "xlSheetSetZoomW", 50},
        {"Footer", "xlSheetFooterW", nullptr, 0},
        {"Header", "xlSheetHeaderW", nullptr, 0},
        {"FooterMargin", "xlSheetFooterMarginW", nullptr, 0},
        {"HeaderMargin", "xlSheetHeaderMarginW", nullptr, 0},
        {"GetVerPageBreakCount", "xlSheetGetVerPageBreakSizeW", nullptr, 0},
        {"GetHorPageBreakCount", "xlSheetGetHorPageBreakSizeW", nullptr, 0},
    };
    for (const Property& p : properties) {
      m.push_back({M::Getter, p.name, {}, p.getter});
      // A null setter marks a read-only property, which gets just its getter row; the 0 given as
      // its value is never used.
      if (p.setter) m.push_back({M::Setter, p.name, {p.value}, p.setter});
    }
    // The last list names the slots that a call must reset to 0. Rows without byref parameters
    // leave it out and get the empty default.
    std::vector<SheetMember> methods = {
        {M::Method, "GetPrintRepeatRows", {a, b}, "xlSheetPrintRepeatRowsW", {&a, &b}},
        {M::Method, "GetPrintRepeatCols", {a, b}, "xlSheetPrintRepeatColsW", {&a, &b}},
        {M::Method, kGetPrintArea, {a, b, c, d}, "xlSheetPrintAreaW", {&a, &b, &c, &d}},
        {M::Method, "SetPrintRepeatRows", {1, 2}, "xlSheetSetPrintRepeatRowsW"},
        {M::Method, "SetPrintRepeatCols", {1, 2}, "xlSheetSetPrintRepeatColsW"},
        {M::Method, kSetPrintArea, {1, 2, 1, 2}, "xlSheetSetPrintAreaW"},
        {M::Method, "SetPrintFit", {1, 1}, "xlSheetSetPrintFitW"},
        {M::Method, "GetPrintFit", {a, b}, "xlSheetGetPrintFitW", {&a, &b}},
        {M::Method, kSetFooter, {text, 0.5}, "xlSheetSetFooterW"},
        {M::Method, kSetHeader, {text, 0.5}, "xlSheetSetHeaderW"},
        {M::Method, "Split", {1, 1}, "xlSheetSplitW"},
        {M::Method, kSetVerPageBreak, {1}, "xlSheetSetVerPageBreakW"},
        {M::Method, kSetHorPageBreak, {1, false}, "xlSheetSetHorPageBreakW"},
        {M::Method, "GetVerPageBreak", {0}, "xlSheetGetVerPageBreakW"},
        {M::Method, "GetHorPageBreak", {0}, "xlSheetGetHorPageBreakW"},
        {M::Method, "ClearPrintRepeats", {}, "xlSheetClearPrintRepeatsW"},
        {M::Method, "ClearPrintArea", {}, "xlSheetClearPrintAreaW"},
    };
    m.insert(m.end(), methods.begin(), methods.end());
    return m;
  }
};

TEST_F(PrintRefusals, HandleZero) { ExpectEachRefusesHandleZero(Members()); }
// The expected message is built from the row's entry name, for example "_xlSheetZoomW missing", so
// a wrong function name in the table fails here even though the zero Handle test would not notice
// it.
TEST_F(PrintRefusals, MissingEntry) { ExpectEachNamesItsMissingEntry(Members()); }

}  // namespace
