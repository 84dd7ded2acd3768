// The string converter: every encoding on each host path, byte-order marks and swapped text,
// Unknown bytes read as Windows Latin-1, ASCII sharing without a conversion call.
#include <functional>
#include <optional>

#include "runtime_fixture.h"

namespace {

// A converter held by the test, released with it.
class Converter {
 public:
  // Keeps a reference to the probe's function table and calls through it again in the destructor,
  // so a Converter has to be destroyed before the next Load() replaces host and probe. The tests
  // that load more than one profile therefore declare it inside the loop body.
  Converter(const RuntimeProbe& rt, HostString s) : rt_(rt), c_(rt.NewConverter(s)) {}
  ~Converter() { rt_.DeleteConverter(c_); }
  const char16_t* UTF16() { return rt_.ConverterUTF16(c_); }
  const char16_t* UTF16OrNil() { return rt_.ConverterUTF16OrNil(c_); }
  int32_t UTF16Length() { return rt_.ConverterUTF16Length(c_); }
  const char* UTF8() { return rt_.ConverterUTF8(c_); }
  const char* Latin1() { return rt_.ConverterLatin1(c_); }
  // Takes the length from the converter instead of searching for a NUL, so surplus or missing
  // units show up in a comparison.
  std::u16string Text16() { return std::u16string(UTF16(), size_t(UTF16Length())); }

