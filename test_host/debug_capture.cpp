// Debug lines the module writes with OutputDebugStringA. On Windows that call raises
// DBG_PRINTEXCEPTION_C, which a vectored handler takes and continues; on linux32 the POSIX layer
// hands each line to a hook.
#include <atomic>
#include <cstring>

#include "host_internal.h"
#include "utf.h"
#include "win.h"

namespace th {

// Trailing NULs are cut because a reported length may include the terminator.
void Host::Impl::AddDebugLine(const char* text, size_t length) {
  while (length > 0 && text[length - 1] == 0) --length;
  std::lock_guard<std::mutex> lock(debugMutex);
  debugLines.emplace_back(text, length);
}

namespace {

// Atomic because the handler runs on whichever thread wrote the line, while hosts come and go on
// another.
std::atomic<Host::Impl*> gCapture{nullptr};

#if defined(_WIN32)
constexpr DWORD kPrint = 0x40010006;      // DBG_PRINTEXCEPTION_C
constexpr DWORD kPrintWide = 0x4001000A;  // DBG_PRINTEXCEPTION_WIDE_C

LONG CALLBACK OnDebugPrint(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD* r = info->ExceptionRecord;
  if ((r->ExceptionCode != kPrint && r->ExceptionCode != kPrintWide) || r->NumberParameters < 2)
    return EXCEPTION_CONTINUE_SEARCH;
  Host::Impl* h = gCapture.load();
  if (!h) return EXCEPTION_CONTINUE_SEARCH;
  // The first parameter is the length in characters, the second the address of the text.
  const size_t length = static_cast<size_t>(r->ExceptionInformation[0]);
  if (r->ExceptionCode == kPrint) {
    const char* text = reinterpret_cast<const char*>(r->ExceptionInformation[1]);
    if (text) h->AddDebugLine(text, strnlen(text, length));
  } else {
    const char16_t* text = reinterpret_cast<const char16_t*>(r->ExceptionInformation[1]);
    if (text) {
      std::u16string wide(text, text + length);
      // One UTF-16 unit takes at most three bytes in UTF-8, and one more byte leaves room for a
      // terminator: 2 units give 7 bytes.
      std::string narrow(wide.size() * 3 + 1, '\0');
      narrow.resize(Utf16ToUtf8(wide.c_str(), &narrow[0], narrow.size()));
      h->AddDebugLine(narrow.data(), narrow.size());
    }
  }
  return EXCEPTION_CONTINUE_EXECUTION;
}

void Install() {
  // The static makes the handler go in once per process, however many hosts are made; gCapture
  // then decides who receives the lines.
  static const bool installed = AddVectoredExceptionHandler(1, &OnDebugPrint) != nullptr;
  (void)installed;
}
#else
void OnDebugLine(const char* line, void* context) {
  static_cast<Host::Impl*>(context)->AddDebugLine(line, std::strlen(line));
}
#endif

}  // namespace

void StartDebugCapture(Host::Impl* impl) {
  gCapture = impl;
#if defined(_WIN32)
  Install();
#else
  posixwin::SetDebugHook(&OnDebugLine, impl);
#endif
}

void StopDebugCapture(Host::Impl* impl) {
  // A host that is no longer the receiver must not cut off the newer one that is.
  if (gCapture.load() != impl) return;
  gCapture = nullptr;
#if !defined(_WIN32)
  posixwin::SetDebugHook(nullptr, nullptr);
#endif
}

}  // namespace th
