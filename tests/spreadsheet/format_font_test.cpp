// XLFormatZQV and XLFontZQV, driven as host code drives them: every attribute through the kit and
// through a saved file, the failure values and no-effect setters, the Font property's objects and
// the font arguments it refuses.
#include <climits>
#include <functional>

#include "contents_fixture.h"

namespace {

using th::Arg;

// Declarations are passed to Call as written here. kSetFont and kSetRotation are also compared,
// character for character, with the registered method list in ClassesAreRegisteredInTheirOrder, so
// a change of spelling or spacing must be made on both sides.
constexpr const char* kSetFont = "SetFont(font as XLFontZQV) as boolean";
constexpr const char* kSetRotation = "SetRotation(rotation as integer) as boolean";
constexpr const char* kAddFont = "AddFont(initFont as XLFontZQV = nil) as XLFontZQV";

// A kit attribute behind a property: its name, the stem of its kit functions (xlFormat<stem>W,
// xlFormatSet<stem>W), whether it is a Boolean, and a value the kit accepts that no new object has.
struct Attr {
  const char* name;
  // The same as the name except for ColorValue, whose stem is Color: the property ColorValue is
  // served by xlFontColorW and xlFontSetColorW. The refusal test builds the entry names it expects
  // from this stem.
  const char* stem;
  bool boolean;
  // For a Boolean this is 0 or 1, which Write turns into false or true and Read turns back. It
  // must differ from a new object's value, which EveryAttribute asserts before it uses it.
  int32_t value;
};

// Rotation and Font are left out because they do not fit the plain pattern: Rotation has no
// property setter and Font is an object. Look and Dress handle them separately. Several values are
// the last of their declared constants, such as 18 for FillPattern, 7 for AlignH and 49 for
// NumFormat. The four side colours differ from one another, as do the four side styles, so a
// setter that reached the wrong side would show.
const Attr kFormatAttrs[] = {
    {"BorderDiagonalColor", "BorderDiagonalColor", false, 10},
    {"BorderDiagonalStyle", "BorderDiagonalStyle", false, 5},
    {"BorderDiagonal", "BorderDiagonal", false, 3},
    {"PatternBackgroundColor", "PatternBackgroundColor", false, 12},
    {"PatternForegroundColor", "PatternForegroundColor", false, 13},
    {"FillPattern", "FillPattern", false, 18},
    {"BorderLeftColor", "BorderLeftColor", false, 14},
    {"BorderRightColor", "BorderRightColor", false, 15},
    {"BorderTopColor", "BorderTopColor", false, 16},
    {"BorderBottomColor", "BorderBottomColor", false, 17},
    {"BorderLeft", "BorderLeft", false, 1},
    {"BorderRight", "BorderRight", false, 2},
    {"BorderTop", "BorderTop", false, 3},
    {"BorderBottom", "BorderBottom", false, 13},
    {"Hidden", "Hidden", true, 1},
    {"Locked", "Locked", true, 0},  // a new format is locked
    {"ShrinkToFit", "ShrinkToFit", true, 1},
    {"Indent", "Indent", false, 4},
    {"Wrap", "Wrap", true, 1},
    {"AlignH", "AlignH", false, 7},
    {"AlignV", "AlignV", false, 0},  // a new format aligns at the bottom
    {"NumFormat", "NumFormat", false, 49},
};

// Name is missing because it is text, so FontLook and Dress add it themselves. Underline uses
// 0x22, UnderlineDoubleacc, which lies outside the run from 0 to 2 of the simpler underline
// constants.
const Attr kFontAttrs[] = {
    {"Size", "Size", false, 20},         {"Italic", "Italic", true, 1},
    {"StrikeOut", "StrikeOut", true, 1}, {"Underline", "Underline", false, 0x22},
    {"Bold", "Bold", true, 1},           {"Script", "Script", false, 2},
    {"ColorValue", "Color", false, 10},
};

// Helpers that read and write whole objects through their registered properties, so that a test
// can compare a complete state as one string. A property missing from the tables above is not
// compared unless Look or FontLook adds it by hand.
class FormatsAndFonts : public ContentsTest {
 protected:
  th::Obj AddFont(HostObject book, HostObject initFont = nullptr) { return CallObject(book, kAddFont, {initFont}); }
  // The caller owns the returned object, and an empty result means the property gave nil. A live
  // result also holds a reference to the format, which matters wherever a test counts references.
  th::Obj FontOf(HostObject format) { return host->Get(format, "Font").TakeObject(); }

  // Folds Boolean and Integer properties into one int32_t, true becoming 1. The failure values
  // false and 0 therefore both read as 0, which lets the refusal test check every getter with the
  // same comparison.
  int32_t Read(HostObject object, const Attr& a) {
    th::Value v = host->Get(object, a.name);
    return a.boolean ? v.Bool() : v.Int();
  }
  // The argument has to have the property's declared type, so Boolean attributes are sent as a
  // bool and not as the number 0 or 1.
  void Write(HostObject object, const Attr& a, int32_t value) {
    host->Set(object, a.name, a.boolean ? Arg(value != 0) : Arg(value));
  }
  std::string Name(HostObject font) { return host->Utf8(host->Get(font, "Name").StringRef()); }

