// XLFormatZQV: its class record, members and constants.
#include "class_records.h"

namespace {

// Describes the cell format class to the host. Most properties are a getter and setter pair in the
// kit, built by the two macros from one name; the font travels as an object and the rotation can
// only be read as a property. The methods cover settings that return a result or are made in a
// single call. ClassRecord joins the three tables, and the constants are the integers the
// properties exchange with the kit.
#define FORMAT_INT(name, kit) KIT_PROPERTY_RW(name, "Integer", xlFormat##kit##W, int32_t, xlFormatSet##kit##W, int32_t)
// Same pattern as FORMAT_INT, but with Bool on the C++ side and Boolean on the host side, which
// must change together. FORMAT_BOOL("Wrap", Wrap) ties the property to xlFormatWrapW and
// xlFormatSetWrapW.
#define FORMAT_BOOL(name, kit) KIT_PROPERTY_RW(name, "Boolean", xlFormat##kit##W, Bool, xlFormatSet##kit##W, Bool)

// Integers go to the kit as given, with no range check in this table. Border styles, colours and
// alignments are all declared Integer, so a constant from the wrong group is accepted without
// complaint.
PropertyDefinition gProperties[] = {
    HandleField(),
    OwnerField(),
    FORMAT_INT("BorderDiagonalColor", BorderDiagonalColor),
    FORMAT_INT("BorderDiagonalStyle", BorderDiagonalStyle),
    FORMAT_INT("BorderDiagonal", BorderDiagonal),
    FORMAT_INT("PatternBackgroundColor", PatternBackgroundColor),
    FORMAT_INT("PatternForegroundColor", PatternForegroundColor),
    FORMAT_INT("FillPattern", FillPattern),
    // Every read makes a new font object that keeps this format object alive.
    KIT_PROPERTY_RW("Font", "XLFontZQV", xlFormatFontW, NewFont, xlFormatSetFontW, RequiredFont),
    FORMAT_INT("BorderLeftColor", BorderLeftColor),
    FORMAT_INT("BorderRightColor", BorderRightColor),
    FORMAT_INT("BorderTopColor", BorderTopColor),
    FORMAT_INT("BorderBottomColor", BorderBottomColor),
    FORMAT_INT("BorderLeft", BorderLeft),
    FORMAT_INT("BorderRight", BorderRight),
    FORMAT_INT("BorderTop", BorderTop),
    FORMAT_INT("BorderBottom", BorderBottom),
    KIT_PROPERTY("Rotation", "Integer", xlFormatRotationW, int32_t),  // set through SetRotation
    FORMAT_BOOL("Hidden", Hidden),
    FORMAT_BOOL("Locked", Locked),
    FORMAT_BOOL("ShrinkToFit", ShrinkToFit),
    FORMAT_INT("Indent", Indent),
    FORMAT_BOOL("Wrap", Wrap),
    FORMAT_INT("AlignH", AlignH),
    FORMAT_INT("AlignV", AlignV),
    FORMAT_INT("NumFormat", NumFormat),
};

#undef FORMAT_INT
#undef FORMAT_BOOL

// SetFont calls the same kit function as assigning the Font property, but hands its Boolean result
// back to the caller. SetRotation likewise returns the kit's answer. The default of 1 in SetBorder
// equals BorderStyleThin, so a call without an argument asks for thin borders; the two numbers
// have to stay in step.
MethodDefinition gMethods[] = {
    KIT_METHOD(xlFormatSetFontW, Bool(RequiredFont), "SetFont(font as XLFontZQV) as boolean"),
    KIT_METHOD(xlFormatSetBorderColorW, void(int32_t), "SetBorderColor(ColorValue as integer)"),
    KIT_METHOD(xlFormatSetBorderW, void(int32_t), "SetBorder(border as integer = 1)"),
    KIT_METHOD(xlFormatSetRotationW, Bool(int32_t), "SetRotation(rotation as integer) as boolean"),
    PrivateConstructorRecord(),
};

// Builds the declaration from the spelling of its arguments: C(NumformatPercent, 9) registers
// "NumformatPercent = 9". The groups below overlap in value, so a number has meaning only together
// with its property: 1 is AlignHLeft for AlignH but AlignVCenter for AlignV, and BorderStyleThin
// for a border. Since nothing translates them on the way, they must equal the kit's numbers.
#define C(name, value) Constant(#name " = " #value)

// Number formats 23 to 36 have no name.
ConstantDefinition gConstants[] = {
    C(NumformatGeneral, 0),
    C(NumformatNumber, 1),
    C(NumformatNumberD2, 2),
    C(NumformatNumberSep, 3),
    C(NumformatNumberSepD2, 4),
    C(NumformatCurrencyNegbra, 5),
    C(NumformatCurrencyNegbraRed, 6),
    C(NumformatCurrencyD2Negbra, 7),
    C(NumformatCurrencyD2NegbraRed, 8),
    C(NumformatPercent, 9),
    C(NumformatPercentD2, 10),
    C(NumformatScientificD2, 11),
    C(NumformatFractionOneDig, 12),
    C(NumformatFractionTwoDig, 13),
    C(NumformatDate, 14),
    C(NumformatCustomDMonYY, 15),
    C(NumformatCustomDMon, 16),
    C(NumformatCustomMonYY, 17),
    C(NumformatCustomHMMAM, 18),
    C(NumformatCustomHMMSSAM, 19),
    C(NumformatCustomHMM, 20),
    C(NumformatCustomHMMSS, 21),
    C(NumformatCustomMDYYYYHMM, 22),
    C(NumformatNumberSepNegbra, 37),
    C(NumformatNumberSepNegbraRed, 38),
    C(NumformatNumberD2SepNegbra, 39),
    C(NumformatNumberD2SepNegbraRed, 40),
    C(NumformatAccount, 41),
    C(NumformatAccountcur, 42),
    C(NumformatAccountD2, 43),
    C(NumformatAccountD2Cur, 44),
    C(NumformatCustoMMMSS, 45),
    C(NumformatCustomH0MMSS, 46),
    C(NumformatCustoMMMSS0, 47),
    C(NumformatCustom000P0EPlus0, 48),
    C(NumformatText, 49),
    C(AlignHGeneral, 0),
    C(AlignHLeft, 1),
    C(AlignHCenter, 2),
    C(AlignHRight, 3),
    C(AlignHFill, 4),
    C(AlignHJustify, 5),
    C(AlignHMerge, 6),
    C(AlignHDistributed, 7),
    C(AlignVTop, 0),
    C(AlignVCenter, 1),
    C(AlignVBottom, 2),
    C(AlignVJustify, 3),
    C(AlignVDistributed, 4),
    C(BorderDiagonalNone, 0),
    C(BorderDiagonalDown, 1),
    C(BorderDiagonalUp, 2),
    C(BorderDiagonalBoth, 3),
    C(BorderStyleNone, 0),
    C(BorderStyleThin, 1),
    C(BorderStyleMedium, 2),
    C(BorderStyleDashed, 3),
    C(BorderStyleDotted, 4),
    C(BorderStyleThick, 5),
    C(BorderStyleDouble, 6),
    C(BorderStyleHair, 7),
    C(BorderStyleMediumdashed, 8),
    C(BorderStyleDashdot, 9),
    C(BorderStyleMediumdashdot, 10),
    C(BorderStyleDashdotdot, 11),
    C(BorderStyleMediumdashdotdot, 12),
    C(BorderStyleSlantdashdot, 13),
    C(FillPatternNone, 0),
    C(FillPatternSolid, 1),
    C(FillPatternGray50, 2),
    C(FillPatternGray75, 3),
    C(FillPatternGray25, 4),
    C(FillPatternHorstripe, 5),
    C(FillPatternVerstripe, 6),
    C(FillPatternRevdiagstripe, 7),
    C(FillPatternDiagstripe, 8),
    C(FillPatternDiagcrosshatch, 9),
    C(FillPatternThickdiagcrosshatch, 10),
    C(FillPatternThinhorstripe, 11),
    C(FillPatternThinverstripe, 12),
    C(FillPatternThinrevdiagstripe, 13),
    C(FillPatternThindiagstripe, 14),
    C(FillPatternThinhorcrosshatch, 15),
    C(FillPatternThindiagcrosshatch, 16),
    C(FillPatternGray12P5, 17),
    C(FillPatternGray6P25, 18),
};

#undef C

}  // namespace

// The kind in the destructor has to be Format, matching the handles that objects of this class
// hold.
ClassDefinition gFormatClass = ClassRecord("XLFormatZQV", sizeof(WrapperData), &WrapperDestructor<WrapperKind::Format>,
                                           gProperties, gMethods, gConstants);
