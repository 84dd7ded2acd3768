// XLSheetZQV: its class record and members.
#include "class_records.h"
#include "copy_members.h"
#include "sheet_cells.h"

namespace {

PropertyDefinition gProperties[] = {
    HandleField(),
    BookField(),
    KIT_PROPERTY("FirstRow", "Integer", xlSheetFirstRowW, int32_t),
    KIT_PROPERTY("LastRow", "Integer", xlSheetLastRowW, int32_t),
    KIT_PROPERTY("FirstCol", "Integer", xlSheetFirstColW, int32_t),
    KIT_PROPERTY("LastCol", "Integer", xlSheetLastColW, int32_t),
};

MethodDefinition gMethods[] = {
    Method(Fn(&CopySheetToBook), "CopySheet(dest as XLBookZQV, Options as XLCopyOptionsZQV = nil)"),
    Method(Fn(&CopySheetToSheet), "CopySheet(dest as XLSheetZQV, Options as XLCopyOptionsZQV = nil)"),
    Method(Fn(&CopyRow),
           "CopyRow(dest as XLSheetZQV, SourceRow as Integer, DestRow as Integer, Options as XLCopyOptionsZQV = nil)"),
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

ConstantDefinition gConstants[] = {
    Constant("CellTypeEmpty = 0"),   Constant("CellTypeNumber = 1"),      Constant("CellTypeString = 2"),
    Constant("CellTypeBoolean = 3"), Constant("CellTypeBlank = 4"),       Constant("CellTypeError = 5"),
    Constant("ErrorTypeNull = 0"),   Constant("ErrorTypeDiv0 = 7"),       Constant("ErrorTypeValue = &h0F"),
    Constant("ErrorTypeRef = &h17"), Constant("ErrorTypeName = &h1D"),    Constant("ErrorTypeNum = &h24"),
    Constant("ErrorTypeNA = &h2A"),  Constant("ErrorTypeNoError = &hFF"),
};

}  // namespace

ClassDefinition gSheetClass = ClassRecord("XLSheetZQV", sizeof(WrapperData), &WrapperDestructor<WrapperKind::Sheet>,
                                          gProperties, gMethods, gConstants);
