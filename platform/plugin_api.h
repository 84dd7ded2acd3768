// Our own declarations of the host's plugin interface: the records the host reads, the resolver
// and the host functions reached through it, and the host text encodings. Every record is made of
// 32-bit words; the module exists only as 32-bit code.
#pragma once
#include <cstdint>

#if defined(_WIN32)
#define HOSTCALL __cdecl
#else
#define HOSTCALL
#endif

struct HostStringRecord;
struct HostObjectRecord;
using HostString = HostStringRecord*;  // a host String reference
using HostObject = HostObjectRecord*;  // any host object: class instances, MemoryBlocks, FolderItems, Dates, arrays
using HostBoolean = uint8_t;           // a host Boolean arrives and leaves as one byte
using HostColor = uint32_t;            // red in bits 16-23, green 8-15, blue 0-7

// Host text encodings.
enum : uint32_t {
  kREALTextEncodingUTF16 = 0x00000100,
  kREALTextEncodingUTF8 = 0x08000100,
  kREALTextEncodingUTF32 = 0x0C000100,
  kREALTextEncodingASCII = 0x00000600,
  kREALTextEncodingWindowsLatin1 = 0x00000500,
  kREALTextEncodingISOLatin1 = 0x00000201,
  kREALTextEncodingMacRoman = 0x00000000,
  kREALTextEncodingUnknown = 0x0000FFFF,
};

// The host's String object: word 1 points to a buffer whose bytes start at +1, word 3 is the byte
// count, word 4 the encoding; a NUL follows the bytes.
struct HostStringRecord {
  uint32_t hostWord0;
  char* buffer;
  uint32_t hostWord2;
  uint32_t length;
  uint32_t encoding;
};

// The host's MemoryBlock object: word 6 is the size, word 7 the data.
struct HostMemoryBlockRecord {
  uint32_t hostWords[6];
  int32_t size;
  void* data;
};

// Filled by PluginGetStringData, given back with PluginDisposeStringData.
struct StringDataRecord {
  const void* data;
  uint32_t length;
  uint32_t hostWords[3];
};

struct AttributeDefinition {
  const char* name;
  const char* value;
};

// Getter or setter kDirectField: the host reads or writes the 32-bit field at instance data + param.
#define kDirectField (reinterpret_cast<void*>(~uintptr_t(0)))

struct PropertyDefinition {
  const char* group;
  const char* name;
  const char* type;
  uint32_t flags;
  void* getter;
  void* setter;
  uint32_t param;
  void* editor;
  uint32_t enumCount;
  const char** enumEntries;
  uint32_t attributeCount;
  AttributeDefinition* attributes;
};

struct MethodDefinition {
  void* function;
  void* setter;
  const char* declaration;
  uint32_t flags;
  uint32_t attributeCount;
  AttributeDefinition* attributes;
};

struct ConstantDefinition {
  const char* declaration;
  uint32_t reserved1;
  uint32_t reserved2;
  uint32_t attributeCount;
  AttributeDefinition* attributes;
};

struct EventDefinition {
  const char* declaration;
  uint32_t flags;
  uint32_t attributeCount;
  AttributeDefinition* attributes;
};

using ClassHook = void(HOSTCALL*)(HostObject instance);

struct ClassDefinition {
  uint32_t version;  // 0
  const char* name;
  const char* superName;
  uint32_t dataSize;
  uint32_t forSystemUse;  // the host stores the instance-data offset here
  ClassHook constructor;
  ClassHook destructor;
  PropertyDefinition* properties;  // 7
  uint32_t propertyCount;
  MethodDefinition* methods;  // 9
  uint32_t methodCount;
  EventDefinition* events;  // 11
  uint32_t eventCount;
  void* eventInstances;  // 13
  uint32_t eventInstanceCount;
  void* interfaces;  // 15
  AttributeDefinition* attributes;  // 16
  uint32_t attributeCount;
  ConstantDefinition* constants;  // 18
  uint32_t constantCount;
  uint32_t flags;  // 20
  PropertyDefinition* sharedProperties;  // 21
  uint32_t sharedPropertyCount;
  MethodDefinition* sharedMethods;  // 23
  uint32_t sharedMethodCount;
  void* delegates;  // 25
  uint32_t delegateCount;
  void* enums;  // 27
  uint32_t enumCount;
};

// The older layout that hosts below API level 10 read: the leading 25 words, with shorter entries.
struct LegacyPropertyEntry { uint32_t words[10]; };
struct LegacyMethodEntry { uint32_t words[4]; };
struct LegacyConstantEntry { uint32_t words[3]; };
struct LegacyEventEntry { uint32_t words[2]; };
struct LegacyClassDefinition { uint32_t words[25]; };

