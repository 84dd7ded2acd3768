// Host Strings and MemoryBlocks from native bytes: by encoding and host version, the handler
// table, UTF-32 to UTF-16, the C-text builders and the MemoryBlock accessors.
#include <cstring>

#include "runtime_fixture.h"

namespace {

class HostStringsTest : public RuntimeTest {
 protected:
  // The explicit size carries bytes with embedded zeros through whole, which the UTF-16 and UTF-32
  // inputs depend on. A C-text call would stop at the first zero.
  th::Str Build(const std::string& bytes, uint32_t encoding) {
    return th::Str(rt().REALBuildUnicodeString(bytes.data(), int64_t(bytes.size()), encoding));
  }
};

// Packs the code points as four bytes each in the machine's own byte order, so {0x41, 0x1F600}
// gives eight bytes. The result can be cut or lengthened by single bytes to make partial units.
std::string Utf32(std::initializer_list<uint32_t> points) {
  std::string bytes(points.size() * 4, '\0');
  std::memcpy(&bytes[0], points.begin(), bytes.size());
  return bytes;
}

// U+1F600 in UTF-8. It lies above U+FFFF, so it takes four bytes here and two units in UTF-16,
// which exercises surrogate pairs.
const char kSmiley[] = "\xF0\x9F\x98\x80";

struct EncodingCase {
  const char* what;
  std::string bytes;
  uint32_t encoding;
  uint32_t tag;         // the encoding of the result
  std::string content;  // its bytes
};
// Text in a single-byte encoding comes back tagged ASCII when each byte is below 0x80, and keeps
// its own tag once one byte is not: "abc" as Windows Latin-1 becomes ASCII, "ab\xE9" stays Windows
// Latin-1. Bytes of unknown encoding follow the same rule. UTF-16 and UTF-32 input comes back as
// UTF-8 bytes. Rows that contain zeros give std::string an explicit length, because a bare literal
// would end at the first zero.
const EncodingCase kEncodingCases[] = {
    {"UTF-8", "h\xC3\xA9", kREALTextEncodingUTF8, kREALTextEncodingUTF8, "h\xC3\xA9"},
    {"ASCII", "abc", kREALTextEncodingASCII, kREALTextEncodingASCII, "abc"},
    {"ASCII-only Windows Latin-1", "abc", kREALTextEncodingWindowsLatin1, kREALTextEncodingASCII, "abc"},
    {"Windows Latin-1", "ab\xE9", kREALTextEncodingWindowsLatin1, kREALTextEncodingWindowsLatin1, "ab\xE9"},
    {"ASCII-only ISO Latin-1", "abc", kREALTextEncodingISOLatin1, kREALTextEncodingASCII, "abc"},
    {"ISO Latin-1", "\xE9", kREALTextEncodingISOLatin1, kREALTextEncodingISOLatin1, "\xE9"},
    {"ASCII-only Mac Roman", "abc", kREALTextEncodingMacRoman, kREALTextEncodingASCII, "abc"},
    {"Mac Roman", "\x8E", kREALTextEncodingMacRoman, kREALTextEncodingMacRoman, "\x8E"},
    {"ASCII-only bytes", std::string("\x01\x02\x7F", 3), kREALTextEncodingUnknown, kREALTextEncodingASCII,
     std::string("\x01\x02\x7F", 3)},
    {"binary bytes", std::string("\x00\xFF", 2), kREALTextEncodingUnknown, kREALTextEncodingUnknown,
     std::string("\x00\xFF", 2)},
    {"UTF-16", std::string("A\0\xE9\0", 4), kREALTextEncodingUTF16, kREALTextEncodingUTF8, "A\xC3\xA9"},
    {"UTF-32", Utf32({0x41, 0x1F600}), kREALTextEncodingUTF32, kREALTextEncodingUTF8, std::string("A") + kSmiley},
};

TEST_F(HostStringsTest, EachEncodingOnEachHost) {
  // The versions lie below, on, between and above the thresholds 2012 and 2013. The builder used
  // changes at these points, but the tag and bytes of the result must not.
  for (double version : {2011.0, 2012.0, 2012.5, 2013.0, 2020.0}) {
    Load(HostOf(version));
    for (const EncodingCase& c : kEncodingCases) {
      SCOPED_TRACE(std::string(c.what) + " on " + std::to_string(version));
      th::Str s = Build(c.bytes, c.encoding);
      ASSERT_TRUE(s);
      EXPECT_EQ(host().Encoding(s.get()), c.tag);
      EXPECT_EQ(host().Bytes(s.get()), c.content);
    }
    // Checked once per host, after all rows, so an error noted by the host for one row shows up
    // here even if the string itself came out right.
    EXPECT_EQ(host().Errors(), std::vector<std::string>{});
  }
}

// Counts which host builder does the work. UTF-16 goes to REALBuildStringWithEncoding from 2012
// on, and so does UTF-32, at first after conversion to UTF-16 and from 2013 on directly. A version
// of 0.0 counts as older than both thresholds.
TEST_F(HostStringsTest, HostBuildsUnicodeFromItsThresholdsOn) {
  struct Case {
    double version;
    uint32_t encoding;
    int withEncoding;  // calls of REALBuildStringWithEncoding
  } cases[] = {
      {2011.0, kREALTextEncodingUTF16, 0},
      {2012.0, kREALTextEncodingUTF16, 1},
      {2012.5, kREALTextEncodingUTF32, 1},  // converted here, then built as UTF-16 by the host
      {2013.0, kREALTextEncodingUTF32, 1},
      {0.0, kREALTextEncodingUTF32, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    Load(HostOf(c.version));
    // Both forms spell "hi": four bytes as UTF-16, eight as UTF-32. The expected text can
    // therefore be the same for each row.
    const std::string bytes =
        c.encoding == kREALTextEncodingUTF16 ? std::string("h\0i\0", 4) : Utf32({'h', 'i'});
    th::Str s = Build(bytes, c.encoding);
    EXPECT_EQ(host().Utf8(s.get()), "hi");
    EXPECT_EQ(host().CallCount("REALBuildStringWithEncoding"), c.withEncoding);
    // One build makes exactly one builder call, so the two counts add up to 1. A fallback that
    // tried both builders would fail here.
    EXPECT_EQ(host().CallCount("REALBuildString"), 1 - c.withEncoding);
  }
}

// Separates input that is merely empty from input that is refused. Null, zero and negative counts
// give nil in silence, while a count beyond the 32-bit signed range gives nil and a debug line.
TEST_F(HostStringsTest, NothingToBuildGivesNil) {
  Debugging(true);
  const char bytes[] = "abc";
  EXPECT_EQ(rt().REALBuildUnicodeString(nullptr, 3, kREALTextEncodingUTF8), nullptr);
  EXPECT_EQ(rt().REALBuildUnicodeString(bytes, 0, kREALTextEncodingUTF8), nullptr);
  EXPECT_EQ(rt().REALBuildUnicodeString(bytes, -1, kREALTextEncodingUTF8), nullptr);
  EXPECT_EQ(Lines(), std::vector<std::string>{});
  // The array holds four bytes, so the count must be turned down before a single byte is read. 1
  // << 31 is the first value that no longer fits int32_t, and 1 << 40 has low 32 bits of zero, so
  // a truncated count would pass for an empty one.
  EXPECT_EQ(rt().REALBuildUnicodeString(bytes, int64_t(1) << 31, kREALTextEncodingUTF8), nullptr);
  EXPECT_EQ(rt().REALBuildUnicodeString(bytes, int64_t(1) << 40, kREALTextEncodingUTF32), nullptr);
  EXPECT_EQ(Lines(), std::vector<std::string>(2, "ZQV Debug: Count too big for REALBuildUnicodeString."));
  // None of the five calls may reach a host builder, whichever check stopped it.
  EXPECT_EQ(host().CallCount("REALBuildString") + host().CallCount("REALBuildStringWithEncoding"), 0);
}

TEST_F(HostStringsTest, UnknownEncodingNumberIsKeptAndLogged) {
  Debugging(true);
  // 0x0700 is 1792 in decimal, the number the log line ends with. The host receives the number
  // unchanged as the tag of the string.
  th::Str s = Build("abc", 0x0700);
  EXPECT_EQ(host().Encoding(s.get()), 0x0700u);
  EXPECT_EQ(Lines(), std::vector<std::string>{"ZQV Debug: Unknown encoding in REALBuildUnicodeString 1792"});
  // Lines() gives only what was written since its previous call, so the empty list below belongs
  // to the second build alone.
  Debugging(false);
  th::Str quiet = Build("abc", 0x0700);
  EXPECT_EQ(Lines(), std::vector<std::string>{});
}

TEST_F(HostStringsTest, HostWithoutBuildersGivesNil) {
  // Version 2011 lies below both thresholds, so the UTF-16 input takes the older path, where this
  // host offers nothing to build with.
  Load(HostWithout({"REALBuildString", "REALBuildStringWithEncoding"}, 2011.0));
  Debugging(true);
  EXPECT_FALSE(Build("abc", kREALTextEncodingASCII));
  EXPECT_FALSE(Build(std::string("a\0", 2), kREALTextEncodingUTF16));
  // Two builds fail but one line is expected: the UTF-16 path reports its failure, the ASCII path
  // just gives nil.
  EXPECT_EQ(Lines(), std::vector<std::string>{"ZQV Debug: Out of memory in REALBuildUnicodeStringUTF16."});
}

TEST_F(HostStringsTest, PartialUnitsAreIgnoredByTheOlderUtf32Path) {
  Load(HostOf(2011.0));
  // Three bytes are less than one code point. 3 / 4 is 0, so there is nothing to convert and no
  // text results.
  th::Str partial = Build(std::string("A\0\0", 3), kREALTextEncodingUTF32);
  EXPECT_EQ(host().Utf8(partial.get()), "");
  // Nine bytes hold two whole code points and one byte over. The odd byte is dropped and "ok"
  // remains.
  th::Str trailing = Build(Utf32({'o', 'k'}) + "x", kREALTextEncodingUTF32);
  EXPECT_EQ(host().Utf8(trailing.get()), "ok");
  // Lone surrogates (0xD800, 0xDC00) vanish from the result, while a value above 0x10FFFF is
  // replaced by U+FFFD, which is EF BF BD in UTF-8. Four inputs thus leave two characters.
  th::Str surrogates = Build(Utf32({0xD800, 'a', 0xDC00, 0x110000}), kREALTextEncodingUTF32);
  EXPECT_EQ(host().Utf8(surrogates.get()), "a\xEF\xBF\xBD");
}

// The text that results is left open here. What is checked is that the host notes no error on
// either side of the thresholds.
TEST_F(HostStringsTest, OddAndPartialUnitsGoToTheHostAsTheyAre) {
  for (double version : {2011.0, 2020.0}) {
    Load(HostOf(version));
    // Three bytes make one and a half UTF-16 units; the five below make one and a quarter UTF-32
    // code points.
    th::Str odd = Build(std::string("o\0k", 3), kREALTextEncodingUTF16);
    th::Str partial = Build(Utf32({'o'}) + "k", kREALTextEncodingUTF32);
    EXPECT_EQ(host().Errors(), std::vector<std::string>{});
  }
}

TEST_F(HostStringsTest, HostFromUtf32ThresholdNeedsNoBlock) {
  REQUIRE_FAULT_SWITCHES();
#if !defined(_WIN32)
  Load(HostOf(2013.0));
  std::string points;
  // 300 code points are past the 200 from which an older host's path needs an allocated block, so
  // the text could not have come from a stack buffer.
  for (int i = 0; i < 300; ++i) points += Utf32({'z'});
  // The 0 lets no GlobalAlloc call through first. Since the build still succeeds, the host must
  // have been given the UTF-32 bytes directly, without a conversion block.
  posixwin::FailCalls(posixwin::Call::GlobalAlloc, 0, -1);
  th::Str s = Build(points, kREALTextEncodingUTF32);
  EXPECT_EQ(host().Utf8(s.get()), std::string(300, 'z'));
#endif
}

// Every row of the handler table.
struct HandlerCase {
  ProbeThrow what;
  const char* className;
  const char* message;
  // Null for the row whose line contains a type name spelled by the compiler; that line is checked
  // in pieces instead.
  const char* line;
};
// The rows fix the order of the catch clauses. Range, overflow and underflow errors derive from
// std::runtime_error, and std::out_of_range from std::logic_error, so the narrower types must be
// caught before these bases. Otherwise an overflow would come out as RuntimeException rather than
// OutOfBoundsException.
const HandlerCase kHandlerCases[] = {
    {ProbeThrow::BadAlloc, "OutOfMemoryException", "Failed to allocate memory.",
     "ZQV Debug: C++ Out Of Memory Exception std::bad_alloc"},
    {ProbeThrow::Range, "OutOfBoundsException", "range text", "ZQV Debug: C++ Out of Bounds Exception range text"},
    {ProbeThrow::OutOfRange, "OutOfBoundsException", "out of range text",
     "ZQV Debug: C++ Out of Range Exception:  out of range text"},
    {ProbeThrow::Overflow, "OutOfBoundsException", "overflow text", "ZQV Debug: C++ Overflow Exception:  overflow text"},
    {ProbeThrow::Underflow, "OutOfBoundsException", "underflow text",
     "ZQV Debug: C++ Underflow Exception:  underflow text"},
    {ProbeThrow::Logic, "RuntimeException", "logic text", "ZQV Debug: C++ Logic Error Exception:  logic text"},
    {ProbeThrow::Runtime, "RuntimeException", "runtime text", "ZQV Debug: C++ Runtime Exception:  runtime text"},
    {ProbeThrow::BadCast, "IllegalCastException", "std::bad_cast",
     "ZQV Debug: C++ Illegal Cast Exception:  std::bad_cast"},
    {ProbeThrow::Other, "RuntimeException", "probe error", nullptr},
    {ProbeThrow::Unnamed, "RuntimeException", "Sorry, but there was an unnamed C++ Exception.",
     "ZQV Debug: Unnamed C++ Exception."},
};

TEST_F(HostStringsTest, HandlerTurnsEachCaughtKindIntoItsHostException) {
  Debugging(true);
  for (const HandlerCase& c : kHandlerCases) {
    SCOPED_TRACE(c.className + std::string(" ") + c.message);
    // The handler gives nil once it has turned the C++ exception into a host exception, so nothing
    // is thrown on into this test.
    EXPECT_EQ(rt().ThrowInsideHandler(c.what), nullptr);
    // Taking the exceptions also empties the host's list. Each row then finds exactly one, its
    // own.
    const auto raised = host().TakeExceptions();
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].className, c.className);
    // Compared as an optional, so an exception raised without a message does not pass for one with
    // an empty message.
    EXPECT_EQ(raised[0].message, std::optional<std::string>(c.message));
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    if (c.line) {
      EXPECT_EQ(lines[0], c.line);
    } else {  // the dynamic type's name is the compiler's
      // rfind with position 0 matches only at the very start, which makes it a prefix test.
      EXPECT_EQ(lines[0].rfind("ZQV Debug: C++ Exception:  ", 0), 0u) << lines[0];
      // Searched for rather than compared, because a decorated type name still contains the plain
      // one.
      EXPECT_NE(lines[0].find("ProbeError"), std::string::npos) << lines[0];
      // The tail ", probe error" is 13 characters long: comma, blank, 5, blank, 5.
      EXPECT_EQ(lines[0].substr(lines[0].size() - 13), ", probe error");
    }
  }
}

