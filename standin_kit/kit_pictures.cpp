// Picture types told from their first bytes, and the pixel size of the kinds whose header gives it.
#include <cstring>

#include "kit_model.h"

namespace kit {
namespace {

bool Starts(const char* d, size_t n, size_t at, const char* sig, size_t len) {
  return n >= at + len && memcmp(d + at, sig, len) == 0;
}
uint32_t Be16(const unsigned char* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t Be32(const unsigned char* p) { return Be16(p) << 16 | Be16(p + 2); }
uint32_t Le16(const unsigned char* p) { return uint32_t(p[1]) << 8 | p[0]; }
uint32_t Le32(const unsigned char* p) { return Le16(p + 2) << 16 | Le16(p); }

}  // namespace

int32_t PictureType(const char* d, size_t n) {
  if (!d) return kPictureError;
  if (Starts(d, n, 0, "\x89PNG\r\n\x1A\n", 8)) return 0;
  if (Starts(d, n, 0, "\xFF\xD8\xFF", 3)) return 1;
  if (Starts(d, n, 0, "GIF87a", 6) || Starts(d, n, 0, "GIF89a", 6)) return 2;
  if (Starts(d, n, 0, "\xD7\xCD\xC6\x9A", 4) || Starts(d, n, 0, "\x01\x00\x09\x00", 4) ||
      Starts(d, n, 0, "\x02\x00\x09\x00", 4))
    return 3;  // WMF, placeable or plain
  if (Starts(d, n, 0, "BM", 2) && n >= 26) return 4;  // DIB in a bitmap file
  if (Starts(d, n, 0, "\x01\x00\x00\x00", 4) && Starts(d, n, 40, " EMF", 4)) return 5;
  if (Starts(d, n, 522, "\x00\x11\x02\xFF", 4) || Starts(d, n, 522, "\x11\x01", 2)) return 6;  // PICT version 2 or 1
  if (Starts(d, n, 0, "II*\0", 4) || Starts(d, n, 0, "MM\0*", 4)) return 7;
  return kPictureError;
}

// Kinds whose size the kit cannot read count as 100 x 100 pixels.
void PictureSize(const Picture& p, int32_t& width, int32_t& height) {
  const auto* d = reinterpret_cast<const unsigned char*>(p.bytes.data());
  size_t n = p.bytes.size();
  width = height = 100;
  if (p.type == 0 && n >= 24) {
    width = int32_t(Be32(d + 16)), height = int32_t(Be32(d + 20));
  } else if (p.type == 2 && n >= 10) {
    width = int32_t(Le16(d + 6)), height = int32_t(Le16(d + 8));
  } else if (p.type == 4 && n >= 26) {
    width = int32_t(Le32(d + 18)), height = int32_t(Le32(d + 22));
    if (height < 0) height = -height;  // top-down bitmap
  } else if (p.type == 1) {
    for (size_t i = 2; i + 9 < n;) {  // walk the segments to a start-of-frame marker
      if (d[i] != 0xFF) break;
      unsigned m = d[i + 1];
      if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
        height = int32_t(Be16(d + i + 5)), width = int32_t(Be16(d + i + 7));
        break;
      }
      i += 2 + Be16(d + i + 2);
    }
  }
  if (width <= 0 || width > 65535 || height <= 0 || height > 65535) width = height = 100;
}

}  // namespace kit
