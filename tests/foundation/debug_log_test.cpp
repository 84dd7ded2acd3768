// The debug log as the host receives it: one line per call, cut to 4095 characters, "(null)" for
// a nil text, 64-bit and double formats of the C runtime.
#include <functional>

#include "module_fixture.h"

namespace {

using Log = void(HOSTCALL*)(const char*);
using LogText = void(HOSTCALL*)(const char*, const char*);
using LogInt64 = void(HOSTCALL*)(const char*, int64_t);
using LogDouble = void(HOSTCALL*)(const char*, double);

class DebugLogTest : public ModuleTest {
 protected:
  std::string ModulePath() override { return ZQV_FOUNDATION_PROBE_PATH; }
  template <typename F>
  F Probe(const char* name) {
    return reinterpret_cast<F>(host->Symbol(name));
  }
};

TEST_F(DebugLogTest, WritesEachLineAsFormatted) {
  const std::string longText(5000 - 11, 'x');  // 5000 characters with the prefix
  struct Case {
    const char* name;
    std::function<void()> write;
    std::string line;
  };
  const Case cases[] = {
      {"long line", [&] { Probe<Log>("ProbeLog")(longText.c_str()); }, ("ZQV Debug: " + longText).substr(0, 4095)},
      {"nil text", [&] { Probe<LogText>("ProbeLogText")("label", nullptr); }, "ZQV Debug: label (null)"},
      {"nil label", [&] { Probe<LogText>("ProbeLogText")(nullptr, "t"); }, "ZQV Debug: (null) t"},
      {"int64", [&] { Probe<LogInt64>("ProbeLogInt64")("big", -1234567890123LL); }, "ZQV Debug: big -1234567890123"},
      {"double", [&] { Probe<LogDouble>("ProbeLogDouble")("half", 1.5); }, "ZQV Debug: half 1.500000"},
  };
  host->TakeDebugLines();
  for (const Case& c : cases) {
    c.write();
    EXPECT_EQ(host->TakeDebugLines(), std::vector<std::string>{c.line}) << c.name;
  }
}

// Start-up writes nothing for a part name without blanks.
TEST_F(DebugLogTest, StartUpIsQuiet) { EXPECT_EQ(host->TakeDebugLines(), std::vector<std::string>{}); }

}  // namespace
