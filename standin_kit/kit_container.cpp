// The kit's container format (FORMAT.md): a signature of the book's kind, our magic and version,
// a payload that holds everything a book keeps, and a CRC-32 that finds damage. One description of
// the payload serves both directions, so what is written is what is read.
#include <cstring>
#include <unordered_map>

#include "kit_model.h"

namespace kit {
namespace {

const char kXlsSignature[8] = {'\xD0', '\xCF', '\x11', '\xE0', '\xA1', '\xB1', '\x1A', '\xE1'};
const char kXlsxSignature[8] = {'\x50', '\x4B', '\x03', '\x04', '\x14', '\x00', '\x00', '\x00'};
const char kMagic[4] = {'Z', 'Q', 'V', 'K'};
constexpr uint32_t kFormatVersion = 1;
// That makes 20 bytes, with the length field at bytes 16 to 19 and the payload from byte 20 on.
constexpr size_t kHeader = 8 + 4 + 4 + 4;  // signature, magic, version, payload length

// Each entry is the CRC remainder of one byte value, worked out low bit first over eight shifts,
// so that Crc32 can take a whole byte per step.
struct CrcTable {
  uint32_t t[256];
  CrcTable() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
  }
};

// Starts from all ones and returns the complement, as the common CRC-32 does. With n 0 the loop is
// skipped and the result is 0.
uint32_t Crc32(const char* data, size_t n) {
  static const CrcTable crcs;  // made once, also when two threads load at the same time
  const uint32_t* table = crcs.t;
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) crc = table[(crc ^ uint8_t(data[i])) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// Handles and the indexes that stand for them in the payload.
struct Links {
  // Fonts and formats share this map, keyed by address. It is filled for writing only, while the
  // two vectors turn indexes back into pointers on reading.
  std::unordered_map<const void*, int32_t> index;
  std::vector<Font*> fonts;
  std::vector<Format*> formats;
};

// Offers the same Io, Count and Check members as Reader, so that the templates below compile with
// either. A member that the templates call must exist in both with a matching signature.
struct Writer {
  static constexpr bool kReading = false;
  std::string out;
  bool ok = true;
  Book* book;
  void U32(uint32_t v) {
    // Lowest byte first whatever the machine's own byte order: 0x01020304 goes out as 04 03 02 01.
    for (int i = 0; i < 4; ++i) out += char(v >> (8 * i));
  }
  void Io(int32_t& v) { U32(uint32_t(v)); }
  void Io(uint32_t& v) { U32(v); }
  void Io(uint8_t& v) { out += char(v); }
  // Copies the bit pattern instead of converting the number, so every double comes back exactly,
  // with negative zero and NaN included.
  void Io(double& v) {
    uint64_t bits;
    memcpy(&bits, &v, 8);
    U32(uint32_t(bits)), U32(uint32_t(bits >> 32));
  }
  // The length counts UTF-16 units, not bytes: a text of 3 units takes 4 + 6 bytes.
  void Io(std::u16string& s) {
    U32(uint32_t(s.size()));
    for (char16_t c : s) out += char(c & 0xFF), out += char(c >> 8);
  }
  void Io(std::string& bytes) {
    U32(uint32_t(bytes.size()));
    out += bytes;
  }
  bool Count(size_t& n, size_t) { return U32(uint32_t(n)), true; }
  // Validation belongs to reading. The shared description calls Check in both directions, and
  // while writing it does nothing.
  void Check(bool) {}
};

// ok is sticky: after the first failure p and left stand still and fixed-size fields come back as
// zero. The templates can therefore read many fields in a row and leave the test of ok to the end.
struct Reader {
  static constexpr bool kReading = true;
  const unsigned char* p;
  size_t left;
  bool ok = true;
  Book* book;
  bool Take(void* dst, size_t n) {
    if (!ok || n > left) {
      ok = false;
      // Zeroes the target so that a failed read still gives the caller defined values, as U32
      // combines its four bytes without looking at the result.
      memset(dst, 0, n);
      return false;
    }
    memcpy(dst, p, n);
    p += n, left -= n;
    return true;
  }
  uint32_t U32() {
    unsigned char b[4];
    Take(b, 4);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  }
  void Io(int32_t& v) { v = int32_t(U32()); }
  void Io(uint32_t& v) { v = U32(); }
  void Io(uint8_t& v) { Take(&v, 1); }
  void Io(double& v) {
    // Initialisers within one declaration run from left to right, so the low word is read first,
    // as Writer wrote it. Merged into a single expression, the two U32 calls could run in either
    // order.
    uint64_t lo = U32(), hi = U32(), bits = lo | hi << 32;
    memcpy(&v, &bits, 8);
  }
  void Io(std::u16string& s) {
    size_t n = U32();
    s.clear();
    // Dividing left avoids the overflow that 2 * n could have where size_t is 32 bits wide.
    if (!ok || n > left / 2) return void(ok = false);
    for (size_t i = 0; i < n; ++i) s += char16_t(p[2 * i] | p[2 * i + 1] << 8);
    p += 2 * n, left -= 2 * n;
  }
  void Io(std::string& bytes) {
    size_t n = U32();
    if (!ok || n > left) return void(ok = false);
    bytes.assign(reinterpret_cast<const char*>(p), n);
    p += n, left -= n;
  }
  // A count must fit the bytes left, so that damaged data cannot ask for a huge allocation.
  bool Count(size_t& n, size_t minBytes) {
    n = U32();
    // minBytes must be above 0 and no larger than the smallest stored entry, or good data is
    // refused. With 100 bytes left and minBytes 20, a count of 5 passes and 6 fails.
    if (ok && n > left / minBytes) ok = false;
    if (!ok) n = 0;
    return ok;
  }
  void Check(bool good) { ok = ok && good; }
};

// Reading sizes the vector first and lets the callback fill each element in place. After a failure
// the remaining elements keep their default values, and LoadContainer throws the whole content
// away.
template <class A, class T, class F>
void IoList(A& a, std::vector<T>& v, size_t minBytes, F each) {
  size_t n = v.size();
  if (!a.Count(n, minBytes)) return;
  if (A::kReading) v.resize(n);
  for (size_t i = 0; i < n && a.ok; ++i) each(v[i]);
}

// Each object has its own allocation, so its address survives growth of the vector; Links and the
// back pointers depend on that. On reading v must start empty, because push_back appends while
// v[i] counts from 0.
template <class A, class T, class F>
void IoOwned(A& a, std::vector<std::unique_ptr<T>>& v, size_t minBytes, F each) {
  size_t n = v.size();
  if (!a.Count(n, minBytes)) return;
  for (size_t i = 0; i < n && a.ok; ++i) {
    if (A::kReading) v.push_back(std::make_unique<T>());
    each(*v[i]);
  }
}

// Map keys are const, so the writer hands the callback a copy. The reader hands it an empty key
// and value, and inserts them only after the callback has filled in both.
template <class A, class K, class V, class F>
void IoMap(A& a, std::map<K, V>& m, size_t minBytes, F each) {
  size_t n = m.size();
  if (!a.Count(n, minBytes)) return;
  if (!A::kReading) {
    for (auto& kv : m) {
      K k = kv.first;
      each(k, kv.second);
    }
    return;
  }
  for (size_t i = 0; i < n && a.ok; ++i) {
    K k{};
    V v{};
    each(k, v);
    a.Check(m.emplace(k, std::move(v)).second);  // no key twice
  }
}

template <class A>
bool RowOk(A& a, int32_t r) { return r >= 0 && r < a.book->maxRows; }
template <class A>
bool ColOk(A& a, int32_t c) { return c >= 0 && c < a.book->maxCols; }

// A range is unset (r1 -1) or lies on the sheet in order; open ends (-1) only where allowed.
template <class A>
void IoRange(A& a, Range& r, bool openEnds = false) {
  // All four numbers are stored even for an unset range, so a range always takes 16 bytes.
  a.Io(r.r1), a.Io(r.r2), a.Io(r.c1), a.Io(r.c2);
  if (!r.set()) return a.Check(r.r1 == -1);
  // With openEnds, r1 5 and r2 -1 passes; without it, r2 must be a real row not before r1.
  bool r2 = (openEnds && r.r2 == -1) || (RowOk(a, r.r2) && r.r2 >= r.r1);
  bool c2 = (openEnds && r.c2 == -1) || (ColOk(a, r.c2) && r.c2 >= r.c1);
  a.Check(RowOk(a, r.r1) && ColOk(a, r.c1) && r2 && c2);
}

// A pointer travels as its index in the list, with -1 for null and for a pointer that is not in
// the index. On reading, the list must be complete before the first reference to it, and an index
// outside it fails the load.
template <class A, class T>
void IoRef(A& a, Links& l, T*& ptr, const std::vector<T*>& all) {
  int32_t i = -1;
  if (!A::kReading && ptr) {
    auto it = l.index.find(ptr);
    i = it == l.index.end() ? -1 : it->second;
  }
  a.Io(i);
  if (!A::kReading) return;
  a.Check(i >= -1 && i < int32_t(all.size()));
  ptr = a.ok && i >= 0 ? all[size_t(i)] : nullptr;
}

template <class A>
void IoFlag(A& a, int32_t& v) {
  a.Io(v);
  a.Check(v == 0 || v == 1);
}

// The row or column number is the map key, passed as at and stored ahead of the line's own fields.
// The row argument only chooses which sheet limit the number is checked against.
template <class A>
void IoLine(A& a, Links& l, int32_t& at, Line& line, bool row) {
  a.Io(at), a.Io(line.size), IoRef(a, l, line.format, l.formats), IoFlag(a, line.hidden), a.Io(line.level);
  a.Check((row ? RowOk(a, at) : ColOk(a, at)) && line.level >= 0 && line.level <= 7);
}

// One byte tells whether a filter follows; without it nothing else is stored. The back pointers
// are set in both directions, and &s stays good because the content owns its sheets through
// unique_ptr.
template <class A>
void IoFilter(A& a, Sheet& s) {
  uint8_t has = s.filter != nullptr;
  a.Io(has);
  if (!has) return;
  if (A::kReading) s.filter = std::make_unique<AutoFilter>();
  AutoFilter& f = *s.filter;
  f.book = a.book, f.sheet = &s;
  IoRange(a, f.ref), a.Io(f.sortColumn), IoFlag(a, f.sortDescending);
  IoList(a, f.filteredRows, 4, [&](int32_t& r) { a.Io(r), a.Check(RowOk(a, r)); });
  IoOwned(a, f.columns, 36, [&](FilterColumn& c) {
    c.book = a.book, c.filter = &f;
    a.Io(c.colId), a.Io(c.type);
    IoList(a, c.values, 4, [&](std::u16string& v) { a.Io(v); });
    a.Io(c.top10), IoFlag(a, c.top), IoFlag(a, c.percent);
    a.Io(c.op1), a.Io(c.value1), a.Io(c.op2), a.Io(c.value2), IoFlag(a, c.andOp);
    // colId is checked against the sheet's width, not the filter's. A column beyond the filter's
    // range therefore loads, and xlSheetApplyFilterW skips it.
    a.Check(c.colId >= 0 && c.colId < a.book->maxCols && (c.type <= 2 || c.type == 7) && c.type >= 0);
    // Only op2 may be -1, which marks a filter of one condition.
    a.Check(c.op1 >= 0 && c.op1 <= 5 && c.op2 >= -1 && c.op2 <= 5);
  });
}

// The order of the calls here is the layout of the data. Adding, removing or moving a field
// changes what older data means, so kFormatVersion has to change with it.
template <class A>
void IoSheet(A& a, Links& l, Sheet& s) {
  s.book = a.book;
  a.Io(s.name), a.Io(s.type);
  a.Check(s.type >= 0 && s.type <= 2);
  for (auto& v : s.ints) a.Io(v);
  for (auto& v : s.doubles) a.Io(v);
  a.Io(s.header), a.Io(s.footer);
  IoRange(a, s.printArea), IoRange(a, s.repeatRows), IoRange(a, s.repeatCols), IoRange(a, s.autoFitArea, true);
  a.Io(s.splitRow), a.Io(s.splitCol), a.Io(s.topRow), a.Io(s.leftCol);
  IoFlag(a, s.printFit), a.Io(s.fitWidth), a.Io(s.fitHeight);
  a.Io(s.passwordVerifier), a.Io(s.enhancedProtection), IoFlag(a, s.hasTabColor), a.Io(s.tabColor);
  IoMap(a, s.rows, 20, [&](int32_t& k, Line& v) { IoLine(a, l, k, v, true); });
  IoMap(a, s.cols, 20, [&](int32_t& k, Line& v) { IoLine(a, l, k, v, false); });
  IoMap(a, s.cells, 34, [&](uint64_t& k, Cell& c) {
    // The key is stored as separate row and column numbers. On reading, k comes in as 0 and these
    // values are overwritten; CellKey then builds the real key, which IoMap inserts after the
    // callback returns.
    int32_t row = KeyRow(k), col = KeyCol(k);
    // Goes through a byte of its own so that the check below can refuse stored values above 1
    // before they blur into true.
    uint8_t formula = c.isFormula;
    a.Io(row), a.Io(col), a.Io(c.type), a.Io(formula), IoRef(a, l, c.format, l.formats);
    a.Io(c.num), a.Io(c.error), a.Io(c.text), a.Io(c.formula);
    c.isFormula = formula != 0;
    k = CellKey(row, col);
    a.Check(RowOk(a, row) && ColOk(a, col) && c.type >= CellNumber && c.type <= CellError && formula <= 1);
  });
  IoMap(a, s.comments, 24, [&](uint64_t& k, Comment& c) {
    int32_t row = KeyRow(k), col = KeyCol(k);
    a.Io(row), a.Io(col), a.Io(c.text), a.Io(c.author), a.Io(c.width), a.Io(c.height);
    k = CellKey(row, col);
    a.Check(RowOk(a, row) && ColOk(a, col));
  });
  IoList(a, s.merges, 16, [&](Range& r) { IoRange(a, r), a.Check(r.set()); });
  IoList(a, s.horBreaks, 4, [&](int32_t& r) { a.Io(r), a.Check(RowOk(a, r)); });
  IoList(a, s.verBreaks, 4, [&](int32_t& c) { a.Io(c), a.Check(ColOk(a, c)); });
  IoList(a, s.pictures, 32, [&](Placement& p) {
    a.Io(p.picture), a.Io(p.row), a.Io(p.col), a.Io(p.width), a.Io(p.height);
    a.Io(p.offsetX), a.Io(p.offsetY), a.Io(p.pos);
    a.Check(p.picture >= 0 && RowOk(a, p.row) && ColOk(a, p.col));  // its index is checked below
    a.Check(p.width >= 0 && p.height >= 0 && p.offsetX >= 0 && p.offsetY >= 0);
  });
  IoList(a, s.names, 28, [&](NamedRange& n) { a.Io(n.name), IoRange(a, n.range), a.Io(n.scope), IoFlag(a, n.hidden); });
  IoList(a, s.links, 20, [&](Hyperlink& h) { a.Io(h.target), IoRange(a, h.range); });
  IoList(a, s.tables, 28, [&](Table& t) { a.Io(t.name), IoRange(a, t.range), a.Io(t.headerRows), a.Io(t.totalsRows); });
  IoList(a, s.validations, 64, [&](Validation& v) {
    a.Io(v.type), a.Io(v.op), IoRange(a, v.range), IoFlag(a, v.isDouble), a.Io(v.text1), a.Io(v.text2);
    a.Io(v.value1), a.Io(v.value2), IoFlag(a, v.allowBlank), IoFlag(a, v.hideDropDown);
    IoFlag(a, v.showInputMessage), IoFlag(a, v.showErrorMessage);
    for (int i = 0; i < 4; ++i) IoFlag(a, v.hasText[i]), a.Io(v.texts[i]);
    a.Io(v.errorStyle);
  });
  IoList(a, s.ignored, 20, [&](IgnoredError& e) { IoRange(a, e.range), a.Io(e.errors); });
  IoFilter(a, s);
}

// The order matters: fonts before formats, which refer to them, and formats before the rows,
// columns and cells of the sheets. Pictures are referred to by number, so those numbers are
// checked once everything is in.
template <class A>
void IoContent(A& a, Content& c) {
  Links l;
  if (!A::kReading) {
    // The position in the vector becomes the stored index, so both loops must run before the first
    // IoRef writes one.
    for (size_t i = 0; i < c.fonts.size(); ++i) l.index[c.fonts[i].get()] = int32_t(i);
    for (size_t i = 0; i < c.formats.size(); ++i) l.index[c.formats[i].get()] = int32_t(i);
  }
  a.Io(c.activeSheet), IoFlag(a, c.rgbMode), IoFlag(a, c.refR1C1), IoFlag(a, c.date1904), IoFlag(a, c.isTemplate);
  IoOwned(a, c.fonts, 32, [&](Font& f) {
    f.book = a.book;
    a.Io(f.name);
    for (auto& v : f.a) a.Io(v);
  });
  for (auto& f : c.fonts) l.fonts.push_back(f.get());
  IoList(a, c.customFormats, 4, [&](std::u16string& s) { a.Io(s); });
  // The smallest size is exact here: four bytes for the font index and four for each of the kAttrs
  // attributes.
  IoOwned(a, c.formats, 4 + 4 * Format::kAttrs, [&](Format& f) {
    f.book = a.book;
    IoRef(a, l, f.font, l.fonts);
    for (auto& v : f.a) a.Io(v);
  });
  for (auto& f : c.formats) l.formats.push_back(f.get());
  IoList(a, c.pictures, 8, [&](Picture& p) {
    a.Io(p.type), a.Io(p.bytes);
    a.Check(p.type >= 0 && p.type <= 7);
  });
  IoOwned(a, c.sheets, 64, [&](Sheet& s) { IoSheet(a, l, s); });
  // A book without sheets may keep only 0 as its active sheet.
  a.Check(c.activeSheet >= 0 && (c.activeSheet < int32_t(c.sheets.size()) || c.activeSheet == 0));
  for (auto& s : c.sheets)
    for (auto& p : s->pictures) a.Check(p.picture < int32_t(c.pictures.size()));
}

}  // namespace

// The const_casts are there because the shared templates take non-const references. Writing still
// assigns a few fields on its way, such as a cell's isFormula and a filter's back pointers.
std::string SaveContainer(const Book& b) {
  Writer w;
  w.book = const_cast<Book*>(&b);
  w.out.append(b.xml ? kXlsxSignature : kXlsSignature, 8);
  w.out.append(kMagic, 4);
  w.U32(kFormatVersion);
  w.U32(0);  // payload length, filled in below
  IoContent(w, const_cast<Content&>(b.c));
  uint32_t length = uint32_t(w.out.size() - kHeader);
  // Patches the zero written above, at bytes 16 to 19, now that the payload's size is known.
  for (int i = 0; i < 4; ++i) w.out[kHeader - 4 + i] = char(length >> (8 * i));
  // The checksum covers everything before it, header included, so it must come after the length is
  // patched.
  w.U32(Crc32(w.out.data(), w.out.size()));
  return w.out;
}

// Tests go from the kind of data to its completeness and then to its content, so why gives the
// most telling reason. Refusals before IoContent leave out untouched; a failure inside it leaves
// out empty.
bool LoadContainer(Book& b, const char* data, size_t size, Content& out, std::string& why) {
  const char* own = b.xml ? kXlsxSignature : kXlsSignature;
  const char* other = b.xml ? kXlsSignature : kXlsxSignature;
  size_t ownLength = b.xml ? 4 : 8, otherLength = b.xml ? 8 : 4;  // the ZIP signature is four bytes
  if (size >= otherLength && memcmp(data, other, otherLength) == 0)
    return why = b.xml ? "the data is an XLS workbook, not XLSX" : "the data is an XLSX workbook, not XLS", false;
  if (size < ownLength || memcmp(data, own, ownLength) != 0) return why = "unknown file format", false;
  if (size < kHeader + 4) return why = "truncated data", false;
  // For XLSX this compares the other four signature bytes, so an ordinary ZIP file gets this
  // message instead of "unknown file format". For XLS the first comparison has length 0 and
  // passes.
  if (memcmp(data + ownLength, own + ownLength, 8 - ownLength) != 0 || memcmp(data + 8, kMagic, 4) != 0)
    return why = "not a workbook this kit can read", false;
  // Starts after signature and magic, at byte 12; reading version and length then brings it to the
  // payload at byte 20.
  Reader r{reinterpret_cast<const unsigned char*>(data) + 12, size - 12, true, &b};
  uint32_t version = r.U32(), length = r.U32();
  if (version != kFormatVersion) return why = "unsupported container version", false;
  // The subtraction cannot wrap, since at least 24 bytes were required above. Data of 124 bytes
  // must state a length of exactly 100.
  if (size - kHeader - 4 < length) return why = "truncated data", false;
  if (size - kHeader - 4 > length) return why = "damaged data: bytes after the end", false;
  uint32_t stored = uint32_t(uint8_t(data[size - 4])) | uint32_t(uint8_t(data[size - 3])) << 8 |
                    uint32_t(uint8_t(data[size - 2])) << 16 | uint32_t(uint8_t(data[size - 1])) << 24;
  if (Crc32(data, size - 4) != stored) return why = "damaged data: checksum mismatch", false;
  // Takes the checksum out of reach, so the payload cannot be read past its end, and left must
  // come out as 0 when all of it was used.
  r.left = length;
  IoContent(r, out);
  if (!r.ok || r.left != 0) {
    out = Content();
    return why = "damaged data: invalid content", false;
  }
  // The payload does not hold the sheets' bounds, so they are marked as out of date.
  for (auto& s : out.sheets) s->boundsDirty = true;
  return true;
}

}  // namespace kit
