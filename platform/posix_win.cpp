// POSIX implementation of the Windows calls used by the module (linux32 flavour only).
#include "win.h"

#include "utf.h"

#include <dlfcn.h>
#include <pthread.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <string>

namespace {

// Every handle points at an Object, and this tag tells the handle functions which derived type to
// cast to before they touch anything else.
enum class Kind : uint32_t { Thread = 0x54485244, Mutex = 0x4D555458 };

struct Object {
  Kind kind;
};
// Shared by the thread and its handle; whichever is done last frees it. The handle is signalled
// once the start routine has returned, as a Windows thread handle is when the thread ends.
struct Thread : Object {
  // Written by pthread_create and read again when the handle is closed, to detach the thread.
  pthread_t id;
  LPTHREAD_START_ROUTINE start;
  LPVOID parameter;
  // Starts at 2, one hold for the running thread and one for the open handle.
  std::atomic<int> holders{2};
  std::mutex endMutex;
  std::condition_variable endSignal;
  // Guarded by endMutex, which the waiters' condition needs.
  bool ended = false;
};
constexpr DWORD kWaitTimeout = 0x102;  // WAIT_TIMEOUT

// fetch_sub returns the count before the drop: the first caller sees 2 and leaves the object
// alone, the second sees 1 and deletes it. After this call the caller must not touch t.
void DropThread(Thread* t) {
  if (t->holders.fetch_sub(1) == 1) delete t;
}
struct Mutex : Object {
  pthread_mutex_t mutex;
};

// Guards the debug hook with its context, the fault rules and the hidden name.
std::mutex gControl;
posixwin::DebugHook gHook = nullptr;
void* gHookContext = nullptr;
std::atomic<int> gLiveBlocks{0};

// succeed is used up first, then fail; a negative fail never runs down.
struct Fault {
  int succeed = 0;
  int fail = 0;
};
// Indexed by the value of posixwin::Call, so a new enumerator there needs a larger array here.
Fault gFaults[3];
std::string gHiddenProc;  // a name GetProcAddress does not find

std::atomic<bool> gFaultsArmed{false};  // lets the calls skip the lock while no test arms a fault

// Each call uses up one step of its rule. After FailCalls(call, 2, 1) the first two calls pass,
// the third fails and the fourth passes again.
bool ShouldFail(posixwin::Call call) {
  if (!gFaultsArmed.load(std::memory_order_acquire)) return false;
  std::lock_guard<std::mutex> lock(gControl);
  Fault& f = gFaults[static_cast<int>(call)];
  if (f.succeed > 0) {
    --f.succeed;
    return false;
  }
  if (f.fail == 0) return false;
  if (f.fail > 0) --f.fail;
  return true;
}

void* ThreadMain(void* arg) {
  auto* t = static_cast<Thread*>(arg);
  t->start(t->parameter);
  {
    // The flag changes under the lock so that a waiter cannot test it, miss the signal and then
    // sleep on.
    std::lock_guard<std::mutex> lock(t->endMutex);
    t->ended = true;
  }
  // Still valid after the unlock, because the thread gives up its own hold only on the next line.
  t->endSignal.notify_all();
  DropThread(t);
  return nullptr;
}

// Text from the UTF-16 path, as UTF-8 for the file system.
std::string Utf8FromWide(const char16_t* w) {
  size_t units = 0;
  while (w[units]) ++units;
  // Three bytes per unit is the upper bound: a single unit gives at most 3 bytes and a surrogate
  // pair gives 4 for two units. The extra byte is for the NUL.
  std::string out(units * 3 + 1, '\0');
  out.resize(Utf16ToUtf8(w, &out[0], out.size()));
  return out;
}

}  // namespace

extern "C" {

// The security attributes and the creation flags are ignored, so the thread starts at once
// whatever flags are passed.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD,
                    LPDWORD threadId) {
  if (ShouldFail(posixwin::Call::CreateThread) || !start) return nullptr;
  auto* t = new (std::nothrow) Thread{};
  if (!t) return nullptr;
  t->kind = Kind::Thread;
  t->start = start;
  t->parameter = parameter;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  if (stackSize) pthread_attr_setstacksize(&attr, stackSize);
  int rc = pthread_create(&t->id, &attr, ThreadMain, t);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    // No thread was started, so nobody else holds the object and it is deleted without counting
    // down.
    delete t;
    return nullptr;
  }
  if (threadId) *threadId = static_cast<DWORD>(reinterpret_cast<uintptr_t>(t));
  return t;
}

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR) {
  if (ShouldFail(posixwin::Call::CreateMutexW)) return nullptr;
  auto* m = new (std::nothrow) Mutex{};
  if (!m) return nullptr;
  m->kind = Kind::Mutex;
  pthread_mutex_init(&m->mutex, nullptr);
  // The creating thread then owns the mutex on return and has to call ReleaseMutex before others
  // get in.
  if (initialOwner) pthread_mutex_lock(&m->mutex);
  return m;
}

