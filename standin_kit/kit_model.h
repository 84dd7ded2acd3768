// The stand-in kit's records: one per kit object, each knowing its book so that a failure can
// leave its text there. A registry hands out a handle for each live record and lets every entry
// point refuse a handle that is stale or of another kind.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "libxl_api.h"

// The entry points as the interface declares them, so that a definition of another result type or
// argument list does not compile.
extern "C" {
#define KIT_ENTRY_POINT(result, name, params) result XLAPI name params;
LIBXL_FUNCTIONS(KIT_ENTRY_POINT)
#undef KIT_ENTRY_POINT
}

namespace kit {

enum class Kind : uint8_t { Book, Sheet, Format, Font, AutoFilter, FilterColumn };

struct Book;
struct Sheet;
struct AutoFilter;

// An inclusive range; r1 < 0 means none.
struct Range {
  int32_t r1 = -1, r2 = -1, c1 = -1, c2 = -1;
  bool set() const { return r1 >= 0; }
  bool holds(int32_t r, int32_t c) const { return r >= r1 && r <= r2 && c >= c1 && c <= c2; }
  bool overlaps(const Range& o) const { return r1 <= o.r2 && o.r1 <= r2 && c1 <= o.c2 && o.c1 <= c2; }
};

struct Font {
  static constexpr Kind kKind = Kind::Font;
  enum Attr { Size, Italic, StrikeOut, Color, Bold, Script, Underline, kAttrs };
  Book* book = nullptr;
  std::u16string name;
  int32_t a[kAttrs] = {11, 0, 0, 0x7FFF, 0, 0, 0};
};

struct Format {
  static constexpr Kind kKind = Kind::Format;
  enum Attr {
    NumFormat, AlignH, AlignV, Wrap, Rotation, Indent, ShrinkToFit,
    BorderLeft, BorderRight, BorderTop, BorderBottom,
    BorderLeftColor, BorderRightColor, BorderTopColor, BorderBottomColor,
    BorderDiagonal, BorderDiagonalStyle, BorderDiagonalColor,
    FillPattern, PatternForegroundColor, PatternBackgroundColor, Locked, Hidden, kAttrs
  };
  Book* book = nullptr;
  Font* font = nullptr;
  int32_t a[kAttrs] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 8, 8, 0, 0, 8, 0, 64, 65, 1, 0};
};

enum CellType : uint8_t { CellEmpty, CellNumber, CellString, CellBoolean, CellBlank, CellError };

struct Cell {
  uint8_t type = CellBlank;
  bool isFormula = false;
  double num = 0;             // number, or 0/1 for a Boolean
  int32_t error = 0;          // error code of an error cell
  std::u16string text;        // string value or a formula's text result
  std::u16string formula;
  Format* format = nullptr;
};

struct Comment {
  std::u16string text, author;
  int32_t width = 0, height = 0;
};

struct Line {  // a row's or column's own settings
  double size = -1;  // height in points or width in characters; -1 is the default
  Format* format = nullptr;
  int32_t hidden = 0, level = 0;
};

struct Placement {
  int32_t picture = 0, row = 0, col = 0, width = 0, height = 0, offsetX = 0, offsetY = 0, pos = 0;
};

struct NamedRange {
  std::u16string name;
  Range range;
  int32_t scope = -1, hidden = 0;
};

struct Hyperlink {
  std::u16string target;
  Range range;
};

struct Table {
  std::u16string name;
  Range range;
  int32_t headerRows = 1, totalsRows = 0;
};

struct Validation {
  int32_t type = 0, op = 0;
  Range range;
  int32_t isDouble = 0;
  std::u16string text1, text2;
  double value1 = 0, value2 = 0;
  int32_t allowBlank = 1, hideDropDown = 0, showInputMessage = 1, showErrorMessage = 1;
  // Optional texts: an absent one differs from an empty one.
  int32_t hasText[4] = {0, 0, 0, 0};
  std::u16string texts[4];  // prompt title, prompt, error title, error
  int32_t errorStyle = 0;
};

struct IgnoredError {
  Range range;
  int32_t errors = 0;
};

struct FilterColumn {
  static constexpr Kind kKind = Kind::FilterColumn;
  enum Type { Value = 0, Top10 = 1, Custom = 2, NotSet = 7 };
  Book* book = nullptr;
  AutoFilter* filter = nullptr;
  int32_t colId = 0, type = NotSet;
  std::vector<std::u16string> values;
  double top10 = 0;
  int32_t top = 1, percent = 0;
  int32_t op1 = 0, op2 = -1, andOp = 0;  // op2 -1: one condition only
  std::u16string value1, value2;
};

