// The copy members (XLBookZQV.CopyContent, both XLSheetZQV.CopySheet forms, XLSheetZQV.CopyRow),
// driven as host code drives them. The module is bound to a stand-in kit DLL, and the tests set up
// and read back what the sheet members of this module do not reach by calling that DLL's
// functions on the objects' Handle values.
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "contents_fixture.h"
#include "utf.h"

namespace {

constexpr const char* kCopyContent = "CopyContent(dest as XLBookZQV, Options as XLCopyOptionsZQV = nil)";
constexpr const char* kCopySheetToBook = "CopySheet(dest as XLBookZQV, Options as XLCopyOptionsZQV = nil)";
constexpr const char* kCopySheetToSheet = "CopySheet(dest as XLSheetZQV, Options as XLCopyOptionsZQV = nil)";
constexpr const char* kCopyRow =
    "CopyRow(dest as XLSheetZQV, SourceRow as Integer, DestRow as Integer, Options as XLCopyOptionsZQV = nil)";

const std::string kPng("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x02\0\0\0\x03", 24);

std::string A(const XLChar* text) {
  if (!text) return "<none>";
  std::string out;
  for (; *text; ++text) out += *text < 128 ? char(*text) : '?';
  return out;
}

// The functions of one loaded kit DLL, by name.
class KitView {
 public:
  explicit KitView(std::string dll) : dll_(std::move(dll)) {}
  template <class Fn>
  Fn Get(const char* name) {
    void*& entry = cache_[name];
    if (!entry) entry = reinterpret_cast<void*>(KitDllSymbol<Fn>(dll_, name));
    return reinterpret_cast<Fn>(entry);
  }

 private:
  std::string dll_;
  std::map<std::string, void*> cache_;
};
#define KIT(name) kit->Get<LibxlFn_##name>(#name)

// What a sheet holds, section by section, as text that does not depend on handles.
using Snapshot = std::map<std::string, std::string>;

class Copying : public ContentsTest {
 protected:
  void TearDown() override {
    kit.reset();
    ContentsTest::TearDown();
  }
  void UseKit(const char* dll) {
    Bind(dll);
    kit = std::make_unique<KitView>(dll);
  }

  static BookHandle BookOf(int32_t h) { return reinterpret_cast<BookHandle>(static_cast<uintptr_t>(h)); }
  static SheetHandle SheetOf(int32_t h) { return reinterpret_cast<SheetHandle>(static_cast<uintptr_t>(h)); }
  BookHandle KitBook(const th::Obj& book) { return BookOf(HandleOf(book.get())); }
  SheetHandle KitSheet(const th::Obj& sheet) { return SheetOf(HandleOf(sheet.get())); }
  th::Obj SheetAt(const th::Obj& book, int32_t index) { return CallObject(book.get(), "Sheet", {index}); }
  int32_t SheetCount(const th::Obj& book) { return Call(book.get(), "SheetCount").Int(); }

  std::string RawBytes(const th::Obj& book) {
    th::Slot out;
    EXPECT_TRUE(Call(book.get(), decl::kSaveRaw, {out}).Bool());
    return out.StringRef() ? host->Bytes(out.StringRef()) : std::string();
  }
  // The book saved and loaded into a new book of its kind.
  th::Obj Reloaded(const th::Obj& book, bool xml) {
    th::Slot out;
    EXPECT_TRUE(Call(book.get(), decl::kSaveRaw, {out}).Bool());
    th::Obj loaded = NewBook(xml);
    EXPECT_TRUE(Call(loaded.get(), decl::kLoadRaw, {out.StringRef()}).Bool());
    return loaded;
  }

  // ---- the source: a sheet "Data" with a cell of every kind, formats with a shared font, a custom
  // number format, comments, a merge, names, a picture, breaks, print and view settings, sized and
  // hidden rows and columns; and a sheet "Other".
  struct Source {
    th::Obj book, data, other;
  };
  Source MakeSource(bool xml) {
    Source s;
    s.book = NewBook(xml);
    s.data = AddSheet(s.book.get(), "Data");
    s.other = AddSheet(s.book.get(), "Other");
    BookHandle b = KitBook(s.book);
    SheetHandle d = KitSheet(s.data);
    FontHandle font = KIT(xlBookAddFontW)(b, nullptr);
    KIT(xlFontSetSizeW)(font, 14);
    KIT(xlFontSetBoldW)(font, 1);
    KIT(xlFontSetItalicW)(font, 1);
    KIT(xlFontSetUnderlineW)(font, 1);
    KIT(xlFontSetColorW)(font, 10);
    KIT(xlFontSetNameW)(font, u"Courier New");
    const int32_t custom = KIT(xlBookAddCustomNumFormatW)(b, u"0.000");
    FormatHandle f1 = Format(b, font, custom, 12, 13, 14);
    KIT(xlFormatSetAlignHW)(f1, 2);
    KIT(xlFormatSetWrapW)(f1, 1);
    KIT(xlFormatSetBorderLeftW)(f1, 1);
    FormatHandle f2 = Format(b, font, 10, 20, 30, 31);
    KIT(xlFormatSetRotationW)(f2, 45);
    KIT(xlFormatSetBorderTopW)(f2, 2);
    KIT(xlFormatSetLockedW)(f2, 0);
    KIT(xlFormatSetHiddenW)(f2, 1);
    KIT(xlFormatSetBorderDiagonalW)(f2, 1);
    KIT(xlFormatSetBorderDiagonalStyleW)(f2, 2);
    KIT(xlFormatSetBorderDiagonalColorW)(f2, 40);

    KIT(xlSheetWriteNumW)(d, 0, 0, 3.25, f1);
    KIT(xlSheetWriteStrW)(d, 0, 1, u"Gr\u00FC\u00DFe", f1);
    KIT(xlSheetWriteBoolW)(d, 0, 2, 1, f2);
    KIT(xlSheetWriteBlankW)(d, 0, 3, f2);
    KIT(xlSheetWriteFormulaW)(d, 1, 0, u"SUM(A1:A1)", f1);
    KIT(xlSheetWriteErrorW)(d, 1, 1, 7, nullptr);
    KIT(xlSheetWriteNumW)(d, 1, 2, 42.0, nullptr);
    KIT(xlSheetWriteCommentW)(d, 1, 2, u"note", u"me", 100, 50);
    KIT(xlSheetWriteBoolW)(d, 2, 0, 0, nullptr);
    KIT(xlSheetWriteStrW)(d, 3, 0, u"merged", f2);
    KIT(xlSheetWriteCommentW)(d, 4, 3, u"lonely", u"me", 0, 0);
    KIT(xlSheetSetMergeW)(d, 3, 4, 0, 1);
    KIT(xlSheetSetNamedRangeW)(d, u"Total", 0, 0, 0, 1, -1);
    KIT(xlSheetSetNamedRangeW)(d, u"Local", 1, 1, 0, 0, 0);
    const int32_t picture = KIT(xlBookAddPicture2W)(b, kPng.data(), uint32_t(kPng.size()));
    KIT(xlSheetSetPicture2W)(d, 5, 2, picture, 20, 30, 1, 2, 0);
    KIT(xlSheetSetHorPageBreakW)(d, 2, 1);
    KIT(xlSheetSetVerPageBreakW)(d, 1, 1);
    KIT(xlSheetSetPrintAreaW)(d, 0, 4, 0, 3);
    KIT(xlSheetSetPrintRepeatRowsW)(d, 0, 0);
    KIT(xlSheetSetPrintRepeatColsW)(d, 0, 0);
    KIT(xlSheetSetPrintFitW)(d, 1, 2);
    KIT(xlSheetSetRowW)(d, 1, 30.0, nullptr, 0);
    KIT(xlSheetSetRowW)(d, 2, 15.0, nullptr, 1);
    KIT(xlSheetSetColW)(d, 1, 1, 8.43, nullptr, 1);
    KIT(xlSheetSetColW)(d, 2, 2, 20.0, nullptr, 0);
    KIT(xlSheetSetDisplayGridlinesW)(d, 0);
    KIT(xlSheetSetPrintGridlinesW)(d, 1);
    KIT(xlSheetSetZoomW)(d, 150);
    KIT(xlSheetSetPrintZoomW)(d, 80);
    KIT(xlSheetSetLandscapeW)(d, 1);
    KIT(xlSheetSetPaperW)(d, 9);
    KIT(xlSheetSetHCenterW)(d, 1);
    KIT(xlSheetSetVCenterW)(d, 1);
    KIT(xlSheetSetProtectW)(d, 1);
    KIT(xlSheetSetPrintRowColW)(d, 1);
    KIT(xlSheetSetGroupSummaryBelowW)(d, 0);
    KIT(xlSheetSetGroupSummaryRightW)(d, 0);
    KIT(xlSheetSetTopLeftViewW)(d, 2, 1);
    KIT(xlSheetSetMarginLeftW)(d, 1.1);
    KIT(xlSheetSetMarginRightW)(d, 1.2);
    KIT(xlSheetSetMarginTopW)(d, 1.3);
    KIT(xlSheetSetMarginBottomW)(d, 1.4);
    KIT(xlSheetSetHeaderW)(d, u"&CTitle", 0.4);
    KIT(xlSheetSetFooterW)(d, u"Page &P", 0.5);
    KIT(xlSheetWriteStrW)(KitSheet(s.other), 5, 5, u"elsewhere", f1);
    KIT(xlBookSetRefR1C1W)(b, 1);
    KIT(xlBookSetActiveSheetW)(b, 1);
    EXPECT_EQ(Raised(), "");
    return s;
  }
  FormatHandle Format(BookHandle b, FontHandle font, int32_t numFormat, int32_t border, int32_t fg, int32_t bg) {
    FormatHandle f = KIT(xlBookAddFormatW)(b, nullptr);
    KIT(xlFormatSetFontW)(f, font);
    KIT(xlFormatSetNumFormatW)(f, numFormat);
    KIT(xlFormatSetBorderBottomColorW)(f, border);
    KIT(xlFormatSetFillPatternW)(f, 1);
    KIT(xlFormatSetPatternForegroundColorW)(f, fg);
    KIT(xlFormatSetPatternBackgroundColorW)(f, bg);
    return f;
  }

