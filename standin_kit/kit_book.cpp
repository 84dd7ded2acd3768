// Book entry points: making and releasing books, their sheets, formats, fonts, number formats,
// pictures, colours, dates and settings. Loads and saves are in kit_book_io.cpp.
#include "kit_model.h"
#include "standin_fixtures.h"

using namespace kit;

namespace {

// Packed with one byte for each part, the first part in the top byte.
constexpr int32_t kVersion = 0x01020304;  // 1.2.3.4

// Makes a book that already holds one font and one format using it, each at index 0. The
// default-font calls and the calls that add fonts and formats without a template take fonts[0] as
// the default, so this font has to go in first. The caller owns the book through its handle until
// xlBookReleaseW.
BookHandle MakeBook(bool xml) {
  CountCall();
  auto* b = new Book;
  b->xml = xml;
  // An XLS book keeps the limits that Book sets for itself. InsertOrRemove later reads these as
  // the first position past the end.
  if (xml) b->maxRows = 1048576, b->maxCols = 16384;
  auto font = std::make_unique<Font>();
  font->book = b;
  font->name = xml ? u"Calibri" : u"Arial";
  font->a[Font::Size] = xml ? 11 : 10;
  auto format = std::make_unique<Format>();
  // The format keeps a plain pointer to the font. Moving the unique_ptr into the list below does
  // not move the Font itself, so the pointer stays good.
  format->book = b, format->font = font.get();
  b->c.fonts.push_back(std::move(font));
  b->c.formats.push_back(std::move(format));
  Enlist(b, Kind::Book);
  // Runs after the lists are filled, so that the first font and format are in the content handed
  // over.
  EnlistContent(b->c, true);
  CountBookMade();
  return HandleOf<BookHandle>(b);
}

SheetHandle SheetHandleOf(Sheet* s) { return HandleOf<SheetHandle>(s); }

// A template sheet, format or font must be a live record of the same book.
template <class T, class H>
bool TakeTemplate(Book* b, H h, T*& out) {
  // The callers test out even after success and take null to mean that no template was given.
  return TakeOwn(b, h, out, "template");
}

// A new format or font of the book, listed last and enlisted; its handle.
template <class H, class T>
H Adopt(Book* b, std::vector<std::unique_ptr<T>>& list, std::unique_ptr<T> made) {
  // Set here because a record copied from a template or freshly made need not carry the right book
  // yet. The raw pointer is taken before the move, which empties made, and it stays good when the
  // list grows because only the unique_ptrs move.
  made->book = b;
  T* raw = made.get();
  list.push_back(std::move(made));
  Enlist(raw, T::kKind);
  return Done(b, HandleOf<H>(raw));
}

// Serves both adding and inserting. Whatever can be refused is tested before the book changes, so
// a refused call leaves its sheets alone.
SheetHandle PlaceSheet(Book* b, int32_t index, const XLChar* name, SheetHandle init) {
  Sheet* from;
  if (!CheckText(b, name) || !TakeTemplate(b, init, from)) return nullptr;
  // The count itself is a valid index and appends: with 3 sheets, 3 is accepted and 4 is refused.
  if (index < 0 || index > int32_t(b->c.sheets.size())) return Fail<SheetHandle>(b, "invalid sheet index");
  // An empty name asks for a free one, which then passes through the same check as a name the
  // caller gave.
  std::u16string n = *name ? Text(name) : FreeSheetName(b);
  if (!ValidSheetName(b, n, nullptr)) return nullptr;
  std::unique_ptr<Sheet> s = from ? CopySheetRecord(*from, b) : std::make_unique<Sheet>();
  // Set after the copy, so that the new sheet carries the checked name and not one brought along
  // from the template.
  s->book = b, s->name = n;
  Sheet* raw = s.get();
  EnlistSheet(*raw, true);
  // Keeps the same sheet active, and must run while the list still has its old size. With sheet 1
  // of 3 active, inserting at 0 or 1 makes it 2, while inserting at 2 leaves it 1. The second test
  // leaves the index alone when appending, so the first sheet of an empty book with index 0
  // becomes the active one.
  if (index <= b->c.activeSheet && index < int32_t(b->c.sheets.size())) ++b->c.activeSheet;
  b->c.sheets.insert(b->c.sheets.begin() + index, std::move(s));
  return Done(b, SheetHandleOf(raw));
}

// Gives null after recording the failure, so callers return without another Fail. On success the
// caller still has to end with Done.
Sheet* SheetAt(Book* b, int32_t index) {
  if (index < 0 || index >= int32_t(b->c.sheets.size())) return Fail<Sheet*>(b, "invalid sheet index");
  return b->c.sheets[size_t(index)].get();
}

template <class T, class H>
H ItemAt(Book* b, std::vector<std::unique_ptr<T>>& list, int32_t index) {
  // Unlike SheetAt, this ends the call itself, so the entry points pass its result straight on.
  if (index < 0 || index >= int32_t(list.size())) return Fail<H>(b, "invalid index");
  return Done(b, HandleOf<H>(list[size_t(index)].get()));
}

// Returns the new picture's index, and -1 on failure because 0 is a valid index. The bytes are
// copied into the book, so the caller's buffer need not outlive the call. Adding the same bytes
// twice gives two pictures.
int32_t AddPictureBytes(Book* b, const char* data, uint32_t size) {
  if (!data || size == 0) return Fail(b, "no picture data", -1);
  int32_t type = PictureType(data, size);
  if (type == kPictureError) return Fail(b, "unknown picture type", -1);
  b->c.pictures.push_back(Picture{type, std::string(data, size)});
  return Done(b, int32_t(b->c.pictures.size()) - 1);
}

bool Component(int32_t v) { return v >= 0 && v <= 255; }

// Book settings that are plain flags.
int32_t GetFlag(BookHandle h, int32_t Content::*flag) {
  // The pointer to member picks the setting, so one body serves several entry points. A refused
  // handle reads as 0, the same as a flag that is off.
  Book* b = Enter<Book>(h);
  return b ? Done(b, b->c.*flag) : 0;
}
void SetFlag(BookHandle h, int32_t Content::*flag, int32_t v) {
  Book* b = Enter<Book>(h);
  if (!b) return;
  // Stores 0 or 1 whatever the caller passes: 5 becomes 1.
  b->c.*flag = v != 0;
  Done(b);
}

}  // namespace

