// XLBookZQV: what a book holds (sheets, formats, fonts, pictures), its colour and date conversions
// and its book-wide settings. Plain members are record lines; the rest are small functions below.
#include "book_contents.h"

#include <initializer_list>

#include "host_api.h"
#include "host_arrays.h"
#include "host_dates.h"

namespace {

struct Latin1Text {};  // host String -> NUL-terminated Windows Latin-1 (the kit's locale name)

}  // namespace

template <> struct ArgOf<Latin1Text> : ArgOf<Text> {
  using ArgOf<Text>::ArgOf;
  const char* kit() { return text.Latin1(); }
};

namespace {

// ---- sheets, formats and fonts: the count and item functions of each, and what an item becomes

struct SheetItems {
  static constexpr Kit count = Kit::xlBookSheetCountW, item = Kit::xlBookGetSheetW;
  using Wrap = NewSheet;
  static constexpr const char* name = "Sheet";
};
struct FormatItems {
  static constexpr Kit count = Kit::xlBookFormatSizeW, item = Kit::xlBookFormatW;
  using Wrap = NewFormat;
  static constexpr const char* name = "Format";
};
struct FontItems {
  static constexpr Kit count = Kit::xlBookFontSizeW, item = Kit::xlBookFontW;
  using Wrap = NewFont;
  static constexpr const char* name = "Font";
};

// "Sheets", "Formats", "Fonts": every item in a new array, a nil element where the kit or the host
// gave none. The two entries are tested in the member's own order.
template <class Items, Kit firstTested, Kit secondTested>
HostObject HOSTCALL ItemArray(HostObject self) {
  BookHandle book = CheckedMember<BookHandle, firstTested, secondTested>(self);
  if (!book) return nullptr;
  HostObject array = NewObjectArray(-1);
  if (!array) return nullptr;  // nowhere to put them: make no wrappers
  const Owner owner = OwnerOf(self, WrapperKind::Book);
  auto item = KitEntry<Items::item>();
  const int32_t count = KitEntry<Items::count>()(book);
  for (int32_t i = 0; i < count; ++i) {
    HostObject object = ResultOf<typename Items::Wrap>::From(owner, item(book, i));
    ObjectArrayInsert(array, i, object);
    if (object) REALUnlockObject(object);  // the array holds its own reference
  }
  return array;
}

// "DelSheet(index)": the deleted sheet's objects, and what hangs on the sheet, go stale; formats and
// fonts belong to the book and stay. The sheet's handle is read first, so without xlBookGetSheetW
// there is nothing to match them by and the member refuses. Should the kit delete a sheet it
// would not name, every object of a sheet of the book goes stale.
HostBoolean HOSTCALL DelSheet(HostObject self, int32_t index) {
  BookHandle book = CheckedMember<BookHandle, Kit::xlBookDelSheetW, Kit::xlBookGetSheetW>(self);
  if (!book) return false;
  SheetHandle sheet = KitEntry<Kit::xlBookGetSheetW>()(book, index);
  const int32_t deleted = KitEntry<Kit::xlBookDelSheetW>()(book, index);
  if (deleted) sheet ? ForgetSheet(sheet) : ForgetBookSheets(book);
  return deleted != 0;
}

// ---- pictures

// "Picture(index, byref data as string)": data is emptied before any test and then holds a copy of
// the kit's bytes, nil when it gave none.
int32_t HOSTCALL Picture(HostObject self, int32_t index, HostString* data) {
  ClearBytesOutput(data);
  BookHandle book = CheckedMember<BookHandle, Kit::xlBookGetPictureW>(self);
  if (!book) return 0;
  const char* bytes = nullptr;
  uint32_t size = 0;
  const int32_t type = KitEntry<Kit::xlBookGetPictureW>()(book, index, &bytes, &size);
  FillBytesOutput(data, bytes, size);
  return type;
}

// ---- colours: a host Color holds red, green and blue in bits 16-23, 8-15 and 0-7

int32_t HOSTCALL PackColorValue(HostObject self, HostColor color) {
  BookHandle book = CheckedMember<BookHandle, Kit::xlBookColorPackW>(self);
  if (!book) return 0;
  return KitEntry<Kit::xlBookColorPackW>()(book, (color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

// The tests and the kit call of both UnpackColor forms; false after a raise.
bool UnpackColorParts(HostObject self, int32_t color, int32_t (&rgb)[3]) {
  BookHandle book = CheckedMember<BookHandle, Kit::xlBookColorUnpackW>(self);
  if (!book) return false;
  if (DebugEnabled()) DebugLogInt("color", color);
  KitEntry<Kit::xlBookColorUnpackW>()(book, color, &rgb[0], &rgb[1], &rgb[2]);
  if (DebugEnabled()) DebugLog3Ints("result", rgb[0], rgb[1], rgb[2]);
  return true;
}

HostColor HOSTCALL UnpackColorValue(HostObject self, int32_t color) {
  int32_t rgb[3] = {0, 0, 0};
  if (!UnpackColorParts(self, color, rgb)) return 0;
  return (static_cast<uint32_t>(rgb[0]) << 16) | (static_cast<uint32_t>(rgb[1]) << 8) | static_cast<uint32_t>(rgb[2]);
}

void HOSTCALL UnpackColorInto(HostObject self, int32_t color, int32_t* red, int32_t* green, int32_t* blue) {
  *red = *green = *blue = 0;
  int32_t rgb[3] = {0, 0, 0};
  if (!UnpackColorParts(self, color, rgb)) return;
  *red = rgb[0];
  *green = rgb[1];
  *blue = rgb[2];
}

// ---- dates: seven components, year to millisecond, both ways

// The tests and the kit call of every UnpackDate form; false after a raise, else the kit's answer
// in `unpacked` and the components in `parts`.
bool UnpackDateParts(HostObject self, double value, int32_t (&parts)[7], int32_t& unpacked) {
  BookHandle book = CheckedMember<BookHandle, Kit::xlBookDateUnpackW>(self);
  if (!book) return false;
  if (DebugEnabled()) DebugLogDouble("value", value);
  unpacked = KitEntry<Kit::xlBookDateUnpackW>()(book, value, &parts[0], &parts[1], &parts[2], &parts[3], &parts[4],
                                                &parts[5], &parts[6]);
  if (DebugEnabled()) DebugLog7Ints("date", parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], parts[6]);
  return true;
}

// The byref forms: every output zeroed before the tests, then the leading components, whatever
// the kit answered.
HostBoolean UnpackDateInto(HostObject self, double value, std::initializer_list<int32_t*> outputs) {
  for (int32_t* out : outputs) *out = 0;
  int32_t parts[7] = {};
  int32_t unpacked = 0;
  if (!UnpackDateParts(self, value, parts, unpacked)) return false;
  const int32_t* part = parts;
  for (int32_t* out : outputs) *out = *part++;
  return unpacked != 0;
}

HostBoolean HOSTCALL UnpackDateToMillisecond(HostObject self, double value, int32_t* year, int32_t* month, int32_t* day,
                                             int32_t* hour, int32_t* minute, int32_t* second, int32_t* millisecond) {
  return UnpackDateInto(self, value, {year, month, day, hour, minute, second, millisecond});
}
HostBoolean HOSTCALL UnpackDateToSecond(HostObject self, double value, int32_t* year, int32_t* month, int32_t* day,
                                        int32_t* hour, int32_t* minute, int32_t* second) {
  return UnpackDateInto(self, value, {year, month, day, hour, minute, second});
}
HostBoolean HOSTCALL UnpackDateToDay(HostObject self, double value, int32_t* year, int32_t* month, int32_t* day) {
  return UnpackDateInto(self, value, {year, month, day});
}

// ---- the record blocks

PropertyDefinition gProperties[] = {
    KIT_PROPERTY_RW("IsTemplate", "boolean", xlBookIsTemplateW, Bool, xlBookSetTemplateW, Bool),
    KIT_PROPERTY_RW("IsDate1904", "boolean", xlBookIsDate1904W, Bool, xlBookSetDate1904W, Bool),
    KIT_PROPERTY_RW("RgbMode", "boolean", xlBookRgbModeW, Bool, xlBookSetRgbModeW, Bool),
    KIT_PROPERTY_RW("ActiveSheet", "integer", xlBookActiveSheetW, int32_t, xlBookSetActiveSheetW, int32_t),
    KIT_PROPERTY_RW("RefR1C1", "integer", xlBookRefR1C1W, int32_t, xlBookSetRefR1C1W, int32_t),
};

MethodDefinition gMethods[] = {
    KIT_METHOD(xlBookSheetTypeW, int32_t(int32_t), "SheetType(index as integer) as integer"),
    KIT_METHOD(xlBookVersionW, int32_t(), "BookVersion as integer"),
    Method(Fn(&ItemArray<SheetItems, Kit::xlBookSheetCountW, Kit::xlBookGetSheetW>), "Sheets as XLSheetZQV()"),
    Method(Fn(&ItemArray<FormatItems, Kit::xlBookFormatW, Kit::xlBookFormatSizeW>), "Formats as XLFormatZQV()"),
    Method(Fn(&ItemArray<FontItems, Kit::xlBookFontSizeW, Kit::xlBookFontW>), "Fonts as XLFontZQV()"),
    KIT_METHOD(xlBookSetLocaleW, void(Latin1Text), "SetLocale(locale as string)"),
    KIT_METHOD(xlBookAddCustomNumFormatW, int32_t(Text), "AddCustomNumFormat(customNumFormat as string) as integer"),
    KIT_METHOD(xlBookCustomNumFormatW, Text(int32_t), "CustomNumFormat(fmt as integer) as string"),
    KIT_METHOD(xlBookAddFormatW, NewFormat(Format), "AddFormat(initFormat as XLFormatZQV = nil) as XLFormatZQV"),
    KIT_METHOD(xlBookAddFontW, NewFont(Font), "AddFont(initFont as XLFontZQV = nil) as XLFontZQV"),
    KIT_METHOD(xlBookAddPictureW, int32_t(PathItem), "AddPicture(path as folderitem) as integer"),
    KIT_METHOD(xlBookAddPictureW, int32_t(Text), "AddPicture(path as string) as integer"),
    KIT_METHOD(xlBookAddPicture2W, int32_t(Bytes), "AddPictureData(data as string) as integer"),
    Method(Fn(&Picture), "Picture(index as integer, byref data as string) as integer"),
    KIT_METHOD(xlBookPictureSizeW, int32_t(), "PictureCount as integer"),
    KIT_METHOD(xlBookInsertSheetW, NewSheet(int32_t, Text, Sheet),
               "InsertSheet(index as integer, name as string = \"\", initSheet as XLSheetZQV = nil) as XLSheetZQV"),
    KIT_METHOD(xlBookAddSheetW, NewSheet(Text, Sheet),
               "AddSheet(name as string = \"\", initSheet as XLSheetZQV = nil) as XLSheetZQV"),
    KIT_METHOD(xlBookDefaultFontW, Text(OutKept<int32_t>), "DefaultFont(byref fontSize as integer) as string"),
    KIT_METHOD(xlBookSetDefaultFontW, void(Text, int32_t), "SetDefaultFont(fontName as string, fontSize as integer)"),
    Method(Fn(&PackDateMember), "PackDate(d as date) as double"),
    Method(Fn(&UnpackDateMember), "UnpackDate(Value as double) as date"),
    KIT_METHOD(xlBookDatePackW, double(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t),
               "PackDate(year as integer, month as integer, day as integer, hour as integer = 0, min as integer = 0, "
               "sec as integer = 0, msec as integer = 0) as double"),
    Method(
        Fn(&UnpackDateToMillisecond),
        "UnpackDate(Value as double, byref year as integer, byref month as integer, byref day as integer, byref hour "
        "as integer, byref min as integer, byref sec as integer, byref msec as integer) as boolean"),
    Method(
        Fn(&UnpackDateToSecond),
        "UnpackDate(Value as double, byref year as integer, byref month as integer, byref day as integer, byref hour "
        "as integer, byref min as integer, byref sec as integer) as boolean"),
    Method(
        Fn(&UnpackDateToDay),
        "UnpackDate(Value as double, byref year as integer, byref month as integer, byref day as integer) as boolean"),
    Method(Fn(&UnpackColorValue), "UnpackColor(ColorValue as integer) as color"),
    Method(Fn(&UnpackColorInto),
           "UnpackColor(ColorValue as integer, byref red as integer, byref green as integer, byref blue as integer)"),
    Method(Fn(&PackColorValue), "PackColor(ColorValue as color) as integer"),
    KIT_METHOD(xlBookColorPackW, int32_t(int32_t, int32_t, int32_t),
               "PackColor(red as integer, green as integer, blue as integer) as integer"),
    Method(Fn(&ItemAt<FontItems>), "Font(index as integer) as XLFontZQV"),
    KIT_METHOD(xlBookFontSizeW, int32_t(), "FontCount as integer"),
    Method(Fn(&ItemAt<FormatItems>), "Format(index as integer) as XLFormatZQV"),
    KIT_METHOD(xlBookFormatSizeW, int32_t(), "FormatCount as integer"),
    Method(Fn(&ItemAt<SheetItems>), "Sheet(index as integer) as XLSheetZQV"),
    KIT_METHOD(xlBookSheetCountW, int32_t(), "SheetCount as integer"),
    Method(Fn(&DelSheet), "DelSheet(index as integer) as boolean"),
};

ConstantDefinition gConstants[] = {
    Constant("SheetTypeSheet = 0"),  Constant("SheetTypeChart = 1"),  Constant("SheetTypeUnknown = 2"),
    Constant("PictureTypePNG = 0"),  Constant("PictureTypeJPEG = 1"), Constant("PictureTypeGIF = 2"),
    Constant("PictureTypeWMF = 3"),  Constant("PictureTypeDIB = 4"),  Constant("PictureTypeEMF = 5"),
    Constant("PictureTypePICT = 6"), Constant("PictureTypeTIFF = 7"), Constant("PictureTypeError = &hFF"),
};

}  // namespace

Records<PropertyDefinition> BookContentProperties() { return gProperties; }
Records<MethodDefinition> BookContentMethods() { return gMethods; }
Records<ConstantDefinition> BookConstants() { return gConstants; }

// "PackDate(d as date) as double" tests the handle before its entry, then the date. Only the Date's
// calendar fields are read, and a field the host cannot give counts as 0; milliseconds are 0.
bool PackHostDate(HostObject book, HostObject date, double& number) {
  number = 0.0;
  if (!CheckNotBusy<BookHandle>(book)) return false;
  BookHandle handle = CheckedHandle<BookHandle>(book);
  if (!handle) return false;
  auto pack = CheckedEntry<Kit::xlBookDatePackW>();
  if (!pack || !CheckRequired(date, "date", "date is nil")) return false;
  static const char* const kFields[6] = {"Year", "Month", "Day", "Hour", "Minute", "Second"};
  int32_t v[6] = {};
  for (int i = 0; i < 6; ++i) REALGetPropValueInteger(date, kFields[i], &v[i]);  // its answer tells nothing
  if (DebugEnabled()) DebugLog6Ints("date", v[0], v[1], v[2], v[3], v[4], v[5]);
  number = pack(handle, v[0], v[1], v[2], v[3], v[4], v[5], 0);
  return true;
}

double HOSTCALL PackDateMember(HostObject book, HostObject date) {
  double number = 0.0;
  PackHostDate(book, date, number);
  return number;
}

// A number the kit cannot unpack gives nil without an exception; milliseconds are dropped.
HostObject HOSTCALL UnpackDateMember(HostObject book, double value) {
  int32_t parts[7] = {};
  int32_t unpacked = 0;
  if (!UnpackDateParts(book, value, parts, unpacked) || !unpacked) return nullptr;
  return NewDate(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]);
}
