// XLBookZQV's sheets, formats, fonts, pictures, colours, dates and settings, driven as host code
// drives them.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "contents_fixture.h"

namespace {

using th::Arg;

class BookContents : public ContentsTest {};

// The length is passed because the literal contains zero bytes. Built from the pointer alone, the
// string would end at the first of them, and the byte comparisons in the picture test would cover
// only a stub. A changed literal needs its count changed too.
const std::string kPng("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x02\0\0\0\x03", 24);
const std::string kGif("GIF89a\x04\0\x05\0", 10);
const std::string kJpeg("\xFF\xD8\xFF\xE0\0\x10JFIF", 10);

// A file in the temporary folder for as long as the test runs.
struct TempFile {
  std::filesystem::path path;
  // The stream is a temporary, so it is flushed and closed at the end of this statement. The bytes
  // are therefore on disk before the constructor returns and a test hands the path to the book.
  TempFile(const std::string& name, const std::string& bytes) : path(std::filesystem::temp_directory_path() / name) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // The overload taking an error_code reports failure through its argument instead of throwing. A
  // destructor is noexcept by default, so a throw here would end the whole test program. A file
  // that is already gone is no problem.
  ~TempFile() {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
};

TEST_F(BookContents, RegisteredAtTheirPlacesInTheBookClass) {
  const th::RegisteredClass* book = host->Class("XLBookZQV");
  ASSERT_NE(book, nullptr);
  // Comparing whole vectors fixes the order as well as the names, so a property that is added,
  // dropped or moved fails here.
  EXPECT_EQ(book->properties, (std::vector<std::string>{"Handle", "ErrorMessage", "IsTemplate", "IsDate1904", "RgbMode",
                                                        "ActiveSheet", "RefR1C1", "BiffVersion"}));
  EXPECT_EQ(book->constants,
            (std::vector<std::string>{"SheetTypeSheet = 0", "SheetTypeChart = 1", "SheetTypeUnknown = 2",
                                      "PictureTypePNG = 0", "PictureTypeJPEG = 1", "PictureTypeGIF = 2",
                                      "PictureTypeWMF = 3", "PictureTypeDIB = 4", "PictureTypeEMF = 5",
                                      "PictureTypePICT = 6", "PictureTypeTIFF = 7", "PictureTypeError = &hFF"}));
  // The contents block sits between MoveSheet and the first Save, first and last member in place.
  const std::vector<std::string>& m = book->methods;
  auto first = std::find(m.begin(), m.end(), "SheetType(index as integer) as integer");
  ASSERT_NE(first, m.end());
  // Keeps the reads below inside the vector. The block covers offsets 0 to 35 and Save stands at
  // offset 36, so 36 must itself be a valid element. A member added to or removed from the block
  // shifts these offsets.
  ASSERT_LT(first + 36, m.end());
  EXPECT_EQ(*(first - 1), "MoveSheet(SourceIndex as integer, DestIndex as Integer) as boolean");
  EXPECT_EQ(*(first + 2), "Sheets as XLSheetZQV()");
  EXPECT_EQ(*(first + 35), "DelSheet(index as integer) as boolean");
  EXPECT_EQ(*(first + 36), "Save(path as string) as boolean");
}

TEST_F(BookContents, SettingsReadBackWhatWasSet) {
  th::Obj book = NewBook();
  // Two sheets are needed because the ActiveSheet case below sets index 1, which is the second
  // sheet.
  th::Obj a = AddSheet(book.get(), "A"), b = AddSheet(book.get(), "B");
  struct Case {
    const char* property;
    Arg value;
    // Reads the value back in its own type: the first three properties are booleans and the last
    // two integers, so one comparison would not serve them all.
    std::function<bool(const th::Value&)> reads;
  } cases[] = {
      {"IsTemplate", true, [](const th::Value& v) { return v.Bool(); }},
      {"IsDate1904", true, [](const th::Value& v) { return v.Bool(); }},
      {"RgbMode", true, [](const th::Value& v) { return v.Bool(); }},
      {"ActiveSheet", 1, [](const th::Value& v) { return v.Int() == 1; }},
      {"RefR1C1", 1, [](const th::Value& v) { return v.Int() == 1; }},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.property);
    host->Set(book.get(), c.property, c.value);
    EXPECT_TRUE(c.reads(host->Get(book.get(), c.property)));
    EXPECT_EQ(Raised(), "");
  }
  // Handle 0 is how these tests put an object in the uninitialised state. The real handle is saved
  // first and put back at the end, so that the object owns its kit book again when it is released.
  const int32_t handle = HandleOf(book.get());
  SetHandle(book.get(), 0);
  for (Case& c : cases) {
    SCOPED_TRACE(c.property);
    host->Set(book.get(), c.property, c.value);
    // Raised() hands over the exceptions gathered since it was last read and starts afresh. That
    // is why the setter and the getter can each be checked for exactly one message.
    EXPECT_EQ(Raised(), "NilObjectException: Object not initialized.");
    EXPECT_EQ(host->Get(book.get(), c.property).Int(), 0);
    EXPECT_EQ(Raised(), "NilObjectException: Object not initialized.");
  }
  SetHandle(book.get(), handle);
}

TEST_F(BookContents, SheetsAreAddedInsertedAndFetchedInOrder) {
  th::Obj book = NewBook();
  th::Value none = Call(book.get(), "Sheets");
  ASSERT_NE(none.ObjectRef(), nullptr) << "an empty array, never nil";
  EXPECT_TRUE(host->ArrayElements(none.ObjectRef()).empty());

  th::Obj a = AddSheet(book.get(), "A"), b = AddSheet(book.get(), "B");
  th::Str z = S("Z");
  // Inserting at 0 pushes the earlier sheets back, so the order becomes Z, A, B. The handles
  // listed below follow that order rather than the order of creation.
  th::Obj first = CallObject(book.get(), decl::kInsertSheet, {0, z});
  ASSERT_TRUE(a && b && first);
  EXPECT_EQ(host->Get(a.get(), "Book").ObjectRef(), book.get());
  EXPECT_EQ(Call(book.get(), "SheetCount").Int(), 3);
  EXPECT_EQ(Call(book.get(), "SheetType", {2}).Int(), 0);

  const std::vector<int32_t> order = {HandleOf(first.get()), HandleOf(a.get()), HandleOf(b.get())};
  th::Value all = Call(book.get(), "Sheets");
  std::vector<HostObject> elements = host->ArrayElements(all.ObjectRef());
  ASSERT_EQ(elements.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    // Identity is judged by the kit handle, because the wrapper objects themselves differ from
    // call to call. Two wrappers with equal handles stand for the same sheet.
    EXPECT_EQ(HandleOf(elements[i]), order[i]);
    EXPECT_NE(elements[i], a.get()) << "every call makes new objects";
    EXPECT_EQ(host->Get(elements[i], "Book").ObjectRef(), book.get());
    th::Obj one = CallObject(book.get(), "Sheet", {i});
    EXPECT_EQ(HandleOf(one.get()), order[i]);
  }

  EXPECT_TRUE(AddSheet(book.get())) << "the default name";
  // A refusal by the kit is an ordinary result, reported as nil alone. Exceptions are kept for
  // errors the module finds itself, such as a missing handle or an index out of range.
  EXPECT_FALSE(AddSheet(book.get(), "A")) << "the kit refuses a second A: nil, and no exception";
  EXPECT_EQ(Raised(), "");
}

TEST_F(BookContents, IndexGettersRefuseIndexesOutsideTheirRange) {
  th::Obj book = NewBook();
  th::Obj sheets[] = {AddSheet(book.get(), "A"), AddSheet(book.get(), "B")};
  // A new book already holds some formats and fonts. Their number comes from the kit, so the
  // expected messages are built from the counts read here instead of from fixed numbers.
  const int32_t formats = Call(book.get(), "FormatCount").Int(), fonts = Call(book.get(), "FontCount").Int();
  ASSERT_GT(formats, 0);
  ASSERT_GT(fonts, 0);
  struct Case {
    const char* getter;
    int32_t index;
    std::string message;
  } cases[] = {
      {"Sheet", 2, "The parameter index to method Sheet is too big. Range is 0 to 1, but value is 2."},
      {"Sheet", -1, "The parameter index to method Sheet is too small. Range is 0 to 1, but value is -1."},
      {"Format", formats,
       "The parameter index to method Format is too big. Range is 0 to " + std::to_string(formats - 1) +
           ", but value is " + std::to_string(formats) + "."},
      {"Format", -1,
       "The parameter index to method Format is too small. Range is 0 to " + std::to_string(formats - 1) +
           ", but value is -1."},
      {"Font", fonts,
       "The parameter index to method Font is too big. Range is 0 to " + std::to_string(fonts - 1) + ", but value is " +
           std::to_string(fonts) + "."},
      {"Font", -1,
       "The parameter index to method Font is too small. Range is 0 to " + std::to_string(fonts - 1) +
           ", but value is -1."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.getter) + "(" + std::to_string(c.index) + ")");
    EXPECT_TRUE(Call(book.get(), c.getter, {c.index}).IsNil());
    EXPECT_EQ(Raised(), "OutOfBoundsException: " + c.message);
    // Steps one place back into the range: index 2 of two sheets becomes 1, the last one, and -1
    // becomes 0, the first. This proves that both bounds are inclusive and that a failed call does
    // not spoil the next.
    EXPECT_FALSE(Call(book.get(), c.getter, {c.index - (c.index < 0 ? -1 : 1)}).IsNil()) << "the last in range";
    EXPECT_EQ(Raised(), "");
  }
  // The upper bound in the message is the count minus one, so a book without sheets reports the
  // range 0 to -1, and even index 0 is too big.
  th::Obj empty = NewBook();
  EXPECT_TRUE(Call(empty.get(), "Sheet", {0}).IsNil());
  EXPECT_EQ(Raised(),
            "OutOfBoundsException: The parameter index to method Sheet is too big. Range is 0 to -1, but value is 0.");
}

