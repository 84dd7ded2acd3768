// The lower half of the copy engine: colours, pictures, fonts, formats, one cell and one row.
#include "copy_engine.h"

#include "debug_log.h"

namespace {

constexpr int32_t kFirstCustomNumFormat = 164;  // lower numbers are built-in in every book
constexpr int32_t kGeneral = 0;
constexpr int32_t kNoColor = -1;
constexpr int32_t kPictureTypeError = 255;

template <class H>
uintptr_t Key(H handle) {
  return reinterpret_cast<uintptr_t>(handle);
}

// The map's entry for `source`, or a new kit object made in the destination (from no template)
// and stored before anything is set on it; `fresh` says which.
template <Kit add, class H>
H Memoised(CopyJob& job, MemoMap<uintptr_t, H>& map, H source, bool& fresh) {
  auto found = map.find(Key(source));
  if (found != map.end()) return found->second;
  auto make = KitEntry<add>();
  H made = make ? make(job.dest, nullptr) : nullptr;
  map.emplace(Key(source), made);
  fresh = true;
  return made;
}

// A colour attribute: -1 is not set, so the copy keeps its default; any other value goes through
// ConvertColor.
template <Kit get, Kit set, class H>
void CopyColor(const CopyJob& job, H from, H to) {
  auto read = KitEntry<get>();
  auto write = KitEntry<set>();
  if (!read || !write) return;
  const int32_t color = read(from);
  int32_t converted = 0;
  if (color != kNoColor && ConvertColor(job, color, converted)) write(to, converted);
}

// A custom number format of the source book names nothing, or another format, in the destination:
// its text is added there once per call, and one whose text cannot be carried over becomes General.
// Built-in numbers pass unchanged.
int32_t NumFormatFor(CopyJob& job, int32_t number) {
  if (job.SameBook() || number < kFirstCustomNumFormat) return number;
  auto found = job.maps.numFormats.find(number);
  if (found != job.maps.numFormats.end()) return found->second;
  int32_t result = kGeneral;
  auto text = KitEntry<Kit::xlBookCustomNumFormatW>();
  auto add = KitEntry<Kit::xlBookAddCustomNumFormatW>();
  if (text && add) {
    const XLChar* custom = job.otherText.Keep(text(job.source, number));
    if (custom && *custom) result = add(job.dest, custom);
  }
  job.maps.numFormats.emplace(number, result);
  return result;
}

// Whether the destination is an XLS book (65536 rows) or an XLSX book (1048576).
int32_t LastRowOf(BookHandle book) {
  auto biff = KitEntry<Kit::xlBookBiffVersionW>();
  return biff && biff(book) != 0 ? 65535 : 1048575;
}

FormatHandle CopiedFormat(CopyJob& job, FormatHandle format) {
  return job.options.copyFormat ? CloneFormat(job, format) : nullptr;
}

// Automatic, none and the system colours (default foreground and background, tooltip) mean the
// same in every book; unpacked and packed again they would become explicit black or white.
bool SameInEveryBook(int32_t color) {
  switch (color) {
    case 0x7FFF: case 0x7F: case 64: case 65: case 81: return true;
    default: return false;
  }
}

// A formula keeps its cached result, read by the cell's type as the cell readers read it. Without
// the writer for that type, for a type with no result, or for a text result the kit cannot give,
// the formula is written alone.
void CopyFormula(CopyJob& job, int32_t type, int32_t sourceRow, int32_t destRow, int32_t col, SheetHandle src,
                 SheetHandle dst, const XLChar* expression, FormatHandle format) {
  switch (type) {
    case 1:
      if (auto write = KitEntry<Kit::xlSheetWriteFormulaNumW>()) {
        const double value = KitEntry<Kit::xlSheetReadNumW>()(src, sourceRow, col, nullptr);
        write(dst, destRow, col, expression, value, CopiedFormat(job, format));
        return;
      }
      break;
    case 2:
      if (auto write = KitEntry<Kit::xlSheetWriteFormulaStrW>()) {
        const XLChar* value = job.cellText.Keep(KitEntry<Kit::xlSheetReadStrW>()(src, sourceRow, col, nullptr));
        if (value) {
          write(dst, destRow, col, expression, value, CopiedFormat(job, format));
          return;
        }
      }
      break;
    case 3:
      if (auto write = KitEntry<Kit::xlSheetWriteFormulaBoolW>()) {
        const int32_t value = KitEntry<Kit::xlSheetReadBoolW>()(src, sourceRow, col, nullptr);
        write(dst, destRow, col, expression, value != 0 ? 1 : 0, CopiedFormat(job, format));
        return;
      }
      break;
    default:
      break;
  }
  KitEntry<Kit::xlSheetWriteFormulaW>()(dst, destRow, col, expression, CopiedFormat(job, format));
}

}  // namespace