static_assert(sizeof(void*) == 4, "the module and its host are 32-bit");
static_assert(sizeof(ClassDefinition) == 116, "ClassDefinition is 29 words");
static_assert(sizeof(LegacyClassDefinition) == 100, "the older layout is 25 words");
static_assert(sizeof(PropertyDefinition) == 48, "PropertyDefinition is 12 words");
static_assert(sizeof(MethodDefinition) == 24, "MethodDefinition is 6 words");
static_assert(sizeof(ConstantDefinition) == 20, "ConstantDefinition is 5 words");
static_assert(sizeof(EventDefinition) == 16, "EventDefinition is 4 words");
static_assert(sizeof(AttributeDefinition) == 8, "AttributeDefinition is 2 words");
static_assert(sizeof(StringDataRecord) == 20, "StringDataRecord is 5 words");
static_assert(sizeof(HostMemoryBlockRecord) == 32, "MemoryBlock size and data are words 6 and 7");

// The resolver the host hands to REALPluginMain, and the host functions it answers.
using HostResolver = void*(HOSTCALL*)(const char* name);
using ArrayInsertProc = void(HOSTCALL*)(HostObject array, int32_t index, HostObject object);

// Asked for directly by start-up, never cached.
#define HOST_STARTUP_FUNCTIONS(X)                          \
  X(double, REALGetRBVersion, (), ())                      \
  X(void, RegisterPluginVersion, (int32_t level), (level))

// Looked up on first use and cached.
#define HOST_FUNCTIONS(X)                                                                        \
  X(void, PluginRegisterClass, (ClassDefinition * definition), (definition))                    \
  X(HostObject, PluginNewInstance, (const char* className), (className))                        \
  X(void, REALLockObject, (HostObject object), (object))                                        \
  X(void, REALUnlockObject, (HostObject object), (object))                                      \
  X(void, REALLockString, (HostString string), (string))                                        \
  X(void, REALUnlockString, (HostString string), (string))                                      \
  X(HostString, REALBuildString, (const void* bytes, int32_t count), (bytes, count))            \
  X(HostString, REALBuildStringWithEncoding, (const void* bytes, int32_t count, uint32_t encoding), \
    (bytes, count, encoding))                                                                    \
  X(void, REALSetStringEncoding, (HostString string, uint32_t encoding), (string, encoding))    \
  X(uint32_t, REALGetStringEncoding, (HostString string), (string))                             \
  X(HostString, REALConvertString, (HostString string, uint32_t encoding), (string, encoding))  \
  X(HostBoolean, PluginGetStringData, (HostString string, uint32_t encoding, StringDataRecord * record), \
    (string, encoding, record))                                                                  \
  X(void, PluginDisposeStringData, (StringDataRecord * record), (record))                       \
  X(void, RuntimeRaiseException, (HostObject exception), (exception))                           \
  X(HostBoolean, REALSetPropValueString, (HostObject object, const char* name, HostString value), \
    (object, name, value))                                                                       \
  X(HostBoolean, REALSetPropValueInteger, (HostObject object, const char* name, int32_t value), \
    (object, name, value))                                                                       \
  X(HostBoolean, REALGetPropValueInteger, (HostObject object, const char* name, int32_t* value), \
    (object, name, value))                                                                       \
  X(void*, REALLoadObjectMethod, (HostObject object, const char* declaration), (object, declaration)) \
  X(HostObject, RuntimeArrayCreateSingleDimBoundedArray, (int32_t elementType, int32_t upperBound), \
    (elementType, upperBound))                                                                   \
  X(HostString, REALpathFromFolderItem, (HostObject folderItem), (folderItem))                  \
  X(HostObject, newMemoryBlock, (int32_t size), (size))                                         \
  X(void*, memoryBlockGetPtr, (HostObject block), (block))                                      \
  X(int32_t, memoryBlockGetSize, (HostObject block), (block))                                   \
  X(void, REALYieldToRB, (), ())

// Older names that some hosts answer in place of the current ones.
#define HOST_OLDER_NAMES(X)                                   \
  X(REALGetPropValueInteger, "REALGetPropValueInt")          \
  X(REALSetPropValueInteger, "REALSetPropValueInt")          \
  X(PluginObjectArrayInsertProc, "RuntimeArrayDirectGetInsertProc")

#define HOST_FUNCTION_TYPE(ret, name, params, args) using name##Fn = ret(HOSTCALL*) params;
HOST_STARTUP_FUNCTIONS(HOST_FUNCTION_TYPE)
HOST_FUNCTIONS(HOST_FUNCTION_TYPE)
#undef HOST_FUNCTION_TYPE
// The host gives the insert procedure of an array; the module's glue calls it at once.
using PluginObjectArrayInsertProcFn = ArrayInsertProc(HOSTCALL*)(HostObject array);
