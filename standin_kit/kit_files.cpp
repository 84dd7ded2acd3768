// Files by UTF-16 path: _wfopen on Windows, UTF-8 names elsewhere.
#include <cstdio>

#include "kit_model.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace kit {
namespace {

// The cast relies on wchar_t being 16 bits wide on Windows. Binary mode matters there too, as text
// mode would translate line ends and damage the data.
FILE* Open(const std::u16string& path, bool write) {
#if defined(_WIN32)
  return _wfopen(reinterpret_cast<const wchar_t*>(path.c_str()), write ? L"wb" : L"rb");
#else
  return fopen(Utf8(path).c_str(), write ? "wb" : "rb");
#endif
}

}  // namespace

bool ReadWholeFile(const std::u16string& path, std::string& bytes, std::string& why) {
  if (path.empty()) return why = "no path given", false;
  FILE* f = Open(path, false);
  if (!f) return why = "can't open file " + Utf8(path), false;
  bytes.clear();
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
  // fread gives 0 both at the end and on an error, and only ferror tells them apart. An empty file
  // is a success with empty bytes.
  bool ok = !ferror(f);
  fclose(f);
  if (!ok) why = "can't read file " + Utf8(path);
  return ok;
}

bool WriteWholeFile(const std::u16string& path, const std::string& bytes, std::string& why) {
  if (path.empty()) return why = "no path given", false;
  FILE* f = Open(path, true);
  if (!f) return why = "can't create file " + Utf8(path), false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands first so that the file is closed even after a short write. Buffered data may
  // reach the disk only now, so a full disk can show up here.
  ok = fclose(f) == 0 && ok;
  if (!ok) {
    why = "can't write file " + Utf8(path);
    RemoveFile(path);
  }
  return ok;
}

// A file that is missing or can't be opened counts as having no content, like an empty one.
bool FileHasContent(const std::u16string& path) {
  FILE* f = Open(path, false);
  if (!f) return false;
  bool has = fgetc(f) != EOF;
  fclose(f);
  return has;
}

void RemoveFile(const std::u16string& path) {
#if defined(_WIN32)
  _wremove(reinterpret_cast<const wchar_t*>(path.c_str()));
#else
  remove(Utf8(path).c_str());
#endif
}

// An existing target is replaced. Both paths must lie on the same volume, as neither call copies
// across volumes.
bool MoveFileOver(const std::u16string& from, const std::u16string& to, std::string& why) {
#if defined(_WIN32)
  bool ok = MoveFileExW(reinterpret_cast<const wchar_t*>(from.c_str()), reinterpret_cast<const wchar_t*>(to.c_str()),
                        MOVEFILE_REPLACE_EXISTING) != 0;
#else
  bool ok = rename(Utf8(from).c_str(), Utf8(to).c_str()) == 0;
#endif
  if (!ok) why = "can't replace file " + Utf8(to);
  return ok;
}

}  // namespace kit
