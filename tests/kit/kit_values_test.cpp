// Values the kit computes: date serials of both systems at their edges, colours in palette and
// RGB mode, picture types from their bytes, cell addresses and dates told from number formats.
#include <cmath>
#include <ostream>
#include <vector>

#include "kit_test_util.h"

namespace {

// Each row serves both directions: packing the parts must give serial, and unpacking the result
// must give the same parts. Rows are filled by position, so the order of the fields matters. In a
// refused row the parts are input only, as nothing is unpacked.
struct DateCase {
  bool date1904;
  int32_t y, mo, d, h, mi, s, ms;
  double serial;  // NAN: refused
};
// Printed by its fields: GoogleTest would otherwise print the bytes, padding included.
void PrintTo(const DateCase& c, std::ostream* os) {
  *os << (c.date1904 ? "1904 " : "1900 ") << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << ":"
      << c.s << "." << c.ms;
}

class Dates : public ::testing::TestWithParam<DateCase> {};

TEST_P(Dates, PackAndUnpack) {
  const DateCase& c = GetParam();
  OwnedBook b(false);
  // The date system has to be set before packing, because the same day has another serial in each:
  // 29 February 2024 is 45351 in the 1900 system and 45351 - 1462 = 43889 in the 1904 system.
  xlBookSetDate1904W(b, c.date1904);
  double serial = xlBookDatePackW(b, c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms);
  // NAN is unequal even to itself, so it needs isnan. The returned 0.0 alone does not show a
  // refusal, since it is also the serial of 31 December 1899 and of 1 January 1904; the error text
  // tells them apart.
  if (std::isnan(c.serial)) {
    EXPECT_EQ(serial, 0.0);
    EXPECT_EQ(b.Error(), "invalid date");
    return;
  }
  // The tolerance is in days: 1e-9 of a day is about 0.09 milliseconds, less than the smallest
  // part a date carries.
  EXPECT_NEAR(serial, c.serial, 1e-9);
  // No expected part is negative, so a part that unpacking leaves unwritten shows up as -1 in the
  // comparison.
  int32_t parts[7] = {-1, -1, -1, -1, -1, -1, -1};
  ASSERT_EQ(xlBookDateUnpackW(b, serial, parts, parts + 1, parts + 2, parts + 3, parts + 4, parts + 5, parts + 6), 1);
  EXPECT_EQ(std::vector<int32_t>(parts, parts + 7), (std::vector<int32_t>{c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms}));
}

// In the 1900 system serial 60 is 29 February 1900, a day the real calendar lacks, so 1 March is
// 61; 30 February is still refused. Time is the fraction of a day: 18:00 adds 18 / 24 = 0.75. The
// refused rows step just outside a limit, such as hour 24, month 13, year 10000 or the day before
// a system begins.
INSTANTIATE_TEST_SUITE_P(
    Edges, Dates,
    ::testing::Values(DateCase{false, 1899, 12, 31, 0, 0, 0, 0, 0}, DateCase{false, 1900, 1, 1, 0, 0, 0, 0, 1},
                      DateCase{false, 1900, 2, 28, 0, 0, 0, 0, 59}, DateCase{false, 1900, 2, 29, 0, 0, 0, 0, 60},
                      DateCase{false, 1900, 2, 29, 18, 0, 0, 0, 60.75}, DateCase{false, 1900, 3, 1, 0, 0, 0, 0, 61},
                      DateCase{false, 1900, 1, 1, 12, 0, 0, 0, 1.5}, DateCase{false, 2024, 2, 29, 0, 0, 0, 0, 45351},
                      DateCase{false, 9999, 12, 31, 23, 59, 59, 999, 2958465 + 86399999.0 / 86400000},
                      DateCase{false, 1899, 12, 30, 0, 0, 0, 0, NAN}, DateCase{false, 1900, 2, 30, 0, 0, 0, 0, NAN},
                      DateCase{false, 2023, 2, 29, 0, 0, 0, 0, NAN}, DateCase{false, 2024, 13, 1, 0, 0, 0, 0, NAN},
                      DateCase{false, 2024, 1, 1, 24, 0, 0, 0, NAN}, DateCase{false, 10000, 1, 1, 0, 0, 0, 0, NAN},
                      DateCase{true, 1904, 1, 1, 0, 0, 0, 0, 0}, DateCase{true, 1904, 1, 2, 6, 0, 0, 0, 1.25},
                      DateCase{true, 2024, 2, 29, 0, 0, 0, 0, 45351 - 1462},
                      DateCase{true, 9999, 12, 31, 0, 0, 0, 0, 2957003}, DateCase{true, 1903, 12, 31, 0, 0, 0, 0, NAN},
                      DateCase{true, 1900, 2, 29, 0, 0, 0, 0, NAN}));

TEST(Dates, UnpackRefusesWhatNeitherSystemHolds) {
  OwnedBook b(true);
  int32_t y = 7;
  // 2958466 is one past 31 December 9999 in the 1900 system. The 7 in y must survive every
  // refusal, and null is accepted for the parts that are not wanted.
  for (double v : {-0.5, 2958466.0, double(NAN), double(INFINITY)}) {
    EXPECT_EQ(xlBookDateUnpackW(b, v, &y, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0) << v;
    EXPECT_EQ(y, 7);
  }
  // The 1904 system ends 1462 serials earlier, at 2957003, so 2957004 is the first one refused.
  xlBookSetDate1904W(b, 1);
  EXPECT_EQ(xlBookDateUnpackW(b, 2957004.0, &y, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  // Rounding to the millisecond carries into the next day.
  int32_t d = 0, h = 0;
  // 1 - 1e-10 is about 9 microseconds before midnight at the end of 1 January 1904, so the result
  // is 2 January at hour 0.
  ASSERT_EQ(xlBookDateUnpackW(b, 1 - 1e-10, &y, nullptr, &d, &h, nullptr, nullptr, nullptr), 1);
  // Year, day and hour are checked as one number: 1904 * 10000 + 2 * 100 + 0. The month is not
  // asked for.
  EXPECT_EQ(y * 10000 + d * 100 + h, 19040200);
}

TEST(Colors, PaletteAndRgbModes) {
  OwnedBook b(false);
  // palette is the index expected with RGB mode off, where a colour close to an entry takes that
  // entry's index: 254, 1, 1 gives 10, just as pure red does. rgb is the value expected with the
  // mode on: red, green and blue in the low three bytes under a top byte of 0x01.
  struct Pack {
    int32_t r, g, bl, palette, rgb;
  } packs[] = {{255, 0, 0, 10, 0x01FF0000}, {0, 0, 0, 8, 0x01000000}, {254, 1, 1, 10, 0x01FE0101},
               {1, 2, 3, 8, 0x01010203}, {255, 255, 255, 9, 0x01FFFFFF}, {0x99, 0x33, 0x66, 25, 0x01993366}};
  for (const Pack& p : packs) {
    xlBookSetRgbModeW(b, 0);
    EXPECT_EQ(xlBookColorPackW(b, p.r, p.g, p.bl), p.palette);
    xlBookSetRgbModeW(b, 1);
    int32_t rgb = xlBookColorPackW(b, p.r, p.g, p.bl);
    EXPECT_EQ(rgb, p.rgb);
    EXPECT_NE(rgb, -1);  // no colour packs to the value that means none
    int32_t r = -1, g = -1, bl = -1;
    xlBookColorUnpackW(b, rgb, &r, &g, &bl);
    EXPECT_EQ(std::vector<int32_t>({r, g, bl}), std::vector<int32_t>({p.r, p.g, p.bl}));
  }
  // The loop above leaves the book in RGB mode, yet plain palette numbers must still unpack. Two
  // numbers may share a colour, as 2 and 10 do. A top byte of 2 is refused, unlike the 1 that
  // packing writes.
  struct Unpack {
    int32_t color, rgb;  // -1: refused
  } unpacks[] = {{8, 0x000000}, {10, 0xFF0000}, {2, 0xFF0000}, {63, 0x333333}, {64, 0x000000},
                 {65, 0xFFFFFF}, {81, 0xFFFFE1}, {0x7FFF, 0x000000}, {0x7F, -1}, {66, -1}, {-1, -1}, {0x02000000, -1}};
  for (const Unpack& u : unpacks) {
    int32_t r = -7, g = -7, bl = -7;  // a refusal leaves them
    xlBookColorUnpackW(b, u.color, &r, &g, &bl);
    EXPECT_EQ(b.Error(), u.rgb >= 0 ? "ok" : "invalid colour") << u.color;
    if (u.rgb >= 0) {
      // Shifts bind tighter than the bitwise or, so the parts join as 0xRRGGBB: 255, 255, 225
      // gives 0xFFFFE1.
      EXPECT_EQ(r << 16 | g << 8 | bl, u.rgb) << u.color;
    } else {
      EXPECT_EQ(std::vector<int32_t>({r, g, bl}), std::vector<int32_t>({-7, -7, -7})) << u.color;
    }
  }
  // Parts outside 0 to 255 give 0. In RGB mode that cannot be mistaken for a colour, as even black
  // packs to 0x01000000.
  for (int32_t bad : {-1, 256}) EXPECT_EQ(xlBookColorPackW(b, bad, 0, 0), 0);
}

TEST(Pictures, TypeFromTheFirstBytes) {
  // The PICT mark comes only after these 522 bytes, so telling this type takes more than a look at
  // the start of the data.
  std::string pict(522, '\0');
  // The explicit length keeps the zero bytes, at which a plain literal would end. The " EMF" mark
  // falls at offset 4 + 36 = 40; the last row differs from this one in a single letter and must be
  // refused.
  std::string emf = std::string("\x01\0\0\0", 4) + std::string(36, '\0') + " EMF";
  struct Case {
    std::string bytes;
    int32_t type;
  } cases[] = {
      {"\x89PNG\r\n\x1A\nrest", 0},
      {"\xFF\xD8\xFF\xE1", 1},
      {"GIF87a..", 2},
      {"GIF89a..", 2},
      {"\xD7\xCD\xC6\x9A....", 3},
      {std::string("\x01\0\x09\0\0\x03", 6), 3},
      {"BM" + std::string(30, '\0'), 4},
      {emf, 5},
      {pict + std::string("\x00\x11\x02\xFF", 4), 6},
      {std::string("II*\0", 4), 7},
      {std::string("MM\0*", 4), 7},
      {"hello", 255},
      {"\x89PN", 255},
      {"BM", 255},
      {std::string("\x01\0\0\0", 4) + std::string(36, '\0') + " EMX", 255},
  };
  for (const Case& c : cases) {
    // A new book for each row makes the expected index 0 and, after a refusal, the expected
    // picture count 0.
    OwnedBook b(true);
    int32_t index = xlBookAddPicture2W(b, c.bytes.data(), uint32_t(c.bytes.size()));
    if (c.type == 255) {
      EXPECT_EQ(index, -1) << c.bytes;
      EXPECT_EQ(b.Error(), "unknown picture type");
      EXPECT_EQ(xlBookPictureSizeW(b), 0);
      continue;
    }
    ASSERT_EQ(index, 0) << c.bytes;
    const char* data = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(xlBookGetPictureW(b, 0, &data, &size), c.type) << c.bytes;
    EXPECT_EQ(std::string(data, size), c.bytes);
  }
  OwnedBook b(true);
  // Null data and a size of 0 are both refused, the second even though the pointer leads to a
  // valid PNG mark. The book therefore stays empty, and the lookup of picture 0 below must fail.
  EXPECT_EQ(xlBookAddPicture2W(b, nullptr, 10), -1);
  EXPECT_EQ(xlBookAddPicture2W(b, "\x89PNG\r\n\x1A\n", 0), -1);
  const char* data = "x";
  uint32_t size = 9;
  EXPECT_EQ(xlBookGetPictureW(b, 0, &data, &size), 255);
  EXPECT_EQ(size, 9u);  // nothing written on failure
}

TEST(Addresses, BothDirectionsWithAbsoluteParts) {
  OwnedBook b(false);
  SheetHandle s = xlBookAddSheetW(b, u"S", nullptr);
  // Rows and columns count from 0, and a $ turns the matching Rel value to 0. Column letters are
  // digits in base 26 with A as 1: IV is 9 * 26 + 22 = 256, hence column 255, the last in this
  // kind of book.
  struct Case {
    const char16_t* addr;
    int32_t row, col, rowRel, colRel;
  } cases[] = {{u"B3", 2, 1, 1, 1}, {u"$B$3", 2, 1, 0, 0}, {u"$A1", 0, 0, 1, 0}, {u"A$1", 0, 0, 0, 1},
               {u"IV65536", 65535, 255, 1, 1}, {u"aa10", 9, 26, 1, 1}};
  for (const Case& c : cases) {
    int32_t row = -1, col = -1, rr = -1, cr = -1;
    xlSheetAddrToRowColW(s, c.addr, &row, &col, &rr, &cr);
    EXPECT_EQ(std::vector<int32_t>({row, col, rr, cr}), std::vector<int32_t>({c.row, c.col, c.rowRel, c.colRel}));
    std::string back = Narrow(xlSheetRowColToAddrW(s, row, col, rr, cr));
    std::string want = Narrow(c.addr);
    // Lower case is accepted on input but the address comes back in capitals, so aa10 must return
    // as AA10.
    for (char& ch : want) ch = char(toupper(ch));
    EXPECT_EQ(back, want);
  }
  // IW1 and A65537 are one past the last column and row, and B0 fails because written rows start
  // at 1. The others lack a part or have something extra.
  for (const char16_t* bad : {u"", u"B", u"3", u"B0", u"IW1", u"A65537", u"B3x", u"$$B3", u"ABCD1"}) {
    int32_t row = -7;
    xlSheetAddrToRowColW(s, bad, &row, nullptr, nullptr, nullptr);
    EXPECT_NE(b.Error(), "ok") << Narrow(bad);
    EXPECT_EQ(row, -7) << Narrow(bad);
  }
  xlSheetAddrToRowColW(s, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(b.Error(), "text is null");
  EXPECT_EQ(xlSheetRowColToAddrW(s, 65536, 0, 1, 1), nullptr);
  // An XML book has a larger grid: 1048576 rows and 16384 columns, the last of them XFD.
  OwnedBook x(true);
  EXPECT_EQ(Narrow(xlSheetRowColToAddrW(xlBookAddSheetW(x, u"S", nullptr), 1048575, 16383, 0, 0)), "$XFD$1048576");
}

TEST(Dates, IsDateFollowsTheNumberFormat) {
  OwnedBook b(true);
  SheetHandle s = xlBookAddSheetW(b, u"S", nullptr);
  // Letters count as date parts only where they format the value. Quoted text, a letter after a
  // backslash and a colour in brackets do not count, while [h] does. In 0;dd the letters stand in
  // the second section only, and the cell is no date.
  struct Case {
    const char16_t* custom;  // or null for the built-in number below
    int32_t builtIn;
    bool date;
  } cases[] = {{nullptr, 14, true},        {nullptr, 22, true},          {nullptr, 45, true},
               {nullptr, 47, true},        {nullptr, 0, false},          {nullptr, 4, false},
               {nullptr, 49, false},       {u"yyyy-mm-dd", 0, true},     {u"[h]:mm", 0, true},
               {u"0.00", 0, false},        {u"\"day\" 0", 0, false},     {u"[Red]0.0", 0, false},
               {u"\\d0", 0, false},        {u"0;dd", 0, false},          {u"hh:mm AM/PM", 0, true}};
  int32_t row = 0;
  for (const Case& c : cases) {
    FormatHandle f = xlBookAddFormatW(b, nullptr);
    int32_t nf = c.custom ? xlBookAddCustomNumFormatW(b, c.custom) : c.builtIn;
    xlFormatSetNumFormatW(f, nf);
    ASSERT_EQ(xlFormatNumFormatW(f), nf);
    xlSheetWriteNumW(s, row, 0, 45000, f);
    // The same format on a text cell must not make it a date, so the answer needs a numeric cell
    // as well as a date format.
    xlSheetWriteStrW(s, row, 1, u"45000", f);
    EXPECT_EQ(xlSheetIsDateW(s, row, 0), c.date) << (c.custom ? Narrow(c.custom) : std::to_string(c.builtIn));
    EXPECT_EQ(xlSheetIsDateW(s, row, 1), 0);
    ++row;
  }
  FormatHandle f = xlBookAddFormatW(b, nullptr);
  // The one format is reused: it reads 0 after each number here, so a refused number is not
  // stored.
  for (int32_t refused : {23, 36, 50, 163, 200, -1}) {
    xlFormatSetNumFormatW(f, refused);
    EXPECT_EQ(xlFormatNumFormatW(f), 0) << refused;
  }
}

}  // namespace