TEST_F(HostStringsTest, Utf32ToUtf16CodePoints) {
  // The values sit on the borders of the rules: both ends of the surrogate range, the last value
  // needing one unit (0xFFFF), the first after the surrogates (0xE000), the last valid code point
  // and two beyond it.
  const uint32_t in[] = {0x41, 0xD800, 0x1F600, 0x110000, 0xDFFF, 0xFFFF, 0xE000, 0x10FFFF, 0xFFFFFFFF};
  // Nine code points take at most two units each, and the terminator one more: 19.
  char16_t out[2 * 9 + 1];
  // Filled with a non-zero pattern, so a terminating zero found later must have been written by
  // the call.
  std::memset(out, 0xAB, sizeof out);
  // 0x41 gives one unit, 0xD800 none, 0x1F600 two and 0x110000 one: four in all, terminator not
  // counted. For the pair, 0x1F600 - 0x10000 is 0xF600; its upper part 0x3D gives 0xD83D and its
  // lower ten bits 0x200 give 0xDE00.
  EXPECT_EQ(rt().UTF32ToUTF16(out, in, 4), 4);
  EXPECT_EQ(std::u16string(out, 5), (std::u16string{0x41, 0xD83D, 0xDE00, 0xFFFD, 0}));
  // Starts at 0xDFFF, which is dropped. 0xFFFF and 0xE000 pass as they are, 0x10FFFF becomes the
  // highest pair and 0xFFFFFFFF the replacement character: 0 + 1 + 1 + 2 + 1 = 5.
  EXPECT_EQ(rt().UTF32ToUTF16(out, in + 4, 5), 5);
  EXPECT_EQ(std::u16string(out, 6), (std::u16string{0xFFFF, 0xE000, 0xDBFF, 0xDFFF, 0xFFFD, 0}));
  for (int64_t none : {int64_t(0), int64_t(-5)}) {
    // Made non-zero again, so the check below proves that even an empty or negative count writes
    // the terminator.
    out[0] = 0xAB;
    EXPECT_EQ(rt().UTF32ToUTF16(out, in, none), 0);
    EXPECT_EQ(out[0], 0);
  }
  // Input need not be aligned.
  char bytes[9];
  std::memcpy(bytes + 1, &in[2], 4);
  std::memcpy(bytes + 5, &in[0], 4);
  EXPECT_EQ(rt().UTF32ToUTF16(out, reinterpret_cast<const uint32_t*>(bytes + 1), 2), 3);
  // This constructor reads up to the first zero, so the comparison also proves that the terminator
  // follows the third unit.
  EXPECT_EQ(std::u16string(out), (std::u16string{0xD83D, 0xDE00, 0x41}));
}

