// XLSheetZQV: its class record and members.
#include "class_records.h"
#include "sheet_cells.h"
#include "sheet_structure.h"

namespace {

// None of the KIT_PROPERTY entries has a setter, so the host gets a null one. Their getters run
// KitGetter, then KitMethod::Call: each read asks the kit afresh, and a busy book, an unavailable
// kit function or a zero handle raises and gives 0, or nil for AutoFilter. The last macro argument
// picks the ResultOf conversion and must agree with the type text beside it: int32_t passes a
// count through unchanged, while NewAutoFilter wraps the kit's handle in an object that gets this
// sheet's Owner. With a type text that disagrees, the host would read the returned value as the
// wrong kind.
PropertyDefinition gProperties[] = {
    HandleField(),
    BookField(),
    KIT_PROPERTY("PictureCount", "Integer", xlSheetPictureSizeW, int32_t),
    KIT_PROPERTY("TableSize", "Integer", xlSheetTableSizeW, int32_t),
    KIT_PROPERTY("FirstRow", "Integer", xlSheetFirstRowW, int32_t),
    KIT_PROPERTY("LastRow", "Integer", xlSheetLastRowW, int32_t),
    KIT_PROPERTY("FirstCol", "Integer", xlSheetFirstColW, int32_t),
    KIT_PROPERTY("LastCol", "Integer", xlSheetLastColW, int32_t),
    KIT_PROPERTY("AutoFilter", "XLAutoFilterZQV", xlSheetAutoFilterW, NewAutoFilter),
    KIT_PROPERTY("HyperlinkSize", "Integer", xlSheetHyperlinkSizeW, int32_t),
    KIT_PROPERTY("MergeSize", "Integer", xlSheetMergeSizeW, int32_t),
    KIT_PROPERTY("NamedRangeCount", "integer", xlSheetNamedRangeSizeW, int32_t),
};

using Kept = OutKept<int32_t>;
using Output = Out<int32_t>;

// The host calls by the declaration text and the thunk receives by the signature, so both must
// list the same arguments in the same order; the handle is put in front: WriteNumber(2, 3, 1.5,
// nil) reaches the kit as (handle, 2, 3, 1.5, 0). Out<Bool> writes one byte and Output four, so
// each must match its byref type. Output variables are zeroed before the tests, Kept ones are not:
// on a busy book a rowFirst of 5 becomes 0 in GetMerge but stays 5 in Merge. After a kit call both
// are overwritten, even when it answers false.
MethodDefinition gMethods[] = {
    Method(Fn(AddValidationEx<Kit::xlSheetAddDataValidationDoubleExW, double>),
           "AddDataValidationDouble(type as Integer, op as integer, rowFirst as integer, colFirst as integer, rowLast "
           "as integer, colLast as integer, value1 as Double, value2 as Double, allowBlank as Boolean, hideDropDown as "
           "Boolean = false, showInputMessage as Boolean = true, showErrorMessage as Boolean = true, promptTitle as "
           "String = \"\", prompt as String = \"\", errorTitle as string = \"\", error as string = \"\", errorStyle as "
           "integer = 0)"),
    Method(Fn(&AddValidation<Kit::xlSheetAddDataValidationDoubleW, double>),
           "AddDataValidationDouble(type as Integer, op as integer, rowFirst as integer, colFirst as integer, rowLast "
           "as integer, colLast as integer, value1 as Double, value2 as Double)"),
    Method(Fn(AddValidationEx<Kit::xlSheetAddDataValidationExW, Text>),
           "AddDataValidation(type as Integer, op as integer, rowFirst as integer, colFirst as integer, rowLast as "
           "integer, colLast as integer, value1 as String, value2 as String, allowBlank as Boolean, hideDropDown as "
           "Boolean = false, showInputMessage as Boolean = true, showErrorMessage as Boolean = true, promptTitle as "
           "String = \"\", prompt as String = \"\", errorTitle as string = \"\", error as string = \"\", errorStyle as "
           "integer = 0)"),
    Method(Fn(&AddValidation<Kit::xlSheetAddDataValidationW, Text>),
           "AddDataValidation(type as Integer, op as integer, rowFirst as integer, colFirst as integer, rowLast as "
           "integer, colLast as integer, value1 as String, value2 as String)"),
    KIT_METHOD(xlSheetRemoveDataValidationsW, void(), "RemoveDataValidations"),
    KIT_METHOD(xlSheetApplyFilterW, void(), "ApplyFilter"),
    Method(Fn(&RemoveFilter), "RemoveFilter"),
    KIT_METHOD(xlSheetAddIgnoredErrorW, void(int32_t, int32_t, int32_t, int32_t, int32_t),
               "AddIgnoredError(rowFirst as integer, colFirst as integer, rowLast as integer, colLast as integer, "
               "iError as Integer)"),
    KIT_METHOD(xlSheetSetProtectExW, void(Bool, Text, int32_t),
               "SetProtectEx(protect as boolean = true, password as string = \"\", enhancedProtection as integer = -1)"),
    KIT_METHOD(xlSheetSetTabRgbColorW, void(int32_t, int32_t, int32_t),
               "SetTabRgbColor(red as Integer, green as Integer, blue as Integer)"),
    KIT_METHOD(xlSheetSetTabColorW, void(int32_t), "SetTabColor(colorValue as Integer)"),
    KIT_METHOD(xlSheetTableW, Text(int32_t, Output, Output, Output, Output, Output, Output),
               "Table(index as integer, byref rowFirst as integer, byref rowLast as integer, byref ColFirst as integer, "
               "byref ColLast as integer, byref headerRowCount as integer, byref totalsRowCount as integer) as string"),
    KIT_METHOD(xlSheetWriteErrorW, void(int32_t, int32_t, int32_t, Format),
               "WriteError(row as integer, col as integer, Error as Integer, format as XLFormatZQV = nil)"),
    KIT_METHOD(xlSheetRemoveCommentW, void(int32_t, int32_t), "RemoveComment(row as integer, col as integer)"),
    KIT_METHOD(xlSheetWriteFormulaStrW, Bool(int32_t, int32_t, Text, Text, Format),
               "WriteFormulaString(row as integer, col as integer, Expression as string, value as String, format as "
               "XLFormatZQV = nil) as boolean"),
    KIT_METHOD(xlSheetWriteFormulaBoolW, Bool(int32_t, int32_t, Text, Bool, Format),
               "WriteFormulaBool(row as integer, col as integer, Expression as string, value as Boolean, format as "
               "XLFormatZQV = nil) as boolean"),
    KIT_METHOD(xlSheetWriteFormulaNumW, Bool(int32_t, int32_t, Text, double, Format),
               "WriteFormulaNum(row as integer, col as integer, Expression as string, value as double, format as "
               "XLFormatZQV = nil) as boolean"),
    Method(Fn(&ReadDateWithFormat), "ReadDate(row as integer, col as integer, byref format as XLFormatZQV) as date"),
    Method(Fn(&ReadDate), "ReadDate(row as integer, col as integer) as date"),
    Method(Fn(&WriteDate),
           "WriteDate(row as integer, col as integer, value as date, format as XLFormatZQV = nil) as boolean"),
    KIT_METHOD(xlSheetAddHyperlinkW, void(Text, int32_t, int32_t, int32_t, int32_t),
               "AddHyperlink(hyperlink as string, rowFirst as integer, rowLast as integer, colFirst as integer, colLast "
               "as integer)"),
    Method(Fn(&Hyperlink), "Hyperlink(index as Integer, byref rowFirst as integer, byref rowLast as integer, byref "
                           "colFirst as integer, byref colLast as integer) as String"),
    KIT_METHOD(xlSheetDelHyperlinkW, Bool(int32_t), "DelHyperlink(index as integer) as Boolean"),
    KIT_METHOD(xlSheetMergeW, Bool(int32_t, Kept, Kept, Kept, Kept),
               "Merge(index as Integer, byref rowFirst as integer, byref rowLast as integer, byref colFirst as integer, "
               "byref colLast as integer) as Boolean"),
    KIT_METHOD(xlSheetSplitInfoW, Bool(Kept, Kept), "SplitInfo(byref row as integer, byref col as integer) as Boolean"),
    KIT_METHOD(xlSheetDelMergeByIndexW, Bool(int32_t), "DelMergeByIndex(index as integer) as Boolean"),
    KIT_METHOD(xlSheetGetPictureW, int32_t(int32_t, Output, Output, Output, Output, Output, Output, Output, Output),
               "GetPicture(index as integer, byref rowTop as integer, byref colLeft as integer, byref rowBottom as "
               "integer, byref colRight as integer, byref width as integer, byref height as integer, byref offsetX as "
               "integer, byref offsetY as integer) as integer"),
    KIT_METHOD(xlSheetGetMergeW, Bool(int32_t, int32_t, Output, Output, Output, Output),
               "GetMerge(row as integer, col as integer, byref rowFirst as integer, byref rowLast as integer, byref "
               "colFirst as integer, byref colLast as integer) as boolean"),
    KIT_METHOD(xlSheetSetMergeW, Bool(int32_t, int32_t, int32_t, int32_t),
               "SetMerge(rowFirst as integer, rowLast as integer, colFirst as integer, colLast as integer) as boolean"),
    KIT_METHOD(xlSheetDelMergeW, Bool(int32_t, int32_t), "DelMerge(row as integer, col as integer) as boolean"),
    KIT_METHOD(xlSheetSetPictureW, void(int32_t, int32_t, int32_t, double, int32_t, int32_t, int32_t),
               "SetPicture(row as integer, col as integer, PictureID as integer, scale as double = 1.0, OffsetX as "
               "integer = 0, OffsetY as integer = 0, pos as Integer = 0)"),
    KIT_METHOD(xlSheetSetPicture2W, void(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t),
               "SetPicture(row as integer, col as integer, PictureID as integer, width as integer, height as integer, "
               "OffsetX as integer = 0, OffsetY as integer = 0, pos as Integer = 0)"),
    KIT_METHOD(xlSheetGetNamedRangeW, Bool(Text, Output, Output, Output, Output, int32_t, Output),
               "GetNamedRange(name as string, byref rowFirst as integer, byref rowLast as integer, byref colFirst as "
               "integer, byref colLast as integer, ScopeID as integer, byref Hidden as integer) as boolean"),
    Method(Fn(&GetNamedRangeAnyScope),
           "GetNamedRange(name as string, byref rowFirst as integer, byref rowLast as integer, byref colFirst as "
           "integer, byref colLast as integer) as boolean"),
    KIT_METHOD(xlSheetSetNamedRangeW, Bool(Text, int32_t, int32_t, int32_t, int32_t, int32_t),
               "SetNamedRange(name as string, rowFirst as integer, rowLast as integer, colFirst as integer, colLast as "
               "integer, scopeId as integer = -2) as boolean"),
    KIT_METHOD(xlSheetDelNamedRangeW, Bool(Text, int32_t), "DelNamedRange(name as string, scopeId as integer = -2) as boolean"),
    Method(Fn(&NamedRangeWithoutScope),
           "NamedRange(index as integer, byref rowFirst as integer, byref rowLast as integer, byref ColFirst as "
           "integer, byref ColLast as integer) as string"),
    KIT_METHOD(xlSheetNamedRangeW, Text(int32_t, Output, Output, Output, Output, Output, Out<Bool>),
               "NamedRange(index as integer, byref rowFirst as integer, byref rowLast as integer, byref ColFirst as "
               "integer, byref ColLast as integer, byref scopeId as integer, byref Hidden as Boolean) as string"),
    KIT_METHOD(xlSheetCopyCellW, Bool(int32_t, int32_t, int32_t, int32_t),
               "CopyCell(rowSrc as integer, colSrc as integer, rowDst as integer, colDst as integer) as boolean"),
    KIT_METHOD(xlSheetWriteCommentW, void(int32_t, int32_t, Text, Text, int32_t, int32_t),
               "WriteComment(row as integer, col as integer, value as string, author as string, width as integer, "
               "height as integer)"),
    KIT_METHOD(xlSheetReadCommentW, Text(int32_t, int32_t), "ReadComment(row as integer, col as integer) as string"),
    KIT_METHOD(xlSheetReadFormulaW, Text(int32_t, int32_t, OutFormat),
               "ReadFormula(row as integer, col as integer, byref format as XLFormatZQV) as string"),
    Method(Fn(&ReadWithoutFormat<Kit::xlSheetReadFormulaW, Text>),
           "ReadFormula(row as integer, col as integer) as string"),
    KIT_METHOD(xlSheetWriteFormulaW, Bool(int32_t, int32_t, Text, Format),
               "WriteFormula(row as integer, col as integer, value as string, format as XLFormatZQV = nil) as boolean"),
    KIT_METHOD(xlSheetReadBlankW, Bool(int32_t, int32_t, OutFormat),
               "ReadBlank(row as integer, col as integer, byref format as XLFormatZQV) as boolean"),
    Method(Fn(&ReadWithoutFormat<Kit::xlSheetReadBlankW, Bool>),
           "ReadBlank(row as integer, col as integer) as boolean"),
    KIT_METHOD(xlSheetWriteBlankW, Bool(int32_t, int32_t, Format),
               "WriteBlank(row as integer, col as integer, format as XLFormatZQV = nil) as boolean"),
    KIT_METHOD(xlSheetReadBoolW, Bool(int32_t, int32_t, OutFormat),
               "ReadBoolean(row as integer, col as integer, byref format as XLFormatZQV) as boolean"),
    Method(Fn(&ReadWithoutFormat<Kit::xlSheetReadBoolW, Bool>),
           "ReadBoolean(row as integer, col as integer) as boolean"),
    KIT_METHOD(
        xlSheetWriteBoolW, Bool(int32_t, int32_t, Bool, Format),
        "WriteBoolean(row as integer, col as integer, value as boolean, format as XLFormatZQV = nil) as boolean"),
    KIT_METHOD(xlSheetReadNumW, double(int32_t, int32_t, OutFormat),
               "ReadNumber(row as integer, col as integer, byref format as XLFormatZQV) as double"),
    Method(Fn(&ReadWithoutFormat<Kit::xlSheetReadNumW, double>),
           "ReadNumber(row as integer, col as integer) as double"),
    KIT_METHOD(xlSheetWriteNumW, Bool(int32_t, int32_t, double, Format),
               "WriteNumber(row as integer, col as integer, value as double, format as XLFormatZQV = nil) as boolean"),
    Method(Fn(&ReadStringWithFormat),
           "ReadString(row as integer, col as integer, byref format as XLFormatZQV) as string"),
    Method(Fn(&ReadString), "ReadString(row as integer, col as integer) as string"),
    KIT_METHOD(xlSheetWriteStrW, Bool(int32_t, int32_t, Text, Format),
               "WriteString(row as integer, col as integer, value as string, format as XLFormatZQV = nil) as boolean"),
    KIT_METHOD(xlSheetClearW, void(int32_t, int32_t, int32_t, int32_t),
               "Clear(rowFirst as integer = 0, rowLast as integer = 1048575, colFirst as integer = 0, colLast as "
               "integer = 16383)"),
    KIT_METHOD(xlSheetReadErrorW, int32_t(int32_t, int32_t), "ReadError(row as integer, col as integer) as integer"),
    KIT_METHOD(xlSheetIsDateW, Bool(int32_t, int32_t), "IsDate(row as integer, col as integer) as boolean"),
    KIT_METHOD(xlSheetIsFormulaW, Bool(int32_t, int32_t), "IsFormula(row as integer, col as integer) as boolean"),
    KIT_METHOD(xlSheetCellTypeW, int32_t(int32_t, int32_t), "CellType(row as integer, col as integer) as integer"),
    PrivateConstructorRecord(),
    Method(Fn(&KitMethod<Kit::xlSheetCellFormatW, NewFormat(int32_t, int32_t)>::Call),
           "CellFormat(row as integer, col as integer) as XLFormatZQV", 4, Fn(&SetCellFormat)),
};

// Each value exists just in its declaration text, since Constant leaves the other fields zero. The
// members take and return these numbers as plain int32_t, with no range check before the kit. The
// IgnoreError and Protect values above 0 are single bits and can be added: ProtectSort +
// ProtectAutofilter is 2048 + 4096 = 6144. ProtectDefault (-1) is not such a bit and must not be
// combined; it equals the default of SetProtectEx's enhancedProtection. ScopeUndefined (-2) equals
// the scopeId default of SetNamedRange and DelNamedRange. Those defaults are written as literals
// in the method declarations, so a change here must be made there too.
ConstantDefinition gConstants[] = {
    Constant("ScopeUndefined = -2"), Constant("ScopeWorkbook = -1"),
    Constant("CellTypeEmpty = 0"),   Constant("CellTypeNumber = 1"),      Constant("CellTypeString = 2"),
    Constant("CellTypeBoolean = 3"), Constant("CellTypeBlank = 4"),       Constant("CellTypeError = 5"),
    Constant("ErrorTypeNull = 0"),   Constant("ErrorTypeDiv0 = 7"),       Constant("ErrorTypeValue = &h0F"),
    Constant("ErrorTypeRef = &h17"), Constant("ErrorTypeName = &h1D"),    Constant("ErrorTypeNum = &h24"),
    Constant("ErrorTypeNA = &h2A"),  Constant("ErrorTypeNoError = &hFF"),
    Constant("IgnoreErrorNoError = 0"), Constant("IgnoreErrorEvalError = 1"), Constant("IgnoreErrorEmptyCellref = 2"),
    Constant("IgnoreErrorNumberStoredAsText = 4"), Constant("IgnoreErrorInconsistRange = 8"),
    Constant("IgnoreErrorInconsistFormula = 16"), Constant("IgnoreErrorTwodigTextyear = 32"),
    Constant("IgnoreErrorUnlockFormula = 64"), Constant("IgnoreErrorDataValidation = 128"),
    Constant("ProtectDefault = -1"), Constant("ProtectAll = 0"), Constant("ProtectObjects = 1"),
    Constant("ProtectScenarios = 2"), Constant("ProtectFormatCells = 4"), Constant("ProtectFormatColumns = 8"),
    Constant("ProtectFormatRows = 16"), Constant("ProtectInsertColumns = 32"), Constant("ProtectInsertRows = 64"),
    Constant("ProtectInsertHyperlinks = 128"), Constant("ProtectDeleteColumns = 256"),
    Constant("ProtectDeleteRows = 512"), Constant("ProtectSelLockedCells = 1024"), Constant("ProtectSort = 2048"),
    Constant("ProtectAutofilter = 4096"), Constant("ProtectPivottables = 8192"),
    Constant("ProtectSelUnlockedCells = 16384"),
    Constant("ValidationTypeNone = 0"), Constant("ValidationTypeWhole = 1"), Constant("ValidationTypeDecimal = 2"),
    Constant("ValidationTypeList = 3"), Constant("ValidationTypeDate = 4"), Constant("ValidationTypeTime = 5"),
    Constant("ValidationTypeTextlength = 6"), Constant("ValidationTypeCustom = 7"),
    Constant("ValidationOpBetween = 0"), Constant("ValidationOpNotbetween = 1"), Constant("ValidationOpEqual = 2"),
    Constant("ValidationOpNotequal = 3"), Constant("ValidationOpLessthan = 4"),
    Constant("ValidationOpLessthanorequal = 5"), Constant("ValidationOpGreaterthan = 6"),
    Constant("ValidationOpGreaterthanorequal = 7"), Constant("ValidationErrstyleStop = 0"),
    Constant("ValidationErrstyleWarning = 1"), Constant("ValidationErrstyleInformation = 2"),
};

}  // namespace

// Joins the three tables into the record that RegistrationXL registers by address. The tables
// stand above it because objects in one source file are initialised in order of definition, so
// they are filled before this record is built from them. Each sheet object carries a WrapperData,
// and RawHandle reads the kit handle from the instance data as a uintptr_t, so a change to that
// struct's layout affects every member here that goes through KitMethod. The destructor is
// instantiated for WrapperKind::Sheet, the same kind HandleKind<SheetHandle> gives; a new wrapper
// class needs both to agree.
ClassDefinition gSheetClass = ClassRecord("XLSheetZQV", sizeof(WrapperData), &WrapperDestructor<WrapperKind::Sheet>,
                                          gProperties, gMethods, gConstants);