// A mutex is waited for without a time-out; a thread until it ends or the time-out passes.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  auto* o = static_cast<Object*>(handle);
  if (!o) return WAIT_FAILED;
  if (o->kind == Kind::Mutex) return pthread_mutex_lock(&static_cast<Mutex*>(o)->mutex) == 0 ? WAIT_OBJECT_0 : WAIT_FAILED;
  if (o->kind == Kind::Thread) {
    auto* t = static_cast<Thread*>(o);
    std::unique_lock<std::mutex> lock(t->endMutex);
    auto ended = [t] { return t->ended; };
    if (milliseconds == INFINITE) t->endSignal.wait(lock, ended);
    else t->endSignal.wait_for(lock, std::chrono::milliseconds(milliseconds), ended);
    // The flag is read again under the lock, so a thread that ended just as the time ran out
    // counts as ended. A time-out of 0 only polls.
    return t->ended ? WAIT_OBJECT_0 : kWaitTimeout;
  }
  return WAIT_FAILED;
}

BOOL ReleaseMutex(HANDLE mutex) {
  auto* o = static_cast<Object*>(mutex);
  if (!o || o->kind != Kind::Mutex) return 0;
  return pthread_mutex_unlock(&static_cast<Mutex*>(o)->mutex) == 0;
}

BOOL CloseHandle(HANDLE handle) {
  auto* o = static_cast<Object*>(handle);
  if (!o) return 0;
  if (o->kind == Kind::Thread) {
    // Windows lets the thread run on after its handle is closed; so do we.
    auto* t = static_cast<Thread*>(o);
    // Detaching lets the system reclaim the thread without a join. It comes before DropThread,
    // which may delete t and its id.
    pthread_detach(t->id);
    DropThread(t);
    return 1;
  }
  if (o->kind == Kind::Mutex) {
    pthread_mutex_destroy(&static_cast<Mutex*>(o)->mutex);
    delete static_cast<Mutex*>(o);
    return 1;
  }
  return 0;
}

void Sleep(DWORD milliseconds) {
  // Split because the nanosecond part must stay below one second: 1500 ms becomes 1 s and
  // 500000000 ns.
  timespec ts{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  nanosleep(&ts, nullptr);
}

HMODULE LoadLibraryW(LPCWSTR path) {
  if (!path) return nullptr;
  std::string p = Utf8FromWide(path);
  if (p.empty()) return nullptr;
  // RTLD_NOW makes an unresolved symbol fail here and not at a later call; RTLD_LOCAL keeps the
  // library's symbols from serving libraries loaded afterwards.
  return dlopen(p.c_str(), RTLD_NOW | RTLD_LOCAL);
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  if (!module || !name) return nullptr;
  if (gFaultsArmed.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> lock(gControl);
    if (gHiddenProc == name) return nullptr;
  }
  return reinterpret_cast<FARPROC>(dlsym(module, name));
}

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  if (ShouldFail(posixwin::Call::GlobalAlloc)) return nullptr;
  // A request for 0 bytes becomes 1, since malloc(0) may return null and callers would take that
  // for a failure.
  void* p = (flags & GMEM_ZEROINIT) ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
  if (p) ++gLiveBlocks;
  return p;
}

HGLOBAL GlobalFree(HGLOBAL block) {
  if (block) {
    std::free(block);
    --gLiveBlocks;
  }
  return nullptr;
}

void OutputDebugStringA(LPCSTR text) {
  posixwin::DebugHook hook;
  void* context;
  {
    // The hook is copied under the lock and called outside it, so a hook may itself call
    // SetDebugHook or FailCalls without a deadlock.
    std::lock_guard<std::mutex> lock(gControl);
    hook = gHook;
    context = gHookContext;
  }
  if (hook) hook(text ? text : "", context);
}

}  // extern "C"

namespace posixwin {

void SetDebugHook(DebugHook hook, void* context) {
  std::lock_guard<std::mutex> lock(gControl);
  gHook = hook;
  gHookContext = context;
}

// Replaces what is left of the earlier rule for this call; the rules for the other calls stay.
void FailCalls(Call call, int succeed, int fail) {
  std::lock_guard<std::mutex> lock(gControl);
  gFaults[static_cast<int>(call)] = Fault{succeed, fail};
  gFaultsArmed.store(true, std::memory_order_release);
}

void HideProcAddress(const char* name) {
  std::lock_guard<std::mutex> lock(gControl);
  gHiddenProc = name ? name : "";
  gFaultsArmed.store(true, std::memory_order_release);
}

// Ends the fault rules and the hidden name together; the debug hook and the block count stay as
// they are.
void ClearFaults() {
  std::lock_guard<std::mutex> lock(gControl);
  for (Fault& f : gFaults) f = Fault{};
  gHiddenProc.clear();
  gFaultsArmed.store(false, std::memory_order_release);
}

int LiveGlobalBlocks() { return gLiveBlocks.load(); }

}  // namespace posixwin