// Pins the limit at which the older path moves from stack to block. 199 code points need at most
// 398 units and a terminator, 399 in all; the 200th would call for 401.
TEST_F(HostStringsTest, OlderHostConvertsUtf32OnTheStackBelowTwoHundred) {
  Load(HostOf(2012.5));
  std::string smiles;
  for (int i = 0; i < 199; ++i) smiles += Utf32({0x1F600});
  std::string expected;
  for (int i = 0; i < 199; ++i) expected += kSmiley;
#if !defined(_WIN32)
  // With allocation failing, the 199 code points can only succeed if no block is asked for.
  posixwin::FailCalls(posixwin::Call::GlobalAlloc, 0, -1);
#endif
  th::Str s = Build(smiles, kREALTextEncodingUTF32);
  EXPECT_EQ(host().Utf8(s.get()), expected) << "399 units fit the stack buffer";

  Debugging(true);
  const std::string more = smiles + Utf32({0x1F600});
  th::Str fromBlock = Build(more, kREALTextEncodingUTF32);
#if !defined(_WIN32)
  EXPECT_FALSE(fromBlock) << "200 code points need a block";
  EXPECT_EQ(Lines(), std::vector<std::string>{"ZQV Debug: Out of memory in REALBuildUnicodeStringUTF32."});
  // The same input is built again once allocation works, which shows that the failure came from
  // the missing block and not from the text. Where these switches do not exist, the first build
  // already holds the result checked below.
  posixwin::ClearFaults();
  fromBlock = Build(more, kREALTextEncodingUTF32);
#endif
  EXPECT_EQ(host().Utf8(fromBlock.get()), expected + kSmiley);
}

