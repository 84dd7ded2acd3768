// XLSheetZQV's members for merges, pictures, names, hyperlinks, tables, validations, ignored errors,
// the tab colour and protection, driven as host code drives them. Most tests run on the full kit
// DLL, so that they can look at what the kit keeps but reads back through no function of its own.
#include <algorithm>

#include "contents_fixture.h"
#include "standin_fixtures.h"

namespace decl {
// SetPicture, NamedRange, GetNamedRange and the AddDataValidation pair have overloads, so tests
// pick one by its full declaration, while other members go by bare name. The registration test
// compares these strings whole, so a changed space, letter case or default value must be changed
// here too.
constexpr const char* kValidation =
    "AddDataValidation(type as Integer, op as integer, rowFirst as integer, colFirst as integer, rowLast as integer, "
    "colLast as integer, value1 as String, value2 as String)";
// allowBlank has no default, which is what separates this form from the short one. Arguments after
// it may be left off a call, and ValidationDefaultsAndNilValues pins what the kit then gets.
constexpr const char* kValidationEx =
    "AddDataValidation(type as Integer, op as integer, rowFirst as integer, colFirst as integer, rowLast as integer, "
    "colLast as integer, value1 as String, value2 as String, allowBlank as Boolean, hideDropDown as Boolean = false, "
    "showInputMessage as Boolean = true, showErrorMessage as Boolean = true, promptTitle as String = \"\", prompt as "
    "String = \"\", errorTitle as string = \"\", error as string = \"\", errorStyle as integer = 0)";
constexpr const char* kValidationDouble =
    "AddDataValidationDouble(type as Integer, op as integer, rowFirst as integer, colFirst as integer, rowLast as "
    "integer, colLast as integer, value1 as Double, value2 as Double)";
constexpr const char* kValidationDoubleEx =
    "AddDataValidationDouble(type as Integer, op as integer, rowFirst as integer, colFirst as integer, rowLast as "
    "integer, colLast as integer, value1 as Double, value2 as Double, allowBlank as Boolean, hideDropDown as Boolean "
    "= false, showInputMessage as Boolean = true, showErrorMessage as Boolean = true, promptTitle as String = \"\", "
    "prompt as String = \"\", errorTitle as string = \"\", error as string = \"\", errorStyle as integer = 0)";
// The outputs run rowFirst, rowLast, colFirst, colLast, whereas validations take rowFirst,
// colFirst, rowLast, colLast. ScopeID is passed by value between the outputs, and Hidden is an
// Integer here but a Boolean in NamedRange.
constexpr const char* kGetNamedRange =
    "GetNamedRange(name as string, byref rowFirst as integer, byref rowLast as integer, byref colFirst as integer, "
    "byref colLast as integer, ScopeID as integer, byref Hidden as integer) as boolean";
constexpr const char* kGetNamedRangeAny =
    "GetNamedRange(name as string, byref rowFirst as integer, byref rowLast as integer, byref colFirst as integer, "
    "byref colLast as integer) as boolean";
constexpr const char* kNamedRange =
    "NamedRange(index as integer, byref rowFirst as integer, byref rowLast as integer, byref ColFirst as integer, "
    "byref ColLast as integer) as string";
constexpr const char* kNamedRangeScope =
    "NamedRange(index as integer, byref rowFirst as integer, byref rowLast as integer, byref ColFirst as integer, "
    "byref ColLast as integer, byref scopeId as integer, byref Hidden as Boolean) as string";
// The two SetPicture forms part at the fourth argument: one Double as scale here, two Integers as
// width and height in the other. Offsets and pos follow in both and may be left off.
constexpr const char* kPictureByScale =
    "SetPicture(row as integer, col as integer, PictureID as integer, scale as double = 1.0, OffsetX as integer = 0, "
    "OffsetY as integer = 0, pos as Integer = 0)";
constexpr const char* kPictureBySize =
    "SetPicture(row as integer, col as integer, PictureID as integer, width as integer, height as integer, OffsetX as "
    "integer = 0, OffsetY as integer = 0, pos as Integer = 0)";
}  // namespace decl

