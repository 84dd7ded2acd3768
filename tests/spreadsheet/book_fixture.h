// What the book suites share: books made as host code makes them, files in a scratch folder, the
// exceptions a call raised, and the full stand-in kit DLL for tests that count kit books.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "kit_dll.h"
#include "module_fixture.h"

// The load and save members of XLBookZQV, with their arguments by letter: p path String, f path
// FolderItem, g temporary FolderItem, d data String, m MemoryBlock, i Integer, t Boolean true,
// s byref String, k byref MemoryBlock. `label` is the debug label of a nil path FolderItem.
struct BookMember {
  const char* declaration;
  const char* args;
  const char* entry;
  const char* label = nullptr;
  bool workerThread = false;
};
inline const BookMember kBookMembers[] = {
    {"LoadRawPartially(data as string, sheetIndex as Integer, firstRow as Integer, lastRow as Integer) as boolean",
     "diii", "xlBookLoadRawPartiallyW"},
    {"LoadRawPartially(data as MemoryBlock, sheetIndex as Integer, firstRow as Integer, lastRow as Integer) as boolean",
     "miii", "xlBookLoadRawPartiallyW"},
    {"LoadPartially(path as string, sheetIndex as Integer, firstRow as Integer, lastRow as Integer) as boolean", "piii",
     "xlBookLoadPartiallyW"},
    {"LoadPartially(path as folderitem, sheetIndex as Integer, firstRow as Integer, lastRow as Integer) as boolean",
     "fiii", "xlBookLoadPartiallyW", "value"},
    {"LoadPartiallyUsingTempFile(path as string, sheetIndex as Integer, firstRow as Integer, lastRow as Integer, "
     "TempFile as String) as boolean",
     "piiip", "xlBookLoadPartiallyUsingTempFileW"},
    {"LoadPartiallyUsingTempFile(path as folderitem, sheetIndex as Integer, firstRow as Integer, lastRow as Integer, "
     "TempFile as folderitem) as boolean",
     "fiiig", "xlBookLoadPartiallyUsingTempFileW", "file"},
    {"Save(path as string, UseTempFile as Boolean) as boolean", "pt", "xlBookSaveUsingTempFileW"},
    {"Save(path as folderitem, UseTempFile as Boolean) as boolean", "ft", "xlBookSaveUsingTempFileW", "value"},
    {"LoadUsingTempFile(path as string, TempFile as String) as boolean", "pp", "xlBookLoadUsingTempFileW"},
    {"LoadUsingTempFile(path as folderitem, TempFile as folderitem) as boolean", "fg", "xlBookLoadUsingTempFileW",
     "file"},
    {"MoveSheet(SourceIndex as integer, DestIndex as Integer) as boolean", "ii", "xlBookMoveSheetW"},
    {"Save(path as string) as boolean", "p", "xlBookSaveW"},
    {"Save(path as folderitem) as boolean", "f", "xlBookSaveW", "value"},
    {"Load(path as string) as boolean", "p", "xlBookLoadW"},
    {"Load(path as folderitem) as boolean", "f", "xlBookLoadW", "value"},
    {"SaveRaw(byref data as string) as boolean", "s", "xlBookSaveRawW"},
    {"SaveRaw(byref data as MemoryBlock) as boolean", "k", "xlBookSaveRawW"},
    {"LoadRaw(data as string) as boolean", "d", "xlBookLoadRawW"},
    {"LoadRaw(data as MemoryBlock) as boolean", "m", "xlBookLoadRawW"},
    {"SaveMT(path as string) as boolean", "p", "xlBookSaveW", nullptr, true},
    {"SaveMT(path as folderitem) as boolean", "f", "xlBookSaveW", "value", true},
    {"LoadMT(path as string) as boolean", "p", "xlBookLoadW", nullptr, true},
    {"LoadMT(path as folderitem) as boolean", "f", "xlBookLoadW", "value", true},
    {"SaveRawMT(byref data as string) as boolean", "s", "xlBookSaveRawW", nullptr, true},
    {"SaveRawMT(byref data as MemoryBlock) as boolean", "k", "xlBookSaveRawW", nullptr, true},
    {"LoadRawMT(data as string) as boolean", "d", "xlBookLoadRawW", nullptr, true},
    {"LoadRawMT(data as MemoryBlock) as boolean", "m", "xlBookLoadRawW", nullptr, true},
};

inline const std::string kXlsSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
inline const std::string kXlsxSignature("PK\x03\x04", 4);

class BookTest : public ModuleTest {
 protected:
  // Bound to the full stand-in kit DLL from the start, so that the fixture counts the kit books.
  void SetUp() override {
    ModuleTest::SetUp();
    if (!HasFatalFailure()) BindFullKit();
  }
  int KitBooksAlive() override { return FullKitCounters().booksAlive; }
  void TearDown() override {
    keptStrings_.clear();
    keptObjects_.clear();
    for (const std::string& f : files_) std::remove(f.c_str());
    ModuleTest::TearDown();
  }

  // Host values that live until the end of the test, for tables of arguments.
  HostString Kept(const std::string& text) {
    keptStrings_.push_back(S(text));
    return keptStrings_.back().get();
  }
  HostObject KeptItem(const std::string& path) { return Keep(host->NewFolderItem(path)); }
  HostObject KeptBlock(const std::string& bytes) { return Keep(host->NewMemoryBlock(bytes)); }
  HostObject Keep(th::Obj o) {
    keptObjects_.push_back(std::move(o));
    return keptObjects_.back().get();
  }

