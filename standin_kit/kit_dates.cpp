// Date serials. The 1900 system counts 1900-01-01 as day 1 and keeps the fictitious 1900-02-29 as
// day 60, as spreadsheets do, so days from 1900-03-01 on count from 1899-12-30; the 1904 system
// counts 1904-01-01 as day 0. Either ends with 9999-12-31.
#include <cmath>

#include "kit_model.h"

namespace kit {
namespace {

constexpr int64_t kMsPerDay = 86400000;

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int32_t& y, int32_t& m, int32_t& d) {
  z += 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  d = int32_t(doy - (153 * mp + 2) / 5 + 1);
  m = int32_t(mp < 10 ? mp + 3 : mp - 9);
  y = int32_t(yoe + era * 400 + (m <= 2));
}

bool Leap(int32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int32_t MonthDays(int32_t y, int32_t m) {
  static const int8_t days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && Leap(y) ? 29 : days[m - 1];
}

const int64_t kEpoch1900 = DaysFromCivil(1899, 12, 30);
const int64_t kEpoch1904 = DaysFromCivil(1904, 1, 1);
const int64_t kLastDay = DaysFromCivil(9999, 12, 31);

}  // namespace

bool PackDate(bool date1904, int32_t y, int32_t mo, int32_t d, int32_t h, int32_t mi, int32_t s, int32_t ms,
              double& serial) {
  if (mo < 1 || mo > 12 || y < 1899 || y > 9999 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59 ||
      ms < 0 || ms > 999)
    return false;
  bool fictitious = !date1904 && y == 1900 && mo == 2 && d == 29;
  if (d < 1 || (d > MonthDays(y, mo) && !fictitious)) return false;
  int64_t day = DaysFromCivil(y, mo, d);
  if (date1904) {
    day -= kEpoch1904;
  } else if (fictitious) {
    day = 60;
  } else {
    day -= kEpoch1900;
    if (day < 61) --day;  // before 1900-03-01, one day less for the fictitious 1900-02-29
  }
  if (day < 0) return false;
  serial = double(day) + double(((h * 60 + mi) * 60 + s) * 1000 + ms) / double(kMsPerDay);
  return true;
}

bool UnpackDate(bool date1904, double serial, int32_t parts[7]) {
  int64_t first = 0, last = kLastDay - (date1904 ? kEpoch1904 : kEpoch1900);
  if (!(serial >= double(first)) || serial >= double(last + 1)) return false;  // NaN fails too
  int64_t total = std::llround(serial * double(kMsPerDay));
  if (total >= (last + 1) * kMsPerDay) total = (last + 1) * kMsPerDay - 1;
  int64_t day = total / kMsPerDay, ms = total % kMsPerDay;
  if (!date1904 && day == 60) {
    parts[0] = 1900, parts[1] = 2, parts[2] = 29;
  } else {
    int64_t civil = date1904 ? day + kEpoch1904 : day + kEpoch1900 + (day < 60 ? 1 : 0);
    CivilFromDays(civil, parts[0], parts[1], parts[2]);
  }
  parts[3] = int32_t(ms / 3600000), parts[4] = int32_t(ms / 60000 % 60);
  parts[5] = int32_t(ms / 1000 % 60), parts[6] = int32_t(ms % 1000);
  return true;
}

// Built-in date and time formats are 14 to 22 and 45 to 47. A custom format is a date format when
// a date or time letter stands outside quotes, escapes and bracketed colours.
bool IsDateFormat(int32_t numFormat, const std::u16string* custom) {
  if ((numFormat >= 14 && numFormat <= 22) || (numFormat >= 45 && numFormat <= 47)) return true;
  if (!custom) return false;
  const std::u16string& f = *custom;
  for (size_t i = 0; i < f.size(); ++i) {
    char16_t c = f[i];
    if (c == u'"') {
      while (++i < f.size() && f[i] != u'"') {}
    } else if (c == u'\\' || c == u'_' || c == u'*') {
      ++i;
    } else if (c == u'[') {
      size_t close = f.find(u']', i);
      if (close == std::u16string::npos) return false;
      std::u16string inner = f.substr(i + 1, close - i - 1);
      if (!inner.empty() && (inner[0] == u'h' || inner[0] == u'H' || inner[0] == u'm' || inner[0] == u'M' ||
                             inner[0] == u's' || inner[0] == u'S'))
        return true;  // elapsed time such as [h]
      i = close;
    } else if (c == u';') {
      return false;  // only the first section decides
    } else {
      char16_t u = c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
      if (u == u'D' || u == u'M' || u == u'Y' || u == u'H' || u == u'S' || u == u'E') return true;
    }
  }
  return false;
}

}  // namespace kit
