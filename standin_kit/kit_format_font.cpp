// Format and font entry points. Nearly all are plain attribute access, so one table of getters
// and setters with a check per attribute serves them.
#include "kit_model.h"

using namespace kit;

namespace {

// A check takes a setter's value, may normalise it, and says whether the kit accepts it.
using Check = bool (*)(Book*, int32_t&);
// Both bounds are inclusive and the value is left as it came: Between<0, 7> accepts 0 and 7 and
// refuses -1 and 8. The bounds are template arguments because a Check is a bare function pointer
// and cannot carry them.
template <int32_t Lo, int32_t Hi>
bool Between(Book*, int32_t& v) { return v >= Lo && v <= Hi; }
// Assigns first, then yields true, so no value is refused: 5 and -1 are both stored as 1.
bool Flag(Book*, int32_t& v) { return v = v != 0, true; }
bool Colour(Book*, int32_t& v) { return ValidColor(v); }
bool Rotation(Book*, int32_t& v) { return (v >= 0 && v <= 180) || v == 255; }  // 255: stacked vertically
// The accepted values have gaps, so Between cannot serve: 33 and 34 pass, 3 to 32 do not.
bool Underline(Book*, int32_t& v) { return v == 0 || v == 1 || v == 2 || v == 0x21 || v == 0x22; }
bool NumFormat(Book* b, int32_t& v) {
  // With two custom formats in the book, 164 and 165 pass and 166 fails. The lower bound is tested
  // first, so the subtraction never sees a smaller number and cannot overflow.
  return (v >= 0 && v <= 22) || (v >= 37 && v <= 49) ||
         (v >= kFirstCustomFormat && v - kFirstCustomFormat < int32_t(b->c.customFormats.size()));
}

// The index is a plain int, so the compiler does not notice an index of the wrong record: it must
// come from T's own Attr enum.
template <class T, class H>
int32_t GetAttr(H h, int attr) {
  T* t = Enter<T>(h);
  // A 0 can be a stored value or a handle that was not found; the latter has no book to leave a
  // text in. A successful read also resets the book's error to "ok".
  return t ? Done(t->book, t->a[attr]) : 0;
}

template <class T, class H>
int32_t SetAttr(H h, int attr, int32_t v, Check check) {
  T* t = Enter<T>(h);
  if (!t) return 0;
  // The check works on this function's copy of v, and the next line stores what it made of it. On
  // refusal the old value stays.
  if (!check(t->book, v)) return Fail(t->book, "invalid value");
  t->a[attr] = v;
  return Done(t->book);
}

// Checks the value once before the loop, so either all listed attributes change or none does, and
// the whole counts as one call.
template <int N>
void SetAll(FormatHandle h, const int (&attrs)[N], int32_t v, Check check) {
  Format* f = Enter<Format>(h);
  if (!f) return;
  if (!check(f->book, v)) return Refuse(f->book, "invalid value");
  for (int a : attrs) f->a[a] = v;
  Done(f->book);
}

}  // namespace

