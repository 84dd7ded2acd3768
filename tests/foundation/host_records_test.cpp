// The stand-in host's records and accounting: String and MemoryBlock layouts as the module reads
// them, text conversion between the host encodings, String data lent out, and misuse reported as
// Errors rather than crashes.
#include <cstring>
#include <thread>

#include "module_fixture.h"

namespace {

// Looks a function up by name through the host's resolver, the way the module gets its functions.
// Nothing checks that F fits the name, so a wrong pair would call through a wrong signature.
template <typename F>
F Fn(th::Host& h, const char* name) {
  return reinterpret_cast<F>(h.Resolver()(name));
}

TEST(HostRecords, LaysOutStringsAndMemoryBlocksAsTheModuleReadsThem) {
  th::Host host;
  th::Str s = host.NewString("abc", kREALTextEncodingASCII);
  const HostStringRecord* r = s.get();
  EXPECT_EQ(r->hostWord0, 1u);
  // The text starts one byte into the buffer. Four bytes are compared to include the closing NUL,
  // which the length of 3 leaves out.
  EXPECT_EQ(std::string(r->buffer + 1, 4), std::string("abc\0", 4));
  EXPECT_EQ(r->length, 3u);
  EXPECT_EQ(r->encoding, kREALTextEncodingASCII);
  th::Obj m = host.NewMemoryBlock("xyz");
  // The object reference is itself the address of the record.
  auto* block = reinterpret_cast<const HostMemoryBlockRecord*>(m.get());
  EXPECT_EQ(block->size, 3);
  EXPECT_EQ(std::memcmp(block->data, "xyz", 3), 0);
  EXPECT_EQ(Fn<memoryBlockGetSizeFn>(host, "memoryBlockGetSize")(m.get()), 3);
  // The same pointer, not a copy of the data, so writes through either are seen by both.
  EXPECT_EQ(Fn<memoryBlockGetPtrFn>(host, "memoryBlockGetPtr")(m.get()), block->data);
  EXPECT_EQ(host.LiveStrings(), 1);
  EXPECT_EQ(host.LiveObjects(), 1);
}

// Compares raw bytes in both directions, for marks, swapped order, surrogate pairs and characters
// the target lacks. Texts with a NUL inside are built with an explicit length, since a plain
// literal would end at the first one. In the row to Windows-1252 the three bytes E4 B8 80 are one
// character and so give a single '?'.
TEST(HostRecords, ConvertsBetweenTheHostEncodings) {
  th::Host host;
  auto convert = Fn<REALConvertStringFn>(host, "REALConvertString");
  struct Case {
    const char* name;
    std::string bytes;
    uint32_t from;
    std::string out;
    uint32_t to;
  };
  const Case cases[] = {
      {"UTF-8 to UTF-16", "A\xC3\xA9\xF0\x9F\x98\x80", kREALTextEncodingUTF8,
       std::string("A\0\xE9\0\x3D\xD8\x00\xDE", 8), kREALTextEncodingUTF16},
      {"UTF-16 with mark", std::string("\xFF\xFE" "A\0", 4), kREALTextEncodingUTF16, "A", kREALTextEncodingUTF8},
      {"swapped UTF-16", std::string("\xFE\xFF\0A\0\xE9", 6), kREALTextEncodingUTF16, "A\xC3\xA9", kREALTextEncodingUTF8},
      {"UTF-32", std::string("\x00\xF6\x01\x00", 4), kREALTextEncodingUTF32, "\xF0\x9F\x98\x80", kREALTextEncodingUTF8},
      {"Windows-1252", "\x80\xE9", kREALTextEncodingWindowsLatin1, "\xE2\x82\xAC\xC3\xA9", kREALTextEncodingUTF8},
      {"ISO-8859-1", "\x80\xE9", kREALTextEncodingISOLatin1, "\xC2\x80\xC3\xA9", kREALTextEncodingUTF8},
      {"Mac Roman", "\x80\x8E", kREALTextEncodingMacRoman, "\xC3\x84\xC3\xA9", kREALTextEncodingUTF8},
      {"to Windows-1252", "\xE2\x82\xAC\xE4\xB8\x80", kREALTextEncodingUTF8, "\x80?", kREALTextEncodingWindowsLatin1},
      {"to ASCII", "a\xC3\xA9", kREALTextEncodingUTF8, "a?", kREALTextEncodingASCII},
      {"Unknown keeps bytes", "\xE9\xFF", kREALTextEncodingUnknown, "\xE9\xFF", kREALTextEncodingUTF8},
      {"to Unknown keeps bytes", "\xC3\xA9", kREALTextEncodingUTF8, "\xC3\xA9", kREALTextEncodingUnknown},
      {"same encoding keeps a mark", std::string("\xFF\xFE" "A\0", 4), kREALTextEncodingUTF16,
       std::string("\xFF\xFE" "A\0", 4), kREALTextEncodingUTF16},
  };
  for (const Case& c : cases) {
    th::Str in = host.NewString(c.bytes, c.from);
    th::Str out(convert(in.get(), c.to));
    EXPECT_EQ(host.Bytes(out.get()), c.out) << c.name;
    // The result carries the encoding asked for even where the bytes were only copied, as in the
    // rows with Unknown.
    EXPECT_EQ(host.Encoding(out.get()), c.to) << c.name;
  }
  EXPECT_EQ(host.Utf8(host.NewUtf16String(u"\u00E9t\u00E9", true, true).get()), "\xC3\xA9t\xC3\xA9");
  // This call takes bytes and a length but no encoding, so the String is tagged as Unknown.
  th::Str untagged(Fn<REALBuildStringFn>(host, "REALBuildString")("ab", 2));
  EXPECT_EQ(host.Encoding(untagged.get()), kREALTextEncodingUnknown);
  EXPECT_TRUE(host.Errors().empty());
}

// Runs once with a NUL behind the lent data and once without, as code that reads the data may rely
// only on the length in the record.
TEST(HostRecords, LendsStringDataUntilItIsGivenBack) {
  for (bool noNul : {false, true}) {
    th::Profile p;
    p.noNulAfterStringData = noNul;
    th::Host host(p);
    th::Str s = host.NewString("hi");
    StringDataRecord record{};
    ASSERT_EQ(Fn<PluginGetStringDataFn>(host, "PluginGetStringData")(s.get(), kREALTextEncodingUTF16, &record), 1);
    EXPECT_EQ(std::string(static_cast<const char*>(record.data), record.length), std::string("h\0i\0", 4));
    // "hi" takes four bytes in UTF-16, so index 4 is the first byte behind the data. The 'Z' there
    // makes code that looks for a terminator run on visibly.
    EXPECT_EQ(static_cast<const char*>(record.data)[4], noNul ? 'Z' : '\0');
    EXPECT_EQ(host.OpenStringData(), 1);
    auto dispose = Fn<PluginDisposeStringDataFn>(host, "PluginDisposeStringData");
    dispose(&record);
    EXPECT_EQ(host.OpenStringData(), 0);
    // Checked before the second disposal, so that the one error counted below can only come from
    // it.
    EXPECT_TRUE(host.Errors().empty());
    dispose(&record);
    EXPECT_EQ(host.Errors().size(), 1u) << "disposed twice";
  }
}

// Makes three mistakes in a fixed order, and each must add one error while the test keeps running.
// The checks on errors[0] to errors[2] depend on that order.
TEST(HostRecords, ReportsMisuseInsteadOfCrashing) {
  th::Host host;
  auto unlockString = Fn<REALUnlockStringFn>(host, "REALUnlockString");
  auto lockObject = Fn<REALLockObjectFn>(host, "REALLockObject");
  auto unlockObject = Fn<REALUnlockObjectFn>(host, "REALUnlockObject");
  // release() takes the reference out of its handle, so the test gives it back by hand; a handle
  // still holding it would unlock once more at the end and add an error.
  HostString s = host.NewString("x").release();
  unlockString(s);
  EXPECT_EQ(host.LiveStrings(), 0);
  unlockString(s);  // past zero
  HostObject o = host.NewDate(2000, 1, 1).release();
  unlockObject(o);
  lockObject(o);  // after free
  lockObject(nullptr);
  const std::vector<std::string> errors = host.Errors();
  // Must stop the test on a mismatch, since the lines below index into the vector.
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_NE(errors[0].find("released past zero"), std::string::npos) << errors[0];
  // The message names the class although the object is already freed.
  EXPECT_NE(errors[1].find("Date"), std::string::npos) << errors[1];
  EXPECT_NE(errors[1].find("used after it was freed"), std::string::npos) << errors[1];
  EXPECT_NE(errors[2].find("nil object"), std::string::npos) << errors[2];
  EXPECT_EQ(host.LiveObjects(), 0);
}

// Follows an exception through its life: created, filled in, raised, released by its creator and
// then taken by the test.
TEST(HostRecords, HoldsRaisedExceptionsUntilTaken) {
  th::Host host;
  HostObject e = Fn<PluginNewInstanceFn>(host, "PluginNewInstance")("NilObjectException");
  ASSERT_NE(e, nullptr);
  th::Str message = host.NewString("gone");
  Fn<REALSetPropValueStringFn>(host, "REALSetPropValueString")(e, "Message", message.get());
  Fn<REALSetPropValueIntegerFn>(host, "REALSetPropValueInteger")(e, "ErrorNumber", 0);
  Fn<RuntimeRaiseExceptionFn>(host, "RuntimeRaiseException")(e);
  // Gives back the creator's reference. The host keeps its own from the raise, so one object is
  // still alive below.
  Fn<REALUnlockObjectFn>(host, "REALUnlockObject")(e);
  EXPECT_EQ(host.LiveObjects(), 1);
  // Writes are logged in call order as class, property and value.
  EXPECT_EQ(host.PropertyWrites(),
            (std::vector<std::string>{"NilObjectException.Message=gone", "NilObjectException.ErrorNumber=0"}));
  const std::vector<th::RaisedException> raised = host.TakeExceptions();
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].className, "NilObjectException");
  EXPECT_EQ(raised[0].message, "gone");
  // `raised` is still in scope here, so its entries hold copies of the name and message and no
  // reference to the object.
  EXPECT_EQ(host.LiveObjects(), 0);
  EXPECT_TRUE(host.Errors().empty());
}

