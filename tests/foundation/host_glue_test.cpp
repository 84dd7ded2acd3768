// The module's host function glue as a host sees it: older names answered in place of the current
// ones and cached, and a missing function asked for again at every call without harm.
#include "module_fixture.h"

namespace {

using GetInteger = int32_t(HOSTCALL*)(HostObject, const char*);
using SetInteger = void(HOSTCALL*)(HostObject, const char*, int32_t);
using Insert = void(HOSTCALL*)(HostObject, int32_t, HostObject);
using NewArray = HostObject(HOSTCALL*)();

class GlueTest : public ModuleTest {
 protected:
  std::string ModulePath() override { return ZQV_FOUNDATION_PROBE_PATH; }
  template <typename F>
  F Probe(const char* name) {
    auto f = reinterpret_cast<F>(host->Symbol(name));
    EXPECT_NE(f, nullptr) << name;
    return f;
  }
  // Three uses of each function that has an older name.
  void UseThrice() {
    th::Obj date = host->NewDate(2020, 5, 17);
    th::Obj array(Probe<NewArray>("ProbeNewArray")());
    for (int i = 0; i < 3; ++i) {
      Probe<SetInteger>("ProbeSetInteger")(date.get(), "Day", 20 + i);
      got.push_back(Probe<GetInteger>("ProbeGetInteger")(date.get(), "Day"));
      Probe<Insert>("ProbeInsert")(array.get(), i, date.get());
    }
    inserted = host->ArrayElements(array.get()).size();
  }
  std::vector<int32_t> got;
  size_t inserted = 0;
};

struct OlderName {
  const char* current;
  const char* older;
};
const OlderName kOlderNames[] = {
    {"REALGetPropValueInteger", "REALGetPropValueInt"},
    {"REALSetPropValueInteger", "REALSetPropValueInt"},
    {"PluginObjectArrayInsertProc", "RuntimeArrayDirectGetInsertProc"},
};

class OlderNamesTest : public GlueTest {
 protected:
  th::Profile MakeProfile() override {
    th::Profile p;
    p.olderNamesOnly = true;
    return p;
  }
};

TEST_F(OlderNamesTest, AreFoundOnceAndUsedForEveryCall) {
  host->ResetCounts();
  UseThrice();
  EXPECT_EQ(got, (std::vector<int32_t>{20, 21, 22}));
  EXPECT_EQ(inserted, 3u);
  for (const OlderName& n : kOlderNames) {
    EXPECT_EQ(host->LookupCount(n.current), 1) << n.current;
    EXPECT_EQ(host->LookupCount(n.older), 1) << n.older;
    EXPECT_EQ(host->CallCount(n.current), 0) << n.current;
    EXPECT_EQ(host->CallCount(n.older), 3) << n.older;
  }
  EXPECT_EQ(host->CallCount("ArrayInsert"), 3);  // the insert procedure is asked for anew each time
}

class MissingTest : public GlueTest {
 protected:
  th::Profile MakeProfile() override {
    th::Profile p;
    for (const OlderName& n : kOlderNames) p.missing.insert({n.current, n.older});
    return p;
  }
};

TEST_F(MissingTest, StaysMissingAndIsAskedForAtEveryCall) {
  host->ResetCounts();
  UseThrice();
  EXPECT_EQ(got, (std::vector<int32_t>{-1, -1, -1}));
  EXPECT_EQ(inserted, 0u);
  for (const OlderName& n : kOlderNames) {
    EXPECT_EQ(host->LookupCount(n.current), 3) << n.current;
    EXPECT_EQ(host->LookupCount(n.older), 3) << n.older;
  }
  EXPECT_EQ(host->PropertyWrites(), std::vector<std::string>{});
}

}  // namespace