TEST_F(BookContents, DeletedSheetsObjectsGoStaleOthersKeepWorking) {
  th::Obj book = NewBook();
  // The test follows four kinds of object through a deletion: two wrappers of the deleted sheet, a
  // wrapper of another sheet, a format made by the book, and a format read back through the
  // deleted sheet.
  th::Obj doomed = AddSheet(book.get(), "A"), kept = AddSheet(book.get(), "B");
  th::Obj bookFormat = AddFormat(book.get());
  th::Str text = S("x");
  ASSERT_TRUE(Call(doomed.get(), decl::kWriteString, {0, 0, text, bookFormat}).Bool());
  th::Slot throughSheet;
  // The format comes back through the by-reference slot as an object. It is obtained from the
  // sheet about to be deleted, which makes it the case most easily mistaken for something the
  // sheet owns.
  Call(doomed.get(), decl::kReadStringFormat, {0, 0, throughSheet});
  ASSERT_NE(throughSheet.ObjectRef(), nullptr);
  // A second wrapper for the sheet that doomed stands for. The deletion must reach it too,
  // although DelSheet is given only an index and neither of the two objects.
  th::Obj again = CallObject(book.get(), "Sheet", {0});

  // Only indexes 0 and 1 exist. Wrappers may be made stale only after the kit has really deleted
  // the sheet, or a refused call would cut off objects whose sheet is still there.
  EXPECT_FALSE(Call(book.get(), "DelSheet", {7}).Bool()) << "the kit refuses; nothing goes stale";
  EXPECT_NE(HandleOf(doomed.get()), 0);
  EXPECT_TRUE(Call(book.get(), "DelSheet", {0}).Bool());
  EXPECT_EQ(Raised(), "");

  // The stale wrapper has handle 0, so the call ends at the handle test with an exception and a
  // false result, and the freed kit sheet is not touched.
  EXPECT_FALSE(Call(doomed.get(), decl::kWriteNumber, {0, 0, 1.0}).Bool());
  EXPECT_EQ(Raised(), "NilObjectException: Object not initialized.");
  EXPECT_EQ(HandleOf(again.get()), 0);
  // Formats belong to the book, whichever object they came through.
  EXPECT_NE(HandleOf(throughSheet.ObjectRef()), 0) << "a format obtained through the deleted sheet";
  EXPECT_NE(HandleOf(bookFormat.get()), 0) << "the book's own format object";
  // Writing with both formats shows more than a handle that is not zero: the kit still accepts
  // them, on a different sheet from the one they were first used with or read from.
  EXPECT_TRUE(Call(kept.get(), decl::kWriteNumber, {0, 0, 1.0, bookFormat}).Bool());
  EXPECT_TRUE(Call(kept.get(), decl::kWriteNumber, {1, 0, 1.0, throughSheet.ObjectRef()}).Bool());
  EXPECT_EQ(Call(book.get(), "SheetCount").Int(), 1);
  EXPECT_EQ(Raised(), "");
}