  // Everything a format shows, its font's attributes included, as one line to compare.
  std::string Look(HostObject format) {
    // The line has the form "BorderDiagonalColor=10 ... NumFormat=49 Rotation=90 | Name=...
    // Size=20 ...". It holds attribute values but no handles, so formats from two different books
    // can be compared, as after a save and load.
    std::string out;
    for (const Attr& a : kFormatAttrs) out += std::string(a.name) + "=" + std::to_string(Read(format, a)) + " ";
    out += "Rotation=" + std::to_string(host->Get(format, "Rotation").Int()) + " | ";
    th::Obj font = FontOf(format);
    // A format may have no font at all. It gets its own text here, so that it differs from every
    // format that has one.
    if (!font) return out + "no font";
    return out + FontLook(font.get());
  }
  std::string FontLook(HostObject font) {
    std::string out = "Name=" + Name(font);
    for (const Attr& a : kFontAttrs) out += std::string(" ") + a.name + "=" + std::to_string(Read(font, a));
    return out;
  }

  // A format and a font of `book` with every attribute set away from a new object's.
  void Dress(HostObject format, HostObject font) {
    // The values come from the tables, so each attribute added there is dressed and compared
    // without further changes. Rotation has to go through its method because the property is
    // read-only.
    for (const Attr& a : kFormatAttrs) Write(format, a, a.value);
    EXPECT_TRUE(Call(format, kSetRotation, {90}).Bool());
    for (const Attr& a : kFontAttrs) Write(font, a, a.value);
    th::Str name = S("Grüße Sans");
    host->Set(font, "Name", name);
    // The format refers to the font by its handle, so the assignment is what brings the font's
    // attributes and name into Look of this format.
    host->Set(format, "Font", font);
    EXPECT_EQ(Raised(), "");
  }