extern "C" {

BookHandle XLAPI xlCreateBookCW(void) { return MakeBook(false); }
BookHandle XLAPI xlCreateXMLBookCW(void) { return MakeBook(true); }

// The first counter counts each call, even one with a refused handle; the second counts just the
// books really freed. Handles to the book's sheets, formats and fonts end with it.
void XLAPI xlBookReleaseW(BookHandle h) {
  CountReleaseCall();
  Book* b = Enter<Book>(h);
  if (!b) return;
  // Needs the content still alive, so it comes before the delete.
  EnlistContent(b->c, false);
  Unlist(b);
  delete b;
  CountBookReleased();
}

SheetHandle XLAPI xlBookAddSheetW(BookHandle h, const XLChar* name, SheetHandle init) {
  Book* b = Enter<Book>(h);
  // The current count as the index makes PlaceSheet append.
  return b ? PlaceSheet(b, int32_t(b->c.sheets.size()), name, init) : nullptr;
}

SheetHandle XLAPI xlBookInsertSheetW(BookHandle h, int32_t index, const XLChar* name, SheetHandle init) {
  Book* b = Enter<Book>(h);
  return b ? PlaceSheet(b, index, name, init) : nullptr;
}

SheetHandle XLAPI xlBookGetSheetW(BookHandle h, int32_t index) {
  Book* b = Enter<Book>(h);
  Sheet* s = b ? SheetAt(b, index) : nullptr;
  return s ? Done(b, SheetHandleOf(s)) : nullptr;
}

int32_t XLAPI xlBookSheetTypeW(BookHandle h, int32_t index) {
  Book* b = Enter<Book>(h);
  if (!b) return 2;
  Sheet* s = SheetAt(b, index);
  return s ? Done(b, s->type) : 2;  // an unknown sheet is of unknown type
}

int32_t XLAPI xlBookDelSheetW(BookHandle h, int32_t index) {
  Book* b = Enter<Book>(h);
  Sheet* s = b ? SheetAt(b, index) : nullptr;
  if (!s) return 0;
  // The sheet is taken off the record while it still exists, since the erase below frees it.
  EnlistSheet(*s, false);
  b->c.sheets.erase(b->c.sheets.begin() + index);
  int32_t& active = b->c.activeSheet;
  // With sheet 2 of 3 active, deleting sheet 0 gives 1, and deleting sheet 2 also gives 1, the new
  // last sheet. Deleting active sheet 1 of 3 keeps 1, which is now the sheet that followed.
  // Deleting the sole sheet gives 0.
  if (active > index || active >= int32_t(b->c.sheets.size())) active = std::max(0, active - 1);
  return Done(b);
}

// The target index is where the sheet ends up, counted after its removal: moving 0 to 2 turns A B
// C into B C A.
int32_t XLAPI xlBookMoveSheetW(BookHandle h, int32_t from, int32_t to) {
  Book* b = Enter<Book>(h);
  if (!b) return 0;
  auto& list = b->c.sheets;
  int32_t n = int32_t(list.size());
  if (from < 0 || from >= n || to < 0 || to >= n) return Fail(b, "invalid sheet index");
  // Remembered by address, because the move can shift its index. The loop below looks the address
  // up again.
  Sheet* active = n ? list[size_t(b->c.activeSheet)].get() : nullptr;
  auto moved = std::move(list[size_t(from)]);
  list.erase(list.begin() + from);
  list.insert(list.begin() + to, std::move(moved));
  for (int32_t i = 0; i < n; ++i)
    if (list[size_t(i)].get() == active) b->c.activeSheet = i;  // the active sheet stays active
  return Done(b);
}

int32_t XLAPI xlBookSheetCountW(BookHandle h) {
  Book* b = Enter<Book>(h);
  return b ? Done(b, int32_t(b->c.sheets.size())) : 0;
}

int32_t XLAPI xlBookActiveSheetW(BookHandle h) {
  Book* b = Enter<Book>(h);
  // 0 may mean the first sheet or a refused handle.
  return b ? Done(b, b->c.activeSheet) : 0;
}

void XLAPI xlBookSetActiveSheetW(BookHandle h, int32_t index) {
  Book* b = Enter<Book>(h);
  // SheetAt serves here as the range check and records the failure.
  if (!b || !SheetAt(b, index)) return;
  b->c.activeSheet = index;
  Done(b);
}

FormatHandle XLAPI xlBookAddFormatW(BookHandle h, FormatHandle init) {
  Book* b = Enter<Book>(h);
  Format* from;
  if (!b || !TakeTemplate(b, init, from)) return nullptr;
  auto f = std::make_unique<Format>();
  // The copy shares the template's font instead of duplicating it, so a later change to that font
  // shows in both formats. Adopt sets the book again.
  if (from) *f = *from;
  if (!from) f->font = b->c.fonts.empty() ? nullptr : b->c.fonts[0].get();
  return Adopt<FormatHandle>(b, b->c.formats, std::move(f));
}

FontHandle XLAPI xlBookAddFontW(BookHandle h, FontHandle init) {
  Book* b = Enter<Book>(h);
  Font* from;
  if (!b || !TakeTemplate(b, init, from)) return nullptr;
  auto f = std::make_unique<Font>();
  if (from) {
    *f = *from;
  } else if (!b->c.fonts.empty()) {  // a new font starts as the default font's name and size
    // The other attributes stay as a new Font has them, whatever the default font says.
    f->name = b->c.fonts[0]->name, f->a[Font::Size] = b->c.fonts[0]->a[Font::Size];
  }
  return Adopt<FontHandle>(b, b->c.fonts, std::move(f));
}

FormatHandle XLAPI xlBookFormatW(BookHandle h, int32_t index) {
  Book* b = Enter<Book>(h);
  return b ? ItemAt<Format, FormatHandle>(b, b->c.formats, index) : nullptr;
}

FontHandle XLAPI xlBookFontW(BookHandle h, int32_t index) {
  Book* b = Enter<Book>(h);
  return b ? ItemAt<Font, FontHandle>(b, b->c.fonts, index) : nullptr;
}

int32_t XLAPI xlBookFormatSizeW(BookHandle h) {
  Book* b = Enter<Book>(h);
  return b ? Done(b, int32_t(b->c.formats.size())) : 0;
}

int32_t XLAPI xlBookFontSizeW(BookHandle h) {
  Book* b = Enter<Book>(h);
  return b ? Done(b, int32_t(b->c.fonts.size())) : 0;
}

// A number is kFirstCustomFormat plus the text's position in the list. A text already listed gets
// its existing number back, and 0 means failure.
int32_t XLAPI xlBookAddCustomNumFormatW(BookHandle h, const XLChar* text) {
  Book* b = Enter<Book>(h);
  if (!b || !CheckText(b, text)) return 0;
  if (!*text) return Fail(b, "empty number format");
  auto& list = b->c.customFormats;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == text) return Done(b, kFirstCustomFormat + int32_t(i));
  list.push_back(text);
  return Done(b, kFirstCustomFormat + int32_t(list.size()) - 1);
}

