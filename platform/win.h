// The Windows calls the module makes. On Windows they are the system's own; on linux32 they are our
// POSIX implementation (posix_win.cpp), which also lets tests see debug lines and make calls fail.
#pragma once
#if defined(_WIN32)
#include <windows.h>
#else
#include <cstddef>
#include <cstdint>

#define WINAPI
using BOOL = int;
using DWORD = uint32_t;
using UINT = unsigned int;
using SIZE_T = size_t;
using LPVOID = void*;
using HANDLE = void*;
using HMODULE = void*;
using HGLOBAL = void*;
using LPCSTR = const char*;
using LPCWSTR = const char16_t*;
using FARPROC = void (*)(void);
using LPDWORD = DWORD*;
using LPTHREAD_START_ROUTINE = DWORD(WINAPI*)(LPVOID);
struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

#define GMEM_FIXED 0x0000
#define GMEM_ZEROINIT 0x0040
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0u
#define WAIT_FAILED 0xFFFFFFFFu

#define POSIXWIN_API __attribute__((visibility("default")))

extern "C" {
POSIXWIN_API HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                                 LPVOID parameter, DWORD flags, LPDWORD threadId);
POSIXWIN_API HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name);
POSIXWIN_API DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
POSIXWIN_API BOOL ReleaseMutex(HANDLE mutex);
POSIXWIN_API BOOL CloseHandle(HANDLE handle);
POSIXWIN_API void Sleep(DWORD milliseconds);
POSIXWIN_API HMODULE LoadLibraryW(LPCWSTR path);
POSIXWIN_API FARPROC GetProcAddress(HMODULE module, LPCSTR name);
POSIXWIN_API HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
POSIXWIN_API HGLOBAL GlobalFree(HGLOBAL block);
POSIXWIN_API void OutputDebugStringA(LPCSTR text);
}

// Test controls of the POSIX layer. One shared library holds them, so every loaded copy of the
// module and the test itself see the same switches.
namespace posixwin {
using DebugHook = void (*)(const char* line, void* context);
POSIXWIN_API void SetDebugHook(DebugHook hook, void* context);

enum class Call { GlobalAlloc, CreateThread, CreateMutexW };
// Let the next `succeed` calls through, then fail `fail` calls (-1: all later ones).
POSIXWIN_API void FailCalls(Call call, int succeed, int fail);
POSIXWIN_API void HideProcAddress(const char* name);  // GetProcAddress finds nothing by this name
POSIXWIN_API void ClearFaults();
POSIXWIN_API int LiveGlobalBlocks();  // GlobalAlloc blocks not yet freed
}  // namespace posixwin
#endif