bool ConvertColor(const CopyJob& job, int32_t color, int32_t& converted) {
  if (job.SameBook() || SameInEveryBook(color)) {
    converted = color;
    return true;
  }
  auto unpack = KitEntry<Kit::xlBookColorUnpackW>();
  auto pack = KitEntry<Kit::xlBookColorPackW>();
  if (!unpack || !pack) return false;
  int32_t red = 0, green = 0, blue = 0;
  unpack(job.source, color, &red, &green, &blue);
  if (DebugEnabled()) DebugLog3Ints("rgb color", red, green, blue);
  converted = pack(job.dest, red, green, blue);
  if (DebugEnabled()) DebugLog2Ints("color", color, converted);
  return true;
}

int32_t ClonePicture(CopyJob& job, int32_t index) {
  if (job.SameBook() || index < 0) return index;
  auto found = job.maps.pictures.find(index);
  if (found != job.maps.pictures.end()) return found->second;
  auto get = KitEntry<Kit::xlBookGetPictureW>();
  auto add = KitEntry<Kit::xlBookAddPicture2W>();
  int32_t result = -1;
  if (get && add) {
    const char* data = nullptr;
    uint32_t size = 0;
    const int32_t type = get(job.source, index, &data, &size);
    if (DebugEnabled()) DebugLog2Ints("copy picture", type, index);
    if (type != kPictureTypeError) result = add(job.dest, data, size);
  }
  job.maps.pictures.emplace(index, result);
  return result;
}

// A font the kit does not make (0) is stored as 0 and gets no attributes; callers take it as none.
FontHandle CloneFont(CopyJob& job, FontHandle font) {
  if (!font) return nullptr;
  if (job.SameBook()) return font;
  bool fresh = false;
  FontHandle made = Memoised<Kit::xlBookAddFontW>(job, job.maps.fonts, font, fresh);
  if (!fresh) return made;
  if (DebugEnabled()) DebugLog2Pointers("copy font", font, made);
  if (!made) return nullptr;
  CopyAttribute<Kit::xlFontSizeW, Kit::xlFontSetSizeW>(font, made);
  CopyAttribute<Kit::xlFontItalicW, Kit::xlFontSetItalicW>(font, made);
  CopyAttribute<Kit::xlFontStrikeOutW, Kit::xlFontSetStrikeOutW>(font, made);
  CopyColor<Kit::xlFontColorW, Kit::xlFontSetColorW>(job, font, made);
  CopyAttribute<Kit::xlFontBoldW, Kit::xlFontSetBoldW>(font, made);
  CopyAttribute<Kit::xlFontScriptW, Kit::xlFontSetScriptW>(font, made);
  CopyAttribute<Kit::xlFontUnderlineW, Kit::xlFontSetUnderlineW>(font, made);
  auto name = KitEntry<Kit::xlFontNameW>();
  auto setName = KitEntry<Kit::xlFontSetNameW>();
  if (name && setName)
    if (const XLChar* text = job.otherText.Keep(name(font))) setName(made, text);
  return made;
}