  // The place where the kit's own refusals show. They raise no exception, so a test of a refused
  // value has to look here or at a Boolean result.
  std::string ErrorText(HostObject book) { return host->Utf8(host->Get(book, "ErrorMessage").StringRef()); }
};

// The declarations as groups of names whose values count up from the first.
std::vector<std::string> Counted(int32_t first, std::vector<const char*> names) {
  // Builds the text in which a class registers its constants, in decimal. Counted(37,
  // {"NumformatNumberSepNegbra", ...}) starts with "NumformatNumberSepNegbra = 37", and its
  // thirteenth name becomes "NumformatText = 49". Constants registered in hexadecimal cannot be
  // made this way and are appended as literals.
  std::vector<std::string> out;
  for (const char* n : names) out.push_back(std::string(n) + " = " + std::to_string(first++));
  return out;
}
void Append(std::vector<std::string>& to, const std::vector<std::string>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

// Compares names, order, types and the presence of setters with the full expected lists. A
// property, method or constant that is added, removed or moved in either class fails here until
// the list is changed with it.
TEST_F(FormatsAndFonts, ClassesAreRegisteredInTheirOrder) {
  const th::RegisteredClass* format = host->Class("XLFormatZQV");
  ASSERT_NE(format, nullptr);
  EXPECT_EQ(format->properties, (std::vector<std::string>{"Handle",
                                                          "Owner",
                                                          "BorderDiagonalColor",
                                                          "BorderDiagonalStyle",
                                                          "BorderDiagonal",
                                                          "PatternBackgroundColor",
                                                          "PatternForegroundColor",
                                                          "FillPattern",
                                                          "Font",
                                                          "BorderLeftColor",
                                                          "BorderRightColor",
                                                          "BorderTopColor",
                                                          "BorderBottomColor",
                                                          "BorderLeft",
                                                          "BorderRight",
                                                          "BorderTop",
                                                          "BorderBottom",
                                                          "Rotation",
                                                          "Hidden",
                                                          "Locked",
                                                          "ShrinkToFit",
                                                          "Indent",
                                                          "Wrap",
                                                          "AlignH",
                                                          "AlignV",
                                                          "NumFormat"}));
  EXPECT_EQ(format->methods,
            (std::vector<std::string>{kSetFont, "SetBorderColor(ColorValue as integer)",
                                      "SetBorder(border as integer = 1)", kSetRotation, "Constructor"}));
  // The lists above hold names only, so types and setters are read from the raw definition table.
  // A null setter is what makes a property read-only, and in this class that must hold for Owner
  // and Rotation and for no other.
  for (uint32_t i = 0; i < format->definition->propertyCount; ++i) {
    const PropertyDefinition& p = format->definition->properties[i];
    const std::string name = p.name;
    const char* type = name == "Owner"                                                                   ? "Variant"
                       : name == "Font"                                                                  ? "XLFontZQV"
                       : name == "Hidden" || name == "Locked" || name == "ShrinkToFit" || name == "Wrap" ? "Boolean"
                                                                                                         : "Integer";
    EXPECT_STREQ(p.type, type) << name;
    EXPECT_EQ(p.setter == nullptr, name == "Owner" || name == "Rotation") << name;
  }
  // The number formats come in two runs because their values jump: the first 23 names take 0 to 22
  // and the next 13 take 37 to 49. Within a run the position of a name decides its value, so a
  // name inserted in the middle shifts all that follow it.
  std::vector<std::string> constants =
      Counted(0, {"NumformatGeneral",           "NumformatNumber",           "NumformatNumberD2",
                  "NumformatNumberSep",         "NumformatNumberSepD2",      "NumformatCurrencyNegbra",
                  "NumformatCurrencyNegbraRed", "NumformatCurrencyD2Negbra", "NumformatCurrencyD2NegbraRed",
                  "NumformatPercent",           "NumformatPercentD2",        "NumformatScientificD2",
                  "NumformatFractionOneDig",    "NumformatFractionTwoDig",   "NumformatDate",
                  "NumformatCustomDMonYY",      "NumformatCustomDMon",       "NumformatCustomMonYY",
                  "NumformatCustomHMMAM",       "NumformatCustomHMMSSAM",    "NumformatCustomHMM",
                  "NumformatCustomHMMSS",       "NumformatCustomMDYYYYHMM"});
  Append(constants,
         Counted(37, {"NumformatNumberSepNegbra", "NumformatNumberSepNegbraRed", "NumformatNumberD2SepNegbra",
                      "NumformatNumberD2SepNegbraRed", "NumformatAccount", "NumformatAccountcur", "NumformatAccountD2",
                      "NumformatAccountD2Cur", "NumformatCustoMMMSS", "NumformatCustomH0MMSS", "NumformatCustoMMMSS0",
                      "NumformatCustom000P0EPlus0", "NumformatText"}));
  Append(constants, Counted(0, {"AlignHGeneral", "AlignHLeft", "AlignHCenter", "AlignHRight", "AlignHFill",
                                "AlignHJustify", "AlignHMerge", "AlignHDistributed"}));
  Append(constants, Counted(0, {"AlignVTop", "AlignVCenter", "AlignVBottom", "AlignVJustify", "AlignVDistributed"}));
  Append(constants, Counted(0, {"BorderDiagonalNone", "BorderDiagonalDown", "BorderDiagonalUp", "BorderDiagonalBoth"}));
  Append(constants, Counted(0, {"BorderStyleNone", "BorderStyleThin", "BorderStyleMedium", "BorderStyleDashed",
                                "BorderStyleDotted", "BorderStyleThick", "BorderStyleDouble", "BorderStyleHair",
                                "BorderStyleMediumdashed", "BorderStyleDashdot", "BorderStyleMediumdashdot",
                                "BorderStyleDashdotdot", "BorderStyleMediumdashdotdot", "BorderStyleSlantdashdot"}));
  Append(constants,
         Counted(0, {"FillPatternNone", "FillPatternSolid", "FillPatternGray50", "FillPatternGray75",
                     "FillPatternGray25", "FillPatternHorstripe", "FillPatternVerstripe", "FillPatternRevdiagstripe",
                     "FillPatternDiagstripe", "FillPatternDiagcrosshatch", "FillPatternThickdiagcrosshatch",
                     "FillPatternThinhorstripe", "FillPatternThinverstripe", "FillPatternThinrevdiagstripe",
                     "FillPatternThindiagstripe", "FillPatternThinhorcrosshatch", "FillPatternThindiagcrosshatch",
                     "FillPatternGray12P5", "FillPatternGray6P25"}));
  EXPECT_EQ(format->constants, constants);
  // The groups have 23, 13, 8, 5, 4, 14 and 19 names, 86 together. The fixed total also notices a
  // name dropped from both the class and the list.
  EXPECT_EQ(format->constants.size(), 86u);

  const th::RegisteredClass* font = host->Class("XLFontZQV");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->properties, (std::vector<std::string>{"Handle", "Owner", "Size", "Italic", "StrikeOut", "Underline",
                                                        "Bold", "Script", "Name", "ColorValue"}));
  EXPECT_EQ(font->methods, std::vector<std::string>{"Constructor"});
  // Starts at 2 to pass over Handle and Owner, the first two properties in the list just checked.
  // All the others must have a setter, unlike in the format class.
  for (uint32_t i = 2; i < font->definition->propertyCount; ++i) {
    const PropertyDefinition& p = font->definition->properties[i];
    const std::string name = p.name;
    EXPECT_STREQ(p.type, name == "Name"                                              ? "String"
                         : name == "Italic" || name == "StrikeOut" || name == "Bold" ? "Boolean"
                                                                                     : "Integer")
        << name;
    EXPECT_NE(p.setter, nullptr) << name;
  }
  constants = Counted(0, {"ScriptNormal", "ScriptSuper", "ScriptSub"});
  // 58 names counted from 8, so the last, ColorDefaultBackground, is 65. The three values after it
  // do not continue the run and are written out below.
  Append(constants, Counted(8, {"ColorBlack",
                                "ColorWhite",
                                "ColorRed",
                                "ColorBrightgreen",
                                "ColorBlue",
                                "ColorYellow",
                                "ColorPink",
                                "ColorTurquoise",
                                "ColorDarkred",
                                "ColorGreen",
                                "ColorDarkblue",
                                "ColorDarkyellow",
                                "ColorViolet",
                                "ColorTeal",
                                "ColorGray25",
                                "ColorGray50",
                                "ColorPeriwinkleCf",
                                "ColorPlumCf",
                                "ColorIvoryCf",
                                "ColorLightturquoiseCf",
                                "ColorDarkpurpleCf",
                                "ColorCoralCf",
                                "ColorOceanblueCf",
                                "ColorIceblueCf",
                                "ColorDarkblueCl",
                                "ColorPinkCl",
                                "ColorYellowCl",
                                "ColorTurquoiseCl",
                                "ColorVioletCl",
                                "ColorDarkredCl",
                                "ColorTealCl",
                                "ColorBlueCl",
                                "ColorSkyblue",
                                "ColorLightturquoise",
                                "ColorLightgreen",
                                "ColorLightyellow",
                                "ColorPaleblue",
                                "ColorRose",
                                "ColorLavender",
                                "ColorTan",
                                "ColorLightblue",
                                "ColorAqua",
                                "ColorLime",
                                "ColorGold",
                                "ColorLightorange",
                                "ColorOrange",
                                "ColorBluegray",
                                "ColorGray40",
                                "ColorDarkteal",
                                "ColorSeagreen",
                                "ColorDarkgreen",
                                "ColorOlivegreen",
                                "ColorBrown",
                                "ColorPlum",
                                "ColorIndigo",
                                "ColorGray80",
                                "ColorDefaultForeground",
                                "ColorDefaultBackground"}));
  // The comparison is of text, not of numbers, so the literals keep the exact spelling of the
  // declaration, including the mixed case of &h7Fff.
  Append(constants, {"ColorTooltip = 81", "ColorNone = &H7F", "ColorAuto = &h7Fff"});
  Append(constants, Counted(0, {"UnderlineNone", "UnderlineSingle", "UnderlineDouble"}));
  Append(constants, {"UnderlineSingleacc = &H21", "UnderlineDoubleacc = &H22"});
  EXPECT_EQ(font->constants, constants);
  EXPECT_EQ(font->constants.size(), 69u);
}

// The parameter goes to NewBook as its xml argument: false gives an xls book and true an xlsx
// book, as the names of the instances say.
class EveryAttribute : public FormatsAndFonts, public ::testing::WithParamInterface<bool> {};

// Each attribute is set on its own first, so that a setter that reaches another attribute shows;
// then a book with every attribute set is saved to bytes and loaded into a new book.
TEST_P(EveryAttribute, ReadsBackAndSurvivesSaveAndLoad) {
  const bool xml = GetParam();
  th::Obj book = NewBook(xml);
  th::Obj sheet = AddSheet(book.get(), "S");
  // These two stay untouched through both loops, where they supply the values of a new object.
  // Dress may change them only after the loops.
  th::Obj format = AddFormat(book.get()), font = AddFont(book.get());
  ASSERT_TRUE(format && font);
  for (const Attr& a : kFormatAttrs) {
    SCOPED_TRACE(a.name);
    th::Obj fresh = AddFormat(book.get());
    const std::string before = Look(fresh.get());
    // Without this check a setter that does nothing would pass whenever the table's value happened
    // to be the default.
    ASSERT_NE(Read(fresh.get(), a), a.value) << "the case must change something";
    Write(fresh.get(), a, a.value);
    EXPECT_EQ(Read(fresh.get(), a), a.value);
    // Puts back only the attribute under test, with the value of the untouched format. AlignV, for
    // example, goes from 2 to 0 and back to 2. If the setter had also changed a second attribute,
    // that one would still be changed now and Look would differ from the line taken before.
    Write(fresh.get(), a, Read(format.get(), a));
    EXPECT_EQ(Look(fresh.get()), before) << "only its own attribute changed";
  }
  for (const Attr& a : kFontAttrs) {
    SCOPED_TRACE(a.name);
    th::Obj fresh = AddFont(book.get());
    const std::string before = FontLook(fresh.get());
    ASSERT_NE(Read(fresh.get(), a), a.value);
    Write(fresh.get(), a, a.value);
    EXPECT_EQ(Read(fresh.get(), a), a.value);
    Write(fresh.get(), a, Read(font.get(), a));
    EXPECT_EQ(FontLook(fresh.get()), before);
  }

  Dress(format.get(), font.get());
  EXPECT_EQ(Name(font.get()), "Grüße Sans");
  EXPECT_EQ(host->Get(format.get(), "Rotation").Int(), 90);
  th::Str text = S("dressed");
  // The format is attached to a cell so that it can be found again after loading: the loaded book
  // is asked for the format of cell 1, 1 and no format index has to be known.
  EXPECT_TRUE(Call(sheet.get(), decl::kWriteString, {1, 1, text, format}).Bool());
  const std::string look = Look(format.get());

  // The slot receives the saved bytes through the method's by-reference parameter. They are then
  // loaded into a second book, so what is read back cannot come from the state of the first one.
  th::Slot bytes;
  ASSERT_TRUE(Call(book.get(), decl::kSaveRaw, {bytes}).Bool());
  th::Obj loaded = NewBook(xml);
  ASSERT_TRUE(Call(loaded.get(), decl::kLoadRaw, {bytes.StringRef()}).Bool()) << ErrorText(loaded.get());
  th::Obj loadedSheet = CallObject(loaded.get(), "Sheet", {0});
  th::Obj cellFormat = CallObject(loadedSheet.get(), decl::kCellFormat, {1, 1});
  ASSERT_TRUE(cellFormat);
  // The comparison covers the font as well as the format, because Look follows the Font property
  // of the loaded format.
  EXPECT_EQ(Look(cellFormat.get()), look);
  EXPECT_EQ(Raised(), "");
}

INSTANTIATE_TEST_SUITE_P(BothFormats, EveryAttribute, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Xlsx" : "Xls"; });

TEST_F(FormatsAndFonts, TheBorderAndRotationMethodsSetWhatTheySay) {
  th::Obj book = NewBook();
  th::Obj format = AddFormat(book.get());
  const char* sides[] = {"BorderLeft", "BorderRight", "BorderTop", "BorderBottom"};
  // Called without an argument on purpose, so that the default in the declaration, border as
  // integer = 1, supplies the value.
  Call(format.get(), "SetBorder");
  for (const char* s : sides) EXPECT_EQ(host->Get(format.get(), s).Int(), 1) << s << ": BorderStyleThin by default";
  // 6 is BorderStyleDouble, which differs from the 1 left by the call before, so a second call
  // that had no effect would be noticed.
  Call(format.get(), "SetBorder", {6});
  Call(format.get(), "SetBorderColor", {10});
  for (const char* s : sides) {
    EXPECT_EQ(host->Get(format.get(), s).Int(), 6) << s;
    EXPECT_EQ(host->Get(format.get(), std::string(s) + "Color").Int(), 10) << s;
  }
  EXPECT_EQ(host->Get(format.get(), "BorderDiagonalStyle").Int(), 0) << "the diagonal is not a side";

  EXPECT_TRUE(Call(format.get(), kSetRotation, {255}).Bool());
  // The refused 181 must leave the 255 from the line before in place, which the next check reads
  // back.
  EXPECT_FALSE(Call(format.get(), kSetRotation, {181}).Bool()) << "the kit refuses it";
  EXPECT_EQ(host->Get(format.get(), "Rotation").Int(), 255);
  EXPECT_EQ(Raised(), "");
}

// Every getter on a font or format object without a handle, and then with its entry empty, gives
// its failure value and names the right thing; every setter and method changes nothing.
TEST_F(FormatsAndFonts, RefusedMembersGiveTheirFailureValueAndChangeNothing) {
  Bind(ZQV_KIT_FULL);
  th::Obj book = NewBook();
  th::Obj format = AddFormat(book.get()), font = AddFont(book.get()), other = AddFont(book.get());
  const std::string look = Look(format.get()), fontLook = FontLook(font.get());
  // The handles are saved because the members below run with the handle set to 0 and the same two
  // objects serve all of them. Each round has to put the right one back before the next begins.
  const int32_t formatHandle = HandleOf(format.get()), fontHandle = HandleOf(font.get());
  th::Str name = S("Other");

  // One refusal to try. A getter, or a method with a result, reports whether it gave its failure
  // value. A setter has nothing to report and returns true, so its lack of effect is proved only
  // by checkUnchanged.
  struct Member {
    HostObject object;
    std::string kit;             // the entry it needs
    std::function<bool()> call;  // true when it gave its failure value
  };
  std::vector<Member> members;
  auto add = [&](HostObject o, std::string kit, std::function<bool()> call) {
    members.push_back({o, std::move(kit), std::move(call)});
  };
  for (const Attr& a : kFormatAttrs) {
    // The attribute is captured by value and the objects by reference: the closures run long after
    // this loop has ended, while the objects live until the end of the test.
    add(format.get(), std::string("xlFormat") + a.stem + "W", [&, a] { return Read(format.get(), a) == 0; });
    add(format.get(), std::string("xlFormatSet") + a.stem + "W", [&, a] {
      Write(format.get(), a, a.value);
      return true;
    });
  }
  add(format.get(), "xlFormatRotationW", [&] { return host->Get(format.get(), "Rotation").Int() == 0; });
  add(format.get(), "xlFormatFontW", [&] { return !FontOf(format.get()); });
  add(format.get(), "xlFormatSetFontW", [&] {
    host->Set(format.get(), "Font", other);
    return true;
  });
  add(format.get(), "xlFormatSetFontW", [&] {  // the format is tested before its nil font
    host->Set(format.get(), "Font", nullptr);
    return true;
  });
  // The font passed is a usable one, so the false result can only come from the missing handle or
  // the empty entry and not from a refused argument.
  add(format.get(), "xlFormatSetFontW", [&] { return !Call(format.get(), kSetFont, {other}).Bool(); });
  // SetBorderColor and SetBorder have no result, so the comma expression drops the call's value
  // and gives true, as the setter closures do.
  add(format.get(), "xlFormatSetBorderColorW", [&] { return Call(format.get(), "SetBorderColor", {20}), true; });
  add(format.get(), "xlFormatSetBorderW", [&] { return Call(format.get(), "SetBorder"), true; });
  add(format.get(), "xlFormatSetRotationW", [&] { return !Call(format.get(), kSetRotation, {45}).Bool(); });
  for (const Attr& a : kFontAttrs) {
    add(font.get(), std::string("xlFont") + a.stem + "W", [&, a] { return Read(font.get(), a) == 0; });
    add(font.get(), std::string("xlFontSet") + a.stem + "W", [&, a] {
      Write(font.get(), a, a.value);
      return true;
    });
  }
  // Text fails as nil rather than as an empty String, so this is tested with IsNil instead of
  // through the Name helper.
  add(font.get(), "xlFontNameW", [&] { return host->Get(font.get(), "Name").IsNil(); });
  add(font.get(), "xlFontSetNameW", [&] {
    host->Set(font.get(), "Name", name);
    return true;
  });

  // Needs the full kit bound and both handles restored, since it reads every attribute through the
  // getters. The closing check of Raised shows that those reads raised nothing and that no earlier
  // exception was left over.
  auto checkUnchanged = [&] {
    EXPECT_EQ(Look(format.get()), look);
    EXPECT_EQ(FontLook(font.get()), fontLook);
    EXPECT_EQ(Raised(), "");
  };

  // Without a handle.
  for (Member& m : members) {
    SCOPED_TRACE(m.kit);
    // Only the object under test loses its handle. The expected message is the same for every
    // member, which shows that the handle is checked before anything particular to that member,
    // such as the nil font given to one of the Font cases.
    SetHandle(m.object, 0);
    EXPECT_TRUE(m.call());
    EXPECT_EQ(Raised(), "NilObjectException: Object not initialized.");
    SetHandle(m.object, m.object == format.get() ? formatHandle : fontHandle);
  }
  checkUnchanged();

  // With every entry empty but xlBookReleaseW (the objects hide their handles while the kit is
  // rebound, which the module refuses while any object holds one).
  const std::vector<HostObject> holders = {book.get(), format.get(), font.get(), other.get()};
  BindHiding(ZQV_KIT_ONLY_RELEASE, holders);
  Debugging(true);
  // The second round also clears the handle and still expects the message about the entry. A
  // module that tested the handle first would answer "Object not initialized." there.
  for (bool withoutHandle : {false, true})  // the entry is tested before the handle
    for (Member& m : members) {
      SCOPED_TRACE(m.kit + (withoutHandle ? " without a handle" : ""));
      if (withoutHandle) SetHandle(m.object, 0);
      EXPECT_TRUE(m.call());
      // The names follow from the member's kit field: for AlignH the exception is
      // "FunctionNotFoundException: _xlFormatAlignHW missing" and the debug line is "ZQV Debug:
      // _xlFormatAlignHW is nil". Exactly one debug line is expected for each call.
      EXPECT_EQ(Raised(), "FunctionNotFoundException: _" + m.kit + " missing");
      EXPECT_EQ(host->TakeDebugLines(), std::vector<std::string>{"ZQV Debug: _" + m.kit + " is nil"});
      SetHandle(m.object, m.object == format.get() ? formatHandle : fontHandle);
    }
  Debugging(false);
  // The full kit has to be back before the comparison, because with the entries empty every getter
  // would raise and return its failure value.
  BindHiding(ZQV_KIT_FULL, holders);
  checkUnchanged();
}

// Font is a new object on every read, owned by the format object, which it keeps alive; the
// font objects go stale with the format when the book's content is replaced.
TEST_F(FormatsAndFonts, EachReadOfFontIsANewObjectThatKeepsItsFormatAlive) {
  th::Obj book = NewBook(true);
  th::Obj format = AddFormat(book.get());
  th::Obj first = FontOf(format.get()), second = FontOf(format.get());
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(HandleOf(first.get()), HandleOf(second.get()));
  EXPECT_EQ(HandleOf(first.get()), HandleOf(CallObject(book.get(), "Font", {0}).get())) << "a new format uses font 0";
  for (const th::Obj* f : {&first, &second}) EXPECT_EQ(host->Get(f->get(), "Owner").ObjectRef(), format.get());
  // One reference is the variable format, and the other two are held by first and second as their
  // Owner. The font object made for the check of font 0 was already released at the end of that
  // statement.
  EXPECT_EQ(host->RefCount(format.get()), 3);

  // A plain pointer that holds no reference, kept for comparison after the variable is cleared. It
  // stays valid because the font objects still own the format.
  HostObject formatObject = format.get();
  format = th::Obj();
  book = th::Obj();
  EXPECT_EQ(host->Get(first.get(), "Owner").ObjectRef(), formatObject);
  // Reading through the kit works although the test has let go of both format and book: the font
  // holds the format and the format holds the book.
  EXPECT_EQ(host->Get(first.get(), "Size").Int(), 11);
  second = th::Obj();
  // With second gone, the one reference left is the one that first holds.
  EXPECT_EQ(host->RefCount(formatObject), 1);

  // Loading replaces the book's content: a font got through a format goes stale with it.
  th::Obj owner = host->Get(first.get(), "Owner").TakeObject();
  // The test dropped its own book variable, so it walks from font to format to book by Owner and
  // takes references of its own for the save and load that follow.
  th::Obj theBook = host->Get(owner.get(), "Owner").TakeObject();
  th::Slot bytes;
  ASSERT_TRUE(Call(theBook.get(), decl::kSaveRaw, {bytes}).Bool());
  ASSERT_TRUE(Call(theBook.get(), decl::kLoadRaw, {bytes.StringRef()}).Bool());
  // The object itself lives on, but its handle is now 0, so the next read fails the handle check
  // and never passes an outdated handle to the kit.
  EXPECT_EQ(HandleOf(first.get()), 0);
  EXPECT_EQ(host->Get(first.get(), "Size").Int(), 0);
  EXPECT_EQ(Raised(), "NilObjectException: Object not initialized.");
  // The call before took the single exception of the Size read. This one shows that nothing else
  // was waiting.
  EXPECT_EQ(Raised(), "");
}

// The stand-in kit's container (standin_kit/FORMAT.md) with the first format's font taken away, so
// that the kit answers no font for it.
std::string WithoutFirstFormatFont(std::string bytes) {
  // Reads four bytes as a little-endian number by starting at the highest one: 0A 00 00 00 gives
  // 10. Access goes through at(), so an offset past the end throws instead of reading outside the
  // string.
  auto u32 = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(bytes.at(at + i));
    return v;
  };
  auto put = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.at(at + i) = char(v >> (8 * i));
  };
  size_t at = 20 + 5 * 4;  // header, book settings
  const uint32_t fonts = u32(at);
  at += 4;
  // Font records vary in length, so they have to be walked one by one. Each has a 4-byte length,
  // two bytes for each unit of the name, and seven 4-byte fields: a name of 5 units takes 4 + 10 +
  // 28 = 42 bytes.
  for (uint32_t i = 0; i < fonts; ++i) at += 4 + 2 * u32(at) + 7 * 4;
  // Only the count of this section is skipped, which leads to the format count just when there are
  // no custom number formats. With some present, the write below would land in the wrong place.
  EXPECT_EQ(u32(at), 0u) << "custom number formats";
  at += 4;
  EXPECT_GE(u32(at), 1u) << "formats";
  // at is the position of the format count, so at + 4 is the first field of the first format. All
  // bits set takes the place of its font.
  put(at + 4, 0xFFFFFFFFu);
  // The last four bytes hold a CRC-32 of everything before them, so it is computed again, bit by
  // bit, after the change. The order matters: a checksum taken before put would not match the new
  // content.
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i + 4 < bytes.size(); ++i) {
    crc ^= uint8_t(bytes[i]);
    // 0u - (crc & 1) is all ones when the lowest bit is set and zero otherwise, so the polynomial
    // is applied only for a set bit, without a branch.
    for (int k = 0; k < 8; ++k) crc = crc >> 1 ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  put(bytes.size() - 4, ~crc);
  return bytes;
}

