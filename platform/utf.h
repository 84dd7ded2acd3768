// UTF-16 to UTF-8 into a caller's buffer, without the heap. Lone surrogates become '?'.
#pragma once
#include <cstddef>
#include <cstdint>

// Writes at most cap - 1 bytes and a NUL, stopping before a character that does not fit; returns
// the bytes written before the NUL.
inline size_t Utf16ToUtf8(const char16_t* in, char* out, size_t cap) {
  size_t n = 0;
  if (cap == 0) return 0;
  for (const char16_t* p = in; p && *p; ++p) {
    uint32_t c = *p;
    if (c >= 0xD800 && c < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
      ++p;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = '?';
    }
    char b[4];
    size_t k = 0;
    if (c < 0x80) {
      b[k++] = char(c);
    } else if (c < 0x800) {
      b[k++] = char(0xC0 | (c >> 6));
      b[k++] = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      b[k++] = char(0xE0 | (c >> 12));
      b[k++] = char(0x80 | ((c >> 6) & 0x3F));
      b[k++] = char(0x80 | (c & 0x3F));
    } else {
      b[k++] = char(0xF0 | (c >> 18));
      b[k++] = char(0x80 | ((c >> 12) & 0x3F));
      b[k++] = char(0x80 | ((c >> 6) & 0x3F));
      b[k++] = char(0x80 | (c & 0x3F));
    }
    if (n + k >= cap) break;
    for (size_t i = 0; i < k; ++i) out[n++] = b[i];
  }
  out[n] = 0;
  return n;
}