// Without xlBookGetSheetW the module cannot tell which objects the deletion would leave with a
// freed handle, so it deletes nothing.
TEST_F(BookContents, DelSheetWithoutTheSheetEntryRefusesAndDeletesNothing) {
  // Chosen before the book is made, so that the book works from the start with a kit lacking this
  // one entry.
  Bind(ZQV_KIT_NO_GET_SHEET);
  th::Obj book = NewBook();
  th::Obj sheet = AddSheet(book.get(), "A");
  ASSERT_TRUE(sheet);
  EXPECT_FALSE(Call(book.get(), "DelSheet", {0}).Bool());
  EXPECT_EQ(Raised(), "FunctionNotFoundException: _xlBookGetSheetW missing");
  EXPECT_EQ(Call(book.get(), "SheetCount").Int(), 1);
  // The wrapper must stay usable after the refusal. Clearing its handle before finding the entry
  // missing would leave an existing sheet with a dead object.
  EXPECT_TRUE(Call(sheet.get(), decl::kWriteNumber, {0, 0, 1.0}).Bool());
}

// Host code may call the constructor of a live book again: the old kit book goes, and with it
// every object made from it.
TEST_F(BookContents, TheConstructorCalledAgainLeavesTheOldBooksObjectsStale) {
  th::Obj book = NewBook();
  th::Obj sheet = AddSheet(book.get(), "A"), format = AddFormat(book.get());
  th::Obj font = CallObject(book.get(), "AddFont", {nullptr});
  ASSERT_TRUE(sheet && format && font);
  // Runs the constructor as a plain method on an object that already has a kit book. The host
  // object stays the same while the kit book behind it is replaced.
  Call(book.get(), "Constructor", {true});
  EXPECT_EQ(Raised(), "");
  for (HostObject o : {sheet.get(), format.get(), font.get()}) EXPECT_EQ(HandleOf(o), 0) << host->ClassOf(o);
  EXPECT_FALSE(Call(sheet.get(), decl::kWriteNumber, {0, 0, 1.0}).Bool());
  EXPECT_EQ(Raised(), "NilObjectException: Object not initialized.");
  // The new kit book starts empty, so sheet A did not carry over. The sheet added next shows that
  // the same host object is fully usable with its new book.
  EXPECT_EQ(Call(book.get(), "SheetCount").Int(), 0);
  th::Obj fresh = AddSheet(book.get(), "B");
  EXPECT_TRUE(Call(fresh.get(), decl::kWriteNumber, {0, 0, 1.0}).Bool());
  EXPECT_EQ(Raised(), "");
}

