// Path and byte-data holders: what they give, what they keep locked, and that they release it all
// on every way out.
#include <cstring>

#include "runtime_fixture.h"

namespace {

class ArgumentHoldersTest : public RuntimeTest {
 protected:
  // Building a string from a null pointer is undefined, so null becomes a visible marker and a
  // failed comparison can still be printed.
  std::u16string Wide(const char16_t* p) { return p ? std::u16string(p) : std::u16string(u"<null>"); }
};

TEST_F(ArgumentHoldersTest, PathFromStringIsMadeOnceAndFreedAtRelease) {
  // The String holds é as the two UTF-8 bytes C3 A9; the wide path must hold it as the single unit
  // 00E9.
  th::Str s = host().NewString("C:\\Books\\caf\xC3\xA9.xlsx");
  void* path = rt().NewPathFromString(s.get());
  const char16_t* wide = rt().PathWidePath(path);
  EXPECT_EQ(Wide(wide), u"C:\\Books\\caf\u00E9.xlsx");
  // Equal pointers show that the second call returns the first conversion. The holder owns that
  // text, so the pointer is good only until DeletePath.
  EXPECT_EQ(rt().PathWidePath(path), wide);
  rt().DeletePath(path);  // the fixture sees the block freed and the String unlocked
}

TEST_F(ArgumentHoldersTest, NilAndEmptyPaths) {
  void* nil = rt().NewPathFromString(nullptr);
  EXPECT_EQ(rt().PathWidePath(nil), nullptr);
  rt().DeletePath(nil);
  void* nilItem = rt().NewPathFromFolderItem(nullptr);
  EXPECT_EQ(rt().PathWidePath(nilItem), nullptr);
  rt().DeletePath(nilItem);
  // A holder made from nil has nothing to lock, so neither lock function may have been called.
  EXPECT_EQ(host().CallCount("REALLockString") + host().CallCount("REALLockObject"), 0);

  th::Str empty = host().NewString("");
  void* path = rt().NewPathFromString(empty.get());
  const char16_t* wide = rt().PathWidePath(path);
  ASSERT_NE(wide, nullptr) << "empty text, not null";
  // Eight zero bytes are four UTF-16 units, the same ending that CopyStringToWide gives its text.
  EXPECT_EQ(std::memcmp(wide, "\0\0\0\0\0\0\0\0", 8), 0);
  rt().DeletePath(path);
}

TEST_F(ArgumentHoldersTest, PathFromFolderItemKeepsItLocked) {
  th::Obj item = host().NewFolderItem("C:\\Books\\r\xC3\xA9sum\xC3\xA9.xls");
  // The count is taken first because the test's own reference is already in it. The holder adds
  // one from its creation, before the path is asked for, and gives it back in DeletePath.
  const int32_t refs = host().RefCount(item.get());
  void* path = rt().NewPathFromFolderItem(item.get());
  EXPECT_EQ(host().RefCount(item.get()), refs + 1);
  EXPECT_EQ(Wide(rt().PathWidePath(path)), u"C:\\Books\\r\u00E9sum\u00E9.xls");
  EXPECT_EQ(host().LiveStrings(), 0) << "the native path String is released at once";
  rt().DeletePath(path);
  EXPECT_EQ(host().RefCount(item.get()), refs);
}

TEST_F(ArgumentHoldersTest, FolderItemWithoutNativePathGivesNull) {
  th::Profile p;
  p.folderItemWithoutPath = true;
  Load(p);
  th::Obj item = host().NewFolderItem("/tmp/book.xls");
  void* path = rt().NewPathFromFolderItem(item.get());
  EXPECT_EQ(rt().PathWidePath(path), nullptr);
  EXPECT_EQ(rt().PathWidePath(path), nullptr);
  // One host call for each PathWidePath call: unlike a converted path, a null result is not kept.
  // The count is read before the FolderItemToWidePath calls below so that they cannot affect it.
  EXPECT_EQ(host().CallCount("REALpathFromFolderItem"), 2) << "a null path is tried again";
  rt().DeletePath(path);
  EXPECT_EQ(rt().FolderItemToWidePath(item.get()), nullptr);
  EXPECT_EQ(rt().FolderItemToWidePath(nullptr), nullptr);
}

TEST_F(ArgumentHoldersTest, CopyStringToWideEndsInFourZeroUnits) {
  th::Str s = host().NewUtf16String(u"x\U0001F600", true);
  char16_t* wide = rt().CopyStringToWide(s.get());
  ASSERT_NE(wide, nullptr);
  // The emoji lies outside the 16-bit range and takes two units, so the text is 3 units long and
  // the zeros are at 3 to 6.
  EXPECT_EQ(std::u16string(wide, 3), u"x\U0001F600") << "byte-order mark removed";
  for (int i = 3; i < 7; ++i) EXPECT_EQ(wide[i], 0);
  // Unlike the text of a path holder, this buffer belongs to the caller and must be handed back.
  rt().DisposeBuffer(wide);
  EXPECT_EQ(rt().CopyStringToWide(nullptr), nullptr);
}

TEST_F(ArgumentHoldersTest, DataFromStringIsTheHostsOwnBytes) {
  // The length is given because the data has a zero byte inside: four bytes, the zero and "rest"
  // make 9.
  th::Str s = host().NewString(std::string("\xD0\xCF\x11\xE0\0rest", 9), kREALTextEncodingUnknown);
  void* data = rt().NewDataFromString(s.get());
  // The bytes start one past the start of the buffer. Comparing addresses, not contents, shows
  // that no copy is made.
  EXPECT_EQ(rt().DataBytes(data), s.get()->buffer + 1);
  EXPECT_EQ(rt().DataLength(data), 9u);
  rt().DeleteData(data);

  void* nil = rt().NewDataFromString(nullptr);
  EXPECT_EQ(rt().DataBytes(nil), nullptr);
  EXPECT_EQ(rt().DataLength(nil), 0u);
  rt().DeleteData(nil);
}

TEST_F(ArgumentHoldersTest, DataFromMemoryBlock) {
  for (double version : {2011.0, 2020.0}) {
    SCOPED_TRACE(version);
    Load(HostOf(version));
    th::Obj block = host().NewMemoryBlock("0123456789");
    const auto* bytes = static_cast<const char*>(reinterpret_cast<HostMemoryBlockRecord*>(block.get())->data);
    const int32_t refs = host().RefCount(block.get());
    // Length 0 means the rest of the block from the offset. A range has to fit whole and is not
    // cut short: 4 + 6 = 10 fits the 10 bytes, 4 + 7 = 11 gives null and 0. Negative values are
    // refused, and so is offset 10, where nothing is left.
    struct Case {
      int32_t offset, length;
      const void* data;
      uint32_t expected;
    } cases[] = {
        {0, 0, bytes, 10},     {4, 6, bytes + 4, 6}, {0, 10, bytes, 10},  {4, 7, nullptr, 0},
        {-1, 2, nullptr, 0},   {0, -5, nullptr, 0},  {10, 0, nullptr, 0}, {11, 0, nullptr, 0},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.offset) + "+" + std::to_string(c.length));
      void* data = rt().NewDataFromMemoryBlock(block.get(), c.offset, c.length);
      // The block is locked even for a range that is refused, so DeleteData has a reference to
      // give back in every row.
      EXPECT_EQ(host().RefCount(block.get()), refs + 1);
      EXPECT_EQ(rt().DataBytes(data), c.data);
      EXPECT_EQ(rt().DataLength(data), c.expected);
      rt().DeleteData(data);
      EXPECT_EQ(host().RefCount(block.get()), refs);
    }
    // A size the host does not know counts as 0.
    host().SetMemoryBlockSize(block.get(), -1);
    void* unknown = rt().NewDataFromMemoryBlock(block.get(), 0, 0);
    // Here the pointer is not null although the length is 0, so a user of the holder must go by
    // the length.
    EXPECT_EQ(rt().DataBytes(unknown), bytes);
    EXPECT_EQ(rt().DataLength(unknown), 0u);
    rt().DeleteData(unknown);
  }
}

