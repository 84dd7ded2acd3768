// XLCopyOptionsZQV, driven as host code drives it.
#include <string>
#include <vector>

#include "contents_fixture.h"

namespace {

const std::vector<std::string> kProperties = {
    "CopyPicture",      "CopyMerge",     "CopyNamedRanges", "CopyPrintArea", "CopyPrintFit",  "CopyPrintRepeat",
    "CopyHorPageBreak", "CopyComments",  "CopyFormat",      "CopyRowHidden", "CopyColHidden",
};
// The record's field of each property, in the order of kProperties.
const int kField[] = {0, 1, 2, 3, 5, 4, 6, 7, 8, 9, 10};

class CopyOptionsClass : public ContentsTest {
 protected:
  th::Obj NewOptions() { return host->New("XLCopyOptionsZQV", "Constructor", {}); }
  const uint8_t* Record(HostObject options) { return *reinterpret_cast<uint8_t* const*>(host->InstanceData(options)); }
  // The eleven bytes of the object's record, in field order; empty when it has none.
  std::vector<int> Fields(HostObject options) {
    const uint8_t* record = Record(options);
    return record ? std::vector<int>(record, record + 11) : std::vector<int>();
  }
  std::vector<bool> Read(HostObject options) {
    std::vector<bool> values;
    for (const std::string& p : kProperties) values.push_back(host->Get(options, p).Bool());
    return values;
  }
};

TEST_F(CopyOptionsClass, IsRegisteredLastWithItsRecord) {
  const std::vector<th::RegisteredClass>& classes = host->Classes();
  ASSERT_EQ(classes.size(), 7u);
  const th::RegisteredClass& c = classes.back();
  EXPECT_EQ(c.name, "XLCopyOptionsZQV");
  EXPECT_EQ(c.properties, kProperties);
  EXPECT_EQ(c.methods, std::vector<std::string>{"Constructor"});
  EXPECT_EQ(c.dataSize, 16u);  // one pointer, rounded up
  EXPECT_TRUE(c.constants.empty() && c.sharedProperties.empty() && c.sharedMethods.empty());
  const ClassDefinition* d = c.definition;
  EXPECT_EQ(d->flags, 4u);
  EXPECT_EQ(d->methods[0].flags, 4u);
  for (uint32_t i = 0; i < d->propertyCount; ++i) {
    EXPECT_STREQ(d->properties[i].type, "Boolean");
    EXPECT_EQ(d->properties[i].flags, 6u);
    EXPECT_NE(d->properties[i].setter, nullptr);
  }
  EXPECT_TRUE(c.faults.empty());
}

// Each property reads and writes its own field, CopyPrintFit and CopyPrintRepeat included, and a
// setter given any value other than 0 stores 1.
TEST_F(CopyOptionsClass, EachPropertyIsItsOwnFieldAndHoldsOnlyZeroOrOne) {
  Debugging(true);
  th::Obj options = NewOptions();
  EXPECT_EQ(host->TakeDebugLines(), std::vector<std::string>{"ZQV Debug: CopyOptions::CopyOptions"});
  Debugging(false);
  EXPECT_EQ(Read(options.get()), std::vector<bool>(11, true));
  const ClassDefinition* d = host->Class("XLCopyOptionsZQV")->definition;
  using Setter = void(HOSTCALL*)(HostObject, uint32_t, HostBoolean);
  for (size_t i = 0; i < kProperties.size(); ++i) {
    SCOPED_TRACE(kProperties[i]);
    host->Set(options.get(), kProperties[i], false);
    std::vector<int> expected(11, 1);
    expected[kField[i]] = 0;
    EXPECT_EQ(Fields(options.get()), expected);
    reinterpret_cast<Setter>(d->properties[i].setter)(options.get(), 0, 2);
    EXPECT_EQ(Fields(options.get()), std::vector<int>(11, 1));
  }
  th::Obj other = NewOptions();
  host->Set(other.get(), "CopyMerge", false);
  EXPECT_TRUE(host->Get(options.get(), "CopyMerge").Bool()) << "two objects are independent";
  EXPECT_FALSE(host->Get(other.get(), "CopyMerge").Bool());
  EXPECT_EQ(Raised(), "");
}

// Without its record an object reads true everywhere, as the copy members take it, and keeps
// nothing that is set.
TEST_F(CopyOptionsClass, AnObjectWithoutItsRecordReadsTrueAndIgnoresSets) {
  th::Obj bare = host->New("XLCopyOptionsZQV");  // no constructor ran
  ASSERT_TRUE(bare);
  EXPECT_TRUE(Fields(bare.get()).empty());
  for (const std::string& p : kProperties) host->Set(bare.get(), p, false);
  EXPECT_EQ(Read(bare.get()), std::vector<bool>(11, true));
  EXPECT_EQ(Raised(), "");
}

// The constructor called again by host code keeps the one record, with every flag set again, and
// needs no allocation for it; called on an object without its record it makes one.
TEST_F(CopyOptionsClass, TheConstructorCalledAgainReusesTheRecord) {
  th::Obj options = NewOptions();
  const uint8_t* record = Record(options.get());
  ASSERT_NE(record, nullptr);
  for (const std::string& p : kProperties) host->Set(options.get(), p, false);
#if !defined(_WIN32)
  const int blocks = posixwin::LiveGlobalBlocks();
  posixwin::FailCalls(posixwin::Call::GlobalAlloc, 0, -1);
#endif
  Debugging(true);
  host->Call(options.get(), "Constructor");
  EXPECT_EQ(host->TakeDebugLines(), std::vector<std::string>{"ZQV Debug: CopyOptions::CopyOptions"});
  Debugging(false);
#if !defined(_WIN32)
  posixwin::ClearFaults();
  EXPECT_EQ(posixwin::LiveGlobalBlocks(), blocks);
#endif
  EXPECT_EQ(Raised(), "");
  EXPECT_EQ(Record(options.get()), record);
  EXPECT_EQ(Fields(options.get()), std::vector<int>(11, 1));

  th::Obj bare = host->New("XLCopyOptionsZQV");
  host->Call(bare.get(), "Constructor");
  EXPECT_EQ(Fields(bare.get()), std::vector<int>(11, 1));
  EXPECT_EQ(Raised(), "");
}

TEST_F(CopyOptionsClass, AFailedAllocationRaisesAndLeavesNoRecord) {
#if defined(_WIN32)
  GTEST_SKIP() << "fault switches are linux32 only";
#else
  posixwin::FailCalls(posixwin::Call::GlobalAlloc, 0, 1);
  th::Obj options = NewOptions();
  posixwin::ClearFaults();
  EXPECT_EQ(Raised(), "OutOfMemoryException: Failed to allocate memory for options.");
  ASSERT_TRUE(options);
  EXPECT_TRUE(Fields(options.get()).empty());
  host->Set(options.get(), "CopyFormat", false);
  EXPECT_EQ(Read(options.get()), std::vector<bool>(11, true));
#endif
}

}  // namespace
