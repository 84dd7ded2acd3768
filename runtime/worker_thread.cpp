#include "worker_thread.h"

#include "host_api.h"

namespace {
constexpr SIZE_T kWorkerStack = 0x200000;

// One pause of the wait loop: at most `milliseconds`, ended early when the worker thread ends (it
// ends right after setting `done`). A Sleep would last up to a whole timer tick on Windows.
void PauseForWorker(const WorkerThreadState* state, DWORD milliseconds) {
  if (state->thread) WaitForSingleObject(state->thread, milliseconds);
  else ThreadSleep(milliseconds);
}
}  // namespace

void ThreadSleep(DWORD milliseconds) { Sleep(milliseconds); }

void LockMutex(HANDLE mutex) {
  if (mutex) WaitForSingleObject(mutex, INFINITE);
}

void UnlockMutex(HANDLE mutex) {
  if (mutex) ReleaseMutex(mutex);
}

void CreateUnownedMutex(HANDLE* mutex) { *mutex = CreateMutexW(nullptr, 0, nullptr); }

void CloseHandleAndClear(HANDLE* handle) {
  if (*handle) CloseHandle(*handle);
  *handle = nullptr;
}

DWORD WINAPI WorkerThreadMain(LPVOID parameter) {
  auto* state = static_cast<WorkerThreadState*>(parameter);
  // Once `done` is set the host thread may return and its stack, with the state, is gone: take
  // everything needed into locals first, and make `done` the last access.
  void* const param = state->param;
  const WorkFunction work = state->work;
  const HANDLE mutex = state->mutex;
  if (work) work(param);
  LockMutex(mutex);
  state->done.store(1, std::memory_order_release);
  UnlockMutex(mutex);
  return 0;
}

void WaitForWorker(WorkerThreadState* state) {
  REALYieldToRB();
  for (;;) {
    LockMutex(state->mutex);
    const bool done = state->done.load(std::memory_order_acquire) == 1;
    UnlockMutex(state->mutex);
    if (done) break;
    REALYieldToRB();
    PauseForWorker(state, 1);
    if (state->idle) state->idle(state->param);
  }
  REALYieldToRB();
  if (state->idle) state->idle(state->param);
}

bool RunOnWorkerThread(void* param, void (*work)(void*), void (*idle)(void*)) {
  WorkerThreadState state;
  state.param = param;
  state.work = work;
  state.idle = idle;
  CreateUnownedMutex(&state.mutex);

  SECURITY_ATTRIBUTES attributes{};
  attributes.nLength = sizeof attributes;
  attributes.lpSecurityDescriptor = nullptr;
  attributes.bInheritHandle = 0;
  DWORD threadId = 0;
  HANDLE thread = CreateThread(&attributes, kWorkerStack, WorkerThreadMain, &state, 0, &threadId);
  if (!thread) {
    CloseHandleAndClear(&state.mutex);
    return false;
  }
  state.thread = thread;
  WaitForWorker(&state);
  CloseHandleAndClear(&state.mutex);
  // The worker has set `done` and touches the state no more; it ends on its own.
  CloseHandle(state.thread);
  return true;
}
