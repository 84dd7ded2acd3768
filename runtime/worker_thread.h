// Runs one piece of work on a new thread while the host thread keeps yielding to the host.
#pragma once
#include <atomic>
#include <cstdint>

#include "win.h"

using WorkFunction = void (*)(void* param);

// Shared by the host thread and the worker for one run; lives on the host thread's stack.
struct WorkerThreadState {
  HANDLE thread = nullptr;
  HANDLE mutex = nullptr;       // null when making it failed: the run goes on unlocked
  std::atomic<uint8_t> done{0};  // the worker's last access to this record
  void* param = nullptr;
  WorkFunction work = nullptr;  // may be null
  WorkFunction idle = nullptr;  // called on the host thread while it waits; may be null
};

// True when a thread was made and the work has finished; false when no thread could be made (the
// work did not run). Returns only after the worker has set `done`.
bool RunOnWorkerThread(void* param, void (*work)(void*), void (*idle)(void*));

DWORD WINAPI WorkerThreadMain(LPVOID state);
void WaitForWorker(WorkerThreadState* state);

void ThreadSleep(DWORD milliseconds);
void LockMutex(HANDLE mutex);
void UnlockMutex(HANDLE mutex);
void CreateUnownedMutex(HANDLE* mutex);
void CloseHandleAndClear(HANDLE* handle);
