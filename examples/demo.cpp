// The demo: the stand-in host loads the built module as the Xojo host would and drives its classes
// as a host program would, printing what start-up did and what each step gave back.
#include <cstdio>
#include <string>
#include <vector>

#include "test_host.h"

namespace {

void Show(const char* what, const std::string& value) { std::printf("  %-44s %s\n", what, value.c_str()); }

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
  profile.version = 2019.02;
  th::Host host(profile);
  std::printf("Loading %s in a host that reports version %.2f\n", module.c_str(), *profile.version);
  if (!host.Load(module)) {
    std::printf("  the module could not be loaded\n");
    return 1;
  }
  Show("plugin API level reported:", std::to_string(host.ReportedApiLevel().value_or(-1)));
  std::printf("Classes registered:\n");
  for (const th::RegisteredClass& c : host.Classes())
    std::printf("  %-20s %3zu properties %3zu methods %3zu constants %2zu shared methods\n", c.name.c_str(),
                c.properties.size(), c.methods.size(), c.constants.size(), c.sharedMethods.size());
  for (const std::string& line : host.TakeDebugLines()) std::printf("  debug: %s\n", line.c_str());

  std::printf("A host program at work:\n");
  host.SetShared("XLBookZQV", "Debugging", true);
  th::Obj book = host.New("XLBookZQV", "Constructor(xml as boolean = false)", {true});
  Show("new XLBookZQV(xml = true), Handle:", std::to_string(host.Get(book.get(), "Handle").Int()));
  th::Str name = host.NewString("Prices");
  th::Obj sheet = host.Call(book.get(), "AddSheet(name as string = \"\", initSheet as XLSheetZQV = nil) as XLSheetZQV",
                            {name})
                      .TakeObject();
  Show("AddSheet(\"Prices\") gave a sheet:", sheet ? "yes" : "no");
  if (sheet) {
    th::Str text = host.NewString("Caf\xC3\xA9 cr\xC3\xA8me");
    host.Call(sheet.get(), "WriteString(row as integer, col as integer, value as string, format as XLFormatZQV = nil) as boolean",
              {0, 0, text});
    host.Call(sheet.get(), "WriteNumber(row as integer, col as integer, value as double, format as XLFormatZQV = nil) as boolean",
              {0, 1, 3.25});
    th::Value back = host.Call(sheet.get(), "ReadString(row as integer, col as integer) as string", {0, 0});
    Show("ReadString(0, 0):", host.Utf8(back.StringRef()));
    Show("ReadNumber(0, 1):",
         std::to_string(host.Call(sheet.get(), "ReadNumber(row as integer, col as integer) as double", {0, 1}).Double()));
  }
  const std::string path = TempPath("zqv_demo.xlsx");
  th::Str pathString = host.NewString(path);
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
  return 0;
}
