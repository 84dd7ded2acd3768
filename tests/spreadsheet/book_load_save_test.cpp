// XLBookZQV on the host thread: its class record, lifetime, loads and saves in every form, bad
// input, the refusals of the member pattern, and objects of a book going stale when it is loaded.
#include <functional>

#include "book_fixture.h"

namespace {

class BookLoadSave : public BookTest {
 protected:
  // The result is 0x600 for an XLS book and 0 for an XLSX book. A refused read gives 0 as well,
  // and only the raised exception tells the two apart.
  int BiffVersion(const th::Obj& book) { return host->Get(book.get(), "BiffVersion").Int(); }
};

// The expected order comes from kBookMembers itself, so moving an entry in that table changes what
// this test demands of the class record.
TEST_F(BookLoadSave, ClassRecordPlacesEachBlockWhereTheClassOrderHasIt) {
  const th::RegisteredClass* c = host->Class("XLBookZQV");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->properties, (std::vector<std::string>{"Handle", "ErrorMessage", "IsTemplate", "IsDate1904", "RgbMode",
                                                     "ActiveSheet", "RefR1C1", "BiffVersion"}));
  std::vector<std::string> lead, tail, workerThread;
  for (const BookMember& m : kBookMembers) {
    // The first eleven entries not marked as worker thread, from LoadRawPartially to MoveSheet,
    // form the lead block. The eight after them, from Save to LoadRaw, go to the tail, and the
    // worker members are sorted out by their flag wherever they stand.
    std::vector<std::string>& block = m.workerThread ? workerThread : lead.size() < 11 ? lead : tail;
    block.push_back(m.declaration);
  }
  tail.push_back("Constructor(xml as boolean = false)");
  const std::vector<std::string>& methods = c->methods;
  // The blocks hold 11, 9 and 8 declarations, so the class needs at least 29 methods. The fixed
  // offsets from both ends below rely on this, which is why it is an ASSERT and stops the test.
  ASSERT_GT(methods.size(), lead.size() + tail.size() + workerThread.size());
  EXPECT_EQ(std::vector<std::string>(methods.begin(), methods.begin() + 11), lead);
  EXPECT_EQ(std::vector<std::string>(methods.end() - 8, methods.end()), workerThread);
  auto save = std::find(methods.begin(), methods.end(), "Save(path as string) as boolean");
  ASSERT_NE(save, methods.end());
  EXPECT_EQ(std::vector<std::string>(save, save + tail.size()), tail);
  // Whatever stands between the tail block and the last eight methods must start with
  // "CopyContent("; rfind with position 0 is a prefix test. A method of another name added there
  // fails here.
  for (auto between = save + tail.size(); between != methods.end() - 8; ++between)  // CopyContent's place
    EXPECT_EQ(between->rfind("CopyContent(", 0), 0u) << *between;

  EXPECT_EQ(c->sharedProperties, std::vector<std::string>{"Debugging"});
  // The vectors are compared whole, so a new shared method has to be entered here at the same
  // position it has in the class.
  EXPECT_EQ(c->sharedMethods,
            (std::vector<std::string>{"LoadLibrary(Path as string) as boolean",
                                      "LoadLibrary(File as FolderItem) as boolean",
                                      "LoadError as String",
                                      "Load2(path as string) as XLBookZQV",
                                      "Load2(path as folderitem) as XLBookZQV",
                                      "LoadRaw2(data as string) as XLBookZQV",
                                      "LoadRaw2(data as MemoryBlock) as XLBookZQV",
                                      "Load2(path as string, byref ErrorMessage as String) as XLBookZQV",
                                      "Load2(path as folderitem, byref ErrorMessage as String) as XLBookZQV",
                                      "LoadRaw2(data as string, byref ErrorMessage as String) as XLBookZQV",
                                      "LoadRaw2(data as MemoryBlock, byref ErrorMessage as String) as XLBookZQV",
                                      "LibVersion as string",
                                      "LibVersionNumber as Integer",
                                      "available as boolean"}));
}

// One way to save a book, and the matching way to load it back.
struct Form {
  const char* name;
  // The two functions of a form share a file path or a byref variable: save leaves the workbook
  // there and load picks it up, so save has to run first.
  std::function<bool(HostObject)> save, load;
};