namespace {

using th::Arg;

using DescribeFn = const XLChar*(XLAPI*)(SheetHandle);

// A PNG header of 2 x 3 pixels: enough for the kit to know its type and size.
const std::string kPng("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x02\0\0\0\x03", 24);

// Fixture for the tests below. It adds output variables to pass byref and a way to read the kit's
// own record of a sheet, for settings such as validations and protection that the tests check
// through that record.
class SheetStructure : public ContentsTest {
 protected:
  // Byref Integer variables, each holding `start`.
  struct Outs {
    // Eight slots, because GetPicture fills eight outputs, the largest number among the members
    // called here.
    th::Slot v[8];
    // A start value other than 0 lets a test tell an output that was reset to 0 from one that was
    // left alone.
    explicit Outs(int32_t start = 0) {
      for (th::Slot& s : v) s.SetInt(start);
    }
    // Reads back the first n outputs in argument order; n may be at most 8, the size of v.
    std::vector<int32_t> Ints(int n) const {
      std::vector<int32_t> out;
      for (int i = 0; i < n; ++i) out.push_back(v[i].Int());
      return out;
    }
  };
  // The step through uint32_t keeps a handle with its top bit set from being sign-extended on a
  // 64-bit build: -2147483648 becomes 0x80000000, not 0xFFFFFFFF80000000.
  static SheetHandle KitSheet(int32_t handle) {
    return reinterpret_cast<SheetHandle>(static_cast<uintptr_t>(uint32_t(handle)));
  }
  // What the kit keeps of a sheet's validations, ignored errors, tab colour and protection.
  std::string Described(HostObject sheet) {
    // The description comes straight from the kit DLL and bypasses the module, so a member that
    // passes its arguments in the wrong order shows up here. A null result gives an empty string.
    const XLChar* text = Kit<DescribeFn>("xlStandinDescribeSheetW")(KitSheet(HandleOf(sheet)));
    std::string out;
    // Each UTF-16 unit is cut down to one char, which is exact for ASCII only. Texts that a test
    // expects to see in the description therefore have to be plain ASCII.
    for (; text && *text; ++text) out += static_cast<char>(*text);
    return out;
  }
  std::vector<std::string> Members(const char* className) { return host->Class(className)->methods; }
};

TEST_F(SheetStructure, MembersAndConstantsAreRegisteredInTheirOrder) {
  const th::RegisteredClass* c = host->Class("XLSheetZQV");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->faults, std::vector<std::string>{});
  // Relative order is what counts: other members may stand between these, but none of them may
  // change places. Overloads are listed by full declaration, since a bare name would find
  // whichever overload comes first.
  const std::vector<std::string> mine = {decl::kValidationDoubleEx,
                                         decl::kValidationDouble,
                                         decl::kValidationEx,
                                         decl::kValidation,
                                         "RemoveDataValidations",
                                         "ApplyFilter",
                                         "RemoveFilter",
                                         "AddIgnoredError",
                                         "SetProtectEx",
                                         "SetTabRgbColor",
                                         "SetTabColor",
                                         "Table",
                                         "AddHyperlink",
                                         "Hyperlink",
                                         "DelHyperlink",
                                         "Merge",
                                         "SplitInfo",
                                         "DelMergeByIndex",
                                         "GetPicture",
                                         "GetMerge",
                                         "SetMerge",
                                         "DelMerge",
                                         decl::kPictureByScale,
                                         decl::kPictureBySize,
                                         decl::kGetNamedRange,
                                         decl::kGetNamedRangeAny,
                                         "SetNamedRange",
                                         "DelNamedRange",
                                         decl::kNamedRange,
                                         decl::kNamedRangeScope};
  size_t last = 0;
  for (const std::string& m : mine) {
    // The added "(" keeps a name from matching a longer one: "DelMerge" finds "DelMerge(..." and
    // passes over "DelMergeByIndex(...". The plain comparison serves the full declarations and
    // names registered without a parameter list.
    auto at = std::find_if(c->methods.begin(), c->methods.end(),
                           [&](const std::string& d) { return d == m || d.rfind(m + "(", 0) == 0; });
    // Stops the test here, because a member that was not found has no position to compare.
    ASSERT_NE(at, c->methods.end()) << m;
    EXPECT_GE(size_t(at - c->methods.begin()), last) << m << " out of order";
    last = size_t(at - c->methods.begin());
  }
  // 47 is the two scope constants at the front plus the 45 checked from the end. The assertion
  // also protects the iterator arithmetic below, which needs at least 45 entries.
  ASSERT_GE(c->constants.size(), 47u);
  EXPECT_EQ(c->constants[0], "ScopeUndefined = -2");
  EXPECT_EQ(c->constants[1], "ScopeWorkbook = -1");
  // Counting from the end makes the block independent of how many constants come before it. The
  // checks pin the ends of three runs: 0 to 8 for ignored errors, 9 to 25 for protection and 26 to
  // 44 for validation. A constant added inside the block pushes IgnoreErrorNoError out of
  // tail.front().
  const std::vector<std::string> tail(c->constants.end() - 45, c->constants.end());
  EXPECT_EQ(tail.front(), "IgnoreErrorNoError = 0");
  EXPECT_EQ(tail[8], "IgnoreErrorDataValidation = 128");
  EXPECT_EQ(tail[9], "ProtectDefault = -1");
  EXPECT_EQ(tail[25], "ProtectSelUnlockedCells = 16384");
  EXPECT_EQ(tail[26], "ValidationTypeNone = 0");
  EXPECT_EQ(tail.back(), "ValidationErrstyleInformation = 2");
}

// The parameter is the book's xml flag, true for Xlsx and false for Xls. The expected values are
// the same for both, so whatever is added to this test has to survive in either format.
class StructureRoundTrip : public SheetStructure, public ::testing::WithParamInterface<bool> {};