TEST_F(BookContents, ObjectArraysKeepNilElementsAndGiveNilWithoutAnArray) {
  th::Obj book = NewBook();
  th::Obj sheets[] = {AddSheet(book.get(), "A"), AddSheet(book.get(), "B")};
  // Before the module has asked for the host's array function (it keeps what it found).
  host->profile().missing.insert("RuntimeArrayCreateSingleDimBoundedArray");
  for (const char* member : {"Sheets", "Formats", "Fonts"}) {
    SCOPED_TRACE(member);
    // The count is taken before the call so that the test can show the order of work: the array is
    // asked for first, and without one no wrapper is created that would have nowhere to go.
    const int made = host->CallCount("PluginNewInstance");
    EXPECT_TRUE(Call(book.get(), member).IsNil());
    EXPECT_EQ(host->CallCount("PluginNewInstance"), made) << "no wrapper was made";
  }
  // The function can be found again from here on. The next call succeeds, so a failed search is
  // not remembered, while a successful one is.
  host->profile().missing.clear();

  // Now the array can be made but its elements cannot. The result keeps its length of two with nil
  // in both places, so positions still match sheet indexes.
  host->profile().refuseNewInstance.insert("XLSheetZQV");
  th::Value holes = Call(book.get(), "Sheets");
  EXPECT_EQ(host->ArrayElements(holes.ObjectRef()), (std::vector<HostObject>{nullptr, nullptr}));
  host->profile().refuseNewInstance.clear();
  EXPECT_EQ(Raised(), "");
}

TEST_F(BookContents, FormatsAndFontsTakeTheirTemplatesAttributes) {
  Bind(ZQV_KIT_FULL);
  using SetInt = void(XLAPI*)(void*, int32_t);
  using GetInt = int32_t(XLAPI*)(void*);
  // The kit's own functions are called directly to set and read attributes, so what is checked is
  // the state inside the kit and not something the wrapper remembers.
  auto setNumFormat = Kit<SetInt>("xlFormatSetNumFormatW");
  auto numFormat = Kit<GetInt>("xlFormatNumFormatW");
  auto setSize = Kit<SetInt>("xlFontSetSizeW");
  auto size = Kit<GetInt>("xlFontSizeW");
  ASSERT_TRUE(setNumFormat && numFormat && setSize && size);
  // A wrapper keeps the kit's pointer as a 32-bit integer. Going through uintptr_t turns it back
  // into the pointer the kit functions expect.
  auto kitObject = [&](const th::Obj& o) { return reinterpret_cast<void*>(static_cast<uintptr_t>(HandleOf(o.get()))); };

  th::Obj book = NewBook(true);
  const int32_t formatsAtStart = Call(book.get(), "FormatCount").Int();
  th::Obj templateFormat = AddFormat(book.get());
  setNumFormat(kitObject(templateFormat), 10);
  ASSERT_EQ(numFormat(kitObject(templateFormat)), 10);
  // The copy is made before the plain format, so the plain one is the last entry of Formats below.
  // Its number format of 0 shows that the 10 in the copy came from the template and is not what a
  // new format gets anyway.
  th::Obj copy = AddFormat(book.get(), templateFormat.get()), plain = AddFormat(book.get());
  EXPECT_EQ(numFormat(kitObject(copy)), 10);
  EXPECT_EQ(numFormat(kitObject(plain)), 0);
  EXPECT_EQ(host->Get(copy.get(), "Owner").ObjectRef(), book.get());
  // Three formats were added since the first count: the template, the copy and the plain one.
  EXPECT_EQ(Call(book.get(), "FormatCount").Int(), formatsAtStart + 3);
  th::Value formats = Call(book.get(), "Formats");
  std::vector<HostObject> all = host->ArrayElements(formats.ObjectRef());
  ASSERT_EQ(all.size(), static_cast<size_t>(formatsAtStart + 3));
  EXPECT_EQ(HandleOf(all.back()), HandleOf(plain.get()));
  EXPECT_EQ(host->Get(all.back(), "Owner").ObjectRef(), book.get());

  const int32_t fontsAtStart = Call(book.get(), "FontCount").Int();
  th::Obj templateFont = CallObject(book.get(), "AddFont", {nullptr});
  setSize(kitObject(templateFont), 20);
  ASSERT_EQ(size(kitObject(templateFont)), 20);
  th::Obj fontCopy = CallObject(book.get(), "AddFont", {templateFont});
  EXPECT_EQ(size(kitObject(fontCopy)), 20);
  // Fonts are numbered in the order they are added. The template took index fontsAtStart, so its
  // copy is one further on.
  th::Obj fetched = CallObject(book.get(), "Font", {fontsAtStart + 1});
  EXPECT_EQ(HandleOf(fetched.get()), HandleOf(fontCopy.get()));
  th::Value fonts = Call(book.get(), "Fonts");
  EXPECT_EQ(host->ArrayElements(fonts.ObjectRef()).size(), static_cast<size_t>(fontsAtStart + 2));
  EXPECT_EQ(Raised(), "");
}

