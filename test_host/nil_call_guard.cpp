// A call through a null function pointer (an empty kit table entry) ends in a fault at address 0;
// on linux32 the guard turns it into an answer instead of the end of the test program.
#include "test_host.h"

#if !defined(_WIN32)
#include <pthread.h>
#include <csetjmp>
#include <csignal>
#include <ucontext.h>

namespace th {
namespace {

sigjmp_buf* gJump = nullptr;
pthread_t gGuarded;
struct sigaction gPrevious;

void OnFault(int signal, siginfo_t*, void* context) {
  auto* uc = static_cast<ucontext_t*>(context);
#if defined(__i386__)
  const uintptr_t pc = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_EIP]);
#else
  const uintptr_t pc = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#endif
  if (gJump && pc < 4096 && pthread_equal(pthread_self(), gGuarded)) siglongjmp(*gJump, 1);
  sigaction(signal, &gPrevious, nullptr);  // any other fault goes where it would have gone
}

}  // namespace

bool CallsThroughNil(const std::function<void()>& body) {
  sigjmp_buf jump;
  struct sigaction action = {};
  action.sa_sigaction = &OnFault;
  action.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  sigaction(SIGSEGV, &action, &gPrevious);
  bool faulted = true;
  if (sigsetjmp(jump, 1) == 0) {
    gGuarded = pthread_self();
    gJump = &jump;
    body();
    faulted = false;
  }
  gJump = nullptr;
  sigaction(SIGSEGV, &gPrevious, nullptr);
  return faulted;
}

}  // namespace th

#else

namespace th {
bool CallsThroughNil(const std::function<void()>& body) {
  body();
  return false;
}
}  // namespace th

#endif