  // ---- reading a sheet back

  std::string FontText(FontHandle f) {
    if (!f) return "no font";
    std::string out;
    for (auto get : {KIT(xlFontSizeW), KIT(xlFontItalicW), KIT(xlFontStrikeOutW), KIT(xlFontColorW), KIT(xlFontBoldW),
                     KIT(xlFontScriptW), KIT(xlFontUnderlineW)})
      out += std::to_string(get(f)) + ",";
    return out + A(KIT(xlFontNameW)(f));
  }
  std::string NumFormatText(BookHandle b, FormatHandle f) {
    const int32_t number = KIT(xlFormatNumFormatW)(f);
    return number >= 164 ? "custom " + A(KIT(xlBookCustomNumFormatW)(b, number)) : std::to_string(number);
  }
  std::string FormatText(BookHandle b, FormatHandle f) {
    if (!f) return "";
    std::string out = " fmt[" + NumFormatText(b, f);
    for (auto get : {KIT(xlFormatAlignHW), KIT(xlFormatAlignVW), KIT(xlFormatWrapW), KIT(xlFormatRotationW),
                     KIT(xlFormatIndentW), KIT(xlFormatShrinkToFitW), KIT(xlFormatLockedW), KIT(xlFormatHiddenW),
                     KIT(xlFormatFillPatternW), KIT(xlFormatBorderLeftW), KIT(xlFormatBorderRightW),
                     KIT(xlFormatBorderTopW), KIT(xlFormatBorderBottomW), KIT(xlFormatBorderDiagonalW),
                     KIT(xlFormatBorderDiagonalStyleW), KIT(xlFormatBorderLeftColorW), KIT(xlFormatBorderRightColorW),
                     KIT(xlFormatBorderTopColorW), KIT(xlFormatBorderBottomColorW), KIT(xlFormatBorderDiagonalColorW),
                     KIT(xlFormatPatternForegroundColorW), KIT(xlFormatPatternBackgroundColorW)})
      out += "," + std::to_string(get(f));
    return out + " font " + FontText(KIT(xlFormatFontW)(f)) + "]";
  }
  std::string CellText(BookHandle b, SheetHandle s, int32_t r, int32_t c) {
    const int32_t type = KIT(xlSheetCellTypeW)(s, r, c);
    FormatHandle f = nullptr;
    std::string out = std::to_string(type);
    if (KIT(xlSheetIsFormulaW)(s, r, c)) out += " formula " + A(KIT(xlSheetReadFormulaW)(s, r, c, &f));
    switch (type) {
      case 1: out += " " + std::to_string(KIT(xlSheetReadNumW)(s, r, c, &f)); break;
      case 2: out += " " + A(KIT(xlSheetReadStrW)(s, r, c, &f)); break;
      case 3: out += KIT(xlSheetReadBoolW)(s, r, c, &f) ? " true" : " false"; break;
      case 4: KIT(xlSheetReadBlankW)(s, r, c, &f); break;
      case 5: out += " error " + std::to_string(KIT(xlSheetReadErrorW)(s, r, c)); break;
      default: f = KIT(xlSheetCellFormatW)(s, r, c);
    }
    return out + FormatText(b, f);
  }

