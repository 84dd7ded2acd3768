// XLCopyOptionsZQV: eleven Boolean switches over the object's own CopyOptions record. The class
// wraps no kit object and calls no kit function.
#include <new>

#include "class_records.h"
#include "copy_options.h"
#include "debug_log.h"
#include "host_exceptions.h"
#include "zeroed_buffer.h"

CopyOptions::CopyOptions()
    : copyPicture(1), copyMerge(1), copyNamedRanges(1), copyPrintArea(1), copyPrintRepeat(1), copyPrintFit(1),
      copyHorPageBreak(1), copyComments(1), copyFormat(1), copyRowHidden(1), copyColHidden(1) {
  if (DebugEnabled()) DebugLog("CopyOptions::CopyOptions");
}

CopyOptions* CopyOptionsOf(HostObject object) {
  return object ? InstanceOf<CopyOptionsData>(object, gCopyOptionsClass)->options : nullptr;
}

namespace {

// The record comes from the runtime's zeroed heap, which reports a refusal as nil instead of
// throwing. Host code may call the constructor again: the record it has is reused, every flag set.
void HOSTCALL Constructor(HostObject self) {
  CopyOptionsData* data = InstanceOf<CopyOptionsData>(self, gCopyOptionsClass);
  void* block = data->options ? data->options : NewZeroedBuffer(sizeof(CopyOptions));
  data->options = block ? new (block) CopyOptions : nullptr;
  if (!data->options) RaiseHostExceptionText("OutOfMemoryException", "Failed to allocate memory for options.");
}

void HOSTCALL Destructor(HostObject self) {
  CopyOptionsData* data = InstanceOf<CopyOptionsData>(self, gCopyOptionsClass);
  DisposeBuffer(data->options);  // CopyOptions holds bytes only: nothing to destroy
  data->options = nullptr;
}

// An object without its record (its allocation failed, or a subclass skipped the constructor)
// reads true, as the copy members take it, and ignores what is set.
template <uint8_t CopyOptions::*flag>
HostBoolean HOSTCALL Getter(HostObject self, uint32_t) {
  const CopyOptions* options = CopyOptionsOf(self);
  return options ? options->*flag : 1;
}
template <uint8_t CopyOptions::*flag>
void HOSTCALL Setter(HostObject self, uint32_t, HostBoolean value) {
  if (CopyOptions* options = CopyOptionsOf(self)) options->*flag = value ? 1 : 0;
}

template <uint8_t CopyOptions::*flag>
PropertyDefinition Flag(const char* name) {
  return Property(name, "Boolean", Fn(&Getter<flag>), Fn(&Setter<flag>));
}

// CopyPrintFit stands before CopyPrintRepeat here, unlike the fields.
PropertyDefinition gProperties[] = {
    Flag<&CopyOptions::copyPicture>("CopyPicture"),
    Flag<&CopyOptions::copyMerge>("CopyMerge"),
    Flag<&CopyOptions::copyNamedRanges>("CopyNamedRanges"),
    Flag<&CopyOptions::copyPrintArea>("CopyPrintArea"),
    Flag<&CopyOptions::copyPrintFit>("CopyPrintFit"),
    Flag<&CopyOptions::copyPrintRepeat>("CopyPrintRepeat"),
    Flag<&CopyOptions::copyHorPageBreak>("CopyHorPageBreak"),
    Flag<&CopyOptions::copyComments>("CopyComments"),
    Flag<&CopyOptions::copyFormat>("CopyFormat"),
    Flag<&CopyOptions::copyRowHidden>("CopyRowHidden"),
    Flag<&CopyOptions::copyColHidden>("CopyColHidden"),
};

MethodDefinition gMethods[] = {
    Method(Fn(&Constructor), "Constructor"),
};

}  // namespace

ClassDefinition gCopyOptionsClass =
    ClassRecord("XLCopyOptionsZQV", sizeof(CopyOptionsData), &Destructor, gProperties, gMethods);
