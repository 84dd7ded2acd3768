#include "libxl_table.h"

#include <type_traits>

#include "debug_log.h"
#include "host_api.h"
#include "module_loading.h"
#include "wrappers.h"

// The kit inside the module.
#define LIBXL_DECLARE(result, name, params) extern "C" result XLAPI name params;
LIBXL_FUNCTIONS(LIBXL_DECLARE)
#undef LIBXL_DECLARE

// The kit functions that return nothing, as the kit's own headers declare them, in table order.
// A result type given to one of them would have the module read a leftover register as its
// answer; a void given to another would drop a result that the kit does return. So the table is
// pinned to the declarations both ways: each name here is void there, and there is no other void.
#define LIBXL_VOID_FUNCTIONS(X) \
  X(xlBookColorUnpackW) X(xlBookSetActiveSheetW) X(xlBookSetDefaultFontW) X(xlBookSetRefR1C1W) X(xlBookSetRgbModeW) \
  X(xlBookReleaseW) X(xlFormatSetNumFormatW) X(xlFormatSetAlignHW) X(xlFormatSetAlignVW) X(xlFormatSetWrapW) \
  X(xlFormatSetIndentW) X(xlFormatSetShrinkToFitW) X(xlFormatSetBorderW) X(xlFormatSetBorderColorW) \
  X(xlFormatSetBorderLeftW) X(xlFormatSetBorderRightW) X(xlFormatSetBorderTopW) X(xlFormatSetBorderBottomW) \
  X(xlFormatSetBorderLeftColorW) X(xlFormatSetBorderRightColorW) X(xlFormatSetBorderTopColorW) \
  X(xlFormatSetBorderBottomColorW) X(xlFormatSetBorderDiagonalW) X(xlFormatSetBorderDiagonalStyleW) \
  X(xlFormatSetBorderDiagonalColorW) X(xlFormatSetFillPatternW) X(xlFormatSetPatternForegroundColorW) \
  X(xlFormatSetPatternBackgroundColorW) X(xlFormatSetLockedW) X(xlFormatSetHiddenW) X(xlSheetSetCellFormatW) \
  X(xlSheetWriteCommentW) X(xlSheetSetPictureW) X(xlSheetSetPicture2W) X(xlSheetSplitW) \
  X(xlSheetSetGroupSummaryBelowW) X(xlSheetSetGroupSummaryRightW) X(xlSheetSetDisplayGridlinesW) \
  X(xlSheetSetPrintGridlinesW) X(xlSheetSetZoomW) X(xlSheetSetPrintZoomW) X(xlSheetSetPrintFitW) \
  X(xlSheetSetLandscapeW) X(xlSheetSetPaperW) X(xlSheetSetHCenterW) X(xlSheetSetVCenterW) X(xlSheetSetMarginLeftW) \
  X(xlSheetSetMarginRightW) X(xlSheetSetMarginTopW) X(xlSheetSetMarginBottomW) X(xlSheetSetPrintRowColW) \
  X(xlSheetSetPrintRepeatRowsW) X(xlSheetSetPrintRepeatColsW) X(xlSheetSetPrintAreaW) X(xlSheetClearPrintRepeatsW) \
  X(xlSheetClearPrintAreaW) X(xlSheetSetNameW) X(xlSheetSetProtectW) X(xlSheetGetTopLeftViewW) \
  X(xlSheetSetTopLeftViewW) X(xlSheetAddrToRowColW) X(xlFontSetSizeW) X(xlFontSetItalicW) X(xlFontSetStrikeOutW) \
  X(xlFontSetColorW) X(xlFontSetBoldW) X(xlFontSetScriptW) X(xlFontSetUnderlineW) X(xlFontSetNameW) \
  X(xlSheetAddHyperlinkW) X(xlSheetSetAutoFitAreaW) X(xlSheetRemoveCommentW) X(xlSheetWriteErrorW) \
  X(xlSheetApplyFilterW) X(xlSheetRemoveFilterW) X(xlSheetSetProtectExW) X(xlSheetSetTabColorW) \
  X(xlSheetSetTabRgbColorW) X(xlAutoFilterSetRefW) X(xlFilterColumnAddFilterW) X(xlFilterColumnSetTop10W) \
  X(xlFilterColumnSetCustomFilterW) X(xlFilterColumnSetCustomFilterExW) X(xlFilterColumnClearW) \
  X(xlBookSetDate1904W) X(xlBookSetTemplateW) X(xlSheetSetRightToLeftW) X(xlSheetAddDataValidationW) \
  X(xlSheetAddDataValidationExW) X(xlSheetAddDataValidationDoubleW) X(xlSheetAddDataValidationDoubleExW) \
  X(xlSheetRemoveDataValidationsW)