const XLChar* XLAPI xlBookCustomNumFormatW(BookHandle h, int32_t fmt) {
  Book* b = Enter<Book>(h);
  if (!b) return nullptr;
  // Tested before the subtraction, which would overflow for numbers near INT_MIN.
  if (fmt < kFirstCustomFormat || size_t(fmt) - size_t(kFirstCustomFormat) >= b->c.customFormats.size())
    return Fail<const XLChar*>(b, "no custom number format of that number");
  // The text lies in the book's own storage, so a caller should copy it before adding a format,
  // loading or releasing the book.
  return Done(b, b->c.customFormats[size_t(fmt) - size_t(kFirstCustomFormat)].c_str());
}

double XLAPI xlBookDatePackW(BookHandle h, int32_t y, int32_t mo, int32_t d, int32_t hr, int32_t mi, int32_t s,
                             int32_t ms) {
  Book* b = Enter<Book>(h);
  double serial = 0;
  if (!b) return 0;
  // The serial depends on the book's date1904 flag. Changing the flag converts nothing, so a
  // number packed before stands for another date afterwards.
  if (!PackDate(b->c.date1904 != 0, y, mo, d, hr, mi, s, ms, serial)) return Fail(b, "invalid date", 0.0);
  return Done(b, serial);
}

int32_t XLAPI xlBookDateUnpackW(BookHandle h, double value, int32_t* y, int32_t* mo, int32_t* d, int32_t* hr,
                                int32_t* mi, int32_t* s, int32_t* ms) {
  Book* b = Enter<Book>(h);
  int32_t parts[7];
  if (!b) return 0;
  if (!UnpackDate(b->c.date1904 != 0, value, parts)) return Fail(b, "invalid date number");
  int32_t* outs[7] = {y, mo, d, hr, mi, s, ms};
  // Each output may be null. They are written only after the whole date was unpacked, so a refused
  // number leaves them untouched.
  for (int i = 0; i < 7; ++i)
    if (outs[i]) *outs[i] = parts[i];
  return Done(b);
}