// A nil Font has two possible causes, and they must stay distinguishable: a failed read raises an
// exception, while a format that simply has no font raises nothing.
TEST_F(FormatsAndFonts, AFormatWithoutAFontGivesNilFontWithoutAnException) {
  th::Obj book = NewBook();
  th::Slot saved;
  ASSERT_TRUE(Call(book.get(), decl::kSaveRaw, {saved}).Bool());
  // The saved content is binary, so the new String gets the unknown encoding and its bytes are not
  // treated as text.
  th::Str changed = host->NewString(WithoutFirstFormatFont(host->Bytes(saved.StringRef())), kREALTextEncodingUnknown);
  ASSERT_TRUE(Call(book.get(), decl::kLoadRaw, {changed}).Bool()) << ErrorText(book.get());
  th::Obj format = CallObject(book.get(), "Format", {0});
  ASSERT_TRUE(format);
  EXPECT_FALSE(FontOf(format.get()));
  EXPECT_EQ(Raised(), "");
  EXPECT_EQ(host->Get(format.get(), "AlignV").Int(), 2) << "the rest of the format is there";
}

// Font = and SetFont: nil, a font object without a handle, and a font of another book are refused
// before the kit is called; the entry and the format's handle are tested before the font.
TEST_F(FormatsAndFonts, FontArgumentsTheKitMustNotSeeAreRefused) {
  Bind(ZQV_KIT_FULL);
  th::Obj book = NewBook(), otherBook = NewBook();
  th::Obj format = AddFormat(book.get()), font = AddFont(book.get()), foreign = AddFont(otherBook.get());
  th::Obj unset = AddFont(book.get());
  // Gives a real font object of the right book that lacks only its handle. Further down it
  // receives a wrong handle instead.
  SetHandle(unset.get(), 0);
  const int32_t fontBefore = HandleOf(FontOf(format.get()).get());

  struct Case {
    const char* what;
    HostObject argument;
    const char* raised;
  } cases[] = {
      {"nil", nullptr, "NilObjectException: font is nil"},
      {"no handle", unset.get(), "NilObjectException: font is nil"},
      {"another book", foreign.get(), "RuntimeException: font belongs to another book"},
  };
  Debugging(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Taken before both the property assignment and the method call, so the equal count afterwards
    // shows that neither of them reached the kit.
    const int32_t calls = KitCalls();
    host->Set(format.get(), "Font", c.argument);
    EXPECT_EQ(Raised(), c.raised);
    EXPECT_FALSE(Call(format.get(), kSetFont, {c.argument}).Bool());
    EXPECT_EQ(Raised(), c.raised);
    EXPECT_EQ(KitCalls(), calls) << "the kit saw nothing";
    // The lines are taken in every case, checked or not, so that none are left to be counted in
    // the next one. The two nil cases give two lines each, one from the property and one from
    // SetFont.
    std::vector<std::string> lines = host->TakeDebugLines();
    if (std::string(c.raised).find("nil") != std::string::npos) {
      EXPECT_EQ(lines, (std::vector<std::string>{"ZQV Debug: f is nil", "ZQV Debug: f is nil"}));
    }
  }
  Debugging(false);
  EXPECT_EQ(HandleOf(FontOf(format.get()).get()), fontBefore);

  // The format's own handle comes before the font.
  const int32_t formatHandle = HandleOf(format.get());
  SetHandle(format.get(), 0);
  host->Set(format.get(), "Font", nullptr);
  EXPECT_EQ(Raised(), "NilObjectException: Object not initialized.");
  SetHandle(format.get(), formatHandle);

  // A handle the kit does not know as a font: the kit's own false, no exception.
  SetHandle(unset.get(), formatHandle);
  EXPECT_FALSE(Call(format.get(), kSetFont, {unset}).Bool());
  EXPECT_EQ(Raised(), "");
  EXPECT_EQ(ErrorText(book.get()), "invalid font handle");

  EXPECT_TRUE(Call(format.get(), kSetFont, {font}).Bool());
  EXPECT_EQ(HandleOf(FontOf(format.get()).get()), HandleOf(font.get()));
  // Goes back to font 0, which a new format uses, so the handle must equal the one noted at the
  // start.
  host->Set(format.get(), "Font", CallObject(book.get(), "Font", {0}));
  EXPECT_EQ(HandleOf(FontOf(format.get()).get()), fontBefore);
  // A font got through a format of the same book is of the same book.
  th::Obj other = AddFormat(book.get());
  EXPECT_TRUE(Call(other.get(), kSetFont, {FontOf(format.get())}).Bool());
  EXPECT_EQ(Raised(), "");
}