 private:
  const RuntimeProbe& rt_;
  void* c_;
};

// The host's text starts one byte into the buffer. Tests compare this address with a view's
// pointer: equal pointers prove sharing, where equal text would also fit a copy.
const char* OwnBytes(HostString s) { return s->buffer + 1; }

struct ViewCase {
  const char* what;
  std::function<th::Str(th::Host&)> make;
  // An absent expectation means only that the text is not compared; the view must still be a
  // non-null pointer.
  std::optional<std::u16string> utf16;
  std::optional<std::string> utf8;
  std::optional<std::string> latin1;
  bool shared;  // ASCII: the 8-bit views are the host's bytes, no conversion asked for
};

th::Str Bytes(th::Host& h, const char* bytes, uint32_t encoding) { return h.NewString(bytes, encoding); }

// Some rows worked out: the UTF-8 pair C3 A9 is U+00E9, one UTF-16 unit and the single Latin-1
// byte E9. The odd-length row holds the three bytes 41 00 42, of which the first two make the unit
// "A" and the lone third is dropped. U+1F600 takes two UTF-16 units and four UTF-8 bytes, and
// Latin-1 cannot hold it, so that view is not compared. Empty UTF-8 counts as shared, empty UTF-16
// does not.
const ViewCase kViewCases[] = {
    {"UTF-8 ASCII", [](th::Host& h) { return Bytes(h, "abc", kREALTextEncodingUTF8); }, u"abc", "abc", "abc", true},
    {"ASCII", [](th::Host& h) { return Bytes(h, "abc", kREALTextEncodingASCII); }, u"abc", "abc", "abc", true},
    {"Windows Latin-1 ASCII", [](th::Host& h) { return Bytes(h, "abc", kREALTextEncodingWindowsLatin1); }, u"abc",
     "abc", "abc", true},
    {"ISO Latin-1 ASCII", [](th::Host& h) { return Bytes(h, "abc", kREALTextEncodingISOLatin1); }, u"abc", "abc",
     "abc", true},
    {"Mac Roman ASCII", [](th::Host& h) { return Bytes(h, "abc", kREALTextEncodingMacRoman); }, u"abc", "abc", "abc",
     true},
    {"Unknown ASCII", [](th::Host& h) { return Bytes(h, "abc", kREALTextEncodingUnknown); }, u"abc", "abc", "abc",
     true},
    {"empty UTF-8", [](th::Host& h) { return Bytes(h, "", kREALTextEncodingUTF8); }, u"", "", "", true},
    {"UTF-8", [](th::Host& h) { return Bytes(h, "h\xC3\xA9", kREALTextEncodingUTF8); }, u"h\u00E9", "h\xC3\xA9",
     "h\xE9", false},
    {"Windows Latin-1", [](th::Host& h) { return Bytes(h, "caf\xE9", kREALTextEncodingWindowsLatin1); },
     u"caf\u00E9", "caf\xC3\xA9", "caf\xE9", false},
    {"Unknown read as Windows Latin-1", [](th::Host& h) { return Bytes(h, "A\xE9", kREALTextEncodingUnknown); },
     u"A\u00E9", "A\xC3\xA9", "A\xE9", false},
    {"ASCII-tagged with a high byte", [](th::Host& h) { return Bytes(h, "ab\x80", kREALTextEncodingASCII); },
     std::nullopt, "ab\x80", std::nullopt, false},
    {"UTF-16", [](th::Host& h) { return h.NewUtf16String(u"h\u00E9llo"); }, u"h\u00E9llo", "h\xC3\xA9llo",
     "h\xE9llo", false},
    {"UTF-16 with byte-order mark", [](th::Host& h) { return h.NewUtf16String(u"h\u00E9llo", true); }, u"h\u00E9llo",
     std::nullopt, std::nullopt, false},
    {"UTF-16 byte-swapped", [](th::Host& h) { return h.NewUtf16String(u"h\u00E9llo", true, true); }, u"h\u00E9llo",
     std::nullopt, std::nullopt, false},
    {"UTF-16 only a byte-order mark", [](th::Host& h) { return h.NewUtf16String(u"", true); }, u"", std::nullopt,
     std::nullopt, false},
    {"empty UTF-16", [](th::Host& h) { return h.NewUtf16String(u""); }, u"", "", "", false},
    {"UTF-16 of odd length", [](th::Host& h) { return h.NewString(std::string("A\0B", 3), kREALTextEncodingUTF16); },
     u"A", std::nullopt, std::nullopt, false},
    {"UTF-16 beyond the BMP", [](th::Host& h) { return h.NewUtf16String(u"\U0001F600!"); }, u"\U0001F600!",
     "\xF0\x9F\x98\x80!", std::nullopt, false},
};

th::Profile WithoutNulAfterStringData() {
  th::Profile p;
  p.noNulAfterStringData = true;
  return p;
}

class StringConverterTest : public RuntimeTest {};

TEST_F(StringConverterTest, EveryEncodingOnEveryHostPath) {
  const std::pair<const char*, th::Profile> hosts[] = {
      {"older host", HostOf(2011.0)},
      {"no version", [] {
         // With no version to read, the converter is expected to behave as on the older host and
         // leave PluginGetStringData alone.
         th::Profile p;
         p.version.reset();
         return p;
       }()},
      {"string data", HostOf(2012.0)},
      {"string data without NUL", WithoutNulAfterStringData()},
  };
  for (const auto& [hostName, profile] : hosts) {
    // Each Load() first checks the previous host for leaks, so a view left behind under one
    // profile is reported before the next begins.
    Load(profile);
    // 2012.0 is the first version expected to use PluginGetStringData; 2011.0 and a missing
    // version use REALConvertString.
    const bool stringData = profile.version && *profile.version >= 2012.0;
    for (const ViewCase& c : kViewCases) {
      SCOPED_TRACE(std::string(c.what) + " on " + hostName);
      th::Str s = c.make(host());
      // Reset after the String is made, so the counts below cover the converter alone, its
      // construction included.
      host().ResetCounts();
      Converter conv(rt(), s.get());
      const char16_t* utf16 = conv.UTF16();
      const char* utf8 = conv.UTF8();
      const char* latin1 = conv.Latin1();
      ASSERT_NE(utf16, nullptr);
      ASSERT_NE(utf8, nullptr);
      ASSERT_NE(latin1, nullptr);
      if (c.utf16) {
        EXPECT_EQ(conv.Text16(), *c.utf16);
        EXPECT_EQ(conv.UTF16OrNil(), c.utf16->empty() ? nullptr : utf16);
      }
      // Checked for every row, also those without expected text: the unit just past the reported
      // length must be the terminator.
      EXPECT_EQ(utf16[conv.UTF16Length()], 0);
      if (c.utf8) {
        EXPECT_EQ(std::string(utf8), *c.utf8);
      }
      if (c.latin1) {
        EXPECT_EQ(std::string(latin1), *c.latin1);
      }
      // A second request gives the same view.
      EXPECT_EQ(conv.UTF16(), utf16);
      EXPECT_EQ(conv.UTF8(), utf8);
      EXPECT_EQ(conv.Latin1(), latin1);
      // Counted after both rounds of requests, so for shared text the repeated requests must not
      // convert either.
      const int conversions = host().CallCount("REALConvertString") + host().CallCount("PluginGetStringData");
      if (c.shared) {
        EXPECT_EQ(conversions, 0);
        EXPECT_EQ(utf8, OwnBytes(s.get()));
        EXPECT_EQ(latin1, OwnBytes(s.get()));
      }
      // The conversion function of the other path must stay unused: on 2011.0 that is
      // PluginGetStringData, on 2012.0 REALConvertString.
      EXPECT_EQ(host().CallCount(stringData ? "REALConvertString" : "PluginGetStringData"), 0);
    }
  }
}

TEST_F(StringConverterTest, NilStringCallsNoHostFunction) {
  Converter conv(rt(), nullptr);
  // A nil String still gives a readable, terminated view; only UTF16OrNil reports the absence as a
  // null pointer.
  EXPECT_EQ(conv.UTF16()[0], 0);
  EXPECT_EQ(conv.UTF16OrNil(), nullptr);
  EXPECT_EQ(conv.UTF16Length(), 0);
  EXPECT_STREQ(conv.UTF8(), "");
  EXPECT_STREQ(conv.Latin1(), "");
  for (const char* f : {"REALLockString", "REALGetStringEncoding", "REALConvertString", "PluginGetStringData",
                        "REALBuildString"})
    EXPECT_EQ(host().CallCount(f), 0) << f;
}

TEST_F(StringConverterTest, AsciiIsWidenedIntoOneOwnBlock) {
  th::Str s = host().NewString("abc");
#if !defined(_WIN32)
  // Baseline taken after the String exists, so a difference comes from the converter.
  const int before = posixwin::LiveGlobalBlocks();
#endif
  {
    Converter conv(rt(), s.get());
    // The 8-bit view is requested first to show that neither construction nor sharing takes a
    // block. Widening then adds exactly one, which the destructor gives back at the end of the
    // scope.
    EXPECT_EQ(conv.UTF8(), OwnBytes(s.get()));
#if !defined(_WIN32)
    EXPECT_EQ(posixwin::LiveGlobalBlocks(), before);
#endif
    EXPECT_EQ(conv.Text16(), u"abc");
#if !defined(_WIN32)
    EXPECT_EQ(posixwin::LiveGlobalBlocks(), before + 1);
#endif
  }
#if !defined(_WIN32)
  EXPECT_EQ(posixwin::LiveGlobalBlocks(), before);
#endif
}

TEST_F(StringConverterTest, UnknownAsciiIsSharedAndNeverRebuilt) {
  th::Str s = host().NewString("plain", kREALTextEncodingUnknown);
  Converter conv(rt(), s.get());
  EXPECT_EQ(conv.Latin1(), OwnBytes(s.get()));
  EXPECT_EQ(host().CallCount("REALBuildString"), 0);
}

TEST_F(StringConverterTest, UnknownBytesAreRebuiltAsWindowsLatin1) {
  th::Str s = host().NewString("A\xE9", kREALTextEncodingUnknown);
  Converter conv(rt(), s.get());
  // Checked before a view is requested, so the rebuild has to happen during construction.
  EXPECT_EQ(host().CallCount("REALBuildString"), 1);
  // Latin-1 bytes equal their code points: 41 becomes U+0041 and E9 becomes U+00E9.
  EXPECT_EQ(conv.Text16(), (std::u16string{0x41, 0xE9}));
}

TEST_F(StringConverterTest, FailedConversionsLeaveEmptyViews) {
  // Each profile lacks the function its own version would convert with; removing the other one
  // would not make the conversion fail.
  const th::Profile profiles[] = {HostWithout({"PluginGetStringData"}, 2012.0),
                                  HostWithout({"REALConvertString"}, 2011.0)};
  for (const th::Profile& p : profiles) {
    Load(p);
    th::Str s = host().NewUtf16String(u"\u00E9t\u00E9");
    Converter conv(rt(), s.get());
    EXPECT_EQ(conv.UTF16OrNil(), nullptr);
    EXPECT_EQ(conv.UTF16Length(), 0);
    EXPECT_STREQ(conv.UTF8(), "");
    EXPECT_STREQ(conv.Latin1(), "");
  }
}

TEST_F(StringConverterTest, NoBlockGivesEmptyViewsAndLeaksNothing) {
  REQUIRE_FAULT_SWITCHES();
#if !defined(_WIN32)
  // One version for each conversion path, since both need memory of their own.
  for (double version : {2011.0, 2020.0}) {
    Load(HostOf(version));
    th::Str ascii = host().NewString("abc");
    th::Str wide = host().NewUtf16String(u"\u00E9t\u00E9");
    th::Str unknown = host().NewString("A\xE9", kREALTextEncodingUnknown);
    // Set only after the three Strings exist and cleared after the inner block, so the converters
    // are built, used and destroyed while allocation fails.
    posixwin::FailCalls(posixwin::Call::GlobalAlloc, 0, -1);
    {
      Converter a(rt(), ascii.get());
      EXPECT_EQ(a.UTF16OrNil(), nullptr);
      EXPECT_STREQ(a.UTF8(), "abc") << "the shared views need no block";
      Converter w(rt(), wide.get());
      EXPECT_EQ(w.UTF16OrNil(), nullptr);
      Converter u(rt(), unknown.get());
      // The results are not compared here. The calls only have to return, and the leak check in
      // the next Load() or in TearDown covers what they leave behind.
      u.UTF16();
      u.UTF8();
      u.Latin1();
      EXPECT_EQ(host().CallCount("REALBuildString"), 0) << "no room: the Unknown String is kept";
    }
    posixwin::ClearFaults();
  }
#endif
}

TEST_F(StringConverterTest, ViewsOfStringDataAreCopiedAndTerminated) {
  Load(WithoutNulAfterStringData());
  th::Str s = host().NewString("caf\xC3\xA9 au lait");
  th::Str wide = host().NewUtf16String(u"\u00E9t\u00E9");
  Converter conv(rt(), s.get());
  // EXPECT_STREQ reads up to a NUL, so a view that relied on the host's terminator could run on
  // into whatever follows the text.
  EXPECT_STREQ(conv.Latin1(), "caf\xE9 au lait");
  Converter w(rt(), wide.get());
  EXPECT_STREQ(w.UTF8(), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(w.Text16(), u"\u00E9t\u00E9");
}

TEST_F(StringConverterTest, DebugLogStringShowsReferenceAndText) {
  th::Str s = host().NewUtf16String(u"h\u00E9");
  rt().DebugLogString("label", s.get());
  rt().DebugLogString("nil", nullptr);
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  // rfind with position 0 tests for a prefix. The reference printed between label and text differs
  // from run to run, so only the two ends of the line are compared.
  EXPECT_EQ(lines[0].rfind("ZQV Debug: label ", 0), 0u) << lines[0];
  // The last five bytes are the colon, the space, "h" and the two UTF-8 bytes of U+00E9.
  EXPECT_EQ(lines[0].substr(lines[0].size() - 5), ": h\xC3\xA9");
  EXPECT_EQ(lines[1].rfind("ZQV Debug: nil ", 0), 0u) << lines[1];
  EXPECT_EQ(lines[1].substr(lines[1].size() - 2), ": ");
}

}  // namespace
