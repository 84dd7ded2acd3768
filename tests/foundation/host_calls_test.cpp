// The stand-in host's calls by declaration, through the probe's class: argument words, defaults,
// byref variables, results decoded by type, properties of every kind, and the refusals that keep
// host code honest.
#include <functional>
#include <stdexcept>

#include "module_fixture.h"

namespace {

// Gives each test a fresh probe instance to call on.
class HostCallsTest : public ModuleTest {
 protected:
  std::string ModulePath() override { return ZQV_FOUNDATION_PROBE_PATH; }
  void SetUp() override {
    ModuleTest::SetUp();
    probe = host->New("FoundationProbeZQV");
    ASSERT_TRUE(probe);
  }
  void TearDown() override {
    // Members are destroyed only after TearDown has returned, so the reference is dropped here,
    // before the base class takes its things down.
    probe = th::Obj();
    ModuleTest::TearDown();
  }
  th::Obj probe;
};

// Each row names a member by full declaration or bare name, and its check reads the result through
// the accessor of the expected type. Tint shows a color inverted, 0x102030 to 0xEFDFCF. In the
// last Mix row 0.5 counts as 5, the Int64 as 3 and false as nothing, which shows that each
// argument arrived at its own place and width.
TEST_F(HostCallsTest, PassesAndDecodesEveryType) {
  struct Case {
    const char* declaration;
    std::vector<th::Arg> args;
    std::function<void(const th::Value&)> check;
  };
  const Case cases[] = {
      {"Sum(a as Integer, b as Integer = 5) as Integer", {-7, 3}, [](auto& v) { EXPECT_EQ(v.Int(), -4); }},
      {"Sum", {1}, [](auto& v) { EXPECT_EQ(v.Int(), 6); }},  // bare name, declared default
      {"Twice64", {th::Arg::Int64(0x123456789LL)}, [](auto& v) { EXPECT_EQ(v.Int64(), 0x2468ACF12LL); }},
      {"Twice64", {-3}, [](auto& v) { EXPECT_EQ(v.Int64(), -6); }},  // an Integer widens
      {"Half", {3.0}, [](auto& v) { EXPECT_EQ(v.Double(), 1.5); }},
      {"Half", {5}, [](auto& v) { EXPECT_EQ(v.Double(), 2.5); }},
      {"Negate", {true}, [](auto& v) { EXPECT_FALSE(v.Bool()); }},  // junk above the low byte is ignored
      {"Negate", {false}, [](auto& v) { EXPECT_TRUE(v.Bool()); }},
      {"Tint", {th::Arg::Color(0x00102030)}, [](auto& v) { EXPECT_EQ(v.Color(), 0x00EFDFCFu); }},
      {"Mix", {1}, [](auto& v) { EXPECT_EQ(v.Int(), 1 + 15 + 1 + 1000); }},  // Double, Int64, Boolean defaults
      {"Mix", {1, 0.5, th::Arg::Int64(0x300000000LL), false}, [](auto& v) { EXPECT_EQ(v.Int(), 1 + 5 + 3); }},
  };
  for (const Case& c : cases) {
    // The checks are lambdas shared by one loop, so a failure would not tell which row it came
    // from without this.
    SCOPED_TRACE(c.declaration);
    c.check(host->Call(probe.get(), c.declaration, c.args));
  }
}

// Counts live Strings and references around each call to show that a result owns exactly one
// reference and gives it back when its Value goes.
TEST_F(HostCallsTest, OwnsStringAndObjectResults) {
  th::Str s = host->NewString("abc");
  {
    th::Value v = host->Call(probe.get(), "Same", {s});
    EXPECT_EQ(host->Utf8(v.StringRef()), "abc");
    // Still one: the result is the String passed in, not a copy.
    EXPECT_EQ(host->LiveStrings(), 1);
    th::Value self = host->Call(probe.get(), "Self() as FoundationProbeZQV");
    EXPECT_EQ(self.ObjectRef(), probe.get());
    // One reference is the fixture's, the other belongs to `self`, which ends with this block.
    EXPECT_EQ(host->RefCount(probe.get()), 2);
  }
  EXPECT_EQ(host->RefCount(probe.get()), 1);
  th::Slot slot;
  // The slot takes over the only reference to "old", so replacing its content must free that
  // String.
  slot.Hold(host->NewString("old"));
  host->Call(probe.get(), "Swap", {slot});
  EXPECT_EQ(host->Utf8(slot.StringRef()), "swapped");
  EXPECT_EQ(host->LiveStrings(), 2);  // s and the slot's String; "old" is gone
}

// The steps build on each other and cannot be reordered. Value goes from 11 to 8, so Twice reads
// 16; writing 30 to Twice leaves Value at 15; assigning 9 to Cell(5) leaves 9 - 5 = 4, and Cell(5)
// reads 4 + 5 = 9 again.
TEST_F(HostCallsTest, ReadsAndWritesProperties) {
  EXPECT_EQ(host->Get(probe.get(), "Value").Int(), 11);  // set by the class constructor
  host->Set(probe.get(), "Value", 8);
  // Reads the instance data directly, which shows that the property is its first field and that
  // the write reached it.
  EXPECT_EQ(*reinterpret_cast<int32_t*>(host->InstanceData(probe.get())), 8);
  EXPECT_EQ(host->Get(probe.get(), "Twice").Int(), 16);
  host->Set(probe.get(), "Twice", 30);
  EXPECT_EQ(host->Get(probe.get(), "Value").Int(), 15);
  host->Assign(probe.get(), "Cell", {5}, 9);
  EXPECT_EQ(host->Call(probe.get(), "Cell", {5}).Int(), 9);
  EXPECT_EQ(host->Get(probe.get(), "Value").Int(), 4);
  host->SetShared("FoundationProbeZQV", "Shared", 77);
  EXPECT_EQ(host->GetShared("FoundationProbeZQV", "Shared").Int(), 77);
  // Only the difference is compared, so the test does not depend on how many instances were
  // destroyed earlier.
  const int destroyed = host->CallShared("FoundationProbeZQV", "Destroyed").Int();
  {
    th::Value made = host->CallShared("FoundationProbeZQV", "Make() as FoundationProbeZQV");
    EXPECT_EQ(host->ClassOf(made.ObjectRef()), "FoundationProbeZQV");
  }
  EXPECT_EQ(host->CallShared("FoundationProbeZQV", "Destroyed").Int(), destroyed + 1);
}

// Each row departs from a declaration in one way, and the host must answer with std::logic_error.
// Widening an Integer is allowed elsewhere, but narrowing a Double or mixing Boolean, Color and
// Integer is not.
TEST_F(HostCallsTest, RefusesCallsTheDeclarationDoesNotAllow) {
  th::Str s = host->NewString("x");
  th::Obj date = host->NewDate(2020, 1, 1);
  th::Slot slot;
  struct Case {
    const char* what;
    std::function<void()> call;
  };
  const Case cases[] = {
      {"Double for Integer", [&] { host->Call(probe.get(), "Sum", {1.5}); }},
      {"Boolean for Integer", [&] { host->Call(probe.get(), "Sum", {true}); }},
      {"String for Integer", [&] { host->Call(probe.get(), "Sum", {s}); }},
      {"Integer for Boolean", [&] { host->Call(probe.get(), "Negate", {1}); }},
      {"Integer for Color", [&] { host->Call(probe.get(), "Tint", {1}); }},
      {"Integer for String", [&] { host->Call(probe.get(), "Same", {1}); }},
      {"a value for byref", [&] { host->Call(probe.get(), "Swap", {s}); }},
      {"byref for a value", [&] { host->Call(probe.get(), "Sum", {slot}); }},
      {"missing argument", [&] { host->Call(probe.get(), "Half"); }},
      {"too many", [&] { host->Call(probe.get(), "Sum", {1, 2, 3}); }},
      {"no such member", [&] { host->Call(probe.get(), "Nothing"); }},
      {"not as registered", [&] { host->Call(probe.get(), "Sum(a as Integer) as Integer", {1}); }},
      {"nil self", [&] { host->Call(nullptr, "Sum", {1}); }},
      {"Date for a class", [&] { host->Call(probe.get(), "Self", {date}); }},
      {"no such shared property", [&] { host->SetShared("FoundationProbeZQV", "Nope", 1); }},
      {"assign without setter", [&] { host->Assign(probe.get(), "Sum", {1}, 2); }},
  };
  for (const Case& c : cases) EXPECT_THROW(c.call(), std::logic_error) << c.what;
  // Runs after the refusals, so it also shows that the probe can still be called. The omitted b
  // takes its default: 1 + 5.
  EXPECT_EQ(host->Call(probe.get(), "sum( A AS integer, b as integer = 5 )  as integer", {1}).Int(), 6)
      << "case and spacing do not matter";
}

}  // namespace
