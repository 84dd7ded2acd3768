// UTF-16 text helpers of the kit.
#include "kit_model.h"

namespace kit {

// A null pointer becomes an empty string, so callers need no check of their own, but null and
// empty text look the same afterwards.
std::u16string Text(const XLChar* p) { return p ? std::u16string(p) : std::u16string(); }

// Folds only a to z; accented letters must match exactly in SameName.
static char16_t Fold(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }

bool SameName(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

std::u16string Ascii16(const char* s) {
  std::u16string r;
  while (*s) r += char16_t(uint8_t(*s++));
  return r;
}

std::string Utf8(const std::u16string& s) {
  std::string r;
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t c = s[i];
    // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, and ++i consumes the second
    // half. A half without its partner becomes U+FFFD, so the output stays well-formed.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
    else if (c >= 0xD800 && c < 0xE000)
      c = 0xFFFD;
    if (c < 0x80) {
      r += char(c);
    } else if (c < 0x800) {
      r += char(0xC0 | (c >> 6)), r += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      r += char(0xE0 | (c >> 12)), r += char(0x80 | ((c >> 6) & 0x3F)), r += char(0x80 | (c & 0x3F));
    } else {
      r += char(0xF0 | (c >> 18)), r += char(0x80 | ((c >> 12) & 0x3F));
      r += char(0x80 | ((c >> 6) & 0x3F)), r += char(0x80 | (c & 0x3F));
    }
  }
  return r;
}

}  // namespace kit
