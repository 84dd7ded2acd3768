// Start-up: the API level chosen from the host version and reported to the host, the layout the
// classes are registered in, and hosts that lack the start-up functions or give no resolver.
#include <cmath>
#include <limits>

#include "module_fixture.h"

namespace {

struct LevelCase {
  const char* name;
  std::optional<double> version;
  int32_t level;
};

const LevelCase kLevels[] = {
    {"v2013_04", 2013.04, 13}, {"v2013_039", 2013.039, 12}, {"v2013_03", 2013.03, 12},
    {"v2013_0", 2013.0, 11},   {"v2012_5", 2012.5, 10},     {"v2012_0", 2012.0, 10},
    {"v2011_9", 2011.9, 9},    {"v0_0", 0.0, 9},            {"NaN", std::numeric_limits<double>::quiet_NaN(), 9},
    {"noVersion", std::nullopt, 9},
};

// Against the module and against the probe, whose one class shows the registered version now.
struct LevelTarget {
  const char* name;
  const char* path;
};
const LevelTarget kTargets[] = {{"module", ZQV_MODULE_PATH}, {"probe", ZQV_FOUNDATION_PROBE_PATH}};

class ApiLevelTest : public ModuleTest, public ::testing::WithParamInterface<std::tuple<LevelTarget, LevelCase>> {
 protected:
  th::Profile MakeProfile() override {
    th::Profile p;
    p.version = std::get<1>(GetParam()).version;
    return p;
  }
  std::string ModulePath() override { return std::get<0>(GetParam()).path; }
};

TEST_P(ApiLevelTest, ReportsTheLevelAndRegistersInItsLayout) {
  const int32_t level = std::get<1>(GetParam()).level;
  EXPECT_EQ(host->ReportedApiLevel(), level);
  EXPECT_EQ(host->CallCount("RegisterPluginVersion"), 1);
  for (const th::RegisteredClass& c : host->Classes()) {
    EXPECT_EQ(c.version, static_cast<uint32_t>(level)) << c.name;
    EXPECT_EQ(c.olderLayout, level < 10) << c.name;
    EXPECT_EQ(c.faults, std::vector<std::string>{}) << c.name;
  }
  if (std::string(std::get<0>(GetParam()).name) == "probe") {
    ASSERT_NE(host->Class("FoundationProbeZQV"), nullptr);
    // Calls work in either layout.
    th::Obj o = host->New("FoundationProbeZQV");
    EXPECT_EQ(host->Call(o.get(), "Sum", {2, 3}).Int(), 5);
  }
}

INSTANTIATE_TEST_SUITE_P(Versions, ApiLevelTest, ::testing::Combine(::testing::ValuesIn(kTargets), ::testing::ValuesIn(kLevels)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

using ProbeRan = int(HOSTCALL*)();

// Hosts that lack a start-up function: start-up goes on into the registration entry.
struct LackCase {
  const char* name;
  const char* missing;
  std::optional<int32_t> reported;
  uint32_t classVersion;
};
const LackCase kLacks[] = {
    {"noRegisterPluginVersion", "RegisterPluginVersion", std::nullopt, 13},
    {"noREALGetRBVersion", "REALGetRBVersion", 9, 9},
};

class LackingHostTest : public ModuleTest, public ::testing::WithParamInterface<LackCase> {
 protected:
  th::Profile MakeProfile() override {
    th::Profile p;
    p.missing.insert(GetParam().missing);
    return p;
  }
  std::string ModulePath() override { return ZQV_FOUNDATION_PROBE_PATH; }
};

TEST_P(LackingHostTest, StartUpGoesOn) {
  EXPECT_EQ(host->ReportedApiLevel(), GetParam().reported);
  EXPECT_EQ(host->LookupCount(GetParam().missing), 1);
  EXPECT_EQ(host->CallCount(GetParam().missing), 0);
  auto ran = reinterpret_cast<ProbeRan>(host->Symbol("ProbeRegistrationRan"));
  ASSERT_NE(ran, nullptr);
  EXPECT_EQ(ran(), 1);
  const th::RegisteredClass* c = host->Class("FoundationProbeZQV");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->version, GetParam().classVersion);
}

INSTANTIATE_TEST_SUITE_P(Hosts, LackingHostTest, ::testing::ValuesIn(kLacks),
                         [](const auto& info) { return std::string(info.param.name); });

// A nil resolver: nothing registered and not one host call, the module and the probe alike.
TEST(NilResolver, RegistersNothingAndCallsNoHostFunction) {
  for (const char* path : {ZQV_MODULE_PATH, ZQV_FOUNDATION_PROBE_PATH}) {
    th::Host host;
    ASSERT_TRUE(host.Load(path, false)) << path;
    EXPECT_EQ(host.TotalHostCalls(), 0) << path;
    EXPECT_TRUE(host.Classes().empty()) << path;
    EXPECT_EQ(host.ReportedApiLevel(), std::nullopt) << path;
    EXPECT_TRUE(host.TakeDebugLines().empty()) << path;
  }
}

}  // namespace
