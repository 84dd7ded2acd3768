// Host Dates from their parts.
#pragma once
#include <cstdint>

#include "plugin_api.h"

// A new Date (one reference owned by the caller), or nil when the host cannot make one.
HostObject NewDate(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second);