// Under each profile the lookup must find only the constructor that profile offers, and nothing
// under None. The found one is then called, to show that its arguments reach the date fields in
// order.
TEST(HostRecords, DatesOfferTheConstructorOfTheProfile) {
  const char* const seven =
      "Constructor(Year as Integer, Month as Integer, Day as Integer, Hour as Integer, Minute as Integer, "
      "Second as Integer, GMTOffset as Double)";
  const char* const six =
      "Constructor(Year as Integer, Month as Integer, Day as Integer, hour as Integer, minute as Integer, "
      "second as Integer)";
  using Seven = void(HOSTCALL*)(HostObject, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, double);
  using Six = void(HOSTCALL*)(HostObject, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
  for (auto offered : {th::Profile::DateConstructor::WithGMTOffset, th::Profile::DateConstructor::SixArguments,
                       th::Profile::DateConstructor::None}) {
    th::Profile p;
    p.date = offered;
    th::Host host(p);
    th::Obj date(Fn<PluginNewInstanceFn>(host, "PluginNewInstance")("Date"));
    auto load = Fn<REALLoadObjectMethodFn>(host, "REALLoadObjectMethod");
    void* f7 = load(date.get(), seven);
    void* f6 = load(date.get(), six);
    EXPECT_EQ(f7 != nullptr, offered == th::Profile::DateConstructor::WithGMTOffset);
    EXPECT_EQ(f6 != nullptr, offered == th::Profile::DateConstructor::SixArguments);
    // A declaration that is not offered gives null, not the nearest match.
    EXPECT_EQ(load(date.get(), "Constructor(Year as Integer)"), nullptr);
    // No real time zone has an offset of -10000, so finding it in the date later proves that this
    // argument was passed on.
    if (f7) reinterpret_cast<Seven>(f7)(date.get(), 2021, 2, 3, 4, 5, 6, -10000.0);
    if (f6) reinterpret_cast<Six>(f6)(date.get(), 2021, 2, 3, 4, 5, 6);
    if (f7 || f6) {
      EXPECT_EQ(host.DateField(date.get(), "Year"), 2021);
      EXPECT_EQ(host.DateField(date.get(), "Second"), 6);
    }
    // Covers both directions: the offset must be there after the seven-argument call and must not
    // be there otherwise.
    EXPECT_EQ(host.DateGMTOffset(date.get()) == -10000.0, f7 != nullptr);
    EXPECT_TRUE(host.Errors().empty());
  }
}

// The profile is changed while the host runs, and each switch takes effect at the next call. The
// switches stay on, so `block` has to be made before new blocks are set to fail, and it is used
// again at the end for the array.
TEST(HostRecords, MakesTheHostsOwnObjectsAndFailsThemOnRequest) {
  th::Host host;
  auto newBlock = Fn<newMemoryBlockFn>(host, "newMemoryBlock");
  {
    th::Obj block(newBlock(8));
    EXPECT_EQ(host.Bytes(block.get()), std::string(8, '\0'));
    host.profile().memoryBlockWithoutData = true;
    th::Obj empty(newBlock(8));
    // The block itself exists but has no data, a different case from the null reference of a
    // failed creation.
    EXPECT_EQ(reinterpret_cast<const HostMemoryBlockRecord*>(empty.get())->data, nullptr);
    host.profile().failNewMemoryBlock = true;
    EXPECT_EQ(newBlock(8), nullptr);
    EXPECT_EQ(newBlock(-1), nullptr);

    th::Obj file = host.NewFolderItem("/tmp/a b.xls");
    auto path = Fn<REALpathFromFolderItemFn>(host, "REALpathFromFolderItem");
    // The path comes back as a String owned by the caller, so it is wrapped in a th::Str, which
    // lasts until the comparison is done.
    EXPECT_EQ(host.Utf8(th::Str(path(file.get())).get()), th::NativePath("/tmp/a b.xls"));
    host.profile().folderItemWithoutPath = true;
    EXPECT_EQ(path(file.get()), nullptr);

    host.profile().refuseNewInstance.insert("Date");
    EXPECT_EQ(Fn<PluginNewInstanceFn>(host, "PluginNewInstance")("Date"), nullptr);
    EXPECT_EQ(Fn<PluginNewInstanceFn>(host, "PluginNewInstance")("NoSuchClass"), nullptr);

    // An array holds its own reference to each element and gives it back when it goes.
    th::Obj array(Fn<RuntimeArrayCreateSingleDimBoundedArrayFn>(host, "RuntimeArrayCreateSingleDimBoundedArray")(4, -1));
    // Works in two steps: the host function returns an insert procedure for the array, and that
    // procedure is then called.
    auto insertProc = Fn<PluginObjectArrayInsertProcFn>(host, "PluginObjectArrayInsertProc");
    insertProc(array.get())(array.get(), 0, block.get());
    insertProc(array.get())(array.get(), 1, nullptr);
    // Inserting at 0 moves the others up: block, nil becomes file, block, nil.
    insertProc(array.get())(array.get(), 0, file.get());
    EXPECT_EQ(host.ArrayElements(array.get()), (std::vector<HostObject>{file.get(), block.get(), nullptr}));
    // One reference is held by `block`, the other by the array.
    EXPECT_EQ(host.RefCount(block.get()), 2);
  }
  // All handles ended with the block above, so anything still counted here would be a leaked
  // reference.
  EXPECT_EQ(host.LiveObjects(), 0);
  EXPECT_TRUE(host.Errors().empty());
}

// Each outer yield runs the hook, and the hook yields once more. Two outer calls therefore give
// two hook runs but four counted yields.
TEST(HostRecords, YieldRunsTheHookOnceAtATime) {
  th::Profile p;
  int hooks = 0;
  // Goes through the current host because `host` is declared only further down.
  auto yield = [] { reinterpret_cast<REALYieldToRBFn>(th::Current().Resolver()("REALYieldToRB"))(); };
  p.onYield = [&] {
    ++hooks;
    yield();  // host code that yields again does not re-enter the hook
  };
  th::Host host(p);
  yield();
  yield();
  EXPECT_EQ(hooks, 2);
  EXPECT_EQ(host.YieldCount(), 4);
}

TEST(HostRecords, ReportsHostCallsFromAnotherThread) {
  th::Host host;
  // Joined at once, so the other thread has finished before the errors are read.
  std::thread([&] { Fn<REALYieldToRBFn>(host, "REALYieldToRB")(); }).join();
  ASSERT_EQ(host.Errors().size(), 1u);
  EXPECT_NE(host.Errors()[0].find("REALYieldToRB"), std::string::npos);
}

}  // namespace