FormatHandle CloneFormat(CopyJob& job, FormatHandle format) {
  if (!format) return nullptr;
  if (job.SameBook()) return format;
  bool fresh = false;
  FormatHandle made = Memoised<Kit::xlBookAddFormatW>(job, job.maps.formats, format, fresh);
  if (!fresh || !made) return made;
  auto numFormat = KitEntry<Kit::xlFormatNumFormatW>();
  auto setNumFormat = KitEntry<Kit::xlFormatSetNumFormatW>();
  if (numFormat && setNumFormat) setNumFormat(made, NumFormatFor(job, numFormat(format)));
  CopyAttribute<Kit::xlFormatAlignHW, Kit::xlFormatSetAlignHW>(format, made);
  CopyAttribute<Kit::xlFormatAlignVW, Kit::xlFormatSetAlignVW>(format, made);
  CopyAttribute<Kit::xlFormatWrapW, Kit::xlFormatSetWrapW>(format, made);
  CopyAttribute<Kit::xlFormatRotationW, Kit::xlFormatSetRotationW>(format, made);
  CopyAttribute<Kit::xlFormatIndentW, Kit::xlFormatSetIndentW>(format, made);
  CopyAttribute<Kit::xlFormatShrinkToFitW, Kit::xlFormatSetShrinkToFitW>(format, made);
  CopyAttribute<Kit::xlFormatLockedW, Kit::xlFormatSetLockedW>(format, made);
  CopyAttribute<Kit::xlFormatHiddenW, Kit::xlFormatSetHiddenW>(format, made);
  CopyAttribute<Kit::xlFormatFillPatternW, Kit::xlFormatSetFillPatternW>(format, made);
  CopyAttribute<Kit::xlFormatBorderLeftW, Kit::xlFormatSetBorderLeftW>(format, made);
  CopyAttribute<Kit::xlFormatBorderRightW, Kit::xlFormatSetBorderRightW>(format, made);
  CopyAttribute<Kit::xlFormatBorderTopW, Kit::xlFormatSetBorderTopW>(format, made);
  CopyAttribute<Kit::xlFormatBorderBottomW, Kit::xlFormatSetBorderBottomW>(format, made);
  CopyAttribute<Kit::xlFormatBorderDiagonalW, Kit::xlFormatSetBorderDiagonalW>(format, made);
  CopyAttribute<Kit::xlFormatBorderDiagonalStyleW, Kit::xlFormatSetBorderDiagonalStyleW>(format, made);
  CopyColor<Kit::xlFormatBorderLeftColorW, Kit::xlFormatSetBorderLeftColorW>(job, format, made);
  CopyColor<Kit::xlFormatBorderRightColorW, Kit::xlFormatSetBorderRightColorW>(job, format, made);
  CopyColor<Kit::xlFormatBorderTopColorW, Kit::xlFormatSetBorderTopColorW>(job, format, made);
  CopyColor<Kit::xlFormatBorderBottomColorW, Kit::xlFormatSetBorderBottomColorW>(job, format, made);
  CopyColor<Kit::xlFormatBorderDiagonalColorW, Kit::xlFormatSetBorderDiagonalColorW>(job, format, made);
  CopyColor<Kit::xlFormatPatternForegroundColorW, Kit::xlFormatSetPatternForegroundColorW>(job, format, made);
  CopyColor<Kit::xlFormatPatternBackgroundColorW, Kit::xlFormatSetPatternBackgroundColorW>(job, format, made);
  auto font = KitEntry<Kit::xlFormatFontW>();
  auto setFont = KitEntry<Kit::xlFormatSetFontW>();
  if (font && setFont) setFont(made, CloneFont(job, font(format)));
  return made;
}

