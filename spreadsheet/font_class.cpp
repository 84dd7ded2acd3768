// XLFontZQV: its class record, properties and constants.
#include "class_records.h"

namespace {

// Describes the font class to the host: tables of properties, methods and constants that
// ClassRecord joins into one record. Reading or assigning a property goes to a pair of kit
// functions, a getter and a setter, which the two macros build from one name. The constants supply
// the integers that Script, Underline and ColorValue exchange with the kit.
#define FONT_INT(name, kit) KIT_PROPERTY_RW(name, "Integer", xlFont##kit##W, int32_t, xlFontSet##kit##W, int32_t)
// The second argument is pasted into both kit names: Italic gives xlFontItalicW and
// xlFontSetItalicW, so it must be spelled as the kit spells it. The first is the name the host
// sees.
#define FONT_BOOL(name, kit) KIT_PROPERTY_RW(name, "Boolean", xlFont##kit##W, Bool, xlFontSet##kit##W, Bool)

// Size, Underline and Script are plain integers; no range is checked in this table.
PropertyDefinition gProperties[] = {
    HandleField(),
    OwnerField(),
    FONT_INT("Size", Size),
    FONT_BOOL("Italic", Italic),
    FONT_BOOL("StrikeOut", StrikeOut),
    FONT_INT("Underline", Underline),
    FONT_BOOL("Bold", Bold),
    FONT_INT("Script", Script),
    KIT_PROPERTY_RW("Name", "String", xlFontNameW, Text, xlFontSetNameW, Text),
    KIT_PROPERTY_RW("ColorValue", "Integer", xlFontColorW, int32_t, xlFontSetColorW, int32_t),
};

#undef FONT_INT
#undef FONT_BOOL

// With only a private constructor, host code does not create fonts itself; it gets them from other
// objects, such as the Font property of XLFormatZQV.
MethodDefinition gMethods[] = {
    PrivateConstructorRecord(),
};

// Turns both arguments into text and joins them: C(ColorRed, 10) registers "ColorRed = 10". The
// identifier is therefore the public name, and renaming it breaks host code that uses it.
#define C(name, value) Constant(#name " = " #value)

// Colours are the kit's palette numbers: none below 8, none from 66 to 80. The hexadecimal
// declarations are registered as written, letter case included.
ConstantDefinition gConstants[] = {
    C(ScriptNormal, 0),
    C(ScriptSuper, 1),
    C(ScriptSub, 2),
    C(ColorBlack, 8),
    C(ColorWhite, 9),
    C(ColorRed, 10),
    C(ColorBrightgreen, 11),
    C(ColorBlue, 12),
    C(ColorYellow, 13),
    C(ColorPink, 14),
    C(ColorTurquoise, 15),
    C(ColorDarkred, 16),
    C(ColorGreen, 17),
    C(ColorDarkblue, 18),
    C(ColorDarkyellow, 19),
    C(ColorViolet, 20),
    C(ColorTeal, 21),
    C(ColorGray25, 22),
    C(ColorGray50, 23),
    C(ColorPeriwinkleCf, 24),
    C(ColorPlumCf, 25),
    C(ColorIvoryCf, 26),
    C(ColorLightturquoiseCf, 27),
    C(ColorDarkpurpleCf, 28),
    C(ColorCoralCf, 29),
    C(ColorOceanblueCf, 30),
    C(ColorIceblueCf, 31),
    C(ColorDarkblueCl, 32),
    C(ColorPinkCl, 33),
    C(ColorYellowCl, 34),
    C(ColorTurquoiseCl, 35),
    C(ColorVioletCl, 36),
    C(ColorDarkredCl, 37),
    C(ColorTealCl, 38),
    C(ColorBlueCl, 39),
    C(ColorSkyblue, 40),
    C(ColorLightturquoise, 41),
    C(ColorLightgreen, 42),
    C(ColorLightyellow, 43),
    C(ColorPaleblue, 44),
    C(ColorRose, 45),
    C(ColorLavender, 46),
    C(ColorTan, 47),
    C(ColorLightblue, 48),
    C(ColorAqua, 49),
    C(ColorLime, 50),
    C(ColorGold, 51),
    C(ColorLightorange, 52),
    C(ColorOrange, 53),
    C(ColorBluegray, 54),
    C(ColorGray40, 55),
    C(ColorDarkteal, 56),
    C(ColorSeagreen, 57),
    C(ColorDarkgreen, 58),
    C(ColorOlivegreen, 59),
    C(ColorBrown, 60),
    C(ColorPlum, 61),
    C(ColorIndigo, 62),
    C(ColorGray80, 63),
    C(ColorDefaultForeground, 64),
    C(ColorDefaultBackground, 65),
    C(ColorTooltip, 81),
    Constant("ColorNone = &H7F"),
    Constant("ColorAuto = &h7Fff"),
    C(UnderlineNone, 0),
    C(UnderlineSingle, 1),
    C(UnderlineDouble, 2),
    Constant("UnderlineSingleacc = &H21"),
    Constant("UnderlineDoubleacc = &H22"),
};

#undef C

}  // namespace

// Uses the same WrapperData as the other wrapper classes; the kind passed to the destructor tells
// them apart.
ClassDefinition gFontClass = ClassRecord("XLFontZQV", sizeof(WrapperData), &WrapperDestructor<WrapperKind::Font>,
                                         gProperties, gMethods, gConstants);