TEST_F(HostStringsTest, CTextBuilders) {
  Debugging(true);
  // The byte 0xE9 is not ASCII, yet the text is built with the tag asked for and its bytes
  // unchanged. The mismatch is only logged.
  th::Str ascii(rt().CString2RB("ab\xE9", kREALTextEncodingASCII));
  EXPECT_EQ(host().Encoding(ascii.get()), kREALTextEncodingASCII);
  EXPECT_EQ(host().Bytes(ascii.get()), "ab\xE9");
  EXPECT_EQ(Lines(), std::vector<std::string>{"ZQV Debug: Error: text is not ascii ab\xE9"});

  // A C text ends at its first zero byte, which UTF-16 and UTF-32 text usually contains early.
  // Asking for either encoding therefore leaves a line in the log.
  th::Str wide(rt().CString2RB("ab", kREALTextEncodingUTF16));
  th::Str wider(rt().CString2RB("abcd", kREALTextEncodingUTF32));
  EXPECT_EQ(Lines(), (std::vector<std::string>{"ZQV Debug: Error: kREALTextEncodingUTF16 not useful for CString2RB!",
                                               "ZQV Debug: Error: kREALTextEncodingUTF32 not useful for CString2RB!"}));
  // Null and empty text give nil without a log line; the next Lines() below would show one.
  EXPECT_EQ(rt().CString2RB(nullptr, kREALTextEncodingASCII), nullptr);
  EXPECT_EQ(rt().CString2RB("", kREALTextEncodingASCII), nullptr);

  // Unlike CString2RB, this builder logs each call before it gives nil, and writes a null pointer
  // as (null).
  EXPECT_EQ(rt().UnicodeCString2RB(u""), nullptr);
  EXPECT_EQ(rt().UnicodeCString2RB(nullptr), nullptr);
  th::Str a(rt().UnicodeCString2RB(u"A\u00E9"));
  EXPECT_EQ(host().Encoding(a.get()), kREALTextEncodingUTF8);
  EXPECT_EQ(host().Bytes(a.get()), "A\xC3\xA9");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"ZQV Debug: UnicodeCString2RB ", "ZQV Debug: UnicodeCString2RB (null)",
                                               "ZQV Debug: UnicodeCString2RB A\xC3\xA9"}));
}