TEST_F(BookContents, ObjectsOfAnotherBookAreRefusedBeforeTheKit) {
  Bind(ZQV_KIT_FULL);
  th::Obj book = NewBook(), other = NewBook();
  th::Obj foreignFormat = AddFormat(other.get());
  th::Obj foreignFont = CallObject(other.get(), "AddFont", {nullptr});
  // These three objects have live handles, so a test for handle 0 would let them through. What
  // must stop them is a comparison of the book they belong to with the book being called.
  th::Obj foreignSheet = AddSheet(other.get(), "S");
  th::Str name = S("N");
  struct Case {
    const char* declaration;
    std::vector<Arg> args;
    const char* message;
  } cases[] = {
      {"AddFormat", {foreignFormat}, "format belongs to another book"},
      {"AddFont", {foreignFont}, "font belongs to another book"},
      {decl::kAddSheet, {name, foreignSheet}, "sheet belongs to another book"},
      {decl::kInsertSheet, {0, name, foreignSheet}, "sheet belongs to another book"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.declaration);
    // Counted anew for each case, since making the objects above also called the kit. An unchanged
    // count proves that the ownership test comes before the kit is entered.
    const int32_t calls = KitCalls();
    EXPECT_TRUE(Call(book.get(), c.declaration, c.args).IsNil());
    EXPECT_EQ(KitCalls(), calls) << "the kit was not called";
    EXPECT_EQ(Raised(), std::string("RuntimeException: ") + c.message);
  }
  EXPECT_EQ(Call(book.get(), "SheetCount").Int(), 0);
}

TEST_F(BookContents, PackDateTakesTheCalendarFieldsOfAHostDate) {
  th::Obj book = NewBook();
  th::Obj date = host->NewDate(2024, 2, 29, 12, 30, 45);
  const double packed = Call(book.get(), decl::kPackDate, {date}).Double();
  EXPECT_EQ(packed, Call(book.get(), decl::kPackDateParts, {2024, 2, 29, 12, 30, 45, 0}).Double());
  // The whole part counts days and the fraction is the share of a day: 12:30:45 is 45045 seconds,
  // and 45045 / 86400 is about 0.5214.
  EXPECT_NEAR(packed, 45351 + (12 * 3600 + 30 * 60 + 45) / 86400.0, 1e-9);
  EXPECT_NE(packed, Call(book.get(), decl::kPackDateParts, {2024, 2, 29, 12, 30, 45, 750}).Double())
      << "milliseconds count in the kit; a host Date passes 0";
  host->Set(book.get(), "IsDate1904", true);
  // The same moment has a number 1462 lower when the book counts from 1904, so day 45351 becomes
  // 43889. The setting is read at each call, since the book already packed this date under the
  // other system.
  EXPECT_EQ(Call(book.get(), decl::kPackDate, {date}).Double(), packed - 1462);

  Debugging(true);
  // A nil date gives 0 together with an exception. With debugging on, the same text is also
  // written as a debug line.
  EXPECT_EQ(Call(book.get(), decl::kPackDate, {nullptr}).Double(), 0.0);
  EXPECT_EQ(Raised(), "NilObjectException: date is nil");
  EXPECT_EQ(host->TakeDebugLines(), std::vector<std::string>{"ZQV Debug: date is nil"});
  Debugging(false);

  const int32_t handle = HandleOf(book.get());
  SetHandle(book.get(), 0);
  EXPECT_EQ(Call(book.get(), decl::kPackDate, {date}).Double(), 0.0);
  EXPECT_EQ(Raised(), "NilObjectException: Object not initialized.");
  SetHandle(book.get(), handle);
}

// A host whose property functions store and read the value yet answer 0: the answer tells nothing.
TEST_F(BookContents, DatesCrossWhenTheHostsPropertyFunctionsAnswerZero) {
  // Set before a date is packed or unpacked. Taking the 0 for a failure would lose dates that the
  // host in fact stored or read correctly, in either direction.
  host->profile().propValueIntegerAnswersZero = true;
  th::Obj book = NewBook();
  th::Obj date = host->NewDate(2024, 2, 29, 12, 30, 45);
  const double packed = Call(book.get(), decl::kPackDateParts, {2024, 2, 29, 12, 30, 45, 0}).Double();
  EXPECT_EQ(Call(book.get(), decl::kPackDate, {date}).Double(), packed);
  th::Obj back = CallObject(book.get(), decl::kUnpackDate, {packed});
  ASSERT_TRUE(back);
  EXPECT_EQ(host->DateField(back.get(), "Year"), 2024);
  EXPECT_EQ(host->DateField(back.get(), "Day"), 29);
  EXPECT_EQ(host->DateField(back.get(), "Second"), 45);
  EXPECT_EQ(Raised(), "");
}

// Gives the fixture a host profile whose Date constructor is the test parameter, so the same test
// body runs against hosts that differ only in how a Date can be made.
class UnpackDateByConstructor : public BookContents,
                                public ::testing::WithParamInterface<th::Profile::DateConstructor> {
  th::Profile MakeProfile() override {
    th::Profile p;
    p.date = GetParam();
    return p;
  }
};

