/*
 * Converts text by way of code points: the bytes of the source encoding are decoded to a UTF-32
 * string, and that string is encoded for the target. ConvertText joins the two halves, and hands
 * the input back unchanged when both encodings are equal or either one is not known, so a
 * byte-order mark or malformed bytes survive there. The decoders do not stop at bad input; they
 * put a replacement character and go on. The byte tables serve both directions and nothing else is
 * shared between calls.
 */
#include "text_encodings.h"

#include "plugin_api.h"

namespace th {
namespace {

// 0x80 to 0xFF of Mac Roman.
const char16_t kMacRoman[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

// 0x80 to 0x9F of Windows-1252; the five unassigned bytes keep their own code point.
const char16_t kWindows1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr char32_t kReplacement = 0xFFFD;

// The lower half is the same in each single-byte encoding; only the upper half goes through a
// table. Mac Roman 0x8E takes entry 14, U+00E9.
char32_t DecodeByte(uint8_t b, uint32_t encoding) {
  if (b < 0x80) return b;
  switch (encoding) {
    case kREALTextEncodingMacRoman: return kMacRoman[b - 0x80];
    case kREALTextEncodingWindowsLatin1: return b < 0xA0 ? kWindows1252[b - 0x80] : b;
    case kREALTextEncodingISOLatin1: return b;
    default: return kReplacement;  // ASCII
  }
}

// The reverse of DecodeByte, by searching the same tables, so an edit to a table changes both
// directions. Returns -1 when the encoding has no byte for c, which EncodeText turns into '?'.
int EncodeByte(char32_t c, uint32_t encoding) {
  if (c < 0x80) return static_cast<int>(c);
  switch (encoding) {
    case kREALTextEncodingMacRoman:
      for (int i = 0; i < 128; ++i)
        if (kMacRoman[i] == c) return 0x80 + i;
      return -1;
    case kREALTextEncodingWindowsLatin1:
      for (int i = 0; i < 32; ++i)
        if (kWindows1252[i] == c) return 0x80 + i;
      // From U+0080 to U+009F only what the table lists can be encoded: U+0081 is there and gives
      // 0x81, while U+0080 is not and gives -1.
      return c >= 0xA0 && c <= 0xFF ? static_cast<int>(c) : -1;
    case kREALTextEncodingISOLatin1: return c <= 0xFF ? static_cast<int>(c) : -1;
    default: return -1;
  }
}

std::u32string DecodeUtf8(const std::string& s) {
  std::u32string out;
  size_t i = 0, n = s.size();
  while (i < n) {
    uint8_t b = static_cast<uint8_t>(s[i]);
    // The lead byte tells how many continuation bytes follow: 0xC3 needs one, 0xE2 two, 0xF0
    // three. A stray continuation byte or 0xF8 and above gives -1.
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    // The sign must be tested first, since adding -1 to a size_t would wrap. The second half keeps
    // s[i + k] below in range; a sequence cut off by the end gives one U+FFFD per remaining byte.
    if (extra < 0 || i + extra >= n) {
      out += kReplacement;
      ++i;
      continue;
    }
    char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      uint8_t t = static_cast<uint8_t>(s[i + k]);
      if ((t & 0xC0) != 0x80) { ok = false; break; }
      c = (c << 6) | (t & 0x3F);
    }
    // Smallest code point that needs each length. It rejects overlong forms: C0 80 decodes to 0,
    // which is below 0x80.
    static const char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    if (!ok || c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
      out += kReplacement;
      // Steps over the lead byte alone, so a good character behind a broken lead is kept: C3 41
      // becomes U+FFFD and then 'A'.
      ++i;
      continue;
    }
    out += c;
    i += extra + 1;
  }
  return out;
}

// The bytes 3D D8 read as 0xD83D, or as 0x3DD8 when swapped. The caller must make sure that at +
// width stays within s.
uint32_t ReadUnit(const std::string& s, size_t at, int width, bool swapped) {
  uint32_t v = 0;
  for (int k = 0; k < width; ++k) {
    uint32_t byte = static_cast<uint8_t>(s[at + k]);
    v |= byte << (8 * (swapped ? width - 1 - k : k));
  }
  return v;
}

std::u32string DecodeUtf16(const std::string& s) {
  std::u32string out;
  size_t units = s.size() / 2, i = 0;
  bool swapped = false;
  if (units > 0) {
    uint32_t first = ReadUnit(s, 0, 2, false);
    if (first == 0xFEFF) i = 1;
    if (first == 0xFFFE) swapped = true, i = 1;
  }
  for (; i < units; ++i) {
    uint32_t u = ReadUnit(s, 2 * i, 2, swapped);
    // A high surrogate counts only with a low one behind it: D83D DE00 gives 0x10000 + (0x3D <<
    // 10) + 0x200 = U+1F600. Otherwise it alone is replaced below, and the next unit is decoded in
    // its own right.
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < units) {
      uint32_t v = ReadUnit(s, 2 * (i + 1), 2, swapped);
      if (v >= 0xDC00 && v < 0xE000) {
        out += static_cast<char32_t>(0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
        ++i;
        continue;
      }
    }
    out += (u >= 0xD800 && u < 0xE000) ? kReplacement : static_cast<char32_t>(u);
  }
  if (s.size() % 2) out += kReplacement;
  return out;
}

std::u32string DecodeUtf32(const std::string& s) {
  std::u32string out;
  size_t units = s.size() / 4, i = 0;
  bool swapped = false;
  if (units > 0) {
    uint32_t first = ReadUnit(s, 0, 4, false);
    if (first == 0xFEFF) i = 1;
    // The mark bytes 00 00 FE FF, read low byte first, give this value.
    if (first == 0xFFFE0000u) swapped = true, i = 1;
  }
  for (; i < units; ++i) {
    uint32_t c = ReadUnit(s, 4 * i, 4, swapped);
    out += (c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) ? kReplacement : static_cast<char32_t>(c);
  }
  if (s.size() % 4) out += kReplacement;
  return out;
}

void PutUnit(std::string& out, uint32_t v, int width) {
  for (int k = 0; k < width; ++k) out += static_cast<char>((v >> (8 * k)) & 0xFF);
}

}  // namespace

bool KnownEncoding(uint32_t e) {
  switch (e) {
    case kREALTextEncodingUTF16: case kREALTextEncodingUTF8: case kREALTextEncodingUTF32:
    case kREALTextEncodingASCII: case kREALTextEncodingWindowsLatin1: case kREALTextEncodingISOLatin1:
    case kREALTextEncodingMacRoman:
      return true;
    default:
      return false;
  }
}

std::u32string DecodeText(const std::string& bytes, uint32_t encoding) {
  switch (encoding) {
    case kREALTextEncodingUTF8: {
      std::u32string t = DecodeUtf8(bytes);
      // The UTF-16 and UTF-32 decoders drop the mark themselves because it tells them the byte
      // order; UTF-8 has no such need, so it goes here. A second mark stays as text.
      if (!t.empty() && t[0] == 0xFEFF) t.erase(0, 1);
      return t;
    }
    case kREALTextEncodingUTF16: return DecodeUtf16(bytes);
    case kREALTextEncodingUTF32: return DecodeUtf32(bytes);
    default: {
      std::u32string out;
      out.reserve(bytes.size());
      // An encoding that is not known is read as ISO Latin 1, where each byte becomes the code
      // point of the same value.
      for (char b : bytes) out += DecodeByte(static_cast<uint8_t>(b), KnownEncoding(encoding) ? encoding : kREALTextEncodingISOLatin1);
      return out;
    }
  }
}

// Expects what the decoders produce, code points up to 0x10FFFF without surrogates, as no range is
// checked here. It writes no byte-order mark.
std::string EncodeText(const std::u32string& text, uint32_t encoding) {
  std::string out;
  for (char32_t c : text) {
    switch (encoding) {
      case kREALTextEncodingUTF8:
        if (c < 0x80) {
          out += static_cast<char>(c);
        } else if (c < 0x800) {
          out += static_cast<char>(0xC0 | (c >> 6));
          out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
          out += static_cast<char>(0xE0 | (c >> 12));
          out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
          out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
          out += static_cast<char>(0xF0 | (c >> 18));
          out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
          out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
          out += static_cast<char>(0x80 | (c & 0x3F));
        }
        break;
      case kREALTextEncodingUTF16:
        if (c >= 0x10000) {
          // U+1F600 less 0x10000 is 0xF600: the upper ten bits 0x3D give D83D, the lower ten 0x200
          // give DE00.
          PutUnit(out, 0xD800 + ((c - 0x10000) >> 10), 2);
          PutUnit(out, 0xDC00 + ((c - 0x10000) & 0x3FF), 2);
        } else {
          PutUnit(out, c, 2);
        }
        break;
      case kREALTextEncodingUTF32: PutUnit(out, c, 4); break;
      default: {
        int b = EncodeByte(c, encoding);
        out += static_cast<char>(b < 0 ? '?' : b);
      }
    }
  }
  return out;
}

std::string ConvertText(const std::string& bytes, uint32_t from, uint32_t to) {
  if (from == to || !KnownEncoding(from) || !KnownEncoding(to)) return bytes;
  return EncodeText(DecodeText(bytes, from), to);
}

}  // namespace th