// The cell entries used here were tested by the copy member before the copy began. Each text is
// kept before the next kit call: the format's clone makes kit calls, and a cell copied onto itself
// is replaced by its write.
void CopyCellValue(CopyJob& job, int32_t sourceRow, int32_t destRow, int32_t col, SheetHandle src, SheetHandle dst) {
  static const XLChar kEmpty[] = {0};
  const int32_t type = KitEntry<Kit::xlSheetCellTypeW>()(src, sourceRow, col);
  const bool formula = KitEntry<Kit::xlSheetIsFormulaW>()(src, sourceRow, col) != 0;
  FormatHandle format = nullptr;
  if (formula) {
    const XLChar* text = job.formulaText.Keep(KitEntry<Kit::xlSheetReadFormulaW>()(src, sourceRow, col, &format));
    CopyFormula(job, type, sourceRow, destRow, col, src, dst, text ? text : kEmpty, format);
  } else {
    switch (type) {
      case 0:  // empty
        format = KitEntry<Kit::xlSheetCellFormatW>()(src, sourceRow, col);
        if (format) KitEntry<Kit::xlSheetSetCellFormatW>()(dst, destRow, col, CopiedFormat(job, format));
        break;
      case 1: {  // number
        const double value = KitEntry<Kit::xlSheetReadNumW>()(src, sourceRow, col, &format);
        KitEntry<Kit::xlSheetWriteNumW>()(dst, destRow, col, value, CopiedFormat(job, format));
        break;
      }
      case 2: {  // string
        const XLChar* text = job.cellText.Keep(KitEntry<Kit::xlSheetReadStrW>()(src, sourceRow, col, &format));
        KitEntry<Kit::xlSheetWriteStrW>()(dst, destRow, col, text ? text : kEmpty, CopiedFormat(job, format));
        break;
      }
      case 3: {  // Boolean, read as what it is: a kit may read it as a number other than 1
        const int32_t value = KitEntry<Kit::xlSheetReadBoolW>()(src, sourceRow, col, &format);
        KitEntry<Kit::xlSheetWriteBoolW>()(dst, destRow, col, value != 0 ? 1 : 0, CopiedFormat(job, format));
        break;
      }
      case 4:  // blank
        if (KitEntry<Kit::xlSheetReadBlankW>()(src, sourceRow, col, &format))
          KitEntry<Kit::xlSheetWriteBlankW>()(dst, destRow, col, CopiedFormat(job, format));
        break;
      case 5: {  // error, written without a format
        const int32_t code = KitEntry<Kit::xlSheetReadErrorW>()(src, sourceRow, col);
        KitEntry<Kit::xlSheetWriteErrorW>()(dst, destRow, col, code, nullptr);
        break;
      }
      default:
        break;
    }
  }
  if (!job.options.copyComments) return;
  auto read = KitEntry<Kit::xlSheetReadCommentW>();
  auto write = KitEntry<Kit::xlSheetWriteCommentW>();
  if (!read || !write) return;
  if (const XLChar* comment = job.cellText.Keep(read(src, sourceRow, col)))
    write(dst, destRow, col, comment, nullptr, 0, 0);
}

void CopyRowCells(CopyJob& job, int32_t sourceRow, int32_t destRow, SheetHandle src, SheetHandle dst,
                  bool copyMerges) {
  const bool debug = DebugEnabled();
  const char* missing = !job.source ? "book1 is nil" : !job.dest ? "book2 is nil" : !src ? "sheet1 is nil"
                        : !dst       ? "sheet2 is nil"
                                     : nullptr;
  if (missing) {
    if (debug) DebugLog(missing);
    return;
  }
  const int32_t first = KitEntry<Kit::xlSheetFirstColW>()(src);
  const int32_t last = KitEntry<Kit::xlSheetLastColW>()(src);
  for (int32_t col = first; col < last; ++col) CopyCellValue(job, sourceRow, destRow, col, src, dst);

  if (!copyMerges || !job.options.copyMerge ||
      !HaveEntries<Kit::xlSheetMergeSizeW, Kit::xlSheetSetMergeW, Kit::xlSheetMergeW>())
    return;
  const int32_t count = KitEntry<Kit::xlSheetMergeSizeW>()(src);
  if (debug) DebugLogInt("MergeSize", count);
  // A range moved past either end of the destination's rows is left out rather than handed on.
  const int64_t lastRow = LastRowOf(job.dest);
  const int64_t shift = int64_t(destRow) - sourceRow;
  for (int32_t i = 0; i < count; ++i) {
    int32_t rowFirst = 0, rowLast = 0, colFirst = 0, colLast = 0;
    if (!KitEntry<Kit::xlSheetMergeW>()(src, i, &rowFirst, &rowLast, &colFirst, &colLast)) continue;
    if (rowFirst > sourceRow || sourceRow > rowLast) continue;
    const int64_t first = rowFirst + shift, last = rowLast + shift;
    if (first < 0 || last > lastRow) continue;
    KitEntry<Kit::xlSheetSetMergeW>()(dst, int32_t(first), int32_t(last), colFirst, colLast);
  }
}