// Everything the members put on a sheet, saved to bytes, loaded into a new book and read back.
TEST_P(StructureRoundTrip, SurvivesSaveAndLoad) {
  // The kit is bound before the first object is made, because objects hold handles that belong to
  // the kit that created them.
  Bind(ZQV_KIT_FULL);
  const bool xml = GetParam();
  th::Obj written = NewBook(xml);
  // "Other" gets index 1, the scope given to the name "Here" further down.
  th::Obj s = AddSheet(written.get(), "S"), other = AddSheet(written.get(), "Other");
  // The picture is binary data, so the String is made with an unknown encoding. As the book's
  // first picture it gets id 0, which both SetPicture calls use.
  th::Str png = host->NewString(kPng, kREALTextEncodingUnknown);
  ASSERT_EQ(Call(written.get(), "AddPictureData", {png}).Int(), 0);
  HostObject sh = s.get();
  th::Str wb = S("Everywhere"), local = S("Here"), link = S("https://example.com/ä"), one = S("1"), ten = S("10");
  th::Str title = S("Title"), prompt = S("Prompt"), errTitle = S("Oops"), err = S("Too big"), pw = S("s3cret");
  // Merges take first row, last row, first column, last column: this one covers rows 0 to 1 and
  // columns 0 to 2. The second covers rows 5 to 6 of column 5.
  ASSERT_TRUE(Call(sh, "SetMerge", {0, 1, 0, 2}).Bool());
  ASSERT_TRUE(Call(sh, "SetMerge", {5, 6, 5, 5}).Bool());
  ASSERT_TRUE(Call(sh, "SetNamedRange", {wb, 0, 3, 1, 2}).Bool()) << "scope -2: the workbook";
  ASSERT_TRUE(Call(sh, "SetNamedRange", {local, 4, 4, 0, 0, 1}).Bool()) << "scope of the second sheet";
  Call(sh, "AddHyperlink", {link, 2, 3, 4, 5});
  // The hidden flag and the table are put in through the kit's own functions, so that NamedRange,
  // GetNamedRange and Table have something to read back.
  ASSERT_EQ(Kit<decltype(&xlStandinSetNamedRangeHiddenW)>("xlStandinSetNamedRangeHiddenW")(KitSheet(HandleOf(sh)),
                                                                                           u"Here", 1, 1),
            1);
  ASSERT_EQ(
      Kit<decltype(&xlStandinAddTableW)>("xlStandinAddTableW")(KitSheet(HandleOf(sh)), u"Sales", 10, 20, 0, 3, 1, 0),
      1);
  Call(sh, decl::kValidation, {1, 0, 0, 0, 9, 2, one, ten});  // ValidationTypeWhole, ValidationOpBetween
  // All optional arguments differ from their defaults here, so one that is dropped or swapped on
  // its way to the kit changes the description: the two message flags are false instead of true,
  // and the style is 1 instead of 0.
  Call(sh, decl::kValidationEx,
       {3, 2, 1, 1, 1, 1, one, ten, true, true, false, false, title, prompt, errTitle, err, 1});
  Call(sh, decl::kValidationDouble, {2, 6, 3, 0, 4, 0, 1.5, 0.0});
  // allowBlank is false, while the short form above reaches the kit as true. The two lines in the
  // description differ in that flag: "1.5 0 1" against "0.25 0.75 0".
  Call(sh, decl::kValidationDoubleEx, {2, 0, 20, 1, 30, 1, 0.25, 0.75, false});
  Call(sh, "AddIgnoredError", {0, 1, 5, 3, 4});  // rows 0 to 5, columns 1 to 3, IgnoreErrorNumberStoredAsText
  Call(sh, "SetTabRgbColor", {255, 128, 0});
  Call(sh, "SetProtectEx", {true, pw, 4096});
  Call(sh, decl::kPictureByScale, {8, 1, 0, 2.0, 3, 4, 1});
  Call(sh, decl::kPictureBySize, {12, 2, 0, 50, 40});
  Call(other.get(), "SetTabColor", {10});
  EXPECT_EQ(Raised(), "");
  // Taken before saving and compared with the loaded sheet's description, which covers the
  // settings that have no reading member in this test.
  const std::string described = Described(sh);

  th::Slot bytes;
  // SaveRaw fills the slot with the file's bytes, and the same String is then loaded into a fresh
  // book created with the same xml flag.
  ASSERT_TRUE(Call(written.get(), decl::kSaveRaw, {bytes}).Bool());
  th::Obj loaded = NewBook(xml);
  ASSERT_TRUE(Call(loaded.get(), decl::kLoadRaw, {bytes.StringRef()}).Bool());
  th::Obj back = CallObject(loaded.get(), "Sheet", {0});
  // From here on sh means the loaded sheet. It is a plain reference, so back has to stay alive
  // until the last use of sh.
  sh = back.get();

  EXPECT_EQ(host->Get(sh, "MergeSize").Int(), 2);
  // No expected output below is -7, so a value that a member fails to write cannot pass by chance.
  Outs o(-7);
  EXPECT_TRUE(Call(sh, "Merge", {1, o.v[0], o.v[1], o.v[2], o.v[3]}).Bool());
  EXPECT_EQ(o.Ints(4), (std::vector<int32_t>{5, 6, 5, 5}));
  // GetMerge looks up by cell, not by index: row 1, column 1 lies inside the first merge without
  // being its top left corner.
  EXPECT_TRUE(Call(sh, "GetMerge", {1, 1, o.v[0], o.v[1], o.v[2], o.v[3]}).Bool());
  EXPECT_EQ(o.Ints(4), (std::vector<int32_t>{0, 1, 0, 2}));

  EXPECT_EQ(host->Get(sh, "NamedRangeCount").Int(), 2);
  th::Slot hidden;
  EXPECT_EQ(Utf8(Call(sh, decl::kNamedRangeScope, {0, o.v[0], o.v[1], o.v[2], o.v[3], o.v[4], hidden})), "Everywhere");
  // The last value is the scope. The name was set with the default -2, ScopeUndefined, and reads
  // back as -1, ScopeWorkbook.
  EXPECT_EQ(o.Ints(5), (std::vector<int32_t>{0, 3, 1, 2, -1}));
  EXPECT_FALSE(hidden.Bool());
  EXPECT_EQ(Utf8(Call(sh, decl::kNamedRangeScope, {1, o.v[0], o.v[1], o.v[2], o.v[3], o.v[4], hidden})), "Here");
  EXPECT_EQ(o.Ints(5), (std::vector<int32_t>{4, 4, 0, 0, 1}));
  EXPECT_TRUE(hidden.Bool());
  EXPECT_EQ(Utf8(Call(sh, decl::kNamedRange, {1, o.v[0], o.v[1], o.v[2], o.v[3]})), "Here");
  EXPECT_EQ(o.Ints(4), (std::vector<int32_t>{4, 4, 0, 0}));
  // The argument after the four outputs is the scope to search, passed by value: 1 finds "Here",
  // and -1 in the next call does not, as the name belongs to the second sheet.
  EXPECT_TRUE(Call(sh, decl::kGetNamedRange, {local, o.v[0], o.v[1], o.v[2], o.v[3], 1, o.v[4]}).Bool());
  EXPECT_EQ(o.v[4].Int(), 1) << "hidden";
  EXPECT_FALSE(Call(sh, decl::kGetNamedRange, {local, o.v[0], o.v[1], o.v[2], o.v[3], -1, o.v[4]}).Bool())
      << "not in the workbook's scope";
  EXPECT_TRUE(Call(sh, decl::kGetNamedRangeAny, {wb, o.v[0], o.v[1], o.v[2], o.v[3]}).Bool());
  EXPECT_EQ(o.Ints(4), (std::vector<int32_t>{0, 3, 1, 2}));

  EXPECT_EQ(host->Get(sh, "HyperlinkSize").Int(), 1);
  EXPECT_EQ(Utf8(Call(sh, "Hyperlink", {0, o.v[0], o.v[1], o.v[2], o.v[3]})), "https://example.com/ä");
  EXPECT_EQ(o.Ints(4), (std::vector<int32_t>{2, 3, 4, 5}));

  EXPECT_EQ(host->Get(sh, "TableSize").Int(), 1);
  EXPECT_EQ(Utf8(Call(sh, "Table", {0, o.v[0], o.v[1], o.v[2], o.v[3], o.v[4], o.v[5]})), "Sales");
  EXPECT_EQ(o.Ints(6), (std::vector<int32_t>{10, 20, 0, 3, 1, 0})) << "one header row, no totals row";

  EXPECT_EQ(host->Get(sh, "PictureCount").Int(), 2);
  EXPECT_EQ(Call(sh, "GetPicture", {0, o.v[0], o.v[1], o.v[2], o.v[3], o.v[4], o.v[5], o.v[6], o.v[7]}).Int(), 0);
  // The order is top row, left column, bottom row, right column, width, height and the two
  // offsets. The scale of 2.0 turns 2 x 3 into 4 x 6, and the small picture ends in the cell it
  // starts in.
  EXPECT_EQ(o.Ints(8), (std::vector<int32_t>{8, 1, 8, 1, 4, 6, 3, 4})) << "by scale: twice 2 x 3 pixels";
  EXPECT_EQ(Call(sh, "GetPicture", {1, o.v[0], o.v[1], o.v[2], o.v[3], o.v[4], o.v[5], o.v[6], o.v[7]}).Int(), 0);
  // With a height of 40 the picture starts in row 12 and ends in row 14. The offsets were left off
  // the call and read back as 0.
  EXPECT_EQ(o.Ints(8), (std::vector<int32_t>{12, 2, 14, 2, 50, 40, 0, 0})) << "by size";

  EXPECT_EQ(Described(sh), described);
  // The kit got rows 0 to 9 and columns 0 to 2 for AddDataValidation(..., 0, 0, 9, 2, ...).
  const size_t protect = described.find("protect ");
  ASSERT_NE(protect, std::string::npos);
  // Equality with the saved sheet would also hold if both were wrong in the same way, so the
  // content is spelled out. Ranges read first row, last row, first column, last column. The colour
  // 255, 128, 0 is FF, 80, 00 in the lower three bytes of the tab value.
  EXPECT_EQ(described.substr(0, protect),
            "validation 1 0 0 9 0 2 '1' '10' 1 0 1 1 - - - - 0\n"
            "validation 3 2 1 1 1 1 '1' '10' 1 1 0 0 'Title' 'Prompt' 'Oops' 'Too big' 1\n"
            "validation 2 6 3 4 0 0 1.5 0 1 0 1 1 - - - - 0\n"
            "validation 2 0 20 30 1 1 0.25 0.75 0 0 1 1 - - - - 0\n"
            "ignored 0 5 1 3 4\n"
            "tab " +
                std::to_string(0x01FF8000) + "\n");
  const std::string protection = described.substr(protect);
  EXPECT_EQ(protection.rfind("protect 1 ", 0), 0u) << protection;
  // Six characters are the length of " 4096" with its line end. Together with the check of the
  // start, this leaves just the hash in the middle unchecked.
  EXPECT_EQ(protection.substr(protection.size() - 6), " 4096\n") << protection;
  EXPECT_NE(protection, "protect 1 0 4096\n") << "a password was given";
  th::Obj otherBack = CallObject(loaded.get(), "Sheet", {1});
  // A sheet without protection still has a protect line, and the colour set by index stays a plain
  // 10, unlike the one set from red, green and blue.
  EXPECT_EQ(Described(otherBack.get()), "tab 10\nprotect 0 0 -1\n");
  EXPECT_EQ(Raised(), "");
}