// Integers pass to the kit unchanged, whatever they are: the kit refuses what it does not take and
// says so in the book's error text; nothing is raised and nothing changes.
TEST_F(FormatsAndFonts, AnyIntegerReachesTheKitUnchanged) {
  th::Obj book = NewBook();
  th::Obj format = AddFormat(book.get()), font = AddFont(book.get());
  const std::string look = Look(format.get()), fontLook = FontLook(font.get());
  // Boolean attributes are left out because Write would turn each of these numbers into true or
  // false before the call.
  std::vector<std::pair<HostObject, Attr>> ints;
  for (const Attr& a : kFormatAttrs)
    if (!a.boolean) ints.push_back({format.get(), a});
  for (const Attr& a : kFontAttrs)
    if (!a.boolean) ints.push_back({font.get(), a});
  for (auto& [object, a] : ints)
    for (int32_t value : {INT_MIN, -1, INT_MAX}) {
      SCOPED_TRACE(std::string(a.name) + " " + std::to_string(value));
      Write(object, a, value);
      EXPECT_EQ(ErrorText(book.get()), "invalid value");
    }
  for (int32_t value : {INT_MIN, -1, 181, INT_MAX}) EXPECT_FALSE(Call(format.get(), kSetRotation, {value}).Bool());
  // 14 is one past the last border style, BorderStyleSlantdashdot at 13. Neither method has a
  // result to check, so the two comparisons below show that nothing changed.
  Call(format.get(), "SetBorder", {14});
  Call(format.get(), "SetBorderColor", {-1});
  EXPECT_EQ(Look(format.get()), look);
  EXPECT_EQ(FontLook(font.get()), fontLook);

  // Colour values the kit takes: its automatic colour, and an RGB value that PackColor made.
  th::Obj rgbBook = NewBook(true);
  host->Set(rgbBook.get(), "RgbMode", true);
  th::Obj rgbFont = AddFont(rgbBook.get());
  const int32_t packed = Call(rgbBook.get(), decl::kPackColorParts, {1, 2, 3}).Int();
  // 32767 is the constant ColorAuto, &h7Fff. Both values must come back exactly as they were set,
  // so a range check that allowed only the palette's numbers would fail here.
  for (int32_t colour : {32767, packed}) {
    host->Set(rgbFont.get(), "ColorValue", colour);
    EXPECT_EQ(host->Get(rgbFont.get(), "ColorValue").Int(), colour);
  }
  EXPECT_EQ(Raised(), "");
}