TEST_F(HostStringsTest, AsciiTests) {
  EXPECT_TRUE(rt().IsAsciiText("abc", 3));
  EXPECT_TRUE(rt().IsAsciiText("", 0));
  EXPECT_FALSE(rt().IsAsciiText("a\x80", 2));
  // The 0x80 lies behind the given count and must not be looked at.
  EXPECT_TRUE(rt().IsAsciiText("a\x80", 1));
  // Only text declared as ASCII is examined. The same 0xE9 that is reported below passes in
  // silence under Windows Latin-1.
  rt().CheckAsciiText(3, "ab\xE9", kREALTextEncodingWindowsLatin1);
  rt().CheckAsciiText(3, "abc", kREALTextEncodingASCII);
  EXPECT_EQ(Lines(), std::vector<std::string>{});
  // Has no terminating zero, so the log line has to be limited by the count, or it would run on
  // past the array.
  const char unterminated[3] = {'a', 'b', '\xE9'};
  rt().CheckAsciiText(3, unterminated, kREALTextEncodingASCII);
  EXPECT_EQ(Lines(), std::vector<std::string>{"ZQV Debug: Error: text is not ascii ab\xE9"});
}

// Follows the size from refusal to the host call. 0x7FFFFFFF and above is too big, a negative size
// gives nil with just the opening line, and 0x7FFFFFFE is the largest that reaches the host.
TEST_F(HostStringsTest, NewMemoryBlockSizes) {
  th::Profile refusing;
  // The host refuses to make blocks, so the largest size can be tried without really taking two
  // gigabytes.
  refusing.failNewMemoryBlock = true;
  Load(refusing);
  Debugging(true);
  EXPECT_EQ(rt().REALNewMemoryBlock(0x7FFFFFFF), nullptr);
  // 2^32 + 5 is 4294967301. The opening line shows the full number, the refusal only its low 32
  // bits, 5.
  EXPECT_EQ(rt().REALNewMemoryBlock(int64_t(1) << 32 | 5), nullptr);
  EXPECT_EQ(host().CallCount("newMemoryBlock"), 0);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"ZQV Debug: REALNewMemoryBlock 2147483647",
                                               "ZQV Debug: Size too big in REALNewMemoryBlock! 2147483647",
                                               "ZQV Debug: REALNewMemoryBlock 4294967301",
                                               "ZQV Debug: Size too big in REALNewMemoryBlock! 5"}));
  EXPECT_EQ(rt().REALNewMemoryBlock(-1), nullptr);
  EXPECT_EQ(host().CallCount("newMemoryBlock"), 0);
  EXPECT_EQ(Lines(), std::vector<std::string>{"ZQV Debug: REALNewMemoryBlock -1"});
  EXPECT_EQ(rt().REALNewMemoryBlock(0x7FFFFFFE), nullptr);
  EXPECT_EQ(host().CallCount("newMemoryBlock"), 1) << "the largest size goes to the host";
  EXPECT_EQ(Lines(), (std::vector<std::string>{"ZQV Debug: REALNewMemoryBlock 2147483646",
                                               "ZQV Debug: Failed to allocate memory block."}));

  Load(th::Profile{});
  // A size of zero is valid here and gives an empty block, unlike REALBuildMemoryblock, which
  // gives nil for zero bytes.
  th::Obj empty(rt().REALNewMemoryBlock(0));
  ASSERT_TRUE(empty);
  EXPECT_EQ(host().Bytes(empty.get()), "");
}