  th::Obj NewBook(bool xml = false) { return host->New("XLBookZQV", "Constructor(xml as boolean = false)", {xml}); }
  th::Str S(const std::string& text) { return host->NewString(text); }

  // Binds the module to the full stand-in kit DLL; only possible while no book holds a kit book.
  void BindFullKit() {
    th::Str path = S(ZQV_KIT_FULL);
    ASSERT_TRUE(host->CallShared("XLBookZQV", "LoadLibrary(Path as string) as boolean", {path}).Bool());
  }
  void BindKit(const char* dll) {
    th::Str path = S(dll);
    host->CallShared("XLBookZQV", "LoadLibrary(Path as string) as boolean", {path});
  }

  // A native path in the scratch folder, removed at the end of the test.
  std::string File(const std::string& name) {
    const testing::TestInfo* t = testing::UnitTest::GetInstance()->current_test_info();
    std::string path = testing::TempDir() + "zqv_" + ProcessUnique(std::string(t->test_suite_name()) + "_" + t->name() + "_" + name);
    files_.push_back(path);
    std::remove(path.c_str());
    return path;
  }
  static std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // The book's bytes as SaveRaw gives them ("" when it gives none).
  std::string RawBytes(const th::Obj& book) {
    th::Slot out;
    EXPECT_TRUE(host->Call(book.get(), "SaveRaw(byref data as string) as boolean", {out}).Bool());
    return out.StringRef() ? host->Bytes(out.StringRef()) : std::string();
  }
  std::string ErrorText(const th::Obj& book) { return host->Utf8(host->Get(book.get(), "ErrorMessage").StringRef()); }

  // The one exception the last call raised, as "Class: message"; "" when none.
  std::string Raised() {
    std::vector<th::RaisedException> raised = host->TakeExceptions();
    if (raised.empty()) return "";
    EXPECT_EQ(raised.size(), 1u);
    return raised[0].className + ": " + raised[0].message.value_or("<nil>");
  }

  void Debugging(bool on) { host->SetShared("XLBookZQV", "Debugging", on); }

  // The host values a member of kBookMembers is called with; byref variables start out holding
  // something, so that a test can see whether they were cleared.
  struct MemberArgs {
    std::string file;  // the path the member is given
    th::Str path, data;
    th::Obj item, temp, block;
    th::Slot text, bytes;
    std::vector<th::Arg> list;
  };
  void Fill(MemberArgs& a, const BookMember& m, bool nilPathItem = false) {
    const std::string file = a.file = File("member");
    a.path = S(file);
    a.data = S("not a workbook");
    a.item = host->NewFolderItem(file);
    a.temp = host->NewFolderItem(file + ".tmp");
    a.block = host->NewMemoryBlock("not a workbook");
    a.text.Hold(S("held"));
    a.bytes.Hold(host->NewMemoryBlock("held"));
    for (const char* c = m.args; *c; ++c) switch (*c) {
        case 'p': a.list.emplace_back(a.path); break;
        case 'f': a.list.emplace_back(nilPathItem ? th::Arg(nullptr) : th::Arg(a.item)); break;
        case 'g': a.list.emplace_back(a.temp); break;
        case 'd': a.list.emplace_back(a.data); break;
        case 'm': a.list.emplace_back(a.block); break;
        case 'i': a.list.emplace_back(0); break;
        case 't': a.list.emplace_back(true); break;
        case 's': a.list.emplace_back(a.text); break;
        case 'k': a.list.emplace_back(a.bytes); break;
      }
  }
  // The byref variable of the member's arguments, if it has one.
  static const th::Slot* Output(const MemberArgs& a, const BookMember& m) {
    std::string args = m.args;
    return args == "s" ? &a.text : args == "k" ? &a.bytes : nullptr;
  }
  static bool Holds(const th::Slot* out) { return out && (out->StringRef() || out->ObjectRef()); }

  // A book of two sheets with five rows each: "a0".."a4" in column 0 of the first, "b0".."b4" of the second.
  th::Obj FilledBook(bool xml) {
    th::Obj book = NewBook(xml);
    for (const char* prefix : {"a", "b"}) {
      th::Obj sheet = host->Call(book.get(), "AddSheet(name as string = \"\", initSheet as XLSheetZQV = nil) as XLSheetZQV",
                                 {S(prefix), nullptr})
                          .TakeObject();
      EXPECT_TRUE(sheet) << Raised();
      for (int row = 0; sheet && row < 5; ++row)
        host->Call(sheet.get(), "WriteString(row as integer, col as integer, value as string, format as XLFormatZQV = nil) as boolean",
                   {row, 0, S(prefix + std::to_string(row)), nullptr});
    }
    return book;
  }
  // What a book holds as "a0 a1 a2 a3 a4|b0 b1 b2 b3 b4", an empty cell as "-".
  std::string Content(const th::Obj& book) {
    std::string out;
    const int sheets = host->Call(book.get(), "SheetCount as integer").Int();
    for (int i = 0; i < sheets; ++i) {
      th::Obj sheet = host->Call(book.get(), "Sheet(index as integer) as XLSheetZQV", {i}).TakeObject();
      if (i) out += "|";
      for (int row = 0; row < 5; ++row) {
        std::string text = host->Utf8(host->Call(sheet.get(), "ReadString(row as integer, col as integer) as string", {row, 0}).StringRef());
        out += (row ? " " : "") + (text.empty() ? std::string("-") : text);
      }
    }
    return out;
  }

  std::vector<std::string> files_;
  std::vector<th::Str> keptStrings_;
  std::vector<th::Obj> keptObjects_;
};