  // Every section of a sheet; rows and columns over the source's range `area` (first row, last
  // row, first column, last column), so that two sheets are read alike.
  Snapshot Read(BookHandle b, SheetHandle s, const int32_t (&area)[4]) {
    Snapshot shot;
    for (const char* section : {"cells", "comments", "merges", "names", "pictures", "horBreaks", "verBreaks",
                                "printArea", "repeats", "fit", "rows", "cols", "view"})
      shot[section];
    auto add = [&](const char* section, const std::string& text) { shot[section] += text + ";"; };
    for (int32_t r = area[0]; r < area[1]; ++r)
      for (int32_t c = area[2]; c < area[3]; ++c) {
        add("cells", CellText(b, s, r, c));
        add("comments", A(KIT(xlSheetReadCommentW)(s, r, c)));
      }
    for (int32_t i = 0, n = KIT(xlSheetMergeSizeW)(s); i < n; ++i) {
      int32_t v[4] = {};
      KIT(xlSheetMergeW)(s, i, &v[0], &v[1], &v[2], &v[3]);
      add("merges", Ints(v));
    }
    const int32_t own = IndexOf(b, s);
    for (int32_t i = 0, n = KIT(xlSheetNamedRangeSizeW)(s); i < n; ++i) {
      int32_t v[4] = {}, scope = 0, hidden = 0;
      const std::string name = A(KIT(xlSheetNamedRangeW)(s, i, &v[0], &v[1], &v[2], &v[3], &scope, &hidden));
      add("names", name + " " + Ints(v) + (scope == own ? " own" : " scope " + std::to_string(scope)));
    }
    for (int32_t i = 0, n = KIT(xlSheetPictureSizeW)(s); i < n; ++i) {
      int32_t v[8] = {};
      const int32_t id = KIT(xlSheetGetPictureW)(s, i, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]);
      const char* data = nullptr;
      uint32_t size = 0;
      const int32_t type = KIT(xlBookGetPictureW)(b, id, &data, &size);
      add("pictures", std::to_string(type) + " " + std::string(data ? data : "", size) + " " + Ints(v));
    }
    for (int32_t i = 0, n = KIT(xlSheetGetHorPageBreakSizeW)(s); i < n; ++i)
      add("horBreaks", std::to_string(KIT(xlSheetGetHorPageBreakW)(s, i)));
    for (int32_t i = 0, n = KIT(xlSheetGetVerPageBreakSizeW)(s); i < n; ++i)
      add("verBreaks", std::to_string(KIT(xlSheetGetVerPageBreakW)(s, i)));
    int32_t v[4] = {};
    add("printArea", KIT(xlSheetPrintAreaW)(s, &v[0], &v[1], &v[2], &v[3]) ? Ints(v) : "none");
    add("repeats", KIT(xlSheetPrintRepeatRowsW)(s, &v[0], &v[1]) ? Ints(v, 2) : "none");
    add("repeats", KIT(xlSheetPrintRepeatColsW)(s, &v[0], &v[1]) ? Ints(v, 2) : "none");
    add("fit", KIT(xlSheetGetPrintFitW)(s, &v[0], &v[1]) ? Ints(v, 2) : "none");
    for (int32_t r = area[0]; r < area[1]; ++r)
      add("rows", std::to_string(KIT(xlSheetRowHeightW)(s, r)) + " " + std::to_string(KIT(xlSheetRowHiddenW)(s, r)));
    for (int32_t c = area[2]; c < area[3]; ++c)
      add("cols", std::to_string(KIT(xlSheetColWidthW)(s, c)) + " " + std::to_string(KIT(xlSheetColHiddenW)(s, c)));
    for (auto get : {KIT(xlSheetDisplayGridlinesW), KIT(xlSheetPrintGridlinesW), KIT(xlSheetZoomW),
                     KIT(xlSheetPrintZoomW), KIT(xlSheetLandscapeW), KIT(xlSheetPaperW), KIT(xlSheetHCenterW),
                     KIT(xlSheetVCenterW), KIT(xlSheetHiddenW), KIT(xlSheetProtectW), KIT(xlSheetPrintRowColW),
                     KIT(xlSheetGroupSummaryBelowW), KIT(xlSheetGroupSummaryRightW)})
      add("view", std::to_string(get(s)));
    KIT(xlSheetGetTopLeftViewW)(s, &v[0], &v[1]);
    add("view", Ints(v, 2));
    for (auto get : {KIT(xlSheetMarginLeftW), KIT(xlSheetMarginRightW), KIT(xlSheetMarginTopW),
                     KIT(xlSheetMarginBottomW), KIT(xlSheetHeaderMarginW), KIT(xlSheetFooterMarginW)})
      add("view", std::to_string(get(s)));
    add("view", A(KIT(xlSheetHeaderW)(s)) + "|" + A(KIT(xlSheetFooterW)(s)));
    return shot;
  }
  Snapshot Read(const th::Obj& book, int32_t index, const int32_t (&area)[4]) {
    BookHandle b = KitBook(book);
    return Read(b, KIT(xlBookGetSheetW)(b, index), area);
  }
  void Area(SheetHandle s, int32_t (&area)[4]) {
    area[0] = KIT(xlSheetFirstRowW)(s), area[1] = KIT(xlSheetLastRowW)(s);
    area[2] = KIT(xlSheetFirstColW)(s), area[3] = KIT(xlSheetLastColW)(s);
  }
  int32_t IndexOf(BookHandle b, SheetHandle s) {
    for (int32_t i = 0, n = KIT(xlBookSheetCountW)(b); i < n; ++i)
      if (KIT(xlBookGetSheetW)(b, i) == s) return i;
    return -1;
  }
  static std::string Ints(const int32_t* v, int n = 4) {
    std::string out;
    for (int i = 0; i < n; ++i) out += (i ? "," : "") + std::to_string(v[i]);
    return out;
  }
  static void ExpectSame(const Snapshot& expected, const Snapshot& actual, std::set<std::string> skip = {}) {
    for (const auto& [section, text] : expected) {
      if (skip.count(section)) continue;
      auto found = actual.find(section);
      EXPECT_EQ(found == actual.end() ? "<missing>" : found->second, text) << "section " << section;
    }
  }
  static std::set<std::string> Differing(const Snapshot& a, const Snapshot& b) {
    std::set<std::string> out;
    for (const auto& [section, text] : a) {
      auto found = b.find(section);
      if (found == b.end() || found->second != text) out.insert(section);
    }
    return out;
  }
  int32_t FormatCount(const th::Obj& book) { return KIT(xlBookFormatSizeW)(KitBook(book)); }
  int32_t FontCount(const th::Obj& book) { return KIT(xlBookFontSizeW)(KitBook(book)); }

  th::Obj NewOptions() { return host->New("XLCopyOptionsZQV", "Constructor", {}); }

  // A cell as host code reads it through the sheet's members: type, formula and value.
  std::string MemberCellText(const th::Obj& sheet, int32_t r, int32_t c) {
    const int32_t type = Call(sheet.get(), "CellType", {r, c}).Int();
    std::string out = std::to_string(type);
    if (Call(sheet.get(), "IsFormula", {r, c}).Bool())
      out += " formula " + Utf8(Call(sheet.get(), "ReadFormula(row as integer, col as integer) as string", {r, c}));
    if (type == 1) out += " " + std::to_string(Call(sheet.get(), decl::kReadNumber, {r, c}).Double());
    if (type == 2) out += " \"" + Utf8(Call(sheet.get(), decl::kReadString, {r, c})) + "\"";
    if (type == 3)
      out += Call(sheet.get(), "ReadBoolean(row as integer, col as integer) as boolean", {r, c}).Bool() ? " true"
                                                                                                      : " false";
    return out;
  }

  std::unique_ptr<KitView> kit;
};

class EachMember : public Copying, public ::testing::WithParamInterface<bool> {};

