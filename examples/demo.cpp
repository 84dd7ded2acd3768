// The demo: the stand-in host loads the built module as the Xojo host would and drives its classes
// as a host program would, printing what start-up did and what each step gave back.
#include <cstdio>
#include <string>
#include <vector>

#include "test_host.h"

namespace {

// Pads the label to 44 columns so the values line up; a longer label is not cut, it pushes its
// value to the right.
void Show(const char* what, const std::string& value) { std::printf("  %-44s %s\n", what, value.c_str()); }

// The prefix carries its own trailing separator, so `name` is appended as it is. The result is the
// same on each run, so a later run saves to the same path.
std::string TempPath(const char* name) {
#if defined(_WIN32)
  return std::string("C:\\windows\\temp\\") + name;
#else
  return std::string("/tmp/") + name;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  const std::string module = argc > 1 ? argv[1] : ZQV_MODULE_PATH;
  th::Profile profile;
  // Set before the host is constructed, because the host takes the profile as its constructor
  // argument; the dereference of `profile.version` below also relies on it holding a value.
  profile.version = 2019.02;
  th::Host host(profile);
  std::printf("Loading %s in a host that reports version %.2f\n", module.c_str(), *profile.version);
  if (!host.Load(module)) {
    std::printf("  the module could not be loaded\n");
    return 1;
  }
  // Prints -1 when the host holds no reported level.
  Show("plugin API level reported:", std::to_string(host.ReportedApiLevel().value_or(-1)));
  std::printf("Classes registered:\n");
  for (const th::RegisteredClass& c : host.Classes())
    std::printf("  %-20s %3zu properties %3zu methods %3zu constants %2zu shared methods\n", c.name.c_str(),
                c.properties.size(), c.methods.size(), c.constants.size(), c.sharedMethods.size());
  // Taken before Debugging is switched on below, so these lines come from loading the module and
  // not from the work that follows.
  for (const std::string& line : host.TakeDebugLines()) std::printf("  debug: %s\n", line.c_str());

  std::printf("A host program at work:\n");
  // Stays on until just before the final lines are collected, so the count printed at the end
  // covers the whole session.
  host.SetShared("XLBookZQV", "Debugging", true);
  th::Obj book = host.New("XLBookZQV", "Constructor(xml as boolean = false)", {true});
  Show("new XLBookZQV(xml = true), Handle:", std::to_string(host.Get(book.get(), "Handle").Int()));
  th::Str name = host.NewString("Prices");
  // Members are picked by their full declaration text, and the trailing `initSheet` is left out,
  // which leaves its declared default of nil.
  th::Obj sheet = host.Call(book.get(), "AddSheet(name as string = \"\", initSheet as XLSheetZQV = nil) as XLSheetZQV",
                            {name})
                      .TakeObject();
  Show("AddSheet(\"Prices\") gave a sheet:", sheet ? "yes" : "no");
  // Without a sheet all cell, filter and copy steps are skipped, yet the book is still saved and
  // reopened below.
  if (sheet) {
    // The accented letters are written as UTF-8 byte escapes, C3 A9 for é and C3 A8 for è, so the
    // text does not depend on the encoding of this source.
    th::Str text = host.NewString("Caf\xC3\xA9 cr\xC3\xA8me");
    host.Call(sheet.get(), "WriteString(row as integer, col as integer, value as string, format as XLFormatZQV = nil) as boolean",
              {0, 0, text});
    host.Call(sheet.get(), "WriteNumber(row as integer, col as integer, value as double, format as XLFormatZQV = nil) as boolean",
              {0, 1, 3.25});
    th::Value back = host.Call(sheet.get(), "ReadString(row as integer, col as integer) as string", {0, 0});
    Show("ReadString(0, 0):", host.Utf8(back.StringRef()));
    // `std::to_string` prints six decimals, so 3.25 shows as 3.250000.
    Show("ReadNumber(0, 1):",
         std::to_string(host.Call(sheet.get(), "ReadNumber(row as integer, col as integer) as double", {0, 1}).Double()));

    // A bold font in a format, a merged title, an auto filter with one column's value.
    th::Obj font = host.Call(book.get(), "AddFont(initFont as XLFontZQV = nil) as XLFontZQV", {nullptr}).TakeObject();
    th::Obj format =
        host.Call(book.get(), "AddFormat(initFormat as XLFormatZQV = nil) as XLFormatZQV", {nullptr}).TakeObject();
    if (font && format) {
      host.Set(font.get(), "Bold", true);
      host.Set(font.get(), "Size", 14);
      host.Set(format.get(), "Font", font);
      th::Str title = host.NewString("Price list");
      host.Call(sheet.get(), "WriteString(row as integer, col as integer, value as string, format as XLFormatZQV = nil) as boolean",
                {2, 0, title, format});
      // Both row bounds come before the column bounds: 2, 2, 0, 1 merges columns 0 and 1 of row 2,
      // the cell holding the title and its right neighbour.
      host.Call(sheet.get(), "SetMerge(rowFirst as integer, rowLast as integer, colFirst as integer, colLast as integer) as boolean",
                {2, 2, 0, 1});
      // Goes back from the cell to its format and from there to the font, so the values shown have
      // passed through the sheet and are not read from the `font` object set above.
      th::Obj back = host.Call(sheet.get(), "CellFormat(row as integer, col as integer) as XLFormatZQV", {2, 0}).TakeObject();
      th::Obj backFont = back ? host.Get(back.get(), "Font").TakeObject() : th::Obj();
      Show("CellFormat(2, 0).Font.Bold, Size:",
           backFont ? std::string(host.Get(backFont.get(), "Bold").Bool() ? "true" : "false") + ", " +
                          std::to_string(host.Get(backFont.get(), "Size").Int())
                    : "no font");
      Show("MergeSize:", std::to_string(host.Get(sheet.get(), "MergeSize").Int()));
    }
    th::Obj filter = host.Get(sheet.get(), "AutoFilter").TakeObject();
    if (filter) {
      // Covers rows 0 to 1 and columns 0 to 1; column 0 of this range then gets a filter value
      // equal to the text in cell (0, 0).
      host.Call(filter.get(), "SetRef(rowFirst as Integer, rowLast as Integer, colFirst as Integer, colLast as Integer)",
                {0, 1, 0, 1});
      th::Obj column = host.Call(filter.get(), "Column(colId as Integer) as XLFilterColumnZQV", {0}).TakeObject();
      th::Str value = host.NewString("Caf\xC3\xA9 cr\xC3\xA8me");
      if (column) host.Call(column.get(), "AddFilter(Filter as String)", {value});
      Show("AutoFilter ColumnSize:", std::to_string(host.Get(filter.get(), "ColumnSize").Int()));
    }

    // The sheet copied into an XLS book, without its formats.
    th::Obj xls = host.New("XLBookZQV", "Constructor(xml as boolean = false)", {false});
    th::Obj options = host.New("XLCopyOptionsZQV", "Constructor", {});
    if (xls && options) {
      // Must be set before the copy, which receives the options as an argument.
      host.Set(options.get(), "CopyFormat", false);
      host.Call(sheet.get(), "CopySheet(dest as XLBookZQV, Options as XLCopyOptionsZQV = nil)", {xls, options});
      // The destination book was just made, so the copied sheet is looked up at index 0.
      th::Obj copy = host.Call(xls.get(), "Sheet(index as integer) as XLSheetZQV", {0}).TakeObject();
      // Cell (2, 0) received "Price list" only if both font and format were made above.
      th::Value copied =
          copy ? host.Call(copy.get(), "ReadString(row as integer, col as integer) as string", {2, 0}) : th::Value();
      Show("CopySheet into an XLS book, ReadString(2, 0):", copy ? host.Utf8(copied.StringRef()) : "no sheet");
    }
  }
  const std::string path = TempPath("zqv_demo.xlsx");
  th::Str pathString = host.NewString(path);
  // The joined label is a temporary that lives until the whole call ends, so its `c_str()` stays
  // valid inside `Show`.
  Show(("Save(\"" + path + "\"):").c_str(),
       host.Call(book.get(), "Save(path as string) as boolean", {pathString}).Bool() ? "true" : "false");
  th::Obj reopened = host.CallShared("XLBookZQV", "Load2(path as string) as XLBookZQV", {pathString}).TakeObject();
  Show("Load2 of that file gave a book:", reopened ? "yes" : "no");
  if (reopened)
    Show("its SheetCount:", std::to_string(host.Call(reopened.get(), "SheetCount as integer").Int()));
  th::Value version = host.CallShared("XLBookZQV", "LibVersion as string");
  Show("LibVersion:", host.Utf8(version.StringRef()));
  host.SetShared("XLBookZQV", "Debugging", false);
  std::vector<std::string> lines = host.TakeDebugLines();
  std::printf("Debug lines written with Debugging on: %zu, the first of them:\n", lines.size());
  for (size_t i = 0; i < lines.size() && i < 8; ++i) std::printf("  %s\n", lines[i].c_str());
  for (const th::RaisedException& e : host.TakeExceptions())
    std::printf("  raised %s: %s\n", e.className.c_str(), e.message.value_or("(nil)").c_str());
  // Only a failed module load gives exit code 1; a step that printed "no" or "false", or a raised
  // exception listed above, still ends with 0.
  return 0;
}