INSTANTIATE_TEST_SUITE_P(BothFormats, StructureRoundTrip, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Xlsx" : "Xls"; });

// The password reaches the kit, which keeps only its hash, and never the debug log.
TEST_F(SheetStructure, ThePasswordGoesOnlyToTheKit) {
  Bind(ZQV_KIT_FULL);
  th::Obj book = NewBook();
  th::Obj viaModule = AddSheet(book.get(), "A"), direct = AddSheet(book.get(), "B"),
          defaults = AddSheet(book.get(), "C");
  th::Str pw = S("p4ssw0rd-Zq");
  // Debug output is on just for the two module calls, and the lines are taken before it is
  // switched off again.
  Debugging(true);
  Call(viaModule.get(), "SetProtectEx", {true, pw, 5});
  Call(defaults.get(), "SetProtectEx");
  for (const std::string& line : host->TakeDebugLines()) EXPECT_EQ(line.find("p4ssw0rd"), std::string::npos) << line;
  Debugging(false);
  // The same password and options go to the kit without the module in between. Equal descriptions
  // then mean an equal hash, so the module handed the text over unchanged.
  Kit<LibxlFn_xlSheetSetProtectExW>("xlSheetSetProtectExW")(KitSheet(HandleOf(direct.get())), 1, u"p4ssw0rd-Zq", 5);
  EXPECT_EQ(Described(viaModule.get()), Described(direct.get()));
  // An empty password shows as 0, as the third sheet proves, so this rules out that both sheets
  // were protected with no password at all.
  EXPECT_NE(Described(viaModule.get()), "protect 1 0 5\n");
  EXPECT_EQ(Described(defaults.get()), "protect 1 0 -1\n") << "protect 1, empty password, -1";
  EXPECT_EQ(Raised(), "");
}

// Long forms with their defaults: no texts (null pointers), hideDropDown 0, show both messages,
// style 0; an empty value still reaches the kit as empty text.
TEST_F(SheetStructure, ValidationDefaultsAndNilValues) {
  Bind(ZQV_KIT_FULL);
  th::Obj book = NewBook();
  th::Obj sheet = AddSheet(book.get(), "V");
  th::Str empty = S(""), x = S("x");
  Call(sheet.get(), decl::kValidationEx, {3, 0, 0, 0, 0, 0, empty, nullptr, false});
  Call(sheet.get(), decl::kValidation, {3, 0, 1, 0, 1, 0, nullptr, x});
  // An empty String is treated by its place: as promptTitle it reaches the kit as a null pointer,
  // shown as "-", while the empty values of the first two calls show as ''.
  Call(sheet.get(), decl::kValidationDoubleEx, {1, 0, 2, 0, 2, 0, 1.0, 2.0, true, false, true, true, empty, x});
  EXPECT_EQ(Described(sheet.get()),
            "validation 3 0 0 0 0 0 '' '' 0 0 1 1 - - - - 0\n"
            "validation 3 0 1 1 0 0 '' 'x' 1 0 1 1 - - - - 0\n"
            "validation 1 0 2 2 0 0 1 2 1 0 1 1 - 'x' - - 0\n"
            "protect 0 0 -1\n");
  Call(sheet.get(), "RemoveDataValidations");
  EXPECT_EQ(Described(sheet.get()), "protect 0 0 -1\n");
  EXPECT_EQ(Raised(), "");
}

// A sheet whose Handle is 0: the outputs that are reset read 0 (false), those of SplitInfo, Merge
// and Hyperlink keep what they held, and every member returns its failure value.
TEST_F(SheetStructure, AnUninitialisedSheetResetsOnlyTheOutputsThatAreReset) {
  th::Obj book = NewBook();
  th::Obj sheet = AddSheet(book.get(), "S");
  // The kit sheet belongs to its book, so clearing the wrapper's handle does not destroy it.
  SetHandle(sheet.get(), 0);
  th::Str name = S("n");
  // A row describes one call, from which the loop builds the argument list: an index of -1 stands
  // for a leading name String, other values for that many zeros.
  struct Case {
    const char* member;
    int index;    // leading plain arguments (index, row, col ...)
    int outputs;  // byref Integers after them
    bool kept;
    int tail = 0;  // 1: a plain Integer then a byref Integer (GetNamedRange); 2: byref Integer and Boolean
  } cases[] = {
      {"Table", 1, 6, false},
      {"Hyperlink", 1, 4, true},
      {"Merge", 1, 4, true},
      {"SplitInfo", 0, 2, true},
      {"GetPicture", 1, 8, false},
      {"GetMerge", 2, 4, false},
      {decl::kNamedRange, 1, 4, false},
      {decl::kNamedRangeScope, 1, 4, false, 2},
      {decl::kGetNamedRange, -1, 4, false, 1},
      {decl::kGetNamedRangeAny, -1, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    Outs o(9);
    th::Slot flag;
    // Set to true first, so that reading false afterwards proves the Boolean was reset.
    flag.SetInt(1);
    std::vector<Arg> args;
    if (c.index < 0) args.emplace_back(name);
    for (int i = 0; i < c.index; ++i) args.emplace_back(0);
    for (int i = 0; i < c.outputs; ++i) args.emplace_back(o.v[i]);
    if (c.tail == 1) args.emplace_back(0), args.emplace_back(o.v[c.outputs]);
    if (c.tail == 2) args.emplace_back(o.v[c.outputs]), args.emplace_back(flag);
    th::Value v = Call(sheet.get(), c.member, args);
    EXPECT_TRUE(v.IsNil());
    // For GetPicture 0 is also what a successful call on the first picture returns, so the
    // exception checked next is what marks the failure. A refusal by the kit gives -1 instead.
    EXPECT_EQ(v.Int(), 0);
    EXPECT_EQ(Raised(), "NilObjectException: Object not initialized.");
    // Both tail forms put one more Integer in the slot after the plain outputs: NamedRange with
    // scope has 4 + 1, so five values are compared.
    const int n = c.outputs + (c.tail ? 1 : 0);
    EXPECT_EQ(o.Ints(n), std::vector<int32_t>(size_t(n), c.kept ? 9 : 0));
    if (c.tail == 2) {
      EXPECT_FALSE(flag.Bool());
    }
  }
  EXPECT_TRUE(host->Get(sheet.get(), "AutoFilter").IsNil());
  EXPECT_EQ(Raised(), "NilObjectException: Object not initialized.");
}

// Every member on a sheet whose Handle is 0, then with its entry empty: the entry is named first.
TEST_F(SheetStructure, EveryMemberTestsItsEntryThenTheHandle) {
  Bind(ZQV_KIT_FULL);
  th::Obj book = NewBook();
  th::Obj sheet = AddSheet(book.get(), "S");
  HostObject sh = sheet.get();
  th::Str t = S("t");
  Outs o;
  th::Slot flag;
  // A row gives the object, member, arguments and the kit function it needs; true at the end marks
  // a property. Both GetNamedRange forms share one kit function, as do both NamedRange forms,
  // while the two SetPicture forms have their own. The list is kept by hand, so a new member needs
  // a row.
  ExpectEntryThenHandle(
      book.get(), {sh},
      {
          {sh, "PictureCount", {}, "xlSheetPictureSizeW", true},
          {sh, "TableSize", {}, "xlSheetTableSizeW", true},
          {sh, "AutoFilter", {}, "xlSheetAutoFilterW", true},
          {sh, "HyperlinkSize", {}, "xlSheetHyperlinkSizeW", true},
          {sh, "MergeSize", {}, "xlSheetMergeSizeW", true},
          {sh, "NamedRangeCount", {}, "xlSheetNamedRangeSizeW", true},
          {sh, decl::kValidationDoubleEx, {1, 0, 0, 0, 0, 0, 1.0, 2.0, true}, "xlSheetAddDataValidationDoubleExW"},
          {sh, decl::kValidationDouble, {1, 0, 0, 0, 0, 0, 1.0, 2.0}, "xlSheetAddDataValidationDoubleW"},
          {sh, decl::kValidationEx, {1, 0, 0, 0, 0, 0, t, t, true}, "xlSheetAddDataValidationExW"},
          {sh, decl::kValidation, {1, 0, 0, 0, 0, 0, t, t}, "xlSheetAddDataValidationW"},
          {sh, "RemoveDataValidations", {}, "xlSheetRemoveDataValidationsW"},
          {sh, "ApplyFilter", {}, "xlSheetApplyFilterW"},
          {sh, "RemoveFilter", {}, "xlSheetRemoveFilterW"},
          {sh, "AddIgnoredError", {0, 0, 0, 0, 1}, "xlSheetAddIgnoredErrorW"},
          {sh, "SetProtectEx", {true, t, -1}, "xlSheetSetProtectExW"},
          {sh, "SetTabRgbColor", {1, 2, 3}, "xlSheetSetTabRgbColorW"},
          {sh, "SetTabColor", {10}, "xlSheetSetTabColorW"},
          {sh, "Table", {0, o.v[0], o.v[1], o.v[2], o.v[3], o.v[4], o.v[5]}, "xlSheetTableW"},
          {sh, "AddHyperlink", {t, 0, 0, 0, 0}, "xlSheetAddHyperlinkW"},
          {sh, "Hyperlink", {0, o.v[0], o.v[1], o.v[2], o.v[3]}, "xlSheetHyperlinkW"},
          {sh, "DelHyperlink", {0}, "xlSheetDelHyperlinkW"},
          {sh, "Merge", {0, o.v[0], o.v[1], o.v[2], o.v[3]}, "xlSheetMergeW"},
          {sh, "SplitInfo", {o.v[0], o.v[1]}, "xlSheetSplitInfoW"},
          {sh, "DelMergeByIndex", {0}, "xlSheetDelMergeByIndexW"},
          {sh, "GetPicture", {0, o.v[0], o.v[1], o.v[2], o.v[3], o.v[4], o.v[5], o.v[6], o.v[7]}, "xlSheetGetPictureW"},
          {sh, "GetMerge", {0, 0, o.v[0], o.v[1], o.v[2], o.v[3]}, "xlSheetGetMergeW"},
          {sh, "SetMerge", {0, 0, 0, 1}, "xlSheetSetMergeW"},
          {sh, "DelMerge", {0, 0}, "xlSheetDelMergeW"},
          {sh, decl::kPictureByScale, {0, 0, 0}, "xlSheetSetPictureW"},
          {sh, decl::kPictureBySize, {0, 0, 0, 10, 10}, "xlSheetSetPicture2W"},
          {sh, decl::kGetNamedRange, {t, o.v[0], o.v[1], o.v[2], o.v[3], -1, o.v[4]}, "xlSheetGetNamedRangeW"},
          {sh, decl::kGetNamedRangeAny, {t, o.v[0], o.v[1], o.v[2], o.v[3]}, "xlSheetGetNamedRangeW"},
          {sh, "SetNamedRange", {t, 0, 0, 0, 0}, "xlSheetSetNamedRangeW"},
          {sh, "DelNamedRange", {t}, "xlSheetDelNamedRangeW"},
          {sh, decl::kNamedRange, {0, o.v[0], o.v[1], o.v[2], o.v[3]}, "xlSheetNamedRangeW"},
          {sh, decl::kNamedRangeScope, {0, o.v[0], o.v[1], o.v[2], o.v[3], o.v[4], flag}, "xlSheetNamedRangeW"},
      });
}

TEST_F(SheetStructure, HyperlinkWritesItsDebugLinesAfterTheCall) {
  th::Obj book = NewBook();
  th::Obj sheet = AddSheet(book.get(), "S");
  th::Str link = S("https://example.com");
  // Four different numbers make a swap visible: rows 1 to 2 and columns 3 to 4 are logged as rf 1,
  // cf 3, rl 2, cl 4, an order unlike that of the arguments. The link is added before debugging
  // starts, which keeps its own lines out of the log.
  Call(sheet.get(), "AddHyperlink", {link, 1, 2, 3, 4});
  Outs o;
  Debugging(true);
  EXPECT_EQ(Utf8(Call(sheet.get(), "Hyperlink", {0, o.v[0], o.v[1], o.v[2], o.v[3]})), "https://example.com");
  std::vector<std::string> lines = host->TakeDebugLines();
  // The smaller of the two sizes is used because resize would otherwise pad a short log with empty
  // lines.
  lines.resize(std::min<size_t>(lines.size(), 5));  // the String's own line follows
  EXPECT_EQ(lines, (std::vector<std::string>{"ZQV Debug: result https://example.com", "ZQV Debug: rf 1",
                                             "ZQV Debug: cf 3", "ZQV Debug: rl 2", "ZQV Debug: cl 4"}));
  EXPECT_EQ(o.Ints(4), (std::vector<int32_t>{1, 2, 3, 4}));
  // An index the kit does not have: its failure, the outputs written with the zeros set before.
  Outs kept(5);
  EXPECT_TRUE(Call(sheet.get(), "Hyperlink", {7, kept.v[0], kept.v[1], kept.v[2], kept.v[3]}).IsNil());
  EXPECT_EQ(kept.Ints(4), (std::vector<int32_t>{0, 0, 0, 0}));
  lines = host->TakeDebugLines();
  ASSERT_GE(lines.size(), 5u);
  // Only the start of the result line is compared, which leaves open how a failed result is
  // printed.
  EXPECT_EQ(lines[0].rfind("ZQV Debug: result ", 0), 0u);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.begin() + 5),
            (std::vector<std::string>{"ZQV Debug: rf 0", "ZQV Debug: cf 0", "ZQV Debug: rl 0", "ZQV Debug: cl 0"}));
  Debugging(false);
  EXPECT_EQ(Raised(), "");
}

