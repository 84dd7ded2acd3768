// The host functions the resolver hands out, each counted under the name it was asked for, and the
// resolver itself, which honours the profile's missing names and older-names-only setting.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host_internal.h"
#include "text_encodings.h"

namespace th {
namespace {

// Each host function goes through here first, so the counts and the thread check cover them all. A
// call from the wrong thread is recorded as an error but still carried out.
Host::Impl& Count(FnId id) {
  Host::Impl& h = ActiveImpl();
  if (std::this_thread::get_id() != h.mainThread)
    h.Error(std::string(FunctionName(id)) + ": called from a thread other than the host's main thread");
  ++h.calls[id];
  return h;
}

// Gives null both for an object that fails CheckObject and for one of another class, so callers
// test for null alone.
ObjectHeader* CheckKind(Host::Impl& h, HostObject o, Builtin kind, const char* kindName, const char* where) {
  ObjectHeader* hd = h.CheckObject(o, where);
  if (hd && hd->cls->kind != kind) {
    h.Error(std::string(where) + ": " + hd->cls->name + " is no " + kindName);
    return nullptr;
  }
  return hd;
}

double HOSTCALL REALGetRBVersion() { return Count(kFn_REALGetRBVersion).profile.version.value_or(0.0); }
// The level decides which layout RegisterClass reads, so a module has to report it before it
// registers classes; otherwise the version word of the definition is used.
void HOSTCALL RegisterPluginVersion(int32_t level) { Count(kFn_RegisterPluginVersion).reportedLevel = level; }
void HOSTCALL PluginRegisterClass(ClassDefinition* definition) { RegisterClass(Count(kFn_PluginRegisterClass), definition); }

HostObject HOSTCALL PluginNewInstance(const char* className) {
  Host::Impl& h = Count(kFn_PluginNewInstance);
  if (!className) {
    h.Error("PluginNewInstance: nil class name");
    return nullptr;
  }
  return h.NewInstance(className);
}

void HOSTCALL REALLockObject(HostObject o) { Count(kFn_REALLockObject).LockObject(o, "REALLockObject"); }
void HOSTCALL REALUnlockObject(HostObject o) { Count(kFn_REALUnlockObject).UnlockObject(o, "REALUnlockObject"); }
void HOSTCALL REALLockString(HostString s) { Count(kFn_REALLockString).LockString(s, "REALLockString"); }
void HOSTCALL REALUnlockString(HostString s) { Count(kFn_REALUnlockString).UnlockString(s, "REALUnlockString"); }

// A negative count gives null without an error. Null bytes are accepted with a count of 0, which
// makes an empty string, but are an error with any other count.
HostString BuildString(Host::Impl& h, const void* bytes, int32_t count, uint32_t encoding, const char* where) {
  if (count < 0) return nullptr;
  if (!bytes && count > 0) {
    h.Error(std::string(where) + ": nil bytes with a count of " + std::to_string(count));
    return nullptr;
  }
  return h.MakeString(bytes, static_cast<size_t>(count), encoding);
}

HostString HOSTCALL REALBuildString(const void* bytes, int32_t count) {
  return BuildString(Count(kFn_REALBuildString), bytes, count, kREALTextEncodingUnknown, "REALBuildString");
}

HostString HOSTCALL REALBuildStringWithEncoding(const void* bytes, int32_t count, uint32_t encoding) {
  return BuildString(Count(kFn_REALBuildStringWithEncoding), bytes, count, encoding, "REALBuildStringWithEncoding");
}

// Changes the label only; the bytes stay as they are. REALConvertString is the one that rewrites
// them, into a new string.
void HOSTCALL REALSetStringEncoding(HostString s, uint32_t encoding) {
  if (StringBox* box = Count(kFn_REALSetStringEncoding).CheckString(s, "REALSetStringEncoding")) box->rec.encoding = encoding;
}

uint32_t HOSTCALL REALGetStringEncoding(HostString s) {
  StringBox* box = Count(kFn_REALGetStringEncoding).CheckString(s, "REALGetStringEncoding");
  return box ? box->rec.encoding : kREALTextEncodingUnknown;
}

HostString HOSTCALL REALConvertString(HostString s, uint32_t encoding) {
  Host::Impl& h = Count(kFn_REALConvertString);
  if (!h.CheckString(s, "REALConvertString")) return nullptr;
  std::string bytes = ConvertText(h.StringBytes(s), s->encoding, encoding);
  return h.MakeString(bytes.data(), bytes.size(), encoding);
}

// Hands out a converted copy of the text. The buffer belongs to openStringData until
// PluginDisposeStringData gets the same record back, so the module must not free it.
HostBoolean HOSTCALL PluginGetStringData(HostString s, uint32_t encoding, StringDataRecord* record) {
  Host::Impl& h = Count(kFn_PluginGetStringData);
  if (!record) {
    h.Error("PluginGetStringData: nil record");
    return 0;
  }
  if (!h.CheckString(s, "PluginGetStringData")) return 0;
  std::string bytes = ConvertText(h.StringBytes(s), s->encoding, encoding);
  // Four bytes after the text: NULs, or (on purpose) bytes that are not.
  std::unique_ptr<char[]> buffer(new char[bytes.size() + 4]);
  std::memcpy(buffer.get(), bytes.data(), bytes.size());
  // The length leaves out the four extra bytes: "abc" gets a 7-byte buffer and a length of 3. With
  // noNulAfterStringData they are "Z", which exposes a module that reads on to a NUL and ignores
  // the length.
  std::memset(buffer.get() + bytes.size(), h.profile.noNulAfterStringData ? 'Z' : 0, 4);
  uint32_t id = h.nextStringData++;
  record->data = buffer.get();
  record->length = static_cast<uint32_t>(bytes.size());
  // The mark and the number let the dispose call recognise a record filled here.
  record->hostWords[0] = kStringDataMagic;
  record->hostWords[1] = id;
  record->hostWords[2] = 0;
  // record->data was taken before this move and stays valid, since moving a unique_ptr does not
  // move its buffer.
  h.openStringData[id] = std::move(buffer);
  return 1;
}

void HOSTCALL PluginDisposeStringData(StringDataRecord* record) {
  Host::Impl& h = Count(kFn_PluginDisposeStringData);
  if (!record) {
    h.Error("PluginDisposeStringData: nil record");
    return;
  }
  auto it = h.openStringData.find(record->hostWords[1]);
  // Mark, number and address must all agree. The test against end() has to come before it->second
  // is read.
  if (record->hostWords[0] != kStringDataMagic || it == h.openStringData.end() || it->second.get() != record->data) {
    h.Error("PluginDisposeStringData: the record is not open (never filled, or disposed twice)");
    return;
  }
  // Frees the buffer and forgets the number, so disposing the same record again ends in the error
  // above.
  h.openStringData.erase(it);
}

void HOSTCALL RuntimeRaiseException(HostObject exception) { Count(kFn_RuntimeRaiseException).Raise(exception); }

HostBoolean HOSTCALL REALSetPropValueString(HostObject o, const char* name, HostString value) {
  return Count(kFn_REALSetPropValueString).SetStringProperty(o, name, value, "REALSetPropValueString");
}

HostBoolean HOSTCALL REALSetPropValueInteger(HostObject o, const char* name, int32_t value) {
  Host::Impl& h = Count(kFn_REALSetPropValueInteger);
  // The write stands on the left of && and so happens in any case; propValueIntegerAnswersZero
  // changes the answer alone. The three functions below work the same way.
  return h.SetIntegerProperty(o, name, value, "REALSetPropValueInteger") && !h.profile.propValueIntegerAnswersZero;
}

HostBoolean HOSTCALL REALSetPropValueInt(HostObject o, const char* name, int32_t value) {
  Host::Impl& h = Count(kFn_REALSetPropValueInt);
  return h.SetIntegerProperty(o, name, value, "REALSetPropValueInt") && !h.profile.propValueIntegerAnswersZero;
}

HostBoolean HOSTCALL REALGetPropValueInteger(HostObject o, const char* name, int32_t* value) {
  Host::Impl& h = Count(kFn_REALGetPropValueInteger);
  return h.GetIntegerProperty(o, name, value, "REALGetPropValueInteger") && !h.profile.propValueIntegerAnswersZero;
}

HostBoolean HOSTCALL REALGetPropValueInt(HostObject o, const char* name, int32_t* value) {
  Host::Impl& h = Count(kFn_REALGetPropValueInt);
  return h.GetIntegerProperty(o, name, value, "REALGetPropValueInt") && !h.profile.propValueIntegerAnswersZero;
}

void* HOSTCALL REALLoadObjectMethod(HostObject o, const char* declaration) {
  return Count(kFn_REALLoadObjectMethod).LoadObjectMethod(o, declaration);
}

HostObject HOSTCALL RuntimeArrayCreateSingleDimBoundedArray(int32_t elementType, int32_t upperBound) {
  Host::Impl& h = Count(kFn_RuntimeArrayCreateSingleDimBoundedArray);
  if (elementType != 4) {
    h.Error("RuntimeArrayCreateSingleDimBoundedArray: element type " + std::to_string(elementType) +
            " (this host makes object arrays, type 4, only)");
    return nullptr;
  }
  return h.NewArray(upperBound);
}

// This is the function whose address the two insert-proc lookups return. Its calls are counted
// here, apart from the lookups.
void HOSTCALL ArrayInsert(HostObject array, int32_t index, HostObject object) {
  Count(kFn_ArrayInsert).ArrayInsert(array, index, object);
}

// The array is only checked, not bound to the result: the same pointer comes back for any array,
// and the module passes the array again when it inserts.
ArrayInsertProc InsertProcOf(Host::Impl& h, HostObject array, const char* where) {
  return CheckKind(h, array, Builtin::Array, "array", where) ? &ArrayInsert : nullptr;
}

ArrayInsertProc HOSTCALL PluginObjectArrayInsertProc(HostObject array) {
  return InsertProcOf(Count(kFn_PluginObjectArrayInsertProc), array, "PluginObjectArrayInsertProc");
}

ArrayInsertProc HOSTCALL RuntimeArrayDirectGetInsertProc(HostObject array) {
  return InsertProcOf(Count(kFn_RuntimeArrayDirectGetInsertProc), array, "RuntimeArrayDirectGetInsertProc");
}

HostString HOSTCALL REALpathFromFolderItem(HostObject folderItem) {
  Host::Impl& h = Count(kFn_REALpathFromFolderItem);
  ObjectHeader* hd = CheckKind(h, folderItem, Builtin::FolderItem, "FolderItem", "REALpathFromFolderItem");
  // With folderItemWithoutPath a valid item also yields null, and no error is recorded for it.
  if (!hd || h.profile.folderItemWithoutPath) return nullptr;
  const std::string& path = hd->native->path;
  return h.MakeString(path.data(), path.size(), kREALTextEncodingUTF8);
}

HostObject HOSTCALL newMemoryBlock(int32_t size) { return Count(kFn_newMemoryBlock).NewMemoryBlockObject(size); }

// Returns the block's own data, not a copy, so writes through the pointer change the block.
void* HOSTCALL memoryBlockGetPtr(HostObject block) {
  Host::Impl& h = Count(kFn_memoryBlockGetPtr);
  ObjectHeader* hd = CheckKind(h, block, Builtin::MemoryBlock, "MemoryBlock", "memoryBlockGetPtr");
  return hd ? hd->data : nullptr;
}

int32_t HOSTCALL memoryBlockGetSize(HostObject block) {
  Host::Impl& h = Count(kFn_memoryBlockGetSize);
  ObjectHeader* hd = CheckKind(h, block, Builtin::MemoryBlock, "MemoryBlock", "memoryBlockGetSize");
  return hd ? hd->size : 0;
}

// Counts each yield but does not enter the hook a second time while it runs. If the hook leads to
// two more yields, the count rises by 3 and the hook has run once.
void HOSTCALL REALYieldToRB() {
  Host::Impl& h = Count(kFn_REALYieldToRB);
  ++h.yields;
  if (h.inYield || !h.profile.onYield) return;
  h.inYield = true;
  try {
    h.profile.onYield();
  } catch (...) {
    // Without this reset an exception from the hook would leave inYield set, and later yields
    // would skip the hook for good.
    h.inYield = false;
    throw;
  }
  h.inYield = false;
}

struct Entry {
  const char* name;
  void* function;
};

// Builds a table row from each entry of the function lists; the name is the identifier itself, so
// the two cannot drift apart. A function added to a list needs a definition above, or this table
// does not compile.
#define TH_ENTRY(ret, name, params, args) {#name, reinterpret_cast<void*>(&name)},
const Entry kEntries[] = {
    HOST_STARTUP_FUNCTIONS(TH_ENTRY) HOST_FUNCTIONS(TH_ENTRY)
    {"PluginObjectArrayInsertProc", reinterpret_cast<void*>(&PluginObjectArrayInsertProc)},
    {"REALGetPropValueInt", reinterpret_cast<void*>(&REALGetPropValueInt)},
    {"REALSetPropValueInt", reinterpret_cast<void*>(&REALSetPropValueInt)},
    {"RuntimeArrayDirectGetInsertProc", reinterpret_cast<void*>(&RuntimeArrayDirectGetInsertProc)},
};
#undef TH_ENTRY

// Names that a host answering only the older names lacks.
const char* const kNewerNames[] = {"REALGetPropValueInteger", "REALSetPropValueInteger", "PluginObjectArrayInsertProc"};

// Only the name is used here. The table is indexed by the same ids as calls, so its order has to
// match the FnId values.
#define TH_NAME(ret, name, params, args) #name,
#define TH_NAME_SHORT(name) #name,
const char* const kNames[kFnCount] = {HOST_STARTUP_FUNCTIONS(TH_NAME) HOST_FUNCTIONS(TH_NAME)
                                          TH_EXTRA_FUNCTIONS(TH_NAME_SHORT)};
#undef TH_NAME
#undef TH_NAME_SHORT

}  // namespace

// An id out of range gives an empty string and not null, so the result can go straight into a
// std::string.
const char* FunctionName(int id) { return id >= 0 && id < kFnCount ? kNames[id] : ""; }

int FunctionId(const std::string& name) {
  for (int i = 0; i < kFnCount; ++i)
    if (name == kNames[i]) return i;
  return -1;
}

// Each refusal is a plain null, as for a function the host does not have. Apart from a null name,
// which is an error, the checks run from the most specific setting to the table.
void* HOSTCALL Resolve(const char* name) {
  Host::Impl& h = ActiveImpl();
  if (!name) {
    h.Error("resolver: asked for a nil name");
    return nullptr;
  }
  // Counted before any check, so LookupCount also shows names that were refused.
  ++h.lookups[name];
  if (h.profile.missing.count(name)) return nullptr;
  // A profile without a version stands for a host that lacks this function altogether.
  if (!h.profile.version && std::strcmp(name, "REALGetRBVersion") == 0) return nullptr;
  if (h.profile.olderNamesOnly)
    for (const char* newer : kNewerNames)
      if (std::strcmp(name, newer) == 0) return nullptr;
  // Benchmark functions take precedence over the table, but only after the refusals above. A name
  // they do not cover falls through to the normal entries.
  if (h.profile.benchmark)
    if (void* f = bench_host::Function(name)) return f;
  for (const Entry& e : kEntries)
    if (std::strcmp(name, e.name) == 0) return e.function;
  return nullptr;
}

}  // namespace th