// Each member copies every part of the sheet: into a new book, into a book that already has
// sheets (one of the same name, and a custom number format of its own at the source's number),
// into a given sheet, and into the source's own book (where pictures are not copied). The copies
// are saved, loaded and read back attribute by attribute; the source stays as it was.
TEST_P(EachMember, CopiesEverythingAndLeavesTheSourceAlone) {
  const bool xml = GetParam();
  UseKit(ZQV_KIT_FULL);
  Source src = MakeSource(xml);
  int32_t area[4];
  Area(KitSheet(src.data), area);
  ASSERT_EQ(area[1], 5);
  const Snapshot expected = Read(src.book, 0, area);
  const std::string before = RawBytes(src.book);

  struct Target {
    const char* what;
    std::function<th::Obj()> copy;  // the book that holds the copy
    int32_t index;                  // the copy's index in it
    bool ownBook;
  };
  const std::vector<Target> targets = {
      {"CopyContent into a new book",
       [&] {
         th::Obj dest = NewBook(xml);
         Call(src.book.get(), kCopyContent, {dest});
         EXPECT_EQ(SheetCount(dest), 2);
         EXPECT_EQ(host->Get(dest.get(), "ActiveSheet").Int(), 1);
         EXPECT_EQ(host->Get(dest.get(), "RefR1C1").Int(), 1);
         th::Obj other = SheetAt(dest, 1);
         EXPECT_EQ(Utf8(Call(other.get(), decl::kReadString, {5, 5})), "elsewhere");
         return dest;
       },
       0, false},
      {"CopyContent into a book with two sheets",
       [&] {
         th::Obj dest = NewBook(xml);
         AddSheet(dest.get(), "Data");
         AddSheet(dest.get(), "Second");
         KIT(xlBookAddCustomNumFormatW)(KitBook(dest), u"#,##0.0");
         th::Obj options = NewOptions();
         Call(src.book.get(), kCopyContent, {dest, options});
         EXPECT_EQ(SheetCount(dest), 4);
         EXPECT_EQ(host->Get(dest.get(), "ActiveSheet").Int(), 1) << "the index, counted among all sheets";
         return dest;
       },
       2, false},
      {"CopySheet to a book with sheets",
       [&] {
         th::Obj dest = NewBook(xml);
         AddSheet(dest.get(), "Data");
         KIT(xlBookAddCustomNumFormatW)(KitBook(dest), u"#,##0.0");
         Call(src.data.get(), kCopySheetToBook, {dest});
         EXPECT_EQ(SheetCount(dest), 2);
         th::Obj copy = SheetAt(dest, 1);
         EXPECT_NE(A(KIT(xlSheetNameW)(KitSheet(copy))), "Data");
         return dest;
       },
       1, false},
      {"CopySheet to a given sheet",
       [&] {
         th::Obj dest = NewBook(xml);
         AddSheet(dest.get(), "First");
         th::Obj into = AddSheet(dest.get(), "Into");
         KIT(xlSheetWriteNumW)(KitSheet(into), 20, 20, 9.0, nullptr);
         Call(src.data.get(), kCopySheetToSheet, {into});
         EXPECT_EQ(SheetCount(dest), 2);
         EXPECT_EQ(Call(into.get(), decl::kReadNumber, {20, 20}).Double(), 9.0) << "what the source lacks stays";
         return dest;
       },
       1, false},
      {"CopySheet to its own book",
       [&] {
         Call(src.data.get(), kCopySheetToBook, {src.book});
         EXPECT_EQ(SheetCount(src.book), 3);
         return Reloaded(src.book, xml);  // the copy's own save and load
       },
       2, true},
      {"CopyContent into its own book",
       [&] {
         Call(src.book.get(), kCopyContent, {src.book});
         EXPECT_EQ(SheetCount(src.book), 6) << "the three sheets it had when it started";
         EXPECT_EQ(host->Get(src.book.get(), "ActiveSheet").Int(), 1);
         return Reloaded(src.book, xml);
       },
       3, true},
  };
  for (const Target& t : targets) {
    SCOPED_TRACE(t.what);
    const int32_t formatsBefore = FormatCount(src.book), fontsBefore = FontCount(src.book);
    th::Obj dest = t.copy();
    EXPECT_EQ(Raised(), "");
    th::Obj loaded = Reloaded(dest, xml);
    const Snapshot copied = Read(loaded, t.index, area);
    if (t.ownBook) {
      ExpectSame(expected, copied, {"pictures"});
      EXPECT_EQ(copied.at("pictures"), "") << "no picture within one book";
      EXPECT_EQ(FormatCount(src.book), formatsBefore) << "formats are shared within one book";
      EXPECT_EQ(FontCount(src.book), fontsBefore);
    } else {
      ExpectSame(expected, copied);
      EXPECT_EQ(RawBytes(src.book), before);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothFormats, EachMember, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Xlsx" : "Xls"; });

// Each option cleared alone changes exactly what it names; with every option cleared the cell
// values, the view and page settings and the vertical breaks are still copied.
TEST_F(Copying, EachOptionClearedAloneChangesExactlyWhatItNames) {
  UseKit(ZQV_KIT_FULL);
  Source src = MakeSource(true);
  int32_t area[4];
  Area(KitSheet(src.data), area);
  auto copyWith = [&](const std::vector<std::string>& cleared) {
    th::Obj options = NewOptions();
    for (const std::string& p : cleared) host->Set(options.get(), p, false);
    th::Obj dest = NewBook(true);
    Call(src.data.get(), kCopySheetToBook, {dest, options});
    EXPECT_EQ(Raised(), "");
    return Read(dest, 0, area);
  };
  const Snapshot full = copyWith({});
  ExpectSame(Read(src.book, 0, area), full);
  {  // options without their record count as every flag set
    th::Obj bare = host->New("XLCopyOptionsZQV");
    th::Obj dest = NewBook(true);
    Call(src.data.get(), kCopySheetToBook, {dest, bare});
    EXPECT_EQ(Read(dest, 0, area), full);
  }
  const std::vector<std::pair<std::string, std::string>> options = {
      {"CopyPicture", "pictures"},    {"CopyMerge", "merges"},         {"CopyNamedRanges", "names"},
      {"CopyPrintArea", "printArea"}, {"CopyPrintRepeat", "repeats"},  {"CopyPrintFit", "fit"},
      {"CopyHorPageBreak", "horBreaks"}, {"CopyComments", "comments"}, {"CopyFormat", "cells"},
      {"CopyRowHidden", "rows"},      {"CopyColHidden", "cols"},
  };
  std::vector<std::string> all;
  for (const auto& [option, section] : options) {
    SCOPED_TRACE(option);
    EXPECT_EQ(Differing(full, copyWith({option})), std::set<std::string>{section});
    all.push_back(option);
  }
  const Snapshot bare = copyWith(all);
  EXPECT_EQ(bare.at("view"), full.at("view"));
  EXPECT_EQ(bare.at("verBreaks"), full.at("verBreaks"));
  EXPECT_NE(bare.at("cells").find("3 true;"), std::string::npos) << bare.at("cells");
  EXPECT_EQ(bare.at("cells").find("fmt["), std::string::npos) << "no formats";
}

// One call makes one copy of each source format and font, however many cells use it; two calls
// make two.
TEST_F(Copying, TheMapsMakeOneCopyPerSourceObjectPerCall) {
  UseKit(ZQV_KIT_FULL);
  Source src = MakeSource(false);
  th::Obj dest = NewBook(false);
  th::Obj into = AddSheet(dest.get(), "Into");
  const int32_t formats = FormatCount(dest), fonts = FontCount(dest);
  Call(src.data.get(), kCopyRow, {into, 0, 0});  // two cells of f1, two of f2; one font for both
  EXPECT_EQ(FormatCount(dest), formats + 2);
  EXPECT_EQ(FontCount(dest), fonts + 1);
  Call(src.data.get(), kCopyRow, {into, 0, 1});
  EXPECT_EQ(FormatCount(dest), formats + 4);
  EXPECT_EQ(FontCount(dest), fonts + 2);

  th::Obj whole = NewBook(false);
  const int32_t wholeFormats = FormatCount(whole), wholeFonts = FontCount(whole);
  Call(src.book.get(), kCopyContent, {whole});  // "Other" uses f1 as well
  EXPECT_EQ(FormatCount(whole), wholeFormats + 2);
  EXPECT_EQ(FontCount(whole), wholeFonts + 1);
  EXPECT_EQ(Raised(), "");
}

// CopyRow copies the row's cells with formats and comments and the merged ranges that hold it,
// moved by the row difference; a range moved past either end of the sheet is left out. Neither the
// row's height nor its hidden state moves with it.
TEST_F(Copying, CopyRowMovesTheMergesThatHoldTheRow) {
  UseKit(ZQV_KIT_FULL);
  Source src = MakeSource(false);
  th::Obj dest = NewBook(false);
  th::Obj into = AddSheet(dest.get(), "Into");
  SheetHandle d = KitSheet(into);
  Call(src.data.get(), kCopyRow, {into, 4, 10});  // row 4 lies in the merge of rows 3 and 4
  Call(src.data.get(), kCopyRow, {into, 1, 20});
  Call(src.data.get(), kCopyRow, {into, 4, 0});      // would start at row -1
  Call(src.data.get(), kCopyRow, {into, 3, 65535});  // would end at row 65536 of an XLS sheet
  EXPECT_EQ(Raised(), "");
  ASSERT_EQ(KIT(xlSheetMergeSizeW)(d), 1);
  int32_t v[4] = {};
  KIT(xlSheetMergeW)(d, 0, &v[0], &v[1], &v[2], &v[3]);
  EXPECT_EQ(Ints(v), "9,10,0,1");
  EXPECT_EQ(A(KIT(xlSheetReadCommentW)(d, 10, 3)), "lonely");
  EXPECT_EQ(CellText(KitBook(dest), d, 20, 1), "5 error 7");
  EXPECT_EQ(A(KIT(xlSheetReadCommentW)(d, 20, 2)), "note");
  EXPECT_EQ(KIT(xlSheetRowHeightW)(d, 20), 15.0) << "row 1 is 30 points high in the source";
  EXPECT_EQ(CellText(KitBook(dest), d, 65535, 0), CellText(KitBook(src.book), KitSheet(src.data), 3, 0))
      << "the cells are copied all the same";
}

// A source that prints at a zoom is not fitted to pages, and neither is its copy; a fitted source
// gives its pages.
TEST_F(Copying, OnlyASourceFittedToPagesFitsItsCopy) {
  UseKit(ZQV_KIT_FULL);
  th::Obj book = NewBook(true);
  th::Obj zoomed = AddSheet(book.get(), "Zoomed");
  th::Obj fitted = AddSheet(book.get(), "Fitted");
  KIT(xlSheetSetPrintZoomW)(KitSheet(zoomed), 80);
  KIT(xlSheetSetPrintFitW)(KitSheet(fitted), 2, 3);
  auto fit = [&](const th::Obj& sheet) {
    int32_t v[2] = {};
    return KIT(xlSheetGetPrintFitW)(KitSheet(sheet), &v[0], &v[1]) ? Ints(v, 2) : "none";
  };
  const struct {
    const char* what;
    std::function<th::Obj(const th::Obj&)> copy;  // gives the copy of the given sheet
  } members[] = {
      {"CopySheet to a book",
       [&](const th::Obj& sheet) {
         th::Obj dest = NewBook(true);
         Call(sheet.get(), kCopySheetToBook, {dest});
         return SheetAt(dest, 0);
       }},
      {"CopySheet to a sheet",
       [&](const th::Obj& sheet) {
         th::Obj dest = NewBook(true);
         th::Obj into = AddSheet(dest.get(), "Into");
         Call(sheet.get(), kCopySheetToSheet, {into});
         return into;
       }},
      {"CopyContent",
       [&](const th::Obj& sheet) {
         th::Obj dest = NewBook(true);
         Call(book.get(), kCopyContent, {dest});
         return SheetAt(dest, sheet.get() == zoomed.get() ? 0 : 1);
       }},
  };
  for (const auto& m : members) {
    SCOPED_TRACE(m.what);
    th::Obj zoomedCopy = m.copy(zoomed), fittedCopy = m.copy(fitted);
    EXPECT_EQ(fit(zoomedCopy), "none");
    EXPECT_EQ(KIT(xlSheetPrintZoomW)(KitSheet(zoomedCopy)), 80);
    EXPECT_EQ(fit(fittedCopy), "2,3");
  }
  EXPECT_EQ(Raised(), "");
}

// A formula cell keeps its cached result, numeric, text or Boolean, with its format, through every
// member, into another book and within one, and after a save and load; a formula without a result
// stays one.
TEST_F(Copying, FormulaCellsKeepTheirResults) {
  UseKit(ZQV_KIT_FULL);
  th::Obj book = NewBook(true);
  th::Obj sheet = AddSheet(book.get(), "Formulas");
  SheetHandle s = KitSheet(sheet);
  FormatHandle f = KIT(xlBookAddFormatW)(KitBook(book), nullptr);
  KIT(xlFormatSetAlignHW)(f, 3);
  KIT(xlSheetWriteFormulaNumW)(s, 0, 0, u"2*3.25", 6.5, f);
  KIT(xlSheetWriteFormulaStrW)(s, 0, 1, u"\"a\"&\"b\"", u"ab", f);
  KIT(xlSheetWriteFormulaStrW)(s, 0, 2, u"\"\"", u"", nullptr);
  KIT(xlSheetWriteFormulaBoolW)(s, 0, 3, u"1>0", 1, f);
  KIT(xlSheetWriteFormulaBoolW)(s, 0, 4, u"1<0", 0, nullptr);
  KIT(xlSheetWriteFormulaW)(s, 0, 5, u"1+1", nullptr);
  const std::vector<std::string> expected = {
      "1 formula 2*3.25 6.500000", "2 formula \"a\"&\"b\" \"ab\"", "2 formula \"\" \"\"", "3 formula 1>0 true",
      "3 formula 1<0 false",       "1 formula 1+1 0.000000",
  };
  auto read = [&](const th::Obj& copy) {
    std::vector<std::string> cells;
    for (int32_t c = 0; c < 6; ++c) cells.push_back(MemberCellText(copy, 0, c));
    return cells;
  };
  ASSERT_EQ(read(sheet), expected);
  const struct {
    const char* what;
    std::function<th::Obj()> copy;  // gives the sheet that holds the copy
  } targets[] = {
      {"CopySheet to another book",
       [&] {
         th::Obj dest = NewBook(true);
         Call(sheet.get(), kCopySheetToBook, {dest});
         return SheetAt(dest, 0);
       }},
      {"CopySheet onto itself",
       [&] {
         Call(sheet.get(), kCopySheetToSheet, {sheet});
         return SheetAt(book, 0);
       }},
      {"CopyRow within its book",
       [&] {
         th::Obj into = AddSheet(book.get());
         Call(sheet.get(), kCopyRow, {into, 0, 0});
         return into;
       }},
      {"CopyContent into another book",
       [&] {
         th::Obj dest = NewBook(true);
         Call(book.get(), kCopyContent, {dest});
         return SheetAt(dest, 0);
       }},
  };
  for (const auto& t : targets) {
    SCOPED_TRACE(t.what);
    th::Obj copy = t.copy();
    th::Obj dest = host->Get(copy.get(), "Book").TakeObject();
    EXPECT_EQ(Raised(), "");
    EXPECT_EQ(read(copy), expected);
    FormatHandle copied = nullptr;
    KIT(xlSheetReadFormulaW)(KitSheet(copy), 0, 3, &copied);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(KIT(xlFormatAlignHW)(copied), 3);
    const int32_t index = IndexOf(KitBook(dest), KitSheet(copy));
    th::Obj loaded = Reloaded(dest, true);
    EXPECT_EQ(read(SheetAt(loaded, index)), expected) << "after a save and load";
  }
}

// Automatic, none and the system colours pass unchanged into another book, whatever its colour
// mode; palette and RGB colours are unpacked and packed again.
TEST_F(Copying, ColoursThatMeanTheSameInEveryBookPassUnchanged) {
  UseKit(ZQV_KIT_FULL);
  th::Obj book = NewBook(true);
  th::Obj sheet = AddSheet(book.get(), "Colours");
  BookHandle b = KitBook(book);
  FontHandle font = KIT(xlBookAddFontW)(b, nullptr);  // its colour is automatic
  FormatHandle f = KIT(xlBookAddFormatW)(b, nullptr);
  KIT(xlFormatSetFontW)(f, font);
  const struct {
    const char* what;
    LibxlFn_xlFormatBorderLeftColorW get;
    LibxlFn_xlFormatSetBorderLeftColorW set;
    int32_t color, inPalette, inRgb;  // the source's and the copy's in a palette and in an RGB book
  } cases[] = {
      {"none", KIT(xlFormatBorderLeftColorW), KIT(xlFormatSetBorderLeftColorW), 0x7F, 0x7F, 0x7F},
      {"default foreground", KIT(xlFormatBorderRightColorW), KIT(xlFormatSetBorderRightColorW), 64, 64, 64},
      {"default background", KIT(xlFormatBorderTopColorW), KIT(xlFormatSetBorderTopColorW), 65, 65, 65},
      {"tooltip", KIT(xlFormatBorderBottomColorW), KIT(xlFormatSetBorderBottomColorW), 81, 81, 81},
      {"automatic", KIT(xlFormatBorderDiagonalColorW), KIT(xlFormatSetBorderDiagonalColorW), 0x7FFF, 0x7FFF, 0x7FFF},
      {"palette red", KIT(xlFormatPatternForegroundColorW), KIT(xlFormatSetPatternForegroundColorW), 10, 10,
       0x01FF0000},
      {"palette white", KIT(xlFormatPatternBackgroundColorW), KIT(xlFormatSetPatternBackgroundColorW), 9, 9,
       0x01FFFFFF},
  };
  for (const auto& c : cases) c.set(f, c.color);
  KIT(xlSheetWriteNumW)(KitSheet(sheet), 0, 0, 1.0, f);
  for (const bool rgb : {false, true}) {
    SCOPED_TRACE(rgb ? "into an RGB book" : "into a palette book");
    th::Obj dest = NewBook(true);
    KIT(xlBookSetRgbModeW)(KitBook(dest), rgb ? 1 : 0);
    Call(sheet.get(), kCopySheetToBook, {dest});
    EXPECT_EQ(Raised(), "");
    FormatHandle copied = nullptr;
    KIT(xlSheetReadNumW)(KitSheet(SheetAt(dest, 0)), 0, 0, &copied);
    ASSERT_NE(copied, nullptr);
    for (const auto& c : cases) EXPECT_EQ(c.get(copied), rgb ? c.inRgb : c.inPalette) << c.what;
    EXPECT_EQ(KIT(xlFontColorW)(KIT(xlFormatFontW)(copied)), 0x7FFF) << "the font's automatic colour";
  }
}

// CopyContent gives a name local to another sheet the index of that sheet's copy, also for a
// sheet copied after the one the name is read from, into another book and into its own.
TEST_F(Copying, CopyContentMapsNamesLocalToOtherSheets) {
  UseKit(ZQV_KIT_FULL);
  th::Obj book = NewBook(true);
  th::Obj first = AddSheet(book.get(), "First");
  th::Obj second = AddSheet(book.get(), "Second");
  KIT(xlSheetWriteNumW)(KitSheet(first), 0, 0, 1.0, nullptr);
  KIT(xlSheetWriteNumW)(KitSheet(second), 0, 0, 2.0, nullptr);
  KIT(xlSheetSetNamedRangeW)(KitSheet(first), u"Ahead", 0, 0, 0, 0, 1);
  KIT(xlSheetSetNamedRangeW)(KitSheet(second), u"Own", 0, 0, 0, 0, 1);
  KIT(xlSheetSetNamedRangeW)(KitSheet(second), u"Behind", 1, 1, 0, 0, 0);
  KIT(xlSheetSetNamedRangeW)(KitSheet(second), u"Book", 0, 0, 0, 0, -1);
  const int32_t area[4] = {0, 1, 0, 1};
  th::Obj other = NewBook(true);
  AddSheet(other.get(), "Before");
  Call(book.get(), kCopyContent, {other});
  EXPECT_EQ(Read(other, 1, area).at("names"), "Ahead 0,0,0,0 scope 2;");
  EXPECT_EQ(Read(other, 2, area).at("names"), "Own 0,0,0,0 own;Book 0,0,0,0 scope -1;Behind 1,1,0,0 scope 1;");
  Call(book.get(), kCopyContent, {book});
  EXPECT_EQ(Read(book, 2, area).at("names"), "Ahead 0,0,0,0 scope 3;");
  EXPECT_EQ(Read(book, 3, area).at("names"), "Own 0,0,0,0 own;Book 0,0,0,0 scope -1;Behind 1,1,0,0 scope 2;");
  EXPECT_EQ(Raised(), "");
  th::Obj loaded = Reloaded(other, true);
  EXPECT_EQ(Read(loaded, 1, area).at("names"), "Ahead 0,0,0,0 scope 2;");
}

// Names local to the source sheet stay local to the copy; a name local to another sheet keeps its
// scope within the book and is left out in another book.
TEST_F(Copying, LocalNamesFollowTheirSheet) {
  UseKit(ZQV_KIT_FULL);
  th::Obj book = NewBook(true);
  AddSheet(book.get(), "First");
  th::Obj second = AddSheet(book.get(), "Second");
  SheetHandle s = KitSheet(second);
  KIT(xlSheetWriteNumW)(s, 0, 0, 1.0, nullptr);
  KIT(xlSheetSetNamedRangeW)(s, u"Own", 0, 0, 0, 0, 1);
  KIT(xlSheetSetNamedRangeW)(s, u"Theirs", 0, 0, 0, 0, 0);
  KIT(xlSheetSetNamedRangeW)(s, u"Book", 0, 0, 0, 0, -1);
  const int32_t area[4] = {0, 1, 0, 1};
  th::Obj other = NewBook(true);
  Call(second.get(), kCopySheetToBook, {other});
  EXPECT_EQ(Read(other, 0, area).at("names"), "Own 0,0,0,0 own;Book 0,0,0,0 scope -1;");
  Call(second.get(), kCopySheetToBook, {book});
  EXPECT_EQ(Read(book, 2, area).at("names"), "Own 0,0,0,0 own;Theirs 0,0,0,0 scope 0;Book 0,0,0,0 scope -1;");
  EXPECT_EQ(Raised(), "");
}

// The checks in their order, with their messages; after any of them nothing is copied.
TEST_F(Copying, RefusedCallsRaiseTheirExceptionAndCopyNothing) {
  UseKit(ZQV_KIT_FULL);
  th::Obj book = NewBook(true);
  th::Obj sheet = AddSheet(book.get(), "Rows");
  for (int32_t row = 3; row < 8; ++row) KIT(xlSheetWriteNumW)(KitSheet(sheet), row, 0, row, nullptr);
  th::Obj dest = NewBook(true);
  th::Obj into = AddSheet(dest.get(), "Into");
  th::Obj zeroBook = NewBook(true), zeroSheet = AddSheet(zeroBook.get(), "Zero");
  SetHandle(zeroSheet.get(), 0);
  const int32_t zeroHandle = HandleOf(zeroBook.get());
  SetHandle(zeroBook.get(), 0);
  const std::string destBefore = RawBytes(dest);
  struct Case {
    const char* what;
    std::function<void()> call;
    std::string raised;
  } cases[] = {
      {"CopyContent nil", [&] { Call(book.get(), kCopyContent, {nullptr}); }, "NilObjectException: Dest book is nil"},
      {"CopyContent to a book of handle 0", [&] { Call(book.get(), kCopyContent, {zeroBook}); },
       "NilObjectException: Dest book is nil"},
      {"CopyContent from a book of handle 0", [&] { Call(zeroBook.get(), kCopyContent, {dest}); },
       "NilObjectException: Object not initialized."},
      {"CopySheet to nil book", [&] { Call(sheet.get(), kCopySheetToBook, {nullptr}); },
       "NilObjectException: destBook is nil"},
      {"CopySheet to a book of handle 0", [&] { Call(sheet.get(), kCopySheetToBook, {zeroBook}); },
       "NilObjectException: Book is nil"},
      {"CopySheet to nil sheet", [&] { Call(sheet.get(), kCopySheetToSheet, {nullptr}); },
       "NilObjectException: destSheet is nil"},
      {"CopySheet to a sheet of a book of handle 0", [&] { Call(sheet.get(), kCopySheetToSheet, {zeroSheet}); },
       "NilObjectException: Book is nil"},
      {"CopySheet from a sheet of handle 0", [&] { Call(zeroSheet.get(), kCopySheetToBook, {dest}); },
       "NilObjectException: Object not initialized."},
      {"CopyRow to nil", [&] { Call(sheet.get(), kCopyRow, {nullptr, 3, 0}); }, "NilObjectException: destSheet is nil"},
      {"SourceRow below", [&] { Call(sheet.get(), kCopyRow, {into, 2, 0}); },
       "OutOfBoundsException: The parameter SourceRow to method CopyRow is too small. Range is 3 to 8, but value is 2."},
      {"SourceRow above", [&] { Call(sheet.get(), kCopyRow, {into, 9, 0}); },
       "OutOfBoundsException: The parameter SourceRow to method CopyRow is too big. Range is 3 to 8, but value is 9."},
      {"DestRow below", [&] { Call(sheet.get(), kCopyRow, {into, 3, -1}); },
       "OutOfBoundsException: The parameter DestRow to method CopyRow is too small. Range is 0 to 1048575, but value "
       "is -1."},
      {"DestRow above", [&] { Call(sheet.get(), kCopyRow, {into, 3, 1048576}); },
       "OutOfBoundsException: The parameter DestRow to method CopyRow is too big. Range is 0 to 1048575, but value is "
       "1048576."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.call();
    EXPECT_EQ(Raised(), c.raised);
    EXPECT_EQ(RawBytes(dest), destBefore);
  }
  Debugging(true);
  Call(book.get(), kCopyContent, {nullptr});
  Call(book.get(), kCopyContent, {zeroBook});
  Call(sheet.get(), kCopySheetToBook, {zeroBook});
  EXPECT_EQ(host->TakeDebugLines(), (std::vector<std::string>{"ZQV Debug: dest is nil", "ZQV Debug: md->handle is nil",
                                                              "ZQV Debug: dbook is nil"}));
  Debugging(false);
  Raised();

  // At the bounds: the row after the last (an empty row) and the last row of the largest sheet.
  Call(sheet.get(), kCopyRow, {into, 8, 0});
  Call(sheet.get(), kCopyRow, {into, 7, 1048575});
  EXPECT_EQ(Raised(), "");
  EXPECT_EQ(Call(into.get(), decl::kReadNumber, {1048575, 0}).Double(), 7.0);
  // A destination sheet of handle 0 passes: CopyRow does nothing, CopySheet adds a sheet to its book.
  th::Obj stale = AddSheet(dest.get(), "Stale");
  SetHandle(stale.get(), 0);
  Call(sheet.get(), kCopyRow, {stale, 3, 0});
  EXPECT_EQ(SheetCount(dest), 2);
  Call(sheet.get(), kCopySheetToSheet, {stale});
  EXPECT_EQ(SheetCount(dest), 3);
  th::Obj added = SheetAt(dest, 2);
  EXPECT_EQ(Call(added.get(), decl::kReadNumber, {4, 0}).Double(), 4.0);
  // A sheet copied onto itself keeps what it holds (its rows and columns get explicit sizes).
  const int32_t area[4] = {0, 9, 0, 2};
  const Snapshot own = Read(book, 0, area);
  Call(sheet.get(), kCopySheetToSheet, {sheet});
  Call(sheet.get(), kCopyRow, {sheet, 5, 5});
  EXPECT_EQ(Differing(own, Read(book, 0, area)), std::set<std::string>());
  EXPECT_EQ(Raised(), "");
  SetHandle(zeroBook.get(), zeroHandle);
}

// A book loaded over leaves its old sheet objects without a handle; the sheet a destination
// refuses to add under its name is added under an empty one, and an empty source still gives its
// settings.
TEST_F(Copying, StaleSourcesRefusedNamesAndEmptySheets) {
  UseKit(ZQV_KIT_FULL);
  Source src = MakeSource(true);
  th::Obj empty = AddSheet(src.book.get(), "Empty");
  KIT(xlSheetSetZoomW)(KitSheet(empty), 55);
  KIT(xlSheetSetVerPageBreakW)(KitSheet(empty), 4, 1);
  th::Obj dest = NewBook(true);
  Call(empty.get(), kCopySheetToBook, {dest});
  Call(empty.get(), kCopySheetToBook, {dest});  // "Empty" is taken now
  EXPECT_EQ(Raised(), "");
  ASSERT_EQ(SheetCount(dest), 2);
  for (int32_t i : {0, 1}) {
    th::Obj copy = SheetAt(dest, i);
    EXPECT_EQ(host->Get(copy.get(), "LastRow").Int(), 0);
    EXPECT_EQ(KIT(xlSheetZoomW)(KitSheet(copy)), 55);
    EXPECT_EQ(KIT(xlSheetGetVerPageBreakW)(KitSheet(copy), 0), 4);
  }
  th::Obj second = SheetAt(dest, 1);
  EXPECT_EQ(A(KIT(xlSheetNameW)(KitSheet(second))), "Sheet1");

  const std::string bytes = RawBytes(dest);
  th::Str data = host->NewString(bytes, kREALTextEncodingUnknown);
  ASSERT_TRUE(Call(src.book.get(), decl::kLoadRaw, {data}).Bool());
  Call(src.data.get(), kCopySheetToBook, {dest});
  EXPECT_EQ(Raised(), "NilObjectException: Object not initialized.");
  EXPECT_EQ(SheetCount(dest), 2);
}

// A sheet whose used rows reach the last row of its format is copied whole, and a copy into a
// book of the smaller format keeps what fits.
TEST_F(Copying, SheetsThatSpanEveryRowAreCopiedWhole) {
  UseKit(ZQV_KIT_FULL);
  th::Obj book = NewBook(false);
  th::Obj sheet = AddSheet(book.get(), "Tall");
  KIT(xlSheetWriteNumW)(KitSheet(sheet), 0, 0, 1.0, nullptr);
  KIT(xlSheetWriteNumW)(KitSheet(sheet), 65535, 0, 2.0, nullptr);
  th::Obj wide = NewBook(true);
  th::Obj big = AddSheet(wide.get(), "Big");
  KIT(xlSheetWriteNumW)(KitSheet(big), 1048575, 0, 3.0, nullptr);
  th::Obj dest = NewBook(false);
  Call(sheet.get(), kCopySheetToBook, {dest});
  Call(big.get(), kCopySheetToBook, {dest});
  EXPECT_EQ(Raised(), "");
  ASSERT_EQ(SheetCount(dest), 2);
  th::Obj tall = SheetAt(dest, 0), cut = SheetAt(dest, 1);
  EXPECT_EQ(Call(tall.get(), decl::kReadNumber, {65535, 0}).Double(), 2.0);
  EXPECT_EQ(host->Get(tall.get(), "LastRow").Int(), 65536);
  EXPECT_EQ(host->Get(cut.get(), "LastRow").Int(), 0) << "a row past the end of an XLS sheet is refused by the kit";
}

// A copy member of a book whose worker-thread save runs (as source or as destination) is refused
// like every other member.
TEST_F(Copying, ABusyBookRefusesCopies) {
  UseKit(ZQV_KIT_FULL);
  Source src = MakeSource(true);
  th::Obj dest = NewBook(true);
  th::Obj into = AddSheet(dest.get(), "Into");
  std::vector<std::string> raised;
  host->profile().onYield = [&] {
    if (!raised.empty()) return;
    Call(src.book.get(), kCopyContent, {dest});
    raised.push_back(Raised());
    Call(src.data.get(), kCopySheetToBook, {dest});
    raised.push_back(Raised());
    Call(src.data.get(), kCopySheetToSheet, {into});
    raised.push_back(Raised());
    Call(src.data.get(), kCopyRow, {into, 0, 0});
    raised.push_back(Raised());
  };
  const std::string before = RawBytes(dest);
  for (const th::Obj* saved : {&src.book, &dest}) {
    raised.clear();
    th::Slot out;
    EXPECT_TRUE(Call(saved->get(), "SaveRawMT(byref data as string) as boolean", {out}).Bool());
    EXPECT_EQ(raised, std::vector<std::string>(4, "RuntimeException: Book is busy."));
  }
  host->profile().onYield = nullptr;
  EXPECT_EQ(RawBytes(dest), before);
  EXPECT_EQ(SheetCount(dest), 1);
}

// An empty entry that every cell needs is tested before anything is copied (the sheet members
// test xlSheetRemoveFilterW first); an empty entry of another step leaves that step out.
TEST_F(Copying, EmptyEntriesRefuseTheCopyOrLeaveTheirStepOut) {
  {
    UseKit(ZQV_KIT_NO_COPY_ENTRIES);
    th::Obj book = NewBook(true);
    th::Obj sheet = AddSheet(book.get(), "Data");
    Call(sheet.get(), decl::kWriteNumber, {0, 0, 1.0});
    th::Obj dest = NewBook(true);
    th::Obj into = AddSheet(dest.get(), "Into");
    Debugging(true);
    Call(sheet.get(), kCopySheetToBook, {dest});
    EXPECT_EQ(host->TakeDebugLines(), std::vector<std::string>{"ZQV Debug: _xlSheetRemoveFilterW is nil"});
    Debugging(false);
    EXPECT_EQ(Raised(), "FunctionNotFoundException: _xlSheetRemoveFilterW missing");
    Call(sheet.get(), kCopyRow, {into, 0, 0});
    EXPECT_EQ(Raised(), "FunctionNotFoundException: _xlSheetRemoveFilterW missing");
    Call(book.get(), kCopyContent, {dest});
    EXPECT_EQ(Raised(), "FunctionNotFoundException: _xlSheetReadBoolW missing");
    EXPECT_EQ(SheetCount(dest), 1);
    EXPECT_EQ(Call(into.get(), "CellType", {0, 0}).Int(), 0);
  }
  host->TakeExceptions();
  SCOPED_TRACE("without merges, horizontal breaks, colour packing and font names");
  UseKit(ZQV_KIT_NO_COPY_STEPS);
  th::Obj book = NewBook(true);
  th::Obj sheet = AddSheet(book.get(), "Data");
  SheetHandle s = KitSheet(sheet);
  FormatHandle f = KIT(xlBookAddFormatW)(KitBook(book), nullptr);
  KIT(xlFormatSetPatternForegroundColorW)(f, 12);
  KIT(xlSheetWriteNumW)(s, 0, 0, 2.5, f);
  KIT(xlSheetSetMergeW)(s, 0, 1, 0, 1);
  KIT(xlSheetSetVerPageBreakW)(s, 3, 1);
  th::Obj dest = NewBook(true);
  Call(sheet.get(), kCopySheetToBook, {dest});
  EXPECT_EQ(Raised(), "");
  th::Obj copy = SheetAt(dest, 0);
  SheetHandle d = KitSheet(copy);
  FormatHandle copied = nullptr;
  EXPECT_EQ(KIT(xlSheetReadNumW)(d, 0, 0, &copied), 2.5);
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(KIT(xlFormatPatternForegroundColorW)(copied), 64) << "a colour that cannot be packed keeps the default";
  EXPECT_EQ(KIT(xlSheetGetVerPageBreakSizeW)(d), 1);
}

// Without the kit function of a step the step falls back: a custom number format whose text cannot
// be carried over becomes General, not the number of another format of the destination, and a
// formula whose result cannot be written is written alone. The POSIX layer hides one function of
// the full kit while the module binds.
TEST_F(Copying, AStepWithoutItsKitFunctionFallsBack) {
#if defined(_WIN32)
  GTEST_SKIP() << "fault switches are linux32 only";
#else
  const struct {
    const char* hidden;
    const char* numFormat;  // of the copy's format
    const char* cell;       // the copy of the formula cell
  } cases[] = {
      {nullptr, "custom 0.000", "2 formula \"a\"&\"b\" \"ab\""},
      {"xlBookCustomNumFormatW", "0", "2 formula \"a\"&\"b\" \"ab\""},
      {"xlBookAddCustomNumFormatW", "0", "2 formula \"a\"&\"b\" \"ab\""},
      {"xlSheetWriteFormulaStrW", "custom 0.000", "1 formula \"a\"&\"b\" 0.000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hidden ? c.hidden : "nothing hidden");
    posixwin::HideProcAddress(c.hidden);
    UseKit(ZQV_KIT_FULL);
    posixwin::HideProcAddress(nullptr);
    th::Obj book = NewBook(true);
    th::Obj sheet = AddSheet(book.get(), "Source");
    FormatHandle f = KIT(xlBookAddFormatW)(KitBook(book), nullptr);
    KIT(xlFormatSetNumFormatW)(f, KIT(xlBookAddCustomNumFormatW)(KitBook(book), u"0.000"));
    KIT(xlSheetWriteFormulaStrW)(KitSheet(sheet), 0, 0, u"\"a\"&\"b\"", u"ab", f);
    KIT(xlSheetWriteNumW)(KitSheet(sheet), 0, 1, 2.0, f);  // the same format: its number is mapped once
    th::Obj dest = NewBook(true);
    KIT(xlBookAddCustomNumFormatW)(KitBook(dest), u"#,##0.0");  // the source's number names this one here
    Call(sheet.get(), kCopySheetToBook, {dest});
    EXPECT_EQ(Raised(), "");
    th::Obj copy = SheetAt(dest, 0);
    EXPECT_EQ(MemberCellText(copy, 0, 0), c.cell);
    for (int32_t col : {0, 1}) {
      FormatHandle copied = KIT(xlSheetCellFormatW)(KitSheet(copy), 0, col);
      ASSERT_NE(copied, nullptr);
      EXPECT_EQ(NumFormatText(KitBook(dest), copied), c.numFormat);
    }
  }
#endif
}

// The copy's debug lines, in their order (labels only: pointers differ from run to run).
TEST_F(Copying, DebugLinesComeInTheirOrder) {
  UseKit(ZQV_KIT_FULL);
  th::Obj book = NewBook(true);
  th::Obj sheet = AddSheet(book.get(), "S");
  FormatHandle f = KIT(xlBookAddFormatW)(KitBook(book), nullptr);
  KIT(xlSheetWriteNumW)(KitSheet(sheet), 0, 0, 1.0, f);
  th::Obj dest = NewBook(true);
  th::Obj stale = AddSheet(dest.get(), "Stale");
  SetHandle(stale.get(), 0);
  auto labels = [&] {
    std::vector<std::string> out;
    for (const std::string& line : host->TakeDebugLines()) {
      std::string rest = line.substr(std::string("ZQV Debug: ").size());
      out.push_back(rest.substr(0, rest.find(' ')));
    }
    return out;
  };
  Debugging(true);
  Call(book.get(), kCopyContent, {dest});
  std::vector<std::string> expected = {"CopyOptions::CopyOptions", "CopyContent"};
  for (const char* flag : {"copyPicture", "copyMerge", "copyNamedRanges", "copyPrintArea", "copyPrintRepeat",
                           "copyPrintFit", "copyHorPageBreak", "copyComments", "copyFormat", "copyRowHidden",
                           "copyColHidden"})
    expected.push_back(std::string("options.") + flag);
  for (const char* l : {"sheetCount", "CopySheet", "sheetIndex", "sheet1", "CopySheet", "sheetName", "sheet2",
                        "firstRow", "lastRow", "firstCol", "lastCol"})
    expected.push_back(l);
  // the format's five black border colours; its default pattern colours and its font's automatic
  // colour pass unchanged, without a line
  for (int colour = 0; colour < 5; ++colour) expected.insert(expected.end(), {"rgb", "color"});
  expected.push_back("copy");  // its font
  for (const char* l : {"copy", "HorPageBreakSize", "VerPageBreakSize", "NamedRangeSize", "MergeSize", "PictureSize",
                        "done"})
    expected.push_back(l);
  EXPECT_EQ(labels(), expected);
  Call(book.get(), kCopyContent, {dest});  // the second copy, named "S" no more
  std::vector<std::string> again = labels();
  ASSERT_GT(again.size(), 23u);
  EXPECT_EQ(std::vector<std::string>(again.begin() + 18, again.begin() + 22),
            (std::vector<std::string>{"sheetName", "sheet2", "sheet2", "firstRow"}));
  Call(sheet.get(), kCopyRow, {stale, 0, 0});
  EXPECT_EQ(labels(), (std::vector<std::string>{"CopyOptions::CopyOptions", "sheet2"}));
  Debugging(false);
  EXPECT_EQ(Raised(), "");
}

// A C++ exception inside the copy (a map that cannot grow) becomes OutOfMemoryException.
TEST_F(Copying, AnAllocationFailureInsideTheCopyIsRaisedNotThrown) {
#if defined(_WIN32)
  GTEST_SKIP() << "fault switches are linux32 only";
#else
  UseKit(ZQV_KIT_FULL);
  Source src = MakeSource(true);
  th::Obj dest = NewBook(true);
  posixwin::FailCalls(posixwin::Call::GlobalAlloc, 0, 1);
  Call(src.book.get(), kCopyContent, {dest});
  posixwin::ClearFaults();
  EXPECT_EQ(Raised(), "OutOfMemoryException: Failed to allocate memory.");
#endif
}

}  // namespace