// Indexes, ranges, scopes, picture ids and nil Strings that the kit refuses: its failure value, no
// exception, and nothing added.
TEST_F(SheetStructure, BadInputGivesTheKitsFailure) {
  th::Obj book = NewBook();
  th::Obj sheet = AddSheet(book.get(), "S");
  HostObject sh = sheet.get();
  th::Str png = host->NewString(kPng, kREALTextEncodingUnknown), name = S("N"), blank = S("two words");
  ASSERT_EQ(Call(book.get(), "AddPictureData", {png}).Int(), 0);
  ASSERT_TRUE(Call(sh, "SetMerge", {0, 0, 0, 1}).Bool());
  ASSERT_TRUE(Call(sh, "SetNamedRange", {name, 0, 0, 0, 0}).Bool());
  // The 3 counts in the first round, where the outputs have to turn to 0; later rounds check that
  // they stay 0.
  Outs o(3);
  // With one merge and one picture, 1 is just past the end and -1 just before the start; the
  // others are the limits of a 32-bit Integer. The lowest is written as a subtraction because
  // 2147483648 does not fit an int.
  for (int32_t index : {-1, 1, 2147483647, -2147483647 - 1}) {
    SCOPED_TRACE(index);
    EXPECT_FALSE(Call(sh, "Merge", {index, o.v[0], o.v[1], o.v[2], o.v[3]}).Bool());
    EXPECT_FALSE(Call(sh, "DelMergeByIndex", {index}).Bool());
    EXPECT_TRUE(Call(sh, "Hyperlink", {index, o.v[0], o.v[1], o.v[2], o.v[3]}).IsNil());
    EXPECT_FALSE(Call(sh, "DelHyperlink", {index}).Bool());
    EXPECT_TRUE(Call(sh, decl::kNamedRange, {index, o.v[0], o.v[1], o.v[2], o.v[3]}).IsNil());
    EXPECT_TRUE(Call(sh, "Table", {index, o.v[0], o.v[1], o.v[2], o.v[3], o.v[4], o.v[5]}).IsNil());
    EXPECT_EQ(Call(sh, "GetPicture", {index, o.v[0], o.v[1], o.v[2], o.v[3], o.v[4], o.v[5], o.v[6], o.v[7]}).Int(),
              -1);
    // This form is called without looking at a result, so the picture count after the loop shows
    // whether something was added.
    Call(sh, decl::kPictureByScale, {0, 0, index});
    EXPECT_EQ(o.Ints(8), std::vector<int32_t>(8, 0));
  }
  EXPECT_EQ(host->Get(sh, "PictureCount").Int(), 0) << "no picture with an id the book does not have";
  EXPECT_EQ(host->Get(sh, "MergeSize").Int(), 1);
  EXPECT_FALSE(Call(sh, "SetMerge", {3, 2, 0, 0}).Bool()) << "first row after last";
  EXPECT_FALSE(Call(sh, "SetMerge", {0, 0, 5, 4}).Bool()) << "first column after last";
  EXPECT_FALSE(Call(sh, "SetNamedRange", {name, 2, 1, 0, 0}).Bool());
  EXPECT_FALSE(Call(sh, "SetNamedRange", {name, 0, 0, 0, 0, 5}).Bool()) << "a scope that names no sheet";
  // -3 lies just below ScopeUndefined, the lowest scope constant checked above.
  EXPECT_FALSE(Call(sh, "SetNamedRange", {name, 0, 0, 0, 0, -3}).Bool());
  EXPECT_FALSE(Call(sh, "SetNamedRange", {nullptr, 0, 0, 0, 0}).Bool()) << "a nil name is empty text";
  EXPECT_FALSE(Call(sh, "SetNamedRange", {blank, 0, 0, 0, 0}).Bool());
  EXPECT_FALSE(Call(sh, decl::kGetNamedRangeAny, {nullptr, o.v[0], o.v[1], o.v[2], o.v[3]}).Bool());
  EXPECT_FALSE(Call(sh, "DelNamedRange", {nullptr}).Bool());
  EXPECT_FALSE(Call(sh, "DelNamedRange", {name, 3}).Bool()) << "not in that scope";
  Call(sh, "AddHyperlink", {nullptr, 0, 0, 0, 0});
  // Rows 4 to 3 run backwards, so this link is refused for its range and the one before it for its
  // nil text.
  Call(sh, "AddHyperlink", {name, 4, 3, 0, 0});
  EXPECT_EQ(host->Get(sh, "HyperlinkSize").Int(), 0);
  Call(sh, decl::kPictureBySize, {0, 0, 0, 10, 10, -5});
  // Row 70000 is beyond the 65536 rows of the Xls format. The calls around it try a negative
  // offset and a negative scale.
  Call(sh, decl::kPictureByScale, {70000, 0, 0});
  Call(sh, decl::kPictureByScale, {0, 0, 0, -1.0});
  EXPECT_EQ(host->Get(sh, "PictureCount").Int(), 0);
  // The name set at the start has outlived the refused calls, and a count of 0 after deleting it
  // shows that none of them left a second name behind.
  EXPECT_TRUE(Call(sh, "DelNamedRange", {name}).Bool());
  EXPECT_EQ(host->Get(sh, "NamedRangeCount").Int(), 0);
  // Row 0, column 1 is the second cell of the merge, so DelMerge accepts a cell that is not the
  // corner. The repeat fails because the merge is gone.
  EXPECT_TRUE(Call(sh, "DelMerge", {0, 1}).Bool());
  EXPECT_FALSE(Call(sh, "DelMerge", {0, 1}).Bool());
  Outs split(4);
  EXPECT_FALSE(Call(sh, "SplitInfo", {split.v[0], split.v[1]}).Bool()) << "no split";
  EXPECT_EQ(Raised(), "");
}

// Reading AutoFilter twice gives two objects over one kit filter, each holding the sheet.
TEST_F(SheetStructure, AutoFilterMakesANewObjectOnEveryRead) {
  th::Obj book = NewBook();
  th::Obj sheet = AddSheet(book.get(), "S");
  // Counts are compared with this starting value, so the test does not depend on how many
  // references a new sheet has.
  const int32_t before = host->RefCount(sheet.get());
  th::Obj a = host->Get(sheet.get(), "AutoFilter").TakeObject(), b = host->Get(sheet.get(), "AutoFilter").TakeObject();
  ASSERT_TRUE(a && b);
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(HandleOf(a.get()), HandleOf(b.get()));
  EXPECT_EQ(host->Get(a.get(), "Owner").ObjectRef(), sheet.get());
  // One reference to the sheet for each of the two filter objects; dropping both below has to
  // bring the count back to where it began.
  EXPECT_EQ(host->RefCount(sheet.get()), before + 2);
  a = th::Obj();
  b = th::Obj();
  EXPECT_EQ(host->RefCount(sheet.get()), before);
}

}  // namespace
