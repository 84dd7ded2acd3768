// Fixture of the runtime suites: a stand-in host with a fresh copy of the runtime probe, reloaded
// when a test needs another host profile, and the leak checks every test ends with.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "probe.h"
#include "test_host.h"
#include "win.h"

// Host profiles by the versions the runtime tells apart.
inline th::Profile HostOf(double version) {
  th::Profile p;
  p.version = version;
  return p;
}
inline th::Profile HostWithout(std::initializer_list<const char*> missing, double version = 2020.0) {
  th::Profile p = HostOf(version);
  for (const char* name : missing) p.missing.insert(name);
  return p;
}

class RuntimeTest : public ::testing::Test {
 protected:
  virtual th::Profile MakeProfile() { return th::Profile{}; }

  void SetUp() override {
#if !defined(_WIN32)
    posixwin::ClearFaults();
    blocksAtStart_ = posixwin::LiveGlobalBlocks();
#endif
    Load(MakeProfile());
  }

  void TearDown() override {
    ExpectClean();
    host_.reset();
  }

  // A new host with `profile` and a fresh copy of the probe; the previous host is checked first.
  void Load(th::Profile profile) {
    if (host_) {
      ExpectClean();
      host_.reset();
    }
    host_ = std::make_unique<th::Host>(std::move(profile));
    ASSERT_TRUE(host_->Load(ZQV_RUNTIME_PROBE_PATH)) << ZQV_RUNTIME_PROBE_PATH;
    auto entry = reinterpret_cast<const RuntimeProbe* (*)()>(host_->Symbol("ZqvRuntimeProbe"));
    ASSERT_NE(entry, nullptr);
    probe_ = entry();
    host_->TakeDebugLines();
    host_->ResetCounts();
  }

  // Nothing leaked, nothing misused; raised exceptions are dropped first.
  void ExpectClean() {
    EXPECT_EQ(host_->Errors(), std::vector<std::string>{});
    host_->TakeExceptions();
    EXPECT_EQ(host_->LiveObjects(), 0);
    EXPECT_EQ(host_->LiveStrings(), 0);
    EXPECT_EQ(host_->OpenStringData(), 0);
#if !defined(_WIN32)
    posixwin::ClearFaults();
    EXPECT_EQ(posixwin::LiveGlobalBlocks(), blocksAtStart_ + retainedBlocks_);
#endif
  }

  th::Host& host() { return *host_; }
  const RuntimeProbe& rt() const { return *probe_; }
  void Debugging(bool on) { probe_->DebuggingSetter(on ? 1 : 0); }
  std::vector<std::string> Lines() { return host_->TakeDebugLines(); }

  // Blocks the module keeps on purpose for the rest of the process.
  int retainedBlocks_ = 0;

 private:
  std::unique_ptr<th::Host> host_;
  const RuntimeProbe* probe_ = nullptr;
  int blocksAtStart_ = 0;
};

// Fault switches of the POSIX layer exist on linux32 only.
#if defined(_WIN32)
#define REQUIRE_FAULT_SWITCHES() GTEST_SKIP() << "fault switches are linux32 only"
#else
#define REQUIRE_FAULT_SWITCHES() (void)0
#endif

inline std::u16string U16(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }
