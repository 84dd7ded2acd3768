// Start-up inside the host: the resolver, the host version, the plugin API level and the part name.
#pragma once
#include "plugin_api.h"

#if defined(_WIN32)
#define PLUGIN_EXPORT extern "C" __declspec(dllexport)
#else
#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
#endif

PLUGIN_EXPORT void HOSTCALL REALPluginMain(HostResolver resolver);

void InitHostVersion();
void InitPluginPart(const char* partName);

double HostVersion();      // 0.0 when the host gave none
int32_t HostApiLevel();    // 9 to 13
const char* PluginPartName();  // nil until InitPluginPart

// The registration entry of the classes; start-up continues there.
void RegistrationXL();