namespace {

template <class Fn> struct FnResult;
template <class R, class... A> struct FnResult<R(XLAPI*)(A...)> { using type = R; };

#define LIBXL_PIN_VOID(name) \
  static_assert(std::is_void_v<FnResult<LibxlFn_##name>::type>, #name " returns nothing in the kit");
LIBXL_VOID_FUNCTIONS(LIBXL_PIN_VOID)
#undef LIBXL_PIN_VOID

// One enumerator per name: a name listed twice does not compile.
enum class VoidKit {
#define LIBXL_VOID_ENUM(name) name,
  LIBXL_VOID_FUNCTIONS(LIBXL_VOID_ENUM)
#undef LIBXL_VOID_ENUM
  Count
};
#define LIBXL_COUNT_VOID(result, name, params) +(std::is_void_v<result> ? 1 : 0)
static_assert((0 LIBXL_FUNCTIONS(LIBXL_COUNT_VOID)) == static_cast<int>(VoidKit::Count),
              "the void declarations of libxl_api.h and this table differ");
#undef LIBXL_COUNT_VOID

}  // namespace

LibxlFunctionTable gLibxl;

const char* const kLibxlFunctionNames[static_cast<int>(Kit::Count)] = {
#define LIBXL_NAME(result, name, params) #name,
    LIBXL_FUNCTIONS(LIBXL_NAME)
#undef LIBXL_NAME
};

namespace {

HMODULE gModule = nullptr;
HostString gLoadErrorText = nullptr;  // nothing ever stores a String here

// Rebinding while any object holds a kit handle (a book, or a sheet, format or font of the old
// kit), or a book is worked on, would hand one kit's handles to another kit's functions.
bool RebindingAllowed() { return !AnyObjectHoldsKitHandle() && !AnyBookBusy(); }

HostBoolean Rebind(HMODULE module) {
  gModule = module;
  if (!module) return false;
  ClearLibxlFunctionTable();
  BindLibxlModule();
  return KitEntry<Kit::xlBookReleaseW>() != nullptr;
}

template <class Load, class Arg>
HostBoolean LoadLibraryMember(const char* label, Load load, Arg arg) {
  if (DebugEnabled()) DebugLog(label);
  if (gLoadErrorText) {
    REALUnlockString(gLoadErrorText);
    gLoadErrorText = nullptr;
  }
  if (!RebindingAllowed()) return false;
  return Rebind(load(arg));
}

}  // namespace

HMODULE LibxlModuleHandle() { return gModule; }

void BindLinkedLibxl() {
#define LIBXL_BIND(result, name, params) \
  gLibxl.entry[static_cast<int>(Kit::name)] = reinterpret_cast<void*>(&name);
  LIBXL_FUNCTIONS(LIBXL_BIND)
#undef LIBXL_BIND
}

void ClearLibxlFunctionTable() {
  for (void*& e : gLibxl.entry) e = nullptr;
}

void BindLibxlModule() {
  for (int i = 0; i < static_cast<int>(Kit::Count); ++i) {
    void* entry = reinterpret_cast<void*>(GetProcAddress(gModule, kLibxlFunctionNames[i]));
    gLibxl.entry[i] = entry;
    if (DebugEnabled()) DebugLogPointer(kLibxlFunctionNames[i], entry);
  }
}

HostBoolean HOSTCALL LoadLibraryFromPathMember(HostString path) {
  return LoadLibraryMember("rbLoadLibraryS", LoadLibraryFromPath, path);
}

HostBoolean HOSTCALL LoadLibraryFromFolderItemMember(HostObject file) {
  return LoadLibraryMember("rbLoadLibraryF", LoadLibraryFromFolderItem, file);
}

HostString HOSTCALL LoadErrorMember() {
  if (gLoadErrorText) REALLockString(gLoadErrorText);
  return gLoadErrorText;
}
