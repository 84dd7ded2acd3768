// Colours: the 56-entry default palette (values 8 to 63) and its system values, and RGB values
// tagged with kRgbTag so that no RGB value can be mistaken for a palette value or for -1.
#include "kit_model.h"

namespace kit {
namespace {

const uint32_t kPalette[56] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000,
    0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF,
    0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF, 0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000,
    0x008080, 0x0000FF, 0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696, 0x003366, 0x339966,
    0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};

bool Rgb(int32_t color) { return (color & 0xFF000000) == kRgbTag; }

bool PaletteRgb(int32_t color, uint32_t& rgb) {
  if (color >= 0 && color < 8) return rgb = kPalette[color], true;  // the first eight repeat 8 to 15
  if (color >= 8 && color < 64) return rgb = kPalette[color - 8], true;
  switch (color) {
    case 64: case 0x7FFF: return rgb = 0x000000, true;  // default foreground, automatic
    case 65: return rgb = 0xFFFFFF, true;                // default background
    case 81: return rgb = 0xFFFFE1, true;                // tooltip
    default: return false;
  }
}

}  // namespace

bool ValidColor(int32_t color) {
  uint32_t rgb;
  return Rgb(color) || color == 0x7F || PaletteRgb(color, rgb);
}

int32_t PackColor(bool rgbMode, int32_t r, int32_t g, int32_t b) {
  if (rgbMode) return kRgbTag | (r << 16) | (g << 8) | b;
  int32_t best = 8;
  int64_t bestDistance = -1;
  for (int32_t i = 0; i < 56; ++i) {  // the nearest palette colour; the first of equals wins
    int64_t dr = r - int32_t(kPalette[i] >> 16), dg = g - int32_t((kPalette[i] >> 8) & 0xFF),
            db = b - int32_t(kPalette[i] & 0xFF);
    int64_t d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) best = i + 8, bestDistance = d;
  }
  return best;
}

bool UnpackColor(int32_t color, int32_t& r, int32_t& g, int32_t& b) {
  uint32_t rgb;
  if (Rgb(color)) {
    rgb = uint32_t(color) & 0xFFFFFF;
  } else if (!PaletteRgb(color, rgb)) {
    return false;
  }
  r = int32_t(rgb >> 16), g = int32_t((rgb >> 8) & 0xFF), b = int32_t(rgb & 0xFF);
  return true;
}

}  // namespace kit