// The plain, copyable part of an auto filter; its columns are records of their own.
struct FilterState {
  Book* book = nullptr;
  Sheet* sheet = nullptr;
  Range ref;
  int32_t sortColumn = -1, sortDescending = 0;
  std::vector<int32_t> filteredRows;  // rows that applying the filter hid
};

struct AutoFilter : FilterState {
  static constexpr Kind kKind = Kind::AutoFilter;
  std::vector<std::unique_ptr<FilterColumn>> columns;
};

// The plain, copyable part of a sheet; its auto filter is a record of its own.
struct SheetState {
  enum IntSetting {
    DisplayGridlines, PrintGridlines, Zoom, PrintZoom, Landscape, Paper, HCenter, VCenter,
    PrintRowCol, GroupSummaryBelow, GroupSummaryRight, RightToLeft, Protect, Hidden, kInts
  };
  enum DoubleSetting { MarginLeft, MarginRight, MarginTop, MarginBottom, HeaderMargin, FooterMargin, kDoubles };
  Book* book = nullptr;
  int32_t type = 0;  // 0 worksheet, 1 chart sheet
  std::u16string name;
  std::map<uint64_t, Cell> cells;  // key: row << 32 | col, so rows sort first
  std::map<uint64_t, Comment> comments;
  std::map<int32_t, Line> rows, cols;
  std::vector<Range> merges;
  std::vector<Placement> pictures;
  std::vector<int32_t> horBreaks, verBreaks;
  std::vector<NamedRange> names;
  std::vector<Hyperlink> links;
  std::vector<Table> tables;
  std::vector<Validation> validations;
  std::vector<IgnoredError> ignored;
  int32_t ints[kInts] = {1, 0, 100, 100, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0};
  double doubles[kDoubles] = {0.7, 0.7, 0.75, 0.75, 0.3, 0.3};
  std::u16string header, footer;
  Range printArea, repeatRows, repeatCols, autoFitArea;
  int32_t splitRow = -1, splitCol = -1, topRow = 0, leftCol = 0;
  int32_t printFit = 0, fitWidth = 1, fitHeight = 1;
  uint32_t passwordVerifier = 0;  // never the password itself
  int32_t enhancedProtection = -1;
  int32_t hasTabColor = 0, tabColor = 0;
  // Used area of cells and comments, recomputed after a change.
  bool boundsDirty = true;
  int32_t firstRow = 0, lastRow = 0, firstCol = 0, lastCol = 0;
  std::u16string out;  // computed text results
};

struct Sheet : SheetState {
  static constexpr Kind kKind = Kind::Sheet;
  std::unique_ptr<AutoFilter> filter;
};

struct Picture {
  int32_t type = 0;
  std::string bytes;
};

// Everything a load replaces: the book's content and settings.
struct Content {
  std::vector<std::unique_ptr<Sheet>> sheets;
  std::vector<std::unique_ptr<Format>> formats;
  std::vector<std::unique_ptr<Font>> fonts;
  std::vector<std::u16string> customFormats;  // number 164 + index
  std::vector<Picture> pictures;
  int32_t activeSheet = 0, rgbMode = 0, refR1C1 = 0, date1904 = 0, isTemplate = 0;
};

struct Book {
  static constexpr Kind kKind = Kind::Book;
  Book* book = this;  // every record names its book; a book is its own
  bool xml = false;
  int32_t maxRows = 65536, maxCols = 256;
  Content c;
  std::string error = "ok";
  bool noErrorText = false;  // xlBookErrorMessageW gives a null text, as a kit may
  std::string locale = "C";
  std::string raw;     // bytes of the last raw save
  std::u16string out;  // computed text results
};

constexpr int32_t kFirstCustomFormat = 164;
constexpr int32_t kPictureError = 255;

inline uint64_t CellKey(int32_t row, int32_t col) { return (uint64_t(uint32_t(row)) << 32) | uint32_t(col); }
inline int32_t KeyRow(uint64_t k) { return int32_t(k >> 32); }
inline int32_t KeyCol(uint64_t k) { return int32_t(k & 0xFFFFFFFFu); }

// Registry (kit_registry.cpp).
void Enlist(const void* record, Kind kind);
void Unlist(const void* record);
void* Find(const void* handle, Kind kind);
void* HandleFor(const void* record);  // null for null or an unlisted record
template <class H>
H HandleOf(const void* record) {
  return static_cast<H>(HandleFor(record));
}
void CountCall();
void CountBookMade();
void CountBookReleased();
void CountReleaseCall();
// Enlists or unlists a content's sheets, formats, fonts, filters and filter columns.
void EnlistContent(const Content& c, bool on);
void EnlistSheet(const Sheet& s, bool on);