TEST_F(ArgumentHoldersTest, DataFromNilOrEmptyMemoryBlock) {
  void* nil = rt().NewDataFromMemoryBlock(nullptr, 0, 0);
  EXPECT_EQ(rt().DataBytes(nil), nullptr);
  EXPECT_EQ(rt().DataLength(nil), 0u);
  rt().DeleteData(nil);
  EXPECT_EQ(host().CallCount("REALLockObject"), 0);

  th::Profile p;
  p.memoryBlockWithoutData = true;
  Load(p);
  th::Obj block(rt().REALNewMemoryBlock(8));
  // The block itself exists and only its data is missing, which makes this a different case from
  // the nil block above.
  ASSERT_TRUE(block);
  void* data = rt().NewDataFromMemoryBlock(block.get(), 0, 0);
  EXPECT_EQ(rt().DataBytes(data), nullptr);
  EXPECT_EQ(rt().DataLength(data), 0u);
  rt().DeleteData(data);
}

TEST_F(ArgumentHoldersTest, UnlockGuardAndStringSlot) {
  for (bool early : {false, true}) {
    // release gives up the test's own hold, which leaves the guard as the one to drop each
    // reference. The live counts below would stay above 0 if it missed one on either way out.
    HostObject object = host().NewMemoryBlock("x").release();
    HostString string = host().NewString("y").release();
    rt().GuardVariables(&object, &string, early);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(string, nullptr);
    EXPECT_EQ(host().LiveObjects(), 0);
    EXPECT_EQ(host().LiveStrings(), 0);
  }
  HostObject none = nullptr;
  // A slot that holds null and a missing slot are both accepted.
  rt().GuardVariables(&none, nullptr, false);
  rt().GuardVariables(nullptr, nullptr, true);

  HostString slot = host().NewString("message").release();
  rt().ClearStringSlot(&slot);
  EXPECT_EQ(slot, nullptr);
  // The first call set the slot to null, so a second one has nothing left to release.
  rt().ClearStringSlot(&slot);
  EXPECT_EQ(host().LiveStrings(), 0);
}

TEST_F(ArgumentHoldersTest, HoldersReleaseWhenAnExceptionPasses) {
  for (double version : {2011.0, 2020.0}) {
    Load(HostOf(version));
    th::Str text = host().NewUtf16String(u"\u00E9t\u00E9");
    th::Obj item = host().NewFolderItem("/tmp/x.xlsx");
    th::Obj block = host().NewMemoryBlock("PK\x03\x04");
    EXPECT_TRUE(rt().ThrowThroughHolders(text.get(), item.get(), block.get()));
    // The one reference left is the test's own, so the holders gave theirs back while the
    // exception passed.
    EXPECT_EQ(host().RefCount(block.get()), 1);
    EXPECT_EQ(host().RefCount(item.get()), 1);
  }
}

}  // namespace