int32_t XLAPI xlBookColorPackW(BookHandle h, int32_t r, int32_t g, int32_t bl) {
  Book* b = Enter<Book>(h);
  if (!b) return 0;
  // A component such as 256 is refused and not clipped to 255.
  if (!Component(r) || !Component(g) || !Component(bl)) return Fail(b, "colour component out of 0 to 255");
  return Done(b, PackColor(b->c.rgbMode != 0, r, g, bl));
}

void XLAPI xlBookColorUnpackW(BookHandle h, int32_t color, int32_t* r, int32_t* g, int32_t* bl) {
  Book* b = Enter<Book>(h);
  int32_t parts[3];
  if (!b) return;
  // Unpacking is not given the book's rgbMode, unlike packing. The outputs stay as they were when
  // the colour is refused.
  if (!UnpackColor(color, parts[0], parts[1], parts[2])) return Refuse(b, "invalid colour");
  if (r) *r = parts[0];
  if (g) *g = parts[1];
  if (bl) *bl = parts[2];
  Done(b);
}

int32_t XLAPI xlBookPictureSizeW(BookHandle h) {
  Book* b = Enter<Book>(h);
  return b ? Done(b, int32_t(b->c.pictures.size())) : 0;
}

int32_t XLAPI xlBookGetPictureW(BookHandle h, int32_t index, const char** data, uint32_t* size) {
  Book* b = Enter<Book>(h);
  if (!b) return kPictureError;
  if (!data || !size) return Fail(b, "null output", kPictureError);
  if (index < 0 || index >= int32_t(b->c.pictures.size())) return Fail(b, "invalid picture index", kPictureError);
  // The caller gets the book's own bytes and not a copy, so the pointer should not be kept past a
  // load, a release or another added picture.
  const Picture& p = b->c.pictures[size_t(index)];
  *data = p.bytes.data(), *size = uint32_t(p.bytes.size());
  return Done(b, p.type);
}

int32_t XLAPI xlBookAddPictureW(BookHandle h, const XLChar* path) {
  Book* b = Enter<Book>(h);
  if (!b) return -1;
  if (!CheckText(b, path)) return -1;
  std::string bytes, why;
  if (!ReadWholeFile(path, bytes, why)) return Fail(b, why, -1);
  // An empty file gets this far and is refused there for having no data. The file is not needed
  // once this returns, as the book keeps its own copy.
  return AddPictureBytes(b, bytes.data(), uint32_t(bytes.size()));
}

