// Loading and saving whole books: by path, from and to bytes, partially and through temporary
// files. A load reads into fresh content and replaces the book's only when all of it was read, so
// a refused load leaves the book as it was.
#include "kit_model.h"

using namespace kit;

namespace {

struct Part {
  int32_t sheet, firstRow, lastRow;  // lastRow -1: to the end
};

// Keeps one sheet, and of its cells and comments those in the row range.
bool TakePart(Book* b, Content& c, const Part& p) {
  if (p.sheet < 0 || p.sheet >= int32_t(c.sheets.size())) return Fail(b, "invalid sheet index", false);
  if (p.firstRow < 0 || (p.lastRow != -1 && p.lastRow < p.firstRow)) return Fail(b, "invalid row range", false);
  std::unique_ptr<Sheet> keep = std::move(c.sheets[size_t(p.sheet)]);
  c.sheets.clear();
  auto outside = [&](uint64_t k) { return KeyRow(k) < p.firstRow || (p.lastRow != -1 && KeyRow(k) > p.lastRow); };
  for (auto it = keep->cells.begin(); it != keep->cells.end();) it = outside(it->first) ? keep->cells.erase(it) : ++it;
  for (auto it = keep->comments.begin(); it != keep->comments.end();)
    it = outside(it->first) ? keep->comments.erase(it) : ++it;
  for (auto& n : keep->names)
    if (n.scope == p.sheet) n.scope = 0;  // the kept sheet is now the first
  keep->boundsDirty = true;
  c.sheets.push_back(std::move(keep));
  c.activeSheet = 0;
  return true;
}

int32_t LoadBytes(Book* b, const char* data, size_t size, const Part* part) {
  if (!data) return Fail(b, "no data given");
  Content fresh;
  std::string why;
  if (!LoadContainer(*b, data, size, fresh, why)) return Fail(b, why);
  if (part && !TakePart(b, fresh, *part)) return 0;
  EnlistContent(b->c, false);
  b->c = std::move(fresh);
  EnlistContent(b->c, true);
  return Done(b);
}

int32_t LoadPath(Book* b, const XLChar* path, const XLChar* temp, const Part* part) {
  if (!path) return Fail(b, "no path given");
  std::string bytes, why;
  if (!ReadWholeFile(path, bytes, why)) return Fail(b, why);
  if (temp) {
    // Read through the temporary file, which must not hold anything of its own: the kit removes
    // it afterwards and never overwrites content it did not write.
    std::u16string t = temp;
    if (t.empty()) return Fail(b, "no temporary path given");
    if (FileHasContent(t)) return Fail(b, "temporary file is not empty: " + Utf8(t));
    std::string back;
    bool ok = WriteWholeFile(t, bytes, why) && ReadWholeFile(t, back, why);
    RemoveFile(t);
    if (!ok) return Fail(b, why);
    bytes.swap(back);
  }
  return LoadBytes(b, bytes.data(), bytes.size(), part);
}

int32_t SavePath(Book* b, const XLChar* path, bool viaTemp) {
  if (!path || !*path) return Fail(b, "no path given");
  std::string bytes = SaveContainer(*b), why;
  if (!viaTemp) return WriteWholeFile(path, bytes, why) ? Done(b) : Fail(b, why);
  // Write beside the target and then replace it, so a failed save leaves the old file whole.
  std::u16string target = path, temp = target + u".zqvtmp";
  if (FileHasContent(temp)) return Fail(b, "temporary file is not empty: " + Utf8(temp));
  if (!WriteWholeFile(temp, bytes, why)) return Fail(b, why);
  if (!MoveFileOver(temp, target, why)) {
    RemoveFile(temp);
    return Fail(b, why);
  }
  return Done(b);
}

}  // namespace

extern "C" {

int32_t XLAPI xlBookLoadW(BookHandle h, const XLChar* path) {
  Book* b = Enter<Book>(h);
  return b ? LoadPath(b, path, nullptr, nullptr) : 0;
}

int32_t XLAPI xlBookLoadUsingTempFileW(BookHandle h, const XLChar* path, const XLChar* temp) {
  Book* b = Enter<Book>(h);
  return b ? LoadPath(b, path, temp, nullptr) : 0;
}

int32_t XLAPI xlBookLoadPartiallyW(BookHandle h, const XLChar* path, int32_t sheet, int32_t first, int32_t last) {
  Book* b = Enter<Book>(h);
  Part p{sheet, first, last};
  return b ? LoadPath(b, path, nullptr, &p) : 0;
}

int32_t XLAPI xlBookLoadPartiallyUsingTempFileW(BookHandle h, const XLChar* path, int32_t sheet, int32_t first,
                                                int32_t last, const XLChar* temp) {
  Book* b = Enter<Book>(h);
  Part p{sheet, first, last};
  return b ? LoadPath(b, path, temp, &p) : 0;
}

int32_t XLAPI xlBookLoadRawW(BookHandle h, const char* data, uint32_t size) {
  Book* b = Enter<Book>(h);
  return b ? LoadBytes(b, data, size, nullptr) : 0;
}

int32_t XLAPI xlBookLoadRawPartiallyW(BookHandle h, const char* data, uint32_t size, int32_t sheet, int32_t first,
                                      int32_t last) {
  Book* b = Enter<Book>(h);
  Part p{sheet, first, last};
  return b ? LoadBytes(b, data, size, &p) : 0;
}

int32_t XLAPI xlBookSaveW(BookHandle h, const XLChar* path) {
  Book* b = Enter<Book>(h);
  return b ? SavePath(b, path, false) : 0;
}

int32_t XLAPI xlBookSaveUsingTempFileW(BookHandle h, const XLChar* path, int32_t useTempFile) {
  Book* b = Enter<Book>(h);
  return b ? SavePath(b, path, useTempFile != 0) : 0;
}

int32_t XLAPI xlBookSaveRawW(BookHandle h, const char** data, uint32_t* size) {
  Book* b = Enter<Book>(h);
  if (!b) return 0;
  if (!data || !size) return Fail(b, "null output");
  b->raw = SaveContainer(*b);
  *data = b->raw.data(), *size = uint32_t(b->raw.size());
  return Done(b);
}

}  // extern "C"
