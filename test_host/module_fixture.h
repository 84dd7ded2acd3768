// The fixture of every suite that drives the module: a Host with the test's profile and a fresh
// copy of the module loaded into it; at the end, nothing misused and nothing leaked.
//
// A suite picks its host by overriding MakeProfile() (and ModulePath() for another module file);
// a parameterised suite returns a profile from GetParam(). A test may also change
// host->profile() while it runs: the resolver reads it at every lookup and each host function at
// every call (a function the module has already found stays found).
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "test_host.h"
#if !defined(_WIN32)
#include "win.h"
#endif

class ModuleTest : public ::testing::Test {
 protected:
  virtual th::Profile MakeProfile() { return {}; }
  virtual std::string ModulePath() { return ZQV_MODULE_PATH; }
  // Kit books alive in a kit the test can count (a stand-in kit DLL); -1 where none can be counted.
  // A test ends with as many as it began with.
  virtual int KitBooksAlive() { return -1; }

  void SetUp() override {
#if !defined(_WIN32)
    posixwin::ClearFaults();
#endif
    host = std::make_unique<th::Host>(MakeProfile());
    ASSERT_TRUE(host->Load(ModulePath())) << ModulePath();
#if !defined(_WIN32)
    // After start-up: blocks that registration keeps for the life of the process are not leaks.
    globalBlocksAtSetUp_ = posixwin::LiveGlobalBlocks();
#endif
    kitBooksAtSetUp_ = KitBooksAlive();
  }

  void TearDown() override {
    if (!host) return;
    for (const std::string& e : host->Errors()) ADD_FAILURE() << "host error: " << e;
    host->TakeExceptions();
    EXPECT_EQ(host->LiveObjects(), 0) << "objects leaked";
    EXPECT_EQ(host->LiveStrings(), 0) << "Strings leaked";
    EXPECT_EQ(host->OpenStringData(), 0) << "PluginGetStringData records not given back";
    if (kitBooksAtSetUp_ >= 0) {
      EXPECT_EQ(KitBooksAlive(), kitBooksAtSetUp_) << "kit books left alive";
    }
#if !defined(_WIN32)
    posixwin::ClearFaults();
    EXPECT_EQ(posixwin::LiveGlobalBlocks(), globalBlocksAtSetUp_) << "GlobalAlloc blocks leaked";
#endif
    host.reset();
  }

  std::unique_ptr<th::Host> host;

 private:
  int globalBlocksAtSetUp_ = 0;
  int kitBooksAtSetUp_ = -1;
};