// Seven forms run in two formats, which makes fourteen round trips. All file forms write the same
// path, so each save replaces the file of the one before.
TEST_F(BookLoadSave, EveryFormRoundTripsBothFormats) {
  const std::string path = File("book"), temp = File("temp");
  // Declared outside the forms because the lambdas capture them by reference: SaveRaw fills the
  // variable in one call and LoadRaw reads it in a later one.
  th::Slot text, bytes;
  // The strings and folder items built inside the argument lists are temporaries of the caller's
  // full expression, so they still exist while the host call runs.
  auto call = [&](HostObject book, const char* declaration, std::vector<th::Arg> args) {
    th::Value v = host->Call(book, declaration, std::move(args));
    return v.Bool();
  };
  const Form forms[] = {
      {"path String", [&](HostObject b) { return call(b, "Save(path as string) as boolean", {S(path)}); },
       [&](HostObject b) { return call(b, "Load(path as string) as boolean", {S(path)}); }},
      {"FolderItem", [&](HostObject b) { return call(b, "Save(path as folderitem) as boolean", {host->NewFolderItem(path)}); },
       [&](HostObject b) { return call(b, "Load(path as folderitem) as boolean", {host->NewFolderItem(path)}); }},
      {"String", [&](HostObject b) { return call(b, "SaveRaw(byref data as string) as boolean", {text}); },
       [&](HostObject b) { return call(b, "LoadRaw(data as string) as boolean", {text.StringRef()}); }},
      {"MemoryBlock", [&](HostObject b) { return call(b, "SaveRaw(byref data as MemoryBlock) as boolean", {bytes}); },
       [&](HostObject b) { return call(b, "LoadRaw(data as MemoryBlock) as boolean", {bytes.ObjectRef()}); }},
      {"temporary file, Strings",
       [&](HostObject b) { return call(b, "Save(path as string, UseTempFile as Boolean) as boolean", {S(path), true}); },
       [&](HostObject b) {
         return call(b, "LoadUsingTempFile(path as string, TempFile as String) as boolean", {S(path), S(temp)});
       }},
      {"temporary file, FolderItems",
       [&](HostObject b) {
         return call(b, "Save(path as folderitem, UseTempFile as Boolean) as boolean", {host->NewFolderItem(path), true});
       },
       [&](HostObject b) {
         return call(b, "LoadUsingTempFile(path as folderitem, TempFile as folderitem) as boolean",
                     {host->NewFolderItem(path), host->NewFolderItem(temp)});
       }},
      {"save without temporary file",
       [&](HostObject b) { return call(b, "Save(path as string, UseTempFile as Boolean) as boolean", {S(path), false}); },
       [&](HostObject b) {
         return call(b, "LoadUsingTempFile(path as folderitem, TempFile as folderitem) as boolean",
                     {host->NewFolderItem(path), nullptr});  // no temporary file: a plain load
       }},
  };
  // XLS goes first and XLSX second. The check of the saved file after the loops depends on this
  // order.
  for (bool xml : {false, true})
    for (const Form& f : forms) {
      SCOPED_TRACE(std::string(f.name) + (xml ? ", XLSX" : ", XLS"));
      th::Obj source = FilledBook(xml);
      ASSERT_TRUE(f.save(source.get())) << ErrorText(source);
      th::Obj copy = NewBook(xml);
      ASSERT_TRUE(f.load(copy.get())) << ErrorText(copy);
      EXPECT_EQ(Content(copy), "a0 a1 a2 a3 a4|b0 b1 b2 b3 b4");
      // Content reads just five rows of column 0, so the raw bytes are compared too, to catch a
      // difference anywhere else in the workbook.
      EXPECT_EQ(RawBytes(copy), RawBytes(source));
      EXPECT_EQ(BiffVersion(copy), xml ? 0 : 0x600);
      EXPECT_EQ(Raised(), "");
      EXPECT_EQ(ReadFile(temp), std::nullopt);  // the kit removed its temporary file
    }
  // The last write to this path came from the last form in the XLSX pass, so the file must start
  // with the XLSX signature.
  const std::string saved = ReadFile(path).value_or("");
  EXPECT_EQ(saved.substr(0, 4), kXlsxSignature);
  // No XLS file is left on disk by now, so the XLS signature is checked on the raw bytes of a new,
  // empty book.
  th::Obj xls = NewBook(false);
  EXPECT_EQ(RawBytes(xls).substr(0, 8), kXlsSignature);
}