TEST_P(UnpackDateByConstructor, GivesTheDateOfTheNumber) {
  th::Obj book = NewBook();
  // The 999 milliseconds are there on purpose: the expected second is 10, so the fraction must be
  // cut off and not rounded up to 11.
  const double serial = Call(book.get(), decl::kPackDateParts, {2023, 7, 14, 8, 9, 10, 999}).Double();
  th::Obj date = CallObject(book.get(), decl::kUnpackDate, {serial});
  ASSERT_TRUE(date);
  const std::vector<int32_t> fields = {host->DateField(date.get(), "Year"),   host->DateField(date.get(), "Month"),
                                       host->DateField(date.get(), "Day"),    host->DateField(date.get(), "Hour"),
                                       host->DateField(date.get(), "Minute"), host->DateField(date.get(), "Second")};
  EXPECT_EQ(fields, (std::vector<int32_t>{2023, 7, 14, 8, 9, 10}));
  if (GetParam() == th::Profile::DateConstructor::WithGMTOffset) {
    EXPECT_EQ(host->DateGMTOffset(date.get()), -10000.0);
  }
  EXPECT_FALSE(CallObject(book.get(), decl::kUnpackDate, {-1.0})) << "a number the kit refuses gives nil";
  EXPECT_EQ(Raised(), "");
}

// Each value runs the test above once. A new kind of date constructor must be listed here to be
// covered.
INSTANTIATE_TEST_SUITE_P(EveryDateConstructor, UnpackDateByConstructor,
                         ::testing::Values(th::Profile::DateConstructor::WithGMTOffset,
                                           th::Profile::DateConstructor::SixArguments,
                                           th::Profile::DateConstructor::None));

TEST_F(BookContents, UnpackDateFormsWriteTheirComponents) {
  th::Obj book = NewBook();
  const double serial = Call(book.get(), decl::kPackDateParts, {2023, 7, 14, 8, 9, 10, 250}).Double();
  const std::vector<int32_t> parts = {2023, 7, 14, 8, 9, 10, 250};
  struct Case {
    const char* declaration;
    // How many of the by-reference outputs the form has. The forms write the same components from
    // the year onwards, so the expected result is the first so many entries of parts.
    size_t outputs;
  } cases[] = {
      {"UnpackDate(Value as double, byref year as integer, byref month as integer, byref day as integer, byref hour "
       "as integer, byref min as integer, byref sec as integer, byref msec as integer) as boolean",
       7},
      {"UnpackDate(Value as double, byref year as integer, byref month as integer, byref day as integer, byref hour "
       "as integer, byref min as integer, byref sec as integer) as boolean",
       6},
      {"UnpackDate(Value as double, byref year as integer, byref month as integer, byref day as integer) as boolean",
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.declaration);
    auto run = [&](double value) {
      // Sized once and not changed afterwards, because the arguments refer to these slots and the
      // results are read from them after the call.
      std::vector<th::Slot> slots(c.outputs);
      std::vector<Arg> args = {value};
      for (th::Slot& s : slots) {
        // 99 is not an expected result, so a component the call failed to write shows up in the
        // comparison.
        s.SetInt(99);
        args.push_back(s);
      }
      const bool ok = Call(book.get(), c.declaration, args).Bool();
      std::vector<int32_t> got;
      for (th::Slot& s : slots) got.push_back(s.Int());
      return std::make_pair(ok, got);
    };
    // With three outputs this expects 2023, 7 and 14, and with six it stops at the second, leaving
    // out the 250 milliseconds.
    EXPECT_EQ(run(serial), std::make_pair(true, std::vector<int32_t>(parts.begin(), parts.begin() + c.outputs)));
    EXPECT_FALSE(run(-1.0).first);
    const int32_t handle = HandleOf(book.get());
    SetHandle(book.get(), 0);
    EXPECT_EQ(run(serial), std::make_pair(false, std::vector<int32_t>(c.outputs, 0))) << "zeroed before the tests";
    // Raised() is read only here in the loop, so the single message also shows that the refused
    // -1.0 above raised nothing.
    EXPECT_EQ(Raised(), "NilObjectException: Object not initialized.");
    SetHandle(book.get(), handle);
  }
}

TEST_F(BookContents, ColoursIgnoreTheTopByteOnTheWayIn) {
  th::Obj book = NewBook(true);
  host->Set(book.get(), "RgbMode", true);
  // The top byte 0xFF is dropped and the rest splits into 0x10, 0x20 and 0x30, which are the 16,
  // 32 and 48 of the call below. If the top byte got through, the two packed numbers would differ.
  const int32_t packed = Call(book.get(), decl::kPackColor, {Arg::Color(0xFF102030)}).Int();
  EXPECT_EQ(packed, Call(book.get(), decl::kPackColorParts, {16, 32, 48}).Int());
  EXPECT_EQ(Call(book.get(), decl::kUnpackColor, {packed}).Color(), 0x102030u);
  th::Slot r, g, b;
  Call(book.get(), decl::kUnpackColorParts, {packed, r, g, b});
  EXPECT_EQ(std::vector<int32_t>({r.Int(), g.Int(), b.Int()}), std::vector<int32_t>({16, 32, 48}));

  const int32_t handle = HandleOf(book.get());
  SetHandle(book.get(), 0);
  // Values other than zero go in first, so the zeros expected afterwards must have been written by
  // the failing call.
  for (th::Slot* s : {&r, &g, &b}) s->SetInt(7);
  Call(book.get(), decl::kUnpackColorParts, {packed, r, g, b});
  EXPECT_EQ(std::vector<int32_t>({r.Int(), g.Int(), b.Int()}), std::vector<int32_t>({0, 0, 0}));
  EXPECT_EQ(Call(book.get(), decl::kUnpackColor, {packed}).Color(), 0u);
  EXPECT_EQ(Call(book.get(), decl::kPackColor, {Arg::Color(0x102030)}).Int(), 0);
  // One message for each of the three calls, in the order they were made and joined by line
  // breaks. The form with separate outputs returns nothing to check, so its exception and zeroed
  // outputs are what report the failure.
  EXPECT_EQ(Raised(),
            "NilObjectException: Object not initialized.\nNilObjectException: Object not initialized.\n"
            "NilObjectException: Object not initialized.");
  SetHandle(book.get(), handle);
}

