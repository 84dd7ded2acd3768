// The worker-thread runner: the work runs on its own thread while the host thread yields, the
// yields around the poll loop, and the failures of thread and mutex creation.
#include <atomic>
#include <thread>

#include "runtime_fixture.h"

namespace {

struct WorkRun {
  std::atomic<int> works{0};
  std::atomic<int> idles{0};
  std::thread::id workThread;
  std::atomic<bool> release{true};  // the work waits for this
};

void Work(void* param) {
  auto* run = static_cast<WorkRun*>(param);
  while (!run->release.load()) std::this_thread::yield();
  run->workThread = std::this_thread::get_id();
  ++run->works;
}
void Idle(void* param) { ++static_cast<WorkRun*>(param)->idles; }

class WorkerThreadTest : public RuntimeTest {};

TEST_F(WorkerThreadTest, WorkRunsOnItsOwnThreadWhileTheHostYields) {
  WorkRun run;
  run.release = false;
  th::Profile p;
  // Let the work finish only after the host thread has been through the loop a few times.
  p.onYield = [&run, this] {
    if (host().YieldCount() >= 5) run.release = true;
  };
  Load(p);
  EXPECT_TRUE(rt().RunOnWorkerThread(&run, Work, Idle));
  EXPECT_EQ(run.works.load(), 1);
  EXPECT_NE(run.workThread, std::this_thread::get_id());
  EXPECT_GE(host().YieldCount(), 6);
  EXPECT_EQ(host().YieldCount(), run.idles.load() + 1) << "one yield before the first poll";
}

TEST_F(WorkerThreadTest, NullWorkOrIdle) {
  WorkRun run;
  EXPECT_TRUE(rt().RunOnWorkerThread(&run, nullptr, Idle));
  EXPECT_EQ(run.works.load(), 0);
  EXPECT_GE(run.idles.load(), 1);
  host().ResetCounts();
  EXPECT_TRUE(rt().RunOnWorkerThread(&run, Work, nullptr));
  EXPECT_EQ(run.works.load(), 1);
  EXPECT_GE(host().YieldCount(), 2);
}

TEST_F(WorkerThreadTest, YieldsOnceBeforeTheFirstPollAndOnceAfterTheLoop) {
  WorkRun run;
  WorkerThreadState state;
  state.param = &run;
  state.idle = Idle;
  state.done = 1;  // the work has already finished
  rt().WaitForWorker(&state);
  EXPECT_EQ(host().YieldCount(), 2);
  EXPECT_EQ(run.idles.load(), 1);
}

TEST_F(WorkerThreadTest, EachPollThatFindsTheWorkBusyYieldsAndIdles) {
  WorkRun run;
  WorkerThreadState state;
  th::Profile p;
  p.onYield = [&state, this] {
    if (host().YieldCount() == 3) state.done = 1;
  };
  Load(p);
  state.param = &run;
  state.idle = Idle;
  rt().WaitForWorker(&state);
  // Yield 1 before the first poll; polls 1 and 2 find it busy (yields 2 and 3, idles 1 and 2);
  // poll 3 finds it done; then yield 4 and idle 3.
  EXPECT_EQ(host().YieldCount(), 4);
  EXPECT_EQ(run.idles.load(), 3);
}

TEST_F(WorkerThreadTest, WorkerRunsTheWorkThenSetsDone) {
  WorkRun run;
  WorkerThreadState state;
  state.param = &run;
  state.work = Work;
  EXPECT_EQ(rt().WorkerThreadMain(&state), 0u);
  EXPECT_EQ(run.works.load(), 1);
  EXPECT_EQ(state.done.load(), 1);
  EXPECT_EQ(host().YieldCount(), 0) << "the worker calls no host function";
}

TEST_F(WorkerThreadTest, NoThreadMeansNoWork) {
  REQUIRE_FAULT_SWITCHES();
#if !defined(_WIN32)
  WorkRun run;
  posixwin::FailCalls(posixwin::Call::CreateThread, 0, 1);
  EXPECT_FALSE(rt().RunOnWorkerThread(&run, Work, Idle));
  EXPECT_EQ(run.works.load(), 0);
  EXPECT_EQ(run.idles.load(), 0);
  EXPECT_EQ(host().YieldCount(), 0);
#endif
}

TEST_F(WorkerThreadTest, RunWithoutMutexCompletes) {
  REQUIRE_FAULT_SWITCHES();
#if !defined(_WIN32)
  for (int i = 0; i < 20; ++i) {  // the worker must not touch the finished call's stack
    WorkRun run;
    posixwin::FailCalls(posixwin::Call::CreateMutexW, 0, 1);
    EXPECT_TRUE(rt().RunOnWorkerThread(&run, Work, Idle));
    EXPECT_EQ(run.works.load(), 1);
  }
#endif
}

// The wait loop pauses on the worker's thread handle, so the handle must time out while the thread
// runs and be signalled, at once and from then on, once it has ended.
DWORD WINAPI RunUntilReleased(LPVOID param) {
  auto* release = static_cast<std::atomic<bool>*>(param);
  while (!release->load()) std::this_thread::yield();
  return 0;
}

TEST(WorkerThreadHandle, TimesOutWhileTheThreadRunsAndIsSignalledOnceItEnds) {
  constexpr DWORD kTimedOut = 0x102;  // WAIT_TIMEOUT
  std::atomic<bool> release{false};
  HANDLE thread = CreateThread(nullptr, 0, RunUntilReleased, &release, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(WaitForSingleObject(thread, 1), kTimedOut);
  release = true;
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(thread, 1), WAIT_OBJECT_0);
  CloseHandle(thread);
}

}  // namespace