TEST_F(BookLoadSave, PartialLoadsKeepOneSheetAndItsRowRange) {
  for (bool xml : {false, true}) {
    SCOPED_TRACE(xml ? "XLSX" : "XLS");
    const std::string path = File(xml ? "book.xlsx" : "book.xls"), temp = File("temp");
    th::Obj source = FilledBook(xml);
    ASSERT_TRUE(host->Call(source.get(), "Save(path as string) as boolean", {S(path)}).Bool());
    // The first case below passes the string held here by reference, so this variable has to
    // outlive the loop over the cases.
    th::Slot raw;
    ASSERT_TRUE(host->Call(source.get(), "SaveRaw(byref data as string) as boolean", {raw}).Bool());
    // The case table stores plain host references. Kept, KeptItem and KeptBlock hold the values
    // themselves until TearDown, long enough for every call made from the table.
    HostObject block = KeptBlock(host->Bytes(raw.StringRef()));
    HostString pathText = Kept(path), tempText = Kept(temp);
    HostObject item = KeptItem(path), tempItem = KeptItem(temp);
    // The cases pick declarations by their index in kBookMembers, 0 to 5, so the partial loads
    // must remain the first six entries there. In each row the integers 1, 1, 2 mean sheet index
    // 1, first row 1 and last row 2.
    struct Case {
      const char* declaration;
      std::vector<th::Arg> args;
    } cases[] = {
        {kBookMembers[0].declaration, {raw.StringRef(), 1, 1, 2}},
        {kBookMembers[1].declaration, {block, 1, 1, 2}},
        {kBookMembers[2].declaration, {pathText, 1, 1, 2}},
        {kBookMembers[3].declaration, {item, 1, 1, 2}},
        {kBookMembers[4].declaration, {pathText, 1, 1, 2, tempText}},
        {kBookMembers[5].declaration, {item, 1, 1, 2, tempItem}},
        {kBookMembers[5].declaration, {item, 1, 1, 2, nullptr}},
    };
    // Not const, because the arguments are moved out of the case. Each case can therefore be
    // called once, and the table is built anew for the other format.
    for (Case& c : cases) {
      SCOPED_TRACE(c.declaration);
      th::Obj book = NewBook(xml);
      EXPECT_TRUE(host->Call(book.get(), c.declaration, std::move(c.args)).Bool()) << ErrorText(book);
      // Indexes count from 0 and the last row is included: of b0 to b4, rows 1 and 2 remain and
      // keep their row numbers. There is no "|" in the text because the "a" sheet was not loaded.
      EXPECT_EQ(Content(book), "- b1 b2 - -");
      EXPECT_EQ(Raised(), "");
    }
  }
}