TEST_F(BookContents, DateAndColourConversionsWriteTheirDebugLines) {
  th::Obj book = NewBook(true);
  host->Set(book.get(), "RgbMode", true);
  // Packed before debugging is switched on, so that the first debug lines read below belong to
  // PackDate alone.
  const int32_t packed = Call(book.get(), decl::kPackColorParts, {1, 2, 3}).Int();
  th::Obj date = host->NewDate(2023, 7, 14, 8, 9, 10);
  Debugging(true);
  const double serial = Call(book.get(), decl::kPackDate, {date}).Double();
  EXPECT_EQ(host->TakeDebugLines(), std::vector<std::string>{"ZQV Debug: date 2023, 7, 14, 8, 9, 10"});
  th::Slot y, m, d;
  Call(book.get(),
       "UnpackDate(Value as double, byref year as integer, byref month as integer, byref day as integer) as boolean",
       {2.5, y, m, d});
  // Day 2 is 2 January 1900 and the half day is 12:00. The line lists seven components although
  // this form has three outputs, so the logging does not depend on which form was called.
  EXPECT_EQ(host->TakeDebugLines(),
            (std::vector<std::string>{"ZQV Debug: value 2.500000", "ZQV Debug: date 1900, 1, 2, 12, 0, 0, 0"}));
  EXPECT_EQ(Call(book.get(), decl::kUnpackColor, {packed}).Color(), 0x010203u);
  EXPECT_EQ(host->TakeDebugLines(),
            (std::vector<std::string>{"ZQV Debug: color " + std::to_string(packed), "ZQV Debug: result 1, 2, 3"}));
  Call(book.get(), decl::kPackColor, {Arg::Color(0x010203)});
  Call(book.get(), decl::kPackDateParts, {2023, 7, 14});
  EXPECT_EQ(host->TakeDebugLines(), std::vector<std::string>{}) << "the plain forms write none";
  Debugging(false);
  EXPECT_GT(serial, 45000.0);
  EXPECT_EQ(Raised(), "");
}

TEST_F(BookContents, PicturesFromBytesPathsAndFolderItems) {
  th::Obj book = NewBook();
  // The bytes go in as a host string with no known encoding, since they are picture data and not
  // text.
  th::Str png = host->NewString(kPng, kREALTextEncodingUnknown);
  EXPECT_EQ(Call(book.get(), "AddPictureData", {png}).Int(), 0);
  TempFile gif("zqv_contents.gif", kGif), jpg("zqv_contents.jpg", kJpeg);
  th::Str gifPath = S(gif.path.string());
  // Pictures are numbered in the order they are added, whichever way they arrive: bytes gave 0,
  // the path gives 1 and the folder item 2.
  EXPECT_EQ(Call(book.get(), "AddPicture(path as string) as integer", {gifPath}).Int(), 1);
  th::Obj jpeg = host->NewFolderItem(jpg.path.string());
  EXPECT_EQ(Call(book.get(), "AddPicture(path as folderitem) as integer", {jpeg}).Int(), 2);
  EXPECT_EQ(Call(book.get(), "PictureCount").Int(), 3);

  th::Slot data;
  // The slot starts with an old string, so the call has to replace what is there and not merely
  // fill an empty slot.
  data.Hold(S("old"));
  EXPECT_EQ(Call(book.get(), "Picture", {0, data}).Int(), 0);  // PictureTypePNG
  EXPECT_EQ(host->Bytes(data.StringRef()), kPng);
  EXPECT_EQ(Call(book.get(), "Picture", {2, data}).Int(), 1);  // PictureTypeJPEG
  EXPECT_EQ(host->Bytes(data.StringRef()), kJpeg);
  // Index 9 does not exist. The kit's error type, &hFF, is returned as 255 without an exception,
  // and the output becomes nil so that the JPEG bytes from the call before are not left in it.
  EXPECT_EQ(Call(book.get(), "Picture", {9, data}).Int(), 255);  // PictureTypeError
  EXPECT_EQ(data.StringRef(), nullptr);
  EXPECT_EQ(Raised(), "");

  Debugging(true);
  // A nil folder item is stopped in the module with an exception, unlike the nil strings below,
  // which are passed on to the kit.
  EXPECT_EQ(Call(book.get(), "AddPicture(path as folderitem) as integer", {nullptr}).Int(), 0);
  EXPECT_EQ(Raised(), "NilObjectException: path is nil");
  EXPECT_EQ(host->TakeDebugLines(), std::vector<std::string>{"ZQV Debug: value is nil"});
  Debugging(false);
  Call(book.get(), "AddPictureData", {nullptr});
  Call(book.get(), "AddPicture(path as string) as integer", {nullptr});
  EXPECT_EQ(Raised(), "") << "nil bytes and a nil path reach the kit, which refuses them";
  EXPECT_EQ(Call(book.get(), "PictureCount").Int(), 3);

  const int32_t handle = HandleOf(book.get());
  SetHandle(book.get(), 0);
  data.Hold(S("old"));
  // The 0 returned here is the same number as PictureTypePNG, so host code has to tell the two
  // apart by the exception and the nil output.
  EXPECT_EQ(Call(book.get(), "Picture", {0, data}).Int(), 0);
  EXPECT_EQ(data.StringRef(), nullptr) << "emptied before the tests";
  EXPECT_EQ(Raised(), "NilObjectException: Object not initialized.");
  SetHandle(book.get(), handle);
}