extern "C" {

// The attribute setters return nothing; xlFormatSetRotationW, which returns its success, follows.
#define FORMAT_ATTR(getter, setter, attr, check)                                          \
  int32_t XLAPI getter(FormatHandle h) { return GetAttr<Format>(h, Format::attr); }      \
  void XLAPI setter(FormatHandle h, int32_t v) { SetAttr<Format>(h, Format::attr, v, check); }
// The first NumFormat becomes the index Format::NumFormat, the second is the check function.
// Checks such as Between<0, 7> need their parentheses, or the preprocessor would split them at the
// comma.
FORMAT_ATTR(xlFormatNumFormatW, xlFormatSetNumFormatW, NumFormat, NumFormat)
FORMAT_ATTR(xlFormatAlignHW, xlFormatSetAlignHW, AlignH, (Between<0, 7>))
FORMAT_ATTR(xlFormatAlignVW, xlFormatSetAlignVW, AlignV, (Between<0, 4>))
FORMAT_ATTR(xlFormatWrapW, xlFormatSetWrapW, Wrap, Flag)
FORMAT_ATTR(xlFormatIndentW, xlFormatSetIndentW, Indent, (Between<0, 15>))
FORMAT_ATTR(xlFormatShrinkToFitW, xlFormatSetShrinkToFitW, ShrinkToFit, Flag)
FORMAT_ATTR(xlFormatBorderLeftW, xlFormatSetBorderLeftW, BorderLeft, (Between<0, 13>))
FORMAT_ATTR(xlFormatBorderRightW, xlFormatSetBorderRightW, BorderRight, (Between<0, 13>))
FORMAT_ATTR(xlFormatBorderTopW, xlFormatSetBorderTopW, BorderTop, (Between<0, 13>))
FORMAT_ATTR(xlFormatBorderBottomW, xlFormatSetBorderBottomW, BorderBottom, (Between<0, 13>))
FORMAT_ATTR(xlFormatBorderLeftColorW, xlFormatSetBorderLeftColorW, BorderLeftColor, Colour)
FORMAT_ATTR(xlFormatBorderRightColorW, xlFormatSetBorderRightColorW, BorderRightColor, Colour)
FORMAT_ATTR(xlFormatBorderTopColorW, xlFormatSetBorderTopColorW, BorderTopColor, Colour)
FORMAT_ATTR(xlFormatBorderBottomColorW, xlFormatSetBorderBottomColorW, BorderBottomColor, Colour)
FORMAT_ATTR(xlFormatBorderDiagonalW, xlFormatSetBorderDiagonalW, BorderDiagonal, (Between<0, 3>))
FORMAT_ATTR(xlFormatBorderDiagonalStyleW, xlFormatSetBorderDiagonalStyleW, BorderDiagonalStyle, (Between<0, 13>))
FORMAT_ATTR(xlFormatBorderDiagonalColorW, xlFormatSetBorderDiagonalColorW, BorderDiagonalColor, Colour)
FORMAT_ATTR(xlFormatFillPatternW, xlFormatSetFillPatternW, FillPattern, (Between<0, 18>))
FORMAT_ATTR(xlFormatPatternForegroundColorW, xlFormatSetPatternForegroundColorW, PatternForegroundColor, Colour)
FORMAT_ATTR(xlFormatPatternBackgroundColorW, xlFormatSetPatternBackgroundColorW, PatternBackgroundColor, Colour)
FORMAT_ATTR(xlFormatLockedW, xlFormatSetLockedW, Locked, Flag)
FORMAT_ATTR(xlFormatHiddenW, xlFormatSetHiddenW, Hidden, Flag)
#undef FORMAT_ATTR

int32_t XLAPI xlFormatRotationW(FormatHandle h) { return GetAttr<Format>(h, Format::Rotation); }
int32_t XLAPI xlFormatSetRotationW(FormatHandle h, int32_t v) {
  return SetAttr<Format>(h, Format::Rotation, v, Rotation);
}

// Sets the four sides only; the diagonal border keeps its own style.
void XLAPI xlFormatSetBorderW(FormatHandle h, int32_t style) {
  static const int sides[] = {Format::BorderLeft, Format::BorderRight, Format::BorderTop, Format::BorderBottom};
  SetAll(h, sides, style, Between<0, 13>);
}

void XLAPI xlFormatSetBorderColorW(FormatHandle h, int32_t color) {
  static const int sides[] = {Format::BorderLeftColor, Format::BorderRightColor, Format::BorderTopColor,
                              Format::BorderBottomColor};
  SetAll(h, sides, color, Colour);
}

FontHandle XLAPI xlFormatFontW(FormatHandle h) {
  Format* f = Enter<Format>(h);
  // The handle names the format's own font record, not a copy, so a change made through it shows
  // in every format that shares the font.
  return f ? Done(f->book, HandleOf<FontHandle>(f->font)) : nullptr;
}

int32_t XLAPI xlFormatSetFontW(FormatHandle h, FontHandle fh) {
  Format* f = Enter<Format>(h);
  if (!f) return 0;
  Font* font;
  // With false, a null handle does not count as "no font". The result goes to a local first, so a
  // refused handle leaves the format's font as it was.
  if (!TakeOwn(f->book, fh, font, "font", false)) return 0;
  f->font = font;
  return Done(f->book);
}

#define FONT_ATTR(getter, setter, attr, check)                                      \
  int32_t XLAPI getter(FontHandle h) { return GetAttr<Font>(h, Font::attr); }      \
  void XLAPI setter(FontHandle h, int32_t v) { SetAttr<Font>(h, Font::attr, v, check); }
FONT_ATTR(xlFontSizeW, xlFontSetSizeW, Size, (Between<1, 409>))
FONT_ATTR(xlFontItalicW, xlFontSetItalicW, Italic, Flag)
FONT_ATTR(xlFontStrikeOutW, xlFontSetStrikeOutW, StrikeOut, Flag)
FONT_ATTR(xlFontColorW, xlFontSetColorW, Color, Colour)
FONT_ATTR(xlFontBoldW, xlFontSetBoldW, Bold, Flag)
FONT_ATTR(xlFontScriptW, xlFontSetScriptW, Script, (Between<0, 2>))
FONT_ATTR(xlFontUnderlineW, xlFontSetUnderlineW, Underline, Underline)
#undef FONT_ATTR

const XLChar* XLAPI xlFontNameW(FontHandle h) {
  Font* f = Enter<Font>(h);
  // Points into the font's own string, so it holds only until the name changes or the font goes.
  return f ? Done(f->book, f->name.c_str()) : nullptr;
}

void XLAPI xlFontSetNameW(FontHandle h, const XLChar* name) {
  Font* f = Enter<Font>(h);
  if (!f || !CheckText(f->book, name)) return;
  std::u16string n = name;
  // Counts UTF-16 units: 31 pass, 32 are refused, and a character stored as a surrogate pair
  // counts as two.
  if (n.empty() || n.size() > 31) return Refuse(f->book, "invalid font name");
  f->name = n;
  Done(f->book);
}

}  // extern "C"
