// Checked registration of class definitions: every fault found is written to the debug log
// (whatever the Debugging switch says) and registration goes on; only a nil definition or a
// missing part name stops it. Below API level 10 the host reads the older, shorter layout.
#pragma once
#include <cstdint>

#include "plugin_api.h"

// Checks, rounds dataSize to a multiple of 16, adapts to the API level and hands the definition
// to the host. The definition must stay in place for the life of the process.
void RegisterClassDefinition(ClassDefinition* definition);

// The older layout of `definition`, in a new 100-byte block, or nil (with a debug line) when it
// or one of its converted arrays cannot be had. The converted arrays are never freed.
LegacyClassDefinition* FixClassDefinition(const ClassDefinition* definition);
LegacyPropertyEntry* FixProperties(uint32_t count, const PropertyDefinition* properties);
LegacyMethodEntry* FixMethods(uint32_t count, const MethodDefinition* methods);
LegacyConstantEntry* FixConstants(uint32_t count, const ConstantDefinition* constants);
// Also points each event's flags word at its new entry.
LegacyEventEntry* FixEvents(uint32_t count, EventDefinition* events);

void CheckAttributes(const char* className, const char* memberName, const AttributeDefinition* attributes,
                     uint32_t count);
void CheckMethods(const char* className, const MethodDefinition* methods, uint32_t count);
void CheckProperties(const char* className, const PropertyDefinition* properties, uint32_t count);
void CheckConstants(const char* className, const ConstantDefinition* constants, uint32_t count);
void CheckEvents(const char* className, const EventDefinition* events, uint32_t count);
