/*
 * Start-up stores the host's resolver, asks through it for the host version, derives the plugin
 * API level from that, reports the level back and hands over to RegistrationXL. The resolver has
 * to be stored first, because AskHost looks up host functions through it.
 */
#include "plugin_main.h"

#include "debug_log.h"
#include "host_api.h"

namespace {

HostResolver gResolver = nullptr;
double gHostVersion = 0.0;
int32_t gApiLevel = 13;
const char* gpartname = nullptr;
const char* volatile gVersionMarker = nullptr;

template <typename Fn>
Fn AskHost(const char* name) {
  // Null without a resolver, so callers test the result before calling it.
  return gResolver ? reinterpret_cast<Fn>(gResolver(name)) : nullptr;
}

}  // namespace

HostResolver HostFunctionResolver() { return gResolver; }
double HostVersion() { return gHostVersion; }
int32_t HostApiLevel() { return gApiLevel; }
const char* PluginPartName() { return gpartname; }

void InitHostVersion() {
  if (auto version = AskHost<REALGetRBVersionFn>("REALGetRBVersion")) gHostVersion = version();
  const double v = gHostVersion;  // a NaN fails every comparison and lands on 9
  // Thresholds run from highest to lowest and the first match wins: 2013.03 fails 2013.04, passes
  // the next test and gives 12.
  gApiLevel = v >= 2013.04 ? 13 : v >= 2013.03 ? 12 : v >= 2013.0 ? 11 : v >= 2012.0 ? 10 : 9;
}

void InitPluginPart(const char* partName) {
  gpartname = partName;
  gVersionMarker = "$$ Plugin version: 20.1 (2020) $$";
  if (!partName) return;
  for (const char* p = partName; *p; ++p)
    if (*p == ' ') DebugLogText("Warning: plugin name containts space character", partName);
}

PLUGIN_EXPORT void HOSTCALL REALPluginMain(HostResolver resolver) {
  gResolver = resolver;
  InitHostVersion();
  if (!resolver) return;
  if (auto report = AskHost<RegisterPluginVersionFn>("RegisterPluginVersion")) report(gApiLevel);
  RegistrationXL();
}
