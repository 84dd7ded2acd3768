// Host exceptions: the shorthands, the fallbacks when the host cannot make the class, the range
// wording, and the slot releases.
#include <climits>

#include "runtime_fixture.h"

namespace {

using Raised = std::vector<th::RaisedException>;

class ExceptionsTest : public RuntimeTest {
 protected:
  // Takes the raised exceptions from the host and expects exactly one. With none it returns an
  // empty record, so the test fails on its checks and does not read past an empty vector.
  th::RaisedException Only() {
    Raised raised = host().TakeExceptions();
    EXPECT_EQ(raised.size(), 1u);
    return raised.empty() ? th::RaisedException{} : raised[0];
  }
};

TEST_F(ExceptionsTest, ShorthandsRaiseTheirClassWithMessageAndErrorNumberZero) {
  // The shorthands share one signature, so pointers to the members let a single loop call them.
  // Two of the rows lead to the same class.
  const std::pair<void (*RuntimeProbe::*)(const char*), const char*> cases[] = {
      {&RuntimeProbe::RaiseNilObjectException, "NilObjectException"},
      {&RuntimeProbe::RaiseFunctionNotFoundException, "FunctionNotFoundException"},
      {&RuntimeProbe::RaiseRuntimeException, "RuntimeException"},
      {&RuntimeProbe::RaiseOutOfBoundsException, "OutOfBoundsException"},
      {&RuntimeProbe::RaiseOutOfBoundsText, "OutOfBoundsException"},
  };
  for (const auto& [raise, className] : cases) {
    SCOPED_TRACE(className);
    (rt().*raise)("Object not initialized.");
    const th::RaisedException e = Only();
    EXPECT_EQ(e.className, className);
    EXPECT_EQ(e.message, std::optional<std::string>("Object not initialized."));
    EXPECT_EQ(e.errorNumber, 0);
  }
}

TEST_F(ExceptionsTest, MessageIsUtf8AndNilStaysNil) {
  rt().RaiseHostExceptionText("IllegalCastException", "caf\xC3\xA9");
  th::RaisedException e = Only();
  EXPECT_EQ(e.className, "IllegalCastException");
  EXPECT_EQ(e.message, std::optional<std::string>("caf\xC3\xA9"));
  rt().RaiseHostExceptionText("NilObjectException", nullptr);
  // A null text must leave the message nil, which the optional keeps apart from an empty string.
  EXPECT_EQ(Only().message, std::nullopt);
}

TEST_F(ExceptionsTest, GivenStringAndErrorNumberAreSet) {
  th::Str message = host().NewString("font is nil");
  rt().RaiseHostException("NilObjectException", message.get(), 7);
  const th::RaisedException e = Only();
  EXPECT_EQ(e.message, std::optional<std::string>("font is nil"));
  EXPECT_EQ(e.errorNumber, 7);
}

TEST_F(ExceptionsTest, ClassTheHostLacksBecomesRuntimeException) {
  th::Profile p;
  // Only the one class is refused, so RuntimeException can take its place. The message has to
  // survive the change of class.
  p.refuseNewInstance = {"FunctionNotFoundException"};
  Load(p);
  rt().RaiseFunctionNotFoundException("_xlSheetWriteStrW missing");
  const th::RaisedException e = Only();
  EXPECT_EQ(e.className, "RuntimeException");
  EXPECT_EQ(e.message, std::optional<std::string>("_xlSheetWriteStrW missing"));
}

TEST_F(ExceptionsTest, NothingIsRaisedWhenNeitherClassCanBeMade) {
  // Two ways to fail: the host refuses the wanted class and then the fallback, or it lacks the
  // function that makes objects at all.
  const th::Profile profiles[] = {
      [] {
        th::Profile p;
        p.refuseNewInstance = {"OutOfBoundsException", "RuntimeException"};
        return p;
      }(),
      HostWithout({"PluginNewInstance"}),
  };
  for (const th::Profile& p : profiles) {
    Load(p);
    rt().RaiseOutOfBoundsException("index");
    EXPECT_TRUE(host().TakeExceptions().empty());
    // With no exception object, the host's raise function must not be called, not even with nil.
    EXPECT_EQ(host().CallCount("RuntimeRaiseException"), 0);
  }
}

// limit is exclusive, so the message prints limit - 1 as the end of the range: value 5 with
// minimum 0 and limit 3 reads "0 to 2". A value below minimum is too small; the other rows are too
// big.
struct RangeCase {
  int64_t value, minimum, limit;
  const char* parameter;
  const char* method;
  const char* message;
};
// An empty range prints as 0 to -1. A null parameter prints as ?, while a null or empty method
// drops its words and leaves two spaces. Values beyond 32 bits must print in full. In the last row
// limit - 1 wraps from the lowest 64-bit value to the highest, 9223372036854775807.
const RangeCase kRangeCases[] = {
    {-1, 0, 1048576, "SourceRow", "CopyRow",
     "The parameter SourceRow to method CopyRow is too small. Range is 0 to 1048575, but value is -1."},
    {5, 0, 3, "index", "Format", "The parameter index to method Format is too big. Range is 0 to 2, but value is 5."},
    {0, 0, 0, "index", "Sheet", "The parameter index to method Sheet is too big. Range is 0 to -1, but value is 0."},
    {3, 0, 3, nullptr, "Sheet", "The parameter ? to method Sheet is too big. Range is 0 to 2, but value is 3."},
    {3, 0, 3, "index", nullptr, "The parameter index  is too big. Range is 0 to 2, but value is 3."},
    {3, 0, 3, "index", "", "The parameter index  is too big. Range is 0 to 2, but value is 3."},
    {5000000000LL, -4294967296LL, 4294967296LL, "v", "Big",
     "The parameter v to method Big is too big. Range is -4294967296 to 4294967295, but value is 5000000000."},
    {LLONG_MIN, 0, LLONG_MIN, "v", "Edge",
     "The parameter v to method Edge is too small. Range is 0 to 9223372036854775807, but value is "
     "-9223372036854775808."},
};

TEST_F(ExceptionsTest, RangeMessageWording) {
  for (const RangeCase& c : kRangeCases) {
    SCOPED_TRACE(c.message);
    rt().RaiseParameterOutOfBounds(c.value, c.minimum, c.limit, c.parameter, c.method);
    const th::RaisedException e = Only();
    EXPECT_EQ(e.className, "OutOfBoundsException");
    EXPECT_EQ(e.message, std::optional<std::string>(c.message));
  }
}

TEST_F(ExceptionsTest, RangeMessageWithoutBufferIsOutOfBounds) {
  REQUIRE_FAULT_SWITCHES();
#if !defined(_WIN32)
  // The failure is set just before the call, so the message buffer cannot be allocated and the
  // fixed text has to be used.
  posixwin::FailCalls(posixwin::Call::GlobalAlloc, 0, 1);
  rt().RaiseParameterOutOfBounds(9, 0, 3, "index", "Sheet");
  EXPECT_EQ(Only().message, std::optional<std::string>("Out of Bounds"));
#endif
}

TEST_F(ExceptionsTest, SlotsReleaseWhatTheyHoldOnce) {
  void* buffer = rt().NewZeroedBuffer(32);
  ASSERT_NE(buffer, nullptr);
  rt().ClearBufferSlot(&buffer);
  EXPECT_EQ(buffer, nullptr);
  // The first call set the slot to null, so the second must do nothing; freeing the same block
  // twice would corrupt the heap.
  rt().ClearBufferSlot(&buffer);
  EXPECT_EQ(buffer, nullptr);

  // release hands the test's reference to the slot. If the handle kept it, the object would be
  // released twice.
  HostObject object = host().NewMemoryBlock("abc").release();
  rt().ClearObjectSlot(&object);
  EXPECT_EQ(object, nullptr);
  rt().ClearObjectSlot(&object);
  EXPECT_EQ(host().LiveObjects(), 0);
}

}  // namespace
