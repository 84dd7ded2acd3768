/*
 * A Date is made by trying three ways in turn: the constructor with a GMT offset, the one with six
 * parts, and last the separate properties. The first constructor the host can supply ends the
 * search. Each attempt works on the same instance, created once at the start, and the debug lines
 * f1 and f2 show which lookups succeeded.
 */
#include "host_dates.h"

#include "debug_log.h"
#include "host_api.h"

namespace {

// GMTOffset value that leaves the host's own time zone in force.
constexpr double kHostTimeZone = -10000.0;

using ConstructorWithOffset = void(HOSTCALL*)(HostObject, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                              double);
using ConstructorSixParts = void(HOSTCALL*)(HostObject, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);

// The cast from the looked-up pointer is unchecked, so each signature text must list the same
// parameters, in the same order, as the function pointer type it is paired with above.
const char kConstructorWithOffset[] =
    "Constructor(Year as Integer, Month as Integer, Day as Integer, Hour as Integer, Minute as Integer, "
    "Second as Integer, GMTOffset as Double)";
const char kConstructorSixParts[] =
    "Constructor(Year as Integer, Month as Integer, Day as Integer, hour as Integer, minute as Integer, "
    "second as Integer)";

}  // namespace

HostObject NewDate(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second) {
  if (DebugEnabled()) DebugLog6Ints("NewDate", year, month, day, hour, minute, second);
  HostObject date = PluginNewInstance("Date");
  if (!date) return nullptr;

  void* f = REALLoadObjectMethod(date, kConstructorWithOffset);
  if (DebugEnabled()) DebugLogPointer("f1", f);
  if (f) {
    reinterpret_cast<ConstructorWithOffset>(f)(date, year, month, day, hour, minute, second, kHostTimeZone);
    return date;
  }
  f = REALLoadObjectMethod(date, kConstructorSixParts);
  if (DebugEnabled()) DebugLogPointer("f2", f);
  if (f) {
    reinterpret_cast<ConstructorSixParts>(f)(date, year, month, day, hour, minute, second);
    return date;
  }

  if (DebugEnabled()) DebugLog("Date Constructor 3 missing!?");
  // Day first to a day every month has, so that Year and Month are never refused for it.
  REALSetPropValueInteger(date, "Day", 3);
  REALSetPropValueInteger(date, "Year", year);
  REALSetPropValueInteger(date, "Month", month);
  // The real day goes in only once year and month stand. For 29 February 2024 the date already
  // reads 3 February 2024 here, so 29 is a day that month has.
  REALSetPropValueInteger(date, "Day", day);
  REALSetPropValueInteger(date, "Hour", hour);
  REALSetPropValueInteger(date, "Minute", minute);
  REALSetPropValueInteger(date, "Second", second);
  return date;
}