TEST_F(HostStringsTest, BuildMemoryBlockCopiesOrRaises) {
  {
    // The inner scope releases the block before Load replaces the host it belongs to.
    th::Obj block(rt().REALBuildMemoryblock("a\0b", 3));
    ASSERT_TRUE(block);
    EXPECT_EQ(host().Bytes(block.get()), std::string("a\0b", 3));
  }
  // Null data or no bytes count as nothing to build: nil comes back, and no host exception is
  // raised.
  EXPECT_EQ(rt().REALBuildMemoryblock(nullptr, 3), nullptr);
  EXPECT_EQ(rt().REALBuildMemoryblock("abc", 0), nullptr);
  EXPECT_TRUE(host().TakeExceptions().empty());

  th::Profile failing;
  failing.failNewMemoryBlock = true;
  th::Profile withoutData;
  withoutData.memoryBlockWithoutData = true;
  // Both ways to fail must look the same to the caller: the host gives no block, or gives one
  // whose data pointer is missing. In the second case there is an object to release before the
  // exception is raised.
  for (const th::Profile& p : {failing, withoutData}) {
    Load(p);
    Debugging(true);
    EXPECT_EQ(rt().REALBuildMemoryblock("abcde", 5), nullptr);
    const auto raised = host().TakeExceptions();
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].className, "OutOfMemoryException");
    EXPECT_EQ(raised[0].message, std::optional<std::string>("Failed to allocate a memoryblock with 5 bytes in size."));
    const std::vector<std::string> lines = Lines();
    // Only the last line is compared, since REALNewMemoryBlock writes lines of its own before it.
    EXPECT_EQ(lines.back(), "ZQV Debug: Error: Failed to allocate memoryblock 5");
    EXPECT_EQ(host().LiveObjects(), 0) << "a block without data is released";
  }
  // Still runs on the last host of the loop. A size beyond int32_t raises a host exception here,
  // where REALNewMemoryBlock alone would only log it.
  EXPECT_EQ(rt().REALBuildMemoryblock("x", int64_t(1) << 31), nullptr);
  EXPECT_EQ(host().TakeExceptions().size(), 1u);
}

