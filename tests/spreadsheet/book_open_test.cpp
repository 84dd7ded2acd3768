// XLBookZQV's shared methods that open a workbook of either format into a new book object, and
// those that tell the kit's version.
#include "book_fixture.h"

namespace {

// The eight open forms, by source and whether they take the byref ErrorMessage.
struct OpenForm {
  const char* declaration;
  char source;  // p path String, f FolderItem, d data String, m MemoryBlock
  bool withError;
};
const OpenForm kOpenForms[] = {
    {"Load2(path as string) as XLBookZQV", 'p', false},
    {"Load2(path as folderitem) as XLBookZQV", 'f', false},
    {"LoadRaw2(data as string) as XLBookZQV", 'd', false},
    {"LoadRaw2(data as MemoryBlock) as XLBookZQV", 'm', false},
    {"Load2(path as string, byref ErrorMessage as String) as XLBookZQV", 'p', true},
    {"Load2(path as folderitem, byref ErrorMessage as String) as XLBookZQV", 'f', true},
    {"LoadRaw2(data as string, byref ErrorMessage as String) as XLBookZQV", 'd', true},
    {"LoadRaw2(data as MemoryBlock, byref ErrorMessage as String) as XLBookZQV", 'm', true},
};

class BookOpen : public BookTest {
 protected:
  // Opens `input` (a file's bytes, written to a file for the path forms) with one form; `error`
  // starts out holding a String so that a test sees whether it was cleared.
  th::Obj Open(const OpenForm& form, const std::string& input, th::Slot& error) {
    const std::string path = File("input");
    WriteFile(path, input);
    error.Hold(S("held"));
    std::vector<th::Arg> args;
    switch (form.source) {
      case 'p': args.emplace_back(Kept(path)); break;
      case 'f': args.emplace_back(KeptItem(path)); break;
      case 'd': args.emplace_back(Kept(input)); break;
      case 'm': args.emplace_back(KeptBlock(input)); break;
    }
    if (form.withError) args.emplace_back(error);
    return host->CallShared("XLBookZQV", form.declaration, std::move(args)).TakeObject();
  }
  // The text a fresh book of that format gives for the same bytes.
  std::string KitText(bool xml, const std::string& input) {
    th::Obj book = NewBook(xml);
    EXPECT_FALSE(host->Call(book.get(), "LoadRaw(data as string) as boolean", {Kept(input)}).Bool());
    return ErrorText(book);
  }
};

TEST_F(BookOpen, EitherFormatOpensThroughEveryFormAndTheBookIsReleasedOnce) {
  BindFullKit();
  std::string xls, xlsx;
  {
    th::Obj a = FilledBook(false), b = FilledBook(true);
    xls = RawBytes(a);
    xlsx = RawBytes(b);
  }
  // A host whose PluginNewInstance runs the constructor hands over a book holding a kit book of its own.
  const int byConstructor = host->profile().newInstanceRunsConstructor ? 1 : 0;
  for (const OpenForm& form : kOpenForms)
    for (bool xml : {false, true}) {
      SCOPED_TRACE(std::string(form.declaration) + (xml ? ", XLSX" : ", XLS"));
      const KitCounters before = FullKitCounters();
      th::Slot error;
      {
        th::Obj book = Open(form, xml ? xlsx : xls, error);
        ASSERT_TRUE(book);
        EXPECT_EQ(Raised(), "");
        EXPECT_EQ(host->Get(book.get(), "BiffVersion").Int(), xml ? 0 : 0x600);  // which attempt loaded
        EXPECT_EQ(Content(book), "a0 a1 a2 a3 a4|b0 b1 b2 b3 b4");
        // XLSX input was tried as XLS first, and that book was released at once.
        EXPECT_EQ(FullKitCounters().booksReleased, before.booksReleased + (xml ? 1 : 0) + byConstructor);
        EXPECT_EQ(FullKitCounters().booksAlive, before.booksAlive + 1);
      }
      EXPECT_EQ(error.StringRef() != nullptr, !form.withError);  // cleared by the forms that take it
      const KitCounters after = FullKitCounters();
      EXPECT_EQ(after.booksAlive, before.booksAlive);
      EXPECT_EQ(after.booksReleased, before.booksReleased + (xml ? 2 : 1) + byConstructor);
    }
}

TEST_F(BookOpen, InputOfNeitherFormatGivesNilAndTheXlsxBooksText) {
  BindFullKit();
  std::string xlsx;
  {
    th::Obj b = FilledBook(true);
    xlsx = RawBytes(b);
  }
  const struct {
    const char* what;
    std::string input;
  } inputs[] = {
      {"text", "neither an XLS nor an XLSX book"},
      {"truncated XLSX", xlsx.substr(0, xlsx.size() / 3)},
      {"empty", ""},
  };
  for (const auto& input : inputs)
    for (const OpenForm& form : kOpenForms) {
      SCOPED_TRACE(std::string(input.what) + ": " + form.declaration);
      const std::string xlsxText = KitText(true, input.input), xlsText = KitText(false, input.input);
      const KitCounters before = FullKitCounters();
      th::Slot error;
      th::Obj book = Open(form, input.input, error);
      EXPECT_FALSE(book);
      EXPECT_EQ(Raised(), "");
      if (form.withError) {
        EXPECT_EQ(host->Utf8(error.StringRef()), xlsxText);
        if (xlsText != xlsxText) {
          EXPECT_NE(host->Utf8(error.StringRef()), xlsText);
        }
      } else {
        EXPECT_EQ(host->Utf8(error.StringRef()), "held");
      }
      const KitCounters after = FullKitCounters();
      EXPECT_EQ(after.booksAlive, before.booksAlive);
      EXPECT_EQ(after.booksReleased, before.booksReleased + 2);
    }
}

TEST_F(BookOpen, MissingPathsAndNilArguments) {
  th::Slot error;
  error.Hold(S("held"));
  const std::string missing = File("missing.xlsx");
  EXPECT_TRUE(host->CallShared("XLBookZQV", kOpenForms[4].declaration, {Kept(missing), error}).IsNil());
  EXPECT_NE(host->Utf8(error.StringRef()), "");
  EXPECT_NE(host->Utf8(error.StringRef()), "held");
  EXPECT_TRUE(host->CallShared("XLBookZQV", kOpenForms[4].declaration, {nullptr, error}).IsNil());  // empty text
  EXPECT_NE(host->Utf8(error.StringRef()), "");
  EXPECT_TRUE(host->CallShared("XLBookZQV", kOpenForms[6].declaration, {nullptr, error}).IsNil());  // null data
  EXPECT_NE(host->Utf8(error.StringRef()), "");
  EXPECT_EQ(Raised(), "");

  Debugging(true);
  host->TakeDebugLines();
  for (const OpenForm& form : kOpenForms) {
    if (form.source != 'f' && form.source != 'm') continue;
    SCOPED_TRACE(form.declaration);
    error.Hold(S("held"));
    std::vector<th::Arg> args = {nullptr};
    if (form.withError) args.emplace_back(error);
    EXPECT_TRUE(host->CallShared("XLBookZQV", form.declaration, std::move(args)).IsNil());
    EXPECT_EQ(Raised(), form.source == 'f' ? "NilObjectException: path is nil" : "NilObjectException: memoryblock is nil");
    EXPECT_EQ(host->TakeDebugLines(), std::vector<std::string>{"ZQV Debug: value is nil"});
    EXPECT_EQ(error.StringRef() == nullptr, form.withError);  // cleared before the nil test
  }
  Debugging(false);
}

// When the host makes no book object, the kit book that loaded is not left behind.
TEST_F(BookOpen, ABookTheHostCannotMakeReleasesTheLoadedKitBook) {
  BindFullKit();
  std::string xls;
  {
    th::Obj a = FilledBook(false);
    xls = RawBytes(a);
  }
  host->profile().refuseNewInstance.insert("XLBookZQV");
  const KitCounters before = FullKitCounters();
  th::Slot error;
  EXPECT_FALSE(Open(kOpenForms[6], xls, error));
  EXPECT_EQ(Raised(), "");
  EXPECT_EQ(error.StringRef(), nullptr);
  EXPECT_EQ(FullKitCounters().booksAlive, before.booksAlive);
  EXPECT_EQ(FullKitCounters().booksReleased, before.booksReleased + 1);
  host->profile().refuseNewInstance.clear();
}

// Host code may pass one String both as the source and as the byref ErrorMessage: the source is
// read before the output is cleared, and it stays alive while it is read.
TEST_F(BookOpen, OneStringForTheSourceAndTheErrorMessage) {
  std::string xls;
  {
    th::Obj a = FilledBook(false);
    xls = RawBytes(a);
  }
  const std::string path = File("input");
  WriteFile(path, xls);
  for (const OpenForm& form : {kOpenForms[4], kOpenForms[6]}) {
    SCOPED_TRACE(form.declaration);
    th::Slot both;
    both.Hold(S(form.source == 'p' ? path : xls));  // the variable holds the only reference
    th::Obj book = host->CallShared("XLBookZQV", form.declaration, {both.StringRef(), both}).TakeObject();
    ASSERT_TRUE(book);
    EXPECT_EQ(Content(book), "a0 a1 a2 a3 a4|b0 b1 b2 b3 b4");
    EXPECT_EQ(both.StringRef(), nullptr);
    EXPECT_EQ(Raised(), "");
    EXPECT_EQ(host->Errors(), std::vector<std::string>{});
  }
}

// A host whose PluginNewInstance runs the class's constructor hands over a book object that
// already holds a kit book of its own: it is released, and the opened one takes its place.
TEST_F(BookOpen, AHostThatRunsTheConstructorOnNewInstanceLeavesNoKitBookBehind) {
  BindFullKit();
  std::string xlsx;
  {
    th::Obj a = FilledBook(true);
    xlsx = RawBytes(a);
  }
  host->profile().newInstanceRunsConstructor = true;
  const KitCounters before = FullKitCounters();
  {
    th::Slot error;
    th::Obj book = Open(kOpenForms[2], xlsx, error);
    ASSERT_TRUE(book);
    EXPECT_EQ(Content(book), "a0 a1 a2 a3 a4|b0 b1 b2 b3 b4");
    EXPECT_EQ(FullKitCounters().booksAlive, before.booksAlive + 1);
  }
  EXPECT_EQ(FullKitCounters().booksAlive, before.booksAlive);
  EXPECT_EQ(Raised(), "");
  host->profile().newInstanceRunsConstructor = false;
}

TEST_F(BookOpen, VersionOfTheKit) {
  BindFullKit();
  const KitCounters before = FullKitCounters();
  EXPECT_EQ(host->Utf8(host->CallShared("XLBookZQV", "LibVersion as string").StringRef()), "1.2.3.4");
  EXPECT_EQ(host->CallShared("XLBookZQV", "LibVersionNumber as Integer").Int(), 0x01020304);
  EXPECT_TRUE(host->CallShared("XLBookZQV", "available as boolean").Bool());
  EXPECT_EQ(Raised(), "");
  EXPECT_EQ(FullKitCounters().booksAlive, before.booksAlive);  // each made a book for the moment
  EXPECT_EQ(FullKitCounters().booksReleased, before.booksReleased + 2);
}

// Entries tested in each method's order, by the DLL the table was bound to (no book holds a kit
// book here, so each binding is allowed).
TEST_F(BookOpen, EmptyEntriesRaiseTheFirstMissingName) {
  const struct {
    const char* dll;
    const char* open;      // what every open form raises
    const char* version;   // what LibVersion and LibVersionNumber raise
    bool available;
  } dlls[] = {
      {ZQV_KIT_ONLY_RELEASE, "_xlCreateBookCW missing", "_xlCreateBookCW missing", false},
      {ZQV_KIT_NO_RELEASE, "_xlBookReleaseW missing", "_xlBookReleaseW missing", true},
      {ZQV_KIT_NO_VERSION, nullptr, "_xlBookVersionW missing", false},
  };
  for (const auto& d : dlls) {
    SCOPED_TRACE(d.dll);
    BindKit(d.dll);
    for (const OpenForm& form : kOpenForms) {
      SCOPED_TRACE(form.declaration);
      th::Slot error;
      th::Obj book = Open(form, "bytes of no book", error);
      EXPECT_FALSE(book);
      EXPECT_EQ(Raised(), d.open ? std::string("FunctionNotFoundException: ") + d.open : "");
      if (d.open) {
        EXPECT_EQ(host->Utf8(error.StringRef()), "held");  // left as host code had it
      }
    }
    EXPECT_TRUE(host->CallShared("XLBookZQV", "LibVersion as string").IsNil());
    EXPECT_EQ(Raised(), std::string("FunctionNotFoundException: ") + d.version);
    EXPECT_EQ(host->CallShared("XLBookZQV", "LibVersionNumber as Integer").Int(), 0);
    EXPECT_EQ(Raised(), std::string("FunctionNotFoundException: ") + d.version);
    EXPECT_EQ(host->CallShared("XLBookZQV", "available as boolean").Bool(), d.available);
    EXPECT_EQ(Raised(), "");
  }
}

}  // namespace