int32_t XLAPI xlBookAddPicture2W(BookHandle h, const char* data, uint32_t size) {
  Book* b = Enter<Book>(h);
  return b ? AddPictureBytes(b, data, size) : -1;
}

const XLChar* XLAPI xlBookDefaultFontW(BookHandle h, int32_t* size) {
  Book* b = Enter<Book>(h);
  if (!b) return nullptr;
  if (b->c.fonts.empty()) return Fail<const XLChar*>(b, "the book has no font");
  if (size) *size = b->c.fonts[0]->a[Font::Size];
  // Points at the font's own name, which xlBookSetDefaultFontW replaces.
  return Done(b, b->c.fonts[0]->name.c_str());
}

void XLAPI xlBookSetDefaultFontW(BookHandle h, const XLChar* name, int32_t size) {
  Book* b = Enter<Book>(h);
  if (!b || !CheckText(b, name)) return;
  if (!*name || Text(name).size() > 31) return Refuse(b, "invalid font name");
  if (size < 1 || size > 409) return Refuse(b, "invalid font size");
  if (b->c.fonts.empty()) return Refuse(b, "the book has no font");
  // Changes the font in place, so formats that point to it change along. The checks come first, so
  // a refused name or size changes neither.
  b->c.fonts[0]->name = name, b->c.fonts[0]->a[Font::Size] = size;
  Done(b);
}

int32_t XLAPI xlBookRefR1C1W(BookHandle h) { return GetFlag(h, &Content::refR1C1); }
void XLAPI xlBookSetRefR1C1W(BookHandle h, int32_t v) { SetFlag(h, &Content::refR1C1, v); }
int32_t XLAPI xlBookRgbModeW(BookHandle h) { return GetFlag(h, &Content::rgbMode); }
void XLAPI xlBookSetRgbModeW(BookHandle h, int32_t v) { SetFlag(h, &Content::rgbMode, v); }
int32_t XLAPI xlBookIsDate1904W(BookHandle h) { return GetFlag(h, &Content::date1904); }
void XLAPI xlBookSetDate1904W(BookHandle h, int32_t v) { SetFlag(h, &Content::date1904, v); }
int32_t XLAPI xlBookIsTemplateW(BookHandle h) { return GetFlag(h, &Content::isTemplate); }
void XLAPI xlBookSetTemplateW(BookHandle h, int32_t v) { SetFlag(h, &Content::isTemplate, v); }

int32_t XLAPI xlBookBiffVersionW(BookHandle h) {
  Book* b = Enter<Book>(h);
  return b ? Done(b, b->xml ? 0 : 0x600) : 0;  // BIFF8 for XLS; XLSX has no BIFF version
}

int32_t XLAPI xlBookVersionW(BookHandle h) {
  Book* b = Enter<Book>(h);
  return b ? Done(b, kVersion) : 0;
}

int32_t XLAPI xlBookSetLocaleW(BookHandle h, const char* locale) {
  Book* b = Enter<Book>(h);
  if (!b) return 0;
  // Any other text is accepted and stored.
  if (!locale || !*locale) return Fail(b, "no locale given");
  b->locale = locale;
  return Done(b);
}

const char* XLAPI xlBookErrorMessageW(BookHandle h) {
  Book* b = Enter<Book>(h);
  if (!b) return "invalid book handle";
  // Does not end with Done as most calls here do, because asking for the message is not a result
  // to record. The pointer goes stale when the book's error text next changes, and callers must be
  // ready for null while the switch is on.
  return b->noErrorText ? nullptr : b->error.c_str();
}

int32_t XLAPI xlStandinSetNoErrorTextW(BookHandle h, int32_t on) {
  Book* b = Enter<Book>(h);
  if (!b) return 0;
  // Leaves the error text itself alone, so switching back shows it again.
  b->noErrorText = on != 0;
  return 1;
}

int32_t XLAPI xlStandinSetSheetTypeW(SheetHandle h, int32_t type) {
  Sheet* s = Enter<Sheet>(h);
  if (!s) return 0;
  // Failures are recorded on the sheet's book, which holds the error text.
  if (type < 0 || type > 2) return Fail(s->book, "invalid sheet type");
  s->type = type;
  return Done(s->book);
}

}  // extern "C"