TEST_F(HostStringsTest, MemoryBlockAccessorsReadTheRecordBefore2017) {
  for (double version : {0.0, 2016.9, 2017.0}) {
    SCOPED_TRACE(version);
    Load(HostOf(version));
    th::Obj block = host().NewMemoryBlock("abcd");
    // Looks at the object through the record layout, which gives the expected data pointer without
    // a call to the host.
    const auto* record = reinterpret_cast<const HostMemoryBlockRecord*>(block.get());
    // Making the block may have called the same host functions, so the counts restart here.
    host().ResetCounts();
    EXPECT_EQ(rt().MemoryBlockData(block.get()), record->data);
    EXPECT_EQ(rt().MemoryBlockSize(block.get()), 4);
    // A changed size must show at once, which rules out an accessor that remembers the first
    // answer.
    host().SetMemoryBlockSize(block.get(), 2);
    EXPECT_EQ(rt().MemoryBlockSize(block.get()), 2);
    // From 2017 on, one data and two size queries make three host calls. Before that the values
    // come straight from the record and the host is not called.
    EXPECT_EQ(host().CallCount("memoryBlockGetPtr") + host().CallCount("memoryBlockGetSize"),
              version >= 2017.0 ? 3 : 0);
    EXPECT_EQ(rt().MemoryBlockData(nullptr), nullptr);
    EXPECT_EQ(rt().MemoryBlockSize(nullptr), 0);
  }
}

TEST_F(HostStringsTest, ZeroedBufferSizes) {
  // Zero, a negative size and anything from 2^31 up give null. 1 << 40 would be zero if cut to 32
  // bits, so the test has to be made on the full value.
  for (int64_t size : {int64_t(0), int64_t(-1), int64_t(0x80000000), int64_t(1) << 40})
    EXPECT_EQ(rt().NewZeroedBuffer(size), nullptr) << size;
  auto* block = static_cast<unsigned char*>(rt().NewZeroedBuffer(64));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(block[i], 0);
  rt().DisposeBuffer(block);
}

}  // namespace