// Every entry point starts here: counts the call and finds the live record of the handle's kind.
template <class T, class H>
T* Enter(H handle) {
  CountCall();
  return static_cast<T*>(Find(handle, T::kKind));
}

// Results: a failure leaves its text in the book; a success leaves "ok".
template <class R = int32_t>
R Fail(Book* b, const std::string& why, R r = R()) {
  b->error = why;
  return r;
}
template <class R = int32_t>
R Done(Book* b, R r = R(1)) {
  b->error = "ok";
  return r;
}
// A failure of an entry point that returns nothing: only its text, and the state read back, show it.
inline void Refuse(Book* b, const std::string& why) { b->error = why; }

// Argument checks shared by the entry points; each leaves its text on failure.
bool CheckRow(Book* b, int32_t row);
bool CheckCol(Book* b, int32_t col);
bool CheckRange(Book* b, int32_t r1, int32_t r2, int32_t c1, int32_t c2);
bool CheckLines(Book* b, bool rows, int32_t first, int32_t last);  // rows or columns first to last
bool CheckText(Book* b, const XLChar* text);
bool CheckColor(Book* b, int32_t color);
// A handle of a book's own record (format, font, sheet): 0 for none where `optional`, else a live
// record of T's kind in this book; `what` names it in the failure texts.
template <class T, class H>
bool TakeOwn(Book* b, H h, T*& out, const char* what, bool optional = true) {
  out = nullptr;
  if (!h && optional) return true;
  out = static_cast<T*>(Find(h, T::kKind));
  if (!out) return Fail(b, std::string("invalid ") + what + " handle", false);
  return out->book == b || Fail(b, std::string(what) + " belongs to another book", false);
}
// A format argument: 0 for none, else a live format of this book.
bool TakeFormat(Book* b, FormatHandle h, Format*& out);

// Text (kit_text.cpp).
std::u16string Text(const XLChar* p);  // empty for null
bool SameName(const std::u16string& a, const std::u16string& b);  // ASCII letters compared without case
std::u16string Ascii16(const char* s);
std::string Utf8(const std::u16string& s);

// Files by UTF-16 path (kit_files.cpp).
bool ReadWholeFile(const std::u16string& path, std::string& bytes, std::string& why);
bool WriteWholeFile(const std::u16string& path, const std::string& bytes, std::string& why);
bool FileHasContent(const std::u16string& path);
void RemoveFile(const std::u16string& path);
bool MoveFileOver(const std::u16string& from, const std::u16string& to, std::string& why);

// Container (kit_container.cpp).
std::string SaveContainer(const Book& b);
// Reads bytes written by SaveContainer into fresh content for book b; false with why on failure.
bool LoadContainer(Book& b, const char* data, size_t size, Content& out, std::string& why);

// Dates (kit_dates.cpp): serials of the 1900 or 1904 system; false for what neither can hold.
bool PackDate(bool date1904, int32_t y, int32_t mo, int32_t d, int32_t h, int32_t mi, int32_t s, int32_t ms, double& serial);
bool UnpackDate(bool date1904, double serial, int32_t parts[7]);
bool IsDateFormat(int32_t numFormat, const std::u16string* custom);

// Colours (kit_colors.cpp).
constexpr int32_t kRgbTag = 0x01000000;
bool ValidColor(int32_t color);
int32_t PackColor(bool rgbMode, int32_t r, int32_t g, int32_t b);
bool UnpackColor(int32_t color, int32_t& r, int32_t& g, int32_t& b);

// Pictures (kit_pictures.cpp).
int32_t PictureType(const char* data, size_t size);  // kPictureError when unknown
void PictureSize(const Picture& p, int32_t& width, int32_t& height);

// Sheets (kit_sheet_model.cpp): shared work on a sheet's state.
void UpdateBounds(Sheet& s);
void GrowBounds(Sheet& s, int32_t row, int32_t col);  // after a cell or comment was added
std::unique_ptr<Sheet> CopySheetRecord(const Sheet& from, Book* owner);
int32_t ColumnPixels(const Sheet& s, int32_t col);
int32_t RowPixels(const Sheet& s, int32_t row);
bool ValidSheetName(Book* b, const std::u16string& name, const Sheet* except);
std::u16string FreeSheetName(Book* b);

}  // namespace kit