// Name: empty and nil Strings reach the kit as empty text, not as a null pointer; a name longer
// than the kit takes is refused by the kit; nothing is raised or leaked.
TEST_F(FormatsAndFonts, FontNamesTheKitRefusesChangeNothing) {
  th::Obj book = NewBook(true);
  th::Obj font = AddFont(book.get());
  // The last name is held as UTF-16 and contains two characters outside ASCII, so it reaches the
  // kit correctly only if its encoding is respected. Read back as UTF-8 they are the bytes C3 A4
  // and E4 B8 AD.
  th::Str empty = S(""), longName = S(std::string(100000, 'n')), utf16 = host->NewUtf16String(u"Schrift \u00e4\u4e2d");
  host->Set(font.get(), "Name", nullptr);
  EXPECT_EQ(ErrorText(book.get()), "invalid font name") << "empty text, not a null pointer";
  host->Set(font.get(), "Name", empty);
  EXPECT_EQ(ErrorText(book.get()), "invalid font name");
  host->Set(font.get(), "Name", longName);
  EXPECT_EQ(ErrorText(book.get()), "invalid font name");
  // Calibri is the name the new font had from the start, so none of the three refused names left a
  // trace.
  EXPECT_EQ(Name(font.get()), "Calibri");
  host->Set(font.get(), "Name", utf16);
  EXPECT_EQ(Name(font.get()), "Schrift \xc3\xa4\xe4\xb8\xad");
  EXPECT_EQ(Raised(), "");
}

}  // namespace