TEST_F(BookContents, CustomNumberFormatsAndTheDefaultFont) {
  th::Obj book = NewBook();
  th::Str percent = S("0.00%");
  const int32_t number = Call(book.get(), "AddCustomNumFormat", {percent}).Int();
  // Numbers below 164 are kept for built-in formats in the Excel file format, so a custom one
  // starts there at the earliest.
  EXPECT_GE(number, 164);
  EXPECT_EQ(Utf8(Call(book.get(), "CustomNumFormat", {number})), "0.00%");
  EXPECT_TRUE(Call(book.get(), "CustomNumFormat", {number + 50}).IsNil());

  th::Str arial = S("Arial");
  Call(book.get(), "SetDefaultFont", {arial, 12});
  th::Slot size;
  EXPECT_EQ(Utf8(Call(book.get(), "DefaultFont", {size})), "Arial");
  EXPECT_EQ(size.Int(), 12);
  th::Str locale = S("de_DE");
  Call(book.get(), "SetLocale", {locale});
  EXPECT_EQ(Raised(), "");

  const int32_t handle = HandleOf(book.get());
  SetHandle(book.get(), 0);
  // Here the preset value must survive the failure. This is the opposite of UnpackDate,
  // UnpackColor and Picture, which clear their outputs before testing anything.
  size.SetInt(77);
  EXPECT_TRUE(Call(book.get(), "DefaultFont", {size}).IsNil());
  EXPECT_EQ(size.Int(), 77) << "DefaultFont leaves its output alone when a test fails";
  EXPECT_EQ(Raised(), "NilObjectException: Object not initialized.");
  SetHandle(book.get(), handle);
}

// Bound to a kit DLL that has only xlBookReleaseW: every member names the entry it tests first.
TEST_F(BookContents, MissingEntriesAreNamedInTheMembersOrder) {
  Bind(ZQV_KIT_ONLY_RELEASE);
  // The host object is still made although its constructor raises, and it is left without a kit
  // book. The calls below can therefore fail either on the handle or on the entry, and the message
  // tells which was tested first.
  th::Obj book = NewBook();
  EXPECT_EQ(Raised(), "FunctionNotFoundException: _xlCreateBookCW missing");
  th::Obj date = host->NewDate(2024, 1, 1);
  th::Slot y, m, d, data;
  struct Case {
    const char* declaration;
    std::vector<Arg> args;
    const char* message;
  } cases[] = {
      {decl::kPackDate, {date}, "NilObjectException: Object not initialized."},  // the handle before the entry
      {decl::kUnpackDate, {1.0}, "FunctionNotFoundException: _xlBookDateUnpackW missing"},
      {"Sheets", {}, "FunctionNotFoundException: _xlBookSheetCountW missing"},
      {"Formats", {}, "FunctionNotFoundException: _xlBookFormatW missing"},
      {"Fonts", {}, "FunctionNotFoundException: _xlBookFontSizeW missing"},
      {"Format", {0}, "FunctionNotFoundException: _xlBookFormatSizeW missing"},
      {"Sheet", {0}, "FunctionNotFoundException: _xlBookSheetCountW missing"},
      {"DelSheet", {0}, "FunctionNotFoundException: _xlBookDelSheetW missing"},
      {decl::kPackColor, {Arg::Color(1)}, "FunctionNotFoundException: _xlBookColorPackW missing"},
      {"Picture", {0, data}, "FunctionNotFoundException: _xlBookGetPictureW missing"},
      {"UnpackDate(Value as double, byref year as integer, byref month as integer, byref day as integer) as boolean",
       {1.0, y, m, d},
       "FunctionNotFoundException: _xlBookDateUnpackW missing"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.declaration);
    y.SetInt(5);
    // Read as an integer, a failed call gives 0 whatever the member returns, including nil for the
    // members that return objects or arrays.
    EXPECT_EQ(Call(book.get(), c.declaration, c.args).Int(), 0);
    EXPECT_EQ(Raised(), c.message);
  }
  // This depends on the UnpackDate case being last in the table, because y is set to 5 before each
  // case. Its outputs are cleared even when the entry is missing, so clearing comes before that
  // test too.
  EXPECT_EQ(y.Int(), 0);
}

}  // namespace