// Failures of this kind are reported by a false result and a text in ErrorMessage, without an
// exception, and they must not change the content the book already had.
TEST_F(BookLoadSave, BadInputGivesTheKitsFalseAndItsText) {
  const std::string missing = File("missing.xls");
  // The separator is taken from the scratch folder's own path, so the path built below suits the
  // platform.
  const char sep = testing::TempDir().find('\\') != std::string::npos ? '\\' : '/';
  // File only reserves a name and removes what is there; it creates no folder. The parent of
  // book.xls therefore does not exist and the kit cannot create the file.
  const std::string unwritable = File("no_such_folder") + sep + "book.xls";
  th::Obj xlsx = FilledBook(true);
  const std::string xlsxBytes = RawBytes(xlsx), damaged = xlsxBytes.substr(0, xlsxBytes.size() / 2);
  std::string flipped = xlsxBytes;
  // Inverts bytes 8, 15, 22 and so on. The first eight bytes stay as they were, so the data still
  // begins with the XLSX signature and the damage lies behind it.
  for (size_t i = 8; i < flipped.size(); i += 7) flipped[i] = static_cast<char>(~flipped[i]);
  // Out-of-range values are chosen against FilledBook's two sheets: sheet index 5 for the partial
  // load and destination 7 for the move are both beyond index 1.
  struct Case {
    const char* what;
    bool xml;
    const char* declaration;
    std::vector<th::Arg> args;
  } cases[] = {
      {"missing file", false, "Load(path as string) as boolean", {Kept(missing)}},
      {"missing FolderItem", true, "Load(path as folderitem) as boolean",
       {KeptItem(missing)}},
      {"nil path", false, "Load(path as string) as boolean", {nullptr}},
      {"empty path", true, "Load(path as string) as boolean", {Kept("")}},
      {"nil save path", false, "Save(path as string) as boolean", {nullptr}},
      {"nil save path, temp form", true, "Save(path as string, UseTempFile as Boolean) as boolean",
       {nullptr, true}},
      {"unwritable path", false, "Save(path as string) as boolean", {Kept(unwritable)}},
      {"unwritable path, temp form", true, "Save(path as string, UseTempFile as Boolean) as boolean",
       {Kept(unwritable), true}},
      {"nil data", false, "LoadRaw(data as string) as boolean", {nullptr}},
      {"nil MemoryBlock", true, "LoadRaw(data as MemoryBlock) as boolean", {nullptr}},
      {"empty data", true, "LoadRaw(data as string) as boolean", {Kept("")}},
      {"truncated bytes", true, "LoadRaw(data as string) as boolean", {Kept(damaged)}},
      {"damaged bytes", true, "LoadRaw(data as MemoryBlock) as boolean",
       {KeptBlock(flipped)}},
      {"bytes of the other format", false, "LoadRaw(data as string) as boolean",
       {Kept(xlsxBytes)}},
      {"sheet index out of range", true, kBookMembers[0].declaration,
       {Kept(xlsxBytes), 5, 0, -1}},
      {"move of a sheet that is not there", true, "MoveSheet(SourceIndex as integer, DestIndex as Integer) as boolean",
       {0, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case gets its own filled book, so neither the content nor the error text of an earlier
    // case can affect it.
    th::Obj book = FilledBook(c.xml);
    const std::string before = RawBytes(book);
    EXPECT_FALSE(host->Call(book.get(), c.declaration, c.args).Bool());
    EXPECT_EQ(Raised(), "");
    // Read before RawBytes is called again, since that is a further kit call and the text wanted
    // here is the one of the failed call.
    EXPECT_NE(ErrorText(book), "");
    EXPECT_EQ(RawBytes(book), before);  // the kit left the book as it was
  }
  EXPECT_EQ(ReadFile(unwritable), std::nullopt);
}

TEST_F(BookLoadSave, MoveSheetReordersAndErrorMessageSpeaksForNoBook) {
  th::Obj book = FilledBook(false);
  EXPECT_TRUE(host->Call(book.get(), "MoveSheet(SourceIndex as integer, DestIndex as Integer) as boolean", {1, 0}).Bool());
  EXPECT_EQ(Content(book), "b0 b1 b2 b3 b4|a0 a1 a2 a3 a4");

  // With Handle at 0 the object no longer knows its kit book. The number is kept and set back
  // below, so that the destructor can still release that book.
  const th::Value handle = host->Get(book.get(), "Handle");
  host->Set(book.get(), "Handle", 0);
  EXPECT_EQ(ErrorText(book), "No book.");
  EXPECT_EQ(host->Get(book.get(), "BiffVersion").Int(), 0);
  // Raised expects exactly one exception, so this also shows that reading ErrorMessage without a
  // book raised none; the one reported belongs to BiffVersion.
  EXPECT_EQ(Raised(), "NilObjectException: Object not initialized.");
  host->Set(book.get(), "Handle", handle.Int());
  EXPECT_EQ(BiffVersion(book), 0x600);

  Debugging(true);
  // Drops the lines logged so far. The check below looks at the last line alone, because the
  // failed load may log lines of its own before ErrorMessage does.
  host->TakeDebugLines();
  th::Str missing = S(File("missing"));
  EXPECT_FALSE(host->Call(book.get(), "Load(path as string) as boolean", {missing}).Bool());
  const std::string text = ErrorText(book);
  EXPECT_NE(text, "");
  EXPECT_EQ(host->TakeDebugLines().back(), "ZQV Debug: Error message: " + text);
  Debugging(false);
}

// A kit may give no error text at all: the debug log says so as it says it for any null text.
TEST_F(BookLoadSave, ANullErrorTextIsLoggedAsNull) {
  BindFullKit();
  th::Obj book = FilledBook(false);
  auto noText = KitDllSymbol<int32_t(XLAPI*)(BookHandle, int32_t)>(ZQV_KIT_FULL, "xlStandinSetNoErrorTextW");
  ASSERT_NE(noText, nullptr);
  // The host gives Handle as a signed integer. Going through uint32_t first avoids sign extension:
  // a Handle of -2147483648 becomes 0x80000000, not 0xFFFFFFFF80000000, where pointers have 64
  // bits.
  noText(reinterpret_cast<BookHandle>(static_cast<uintptr_t>(static_cast<uint32_t>(host->Get(book.get(), "Handle").Int()))), 1);
  Debugging(true);
  host->TakeDebugLines();
  // The kit's null reaches the host as a nil string, not as an empty one.
  EXPECT_TRUE(host->Get(book.get(), "ErrorMessage").IsNil());
  EXPECT_EQ(host->TakeDebugLines(), std::vector<std::string>{"ZQV Debug: Error message: (null)"});
  Debugging(false);
}

// A save whose bytes the host cannot hold failed, whatever the kit answered.
TEST_F(BookLoadSave, SaveRawIntoAMemoryBlockTheHostCannotMakeFails) {
  th::Obj book = FilledBook(true);
  for (const char* declaration : {"SaveRaw(byref data as MemoryBlock) as boolean", "SaveRawMT(byref data as MemoryBlock) as boolean"})
    for (bool withoutData : {false, true}) {
      SCOPED_TRACE(std::string(declaration) + (withoutData ? ", a block without data" : ", no block"));
      // Exactly one of the two host failures is on in each pass: either no block is made at all,
      // or a block is made that has no data.
      host->profile().failNewMemoryBlock = !withoutData;
      host->profile().memoryBlockWithoutData = withoutData;
      th::Slot bytes;
      EXPECT_FALSE(host->Call(book.get(), declaration, {bytes}).Bool());
      // The variable was empty before the call and must still be empty, so the caller never sees a
      // block that lacks the workbook.
      EXPECT_EQ(bytes.ObjectRef(), nullptr);
      const std::string raised = Raised();
      // Just the class name is compared, so the wording of the message can change without breaking
      // this test.
      EXPECT_EQ(raised.rfind("OutOfMemoryException: ", 0), 0u) << raised;
      host->profile().failNewMemoryBlock = host->profile().memoryBlockWithoutData = false;
    }
}

TEST_F(BookLoadSave, SaveRawClearsItsOutputBeforeTheHandleTestAndFillsItAfter) {
  th::Obj book = FilledBook(true);
  th::Slot text, bytes;
  // Both variables start with a value, so the checks below show that SaveRaw replaces what the
  // caller had there.
  text.Hold(S("held"));
  bytes.Hold(host->NewMemoryBlock("held"));
  ASSERT_TRUE(host->Call(book.get(), "SaveRaw(byref data as string) as boolean", {text}).Bool());
  ASSERT_TRUE(host->Call(book.get(), "SaveRaw(byref data as MemoryBlock) as boolean", {bytes}).Bool());
  const std::string saved = host->Bytes(text.StringRef());
  EXPECT_EQ(saved.substr(0, 4), kXlsxSignature);
  // The bytes are a binary workbook and not text, so the string must carry no particular encoding.
  EXPECT_EQ(host->Encoding(text.StringRef()), static_cast<uint32_t>(kREALTextEncodingUnknown));
  EXPECT_EQ(host->Bytes(bytes.ObjectRef()), saved);  // a MemoryBlock of exactly the kit's byte count
  EXPECT_EQ(Raised(), "");
}

// The refusals of the pattern, for every load and save member, on the host thread and the worker thread.
TEST_F(BookLoadSave, ABookWithoutAKitBookRefusesEveryMemberAndClearsByrefOutputs) {
  BindFullKit();
  th::Obj book = NewBook(true);
  const th::Value handle = host->Get(book.get(), "Handle");
  for (const BookMember& m : kBookMembers) {
    SCOPED_TRACE(m.declaration);
    MemberArgs a;
    // The arguments are made while the book still has its handle. Only the argument list is moved
    // into the call; the byref variables stay in the struct, where Output finds them afterwards.
    Fill(a, m);
    host->Set(book.get(), "Handle", 0);
    // A copy of the counters, taken after the handle is cleared, so that the comparison covers the
    // member call alone.
    const KitCounters before = FullKitCounters();
    EXPECT_FALSE(host->Call(book.get(), m.declaration, std::move(a.list)).Bool());
    EXPECT_EQ(Raised(), "NilObjectException: Object not initialized.");
    EXPECT_EQ(FullKitCounters().calls, before.calls);  // nothing reached the kit
    EXPECT_FALSE(Holds(Output(a, m)));                 // cleared before the handle test
    EXPECT_EQ(host->YieldCount(), 0);                  // no worker was started
    // Gives the object its kit book back in every pass, so the book is released normally when the
    // test ends.
    host->Set(book.get(), "Handle", handle.Int());
  }
}

TEST_F(BookLoadSave, EmptyEntriesRaiseTheirNameBeforeAnythingElse) {
  // This kit has no entry for creating a book, so the constructor raises and the object made below
  // never holds a kit book. Handle is thus empty too, yet the errors expected here name the entry,
  // which shows that the entry is tested first.
  BindKit(ZQV_KIT_ONLY_RELEASE);
  th::Obj book = NewBook();
  EXPECT_EQ(Raised(), "FunctionNotFoundException: _xlCreateBookCW missing");
  Debugging(true);
  host->TakeDebugLines();
  for (const BookMember& m : kBookMembers) {
    SCOPED_TRACE(m.declaration);
    MemberArgs a;
    Fill(a, m, true);  // a nil path FolderItem too: the entry is tested first
    EXPECT_FALSE(host->Call(book.get(), m.declaration, std::move(a.list)).Bool());
    EXPECT_EQ(Raised(), std::string("FunctionNotFoundException: _") + m.entry + " missing");
    EXPECT_EQ(host->TakeDebugLines(), std::vector<std::string>{std::string("ZQV Debug: _") + m.entry + " is nil"});
    // Covers both kinds of member in one line. Without a byref variable both sides are false; with
    // one, both are true only if it still holds the value Fill put there.
    EXPECT_EQ(Output(a, m) != nullptr, Holds(Output(a, m)));  // a byref output is left untouched
  }
  // With the entry present, a book without a handle answers "No book."; here the missing entry is
  // noticed first, so the result is nil and an exception is raised.
  EXPECT_TRUE(host->Get(book.get(), "ErrorMessage").IsNil());
  EXPECT_EQ(Raised(), "FunctionNotFoundException: _xlBookErrorMessageW missing");
  EXPECT_EQ(host->Get(book.get(), "BiffVersion").Int(), 0);
  EXPECT_EQ(Raised(), "FunctionNotFoundException: _xlBookBiffVersionW missing");
  Debugging(false);
}

TEST_F(BookLoadSave, ANilPathFolderItemIsRefusedWithItsLabel) {
  BindFullKit();
  th::Obj book = FilledBook(false);
  const std::string before = RawBytes(book);
  Debugging(true);
  for (const BookMember& m : kBookMembers) {
    // Only members that take their path as a FolderItem have a label; the others have no such
    // argument to be nil.
    if (!m.label) continue;
    SCOPED_TRACE(m.declaration);
    MemberArgs a;
    // Only the path item is nil. Members with a second FolderItem still get a real temporary file
    // item, so the refusal can come from the path alone.
    Fill(a, m, true);
    host->TakeDebugLines();
    const KitCounters counters = FullKitCounters();
    EXPECT_FALSE(host->Call(book.get(), m.declaration, std::move(a.list)).Bool());
    // The exception text is the same for all these members, while the debug line carries the
    // member's own label, "value" or "file".
    EXPECT_EQ(Raised(), "NilObjectException: path is nil");
    EXPECT_EQ(host->TakeDebugLines(), std::vector<std::string>{std::string("ZQV Debug: ") + m.label + " is nil"});
    EXPECT_EQ(FullKitCounters().calls, counters.calls);
  }
  Debugging(false);
  EXPECT_EQ(RawBytes(book), before);
}

TEST_F(BookLoadSave, TheDestructorReleasesTheKitBookOnce) {
  BindFullKit();
  const KitCounters before = FullKitCounters();
  {
    th::Obj xls = FilledBook(false), xlsx = FilledBook(true);
    th::Str bytes = S(RawBytes(xls));
    EXPECT_TRUE(host->Call(xls.get(), "LoadRaw(data as string) as boolean", {bytes}).Bool());  // the same kit book
    // Two objects mean two kit books. The load above filled the existing kit book again; had it
    // made a new one, the count would be three higher instead of two.
    EXPECT_EQ(FullKitCounters().booksAlive, before.booksAlive + 2);
  }
  const KitCounters after = FullKitCounters();
  EXPECT_EQ(after.booksAlive, before.booksAlive);
  // Checked besides the number alive, because a second release of the same book would show up here
  // as a higher count.
  EXPECT_EQ(after.booksReleased, before.booksReleased + 2);
}

TEST_F(BookLoadSave, CallingTheConstructorAgainReleasesTheKitBookItHeld) {
  BindFullKit();
  const KitCounters before = FullKitCounters();
  {
    th::Obj book = host->New("XLBookZQV", "Constructor(xml as boolean = false)", {false});
    // Runs the constructor on an object that already holds an XLS kit book. The count must stay
    // one above the start: without a release of the first book it would be two.
    host->Call(book.get(), "Constructor(xml as boolean = false)", {true});
    EXPECT_EQ(FullKitCounters().booksAlive, before.booksAlive + 1);
    EXPECT_EQ(host->Get(book.get(), "BiffVersion").Int(), 0);  // an XLSX book now
  }
  EXPECT_EQ(FullKitCounters().booksAlive, before.booksAlive);
}

// After a load the kit holds new content; objects of the old content must not reach the kit.
TEST_F(BookLoadSave, EveryLoadLeavesTheBooksOldObjectsStale) {
  for (const BookMember& m : kBookMembers) {
    const std::string declaration = m.declaration;
    // Saves and MoveSheet are skipped, since they load no new content. The prefix also matches the
    // worker thread loads, so those are covered as well.
    if (declaration.rfind("Load", 0) != 0) continue;
    SCOPED_TRACE(declaration);
    th::Obj book = FilledBook(false);
    const std::string path = File("source.xls");
    th::Obj source = FilledBook(false);
    ASSERT_TRUE(host->Call(source.get(), "Save(path as string) as boolean", {S(path)}).Bool());
    th::Str raw = S(RawBytes(source));
    th::Obj block = host->NewMemoryBlock(host->Bytes(raw.get()));
    // The sheet and the format are taken before the load, so they belong to the content that the
    // load replaces.
    th::Obj sheet = host->Call(book.get(), "Sheet(index as integer) as XLSheetZQV", {0}).TakeObject();
    th::Obj format = host->Call(book.get(), "AddFormat(initFormat as XLFormatZQV = nil) as XLFormatZQV", {nullptr}).TakeObject();
    ASSERT_TRUE(sheet && format);
    std::vector<th::Arg> args;
    th::Str pathString = S(path), temp = S(File("temp"));
    th::Obj item = host->NewFolderItem(path), tempItem = host->NewFolderItem(File("temp"));
    bool firstPath = true;
    for (const char* c = m.args; *c; ++c) switch (*c) {
        // The first path letter stands for the workbook and a second one for the temporary file:
        // "pp" gives path and temp, and "piiip" gives path, three integers and temp.
        case 'p': args.emplace_back(firstPath ? pathString : temp); firstPath = false; break;
        case 'f': args.emplace_back(item); break;
        case 'g': args.emplace_back(tempItem); break;
        case 'd': args.emplace_back(raw); break;
        case 'm': args.emplace_back(block); break;
        // The integers follow one leading argument, so the third is added when the list holds
        // three values. "diii" thus gives sheet 0, first row 0 and last row -1.
        case 'i': args.emplace_back(args.size() == 3 ? -1 : 0); break;
      }
    EXPECT_TRUE(host->Call(book.get(), m.declaration, std::move(args)).Bool()) << ErrorText(book);
    EXPECT_EQ(Raised(), "");
    EXPECT_EQ(host->Get(sheet.get(), "Handle").Int(), 0);
    EXPECT_EQ(host->Get(format.get(), "Handle").Int(), 0);
    EXPECT_EQ(host->Call(sheet.get(), "ReadString(row as integer, col as integer) as string", {0, 0}).IsNil(), true);
    // The two Handle reads above raised nothing; the single exception comes from ReadString on the
    // stale sheet.
    EXPECT_EQ(Raised(), "NilObjectException: Object not initialized.");
    // Only the old objects are stale: the book itself remains usable, and a sheet requested after
    // the load reads the new content.
    th::Obj fresh = host->Call(book.get(), "Sheet(index as integer) as XLSheetZQV", {0}).TakeObject();
    EXPECT_EQ(host->Utf8(host->Call(fresh.get(), "ReadString(row as integer, col as integer) as string", {0, 0}).StringRef()),
              "a0");
  }
}

}  // namespace
