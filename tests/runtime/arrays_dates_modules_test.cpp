// Host object arrays (current and older function names), Dates by each constructor the host may
// offer, and loading a module by path.
#include "runtime_fixture.h"

namespace {

class ArraysDatesModulesTest : public RuntimeTest {
 protected:
  // The path of a module the project builds, as the platform spells it.
  static std::string ProbePath() {
    std::string path = ZQV_RUNTIME_PROBE_PATH;
#if defined(_WIN32)
    // On Windows a path such as /out/probe.dll becomes Z:\out\probe.dll. An empty path, or one
    // that already starts with a drive, passes unchanged.
    if (!path.empty() && path[0] == '/') {
      for (char& ch : path)
        if (ch == '/') ch = '\\';
      path = "Z:" + path;
    }
#endif
    return path;
  }
};

TEST_F(ArraysDatesModulesTest, ArrayTakesItsOwnReferenceInInsertOrder) {
  for (bool olderNames : {false, true}) {
    SCOPED_TRACE(olderNames);
    th::Profile p;
    p.olderNamesOnly = olderNames;
    Load(p);
    // The argument is the upper bound, not a count, so -1 makes an array without elements.
    th::Obj array(rt().NewObjectArray(-1));
    ASSERT_TRUE(array);
    EXPECT_TRUE(host().ArrayElements(array.get()).empty());
    // These bare pointers hold no reference and serve only for comparison. Each element's own
    // handle ends with its pass of the loop, so the objects survive only if the array took a
    // reference.
    std::vector<HostObject> inserted;
    for (int i = 0; i < 3; ++i) {
      th::Obj element = host().NewMemoryBlock(std::string(1, char('a' + i)));
      rt().ObjectArrayInsert(array.get(), i, element.get());
      inserted.push_back(element.get());
    }
    // Nil is a valid element: it takes index 3 and also counts as the fourth insert below.
    rt().ObjectArrayInsert(array.get(), 3, nullptr);
    EXPECT_EQ(host().ArrayElements(array.get()), (std::vector<HostObject>{inserted[0], inserted[1], inserted[2], nullptr}));
    // Four objects are the array and its three memory blocks; the nil element adds none.
    EXPECT_EQ(host().LiveObjects(), 4) << "the elements live on in the array";
    EXPECT_EQ(host().CallCount(olderNames ? "RuntimeArrayDirectGetInsertProc" : "PluginObjectArrayInsertProc"), 4)
        << "the insert procedure is asked for on every insert";
  }
}

TEST_F(ArraysDatesModulesTest, HostWithoutArraysGivesNilAndInsertsNothing) {
  Load(HostWithout({"RuntimeArrayCreateSingleDimBoundedArray"}));
  EXPECT_EQ(rt().NewObjectArray(-1), nullptr);
  {
    th::Obj element = host().NewMemoryBlock("a");
    // With no array the insert has to stop before it asks the host for the insert procedure.
    rt().ObjectArrayInsert(nullptr, 0, element.get());
    EXPECT_EQ(host().CallCount("PluginObjectArrayInsertProc"), 0);
  }
  // Both names have to be absent, as either one alone is enough for an insert to work. The array
  // can still be made, but it stays empty.
  Load(HostWithout({"PluginObjectArrayInsertProc", "RuntimeArrayDirectGetInsertProc"}));
  th::Obj array(rt().NewObjectArray(-1));
  th::Obj element = host().NewMemoryBlock("b");
  rt().ObjectArrayInsert(array.get(), 0, element.get());
  EXPECT_TRUE(host().ArrayElements(array.get()).empty());
}

TEST_F(ArraysDatesModulesTest, OlderPropertyNamesAreFoundOnceAndKept) {
  th::Profile p;
  p.olderNamesOnly = true;
  Load(p);
  th::Obj date = host().NewDate(2020, 1, 2);
  int32_t year = 0;
  rt().REALGetPropValueInteger(date.get(), "Year", &year);
  EXPECT_EQ(year, 2020);
  rt().REALSetPropValueInteger(date.get(), "Year", 2021);
  rt().REALSetPropValueInteger(date.get(), "Month", 3);
  // The values are read from the host directly, so a fault in the getter could not hide one in the
  // setter.
  EXPECT_EQ(host().DateField(date.get(), "Year"), 2021);
  EXPECT_EQ(host().DateField(date.get(), "Month"), 3);
  EXPECT_EQ(host().CallCount("REALSetPropValueInt"), 2);
  EXPECT_EQ(host().CallCount("REALGetPropValueInt"), 1);
}

TEST_F(ArraysDatesModulesTest, DateByEachConstructorTheHostOffers) {
  using D = th::Profile::DateConstructor;
  // Each row lists the debug lines in the order the constructors are tried. The search stops at
  // the first one found, so the first row has f1 alone; when none is found, a message follows f1
  // and f2.
  struct Case {
    D constructor;
    std::vector<std::string> lines;  // after the NewDate line
  } cases[] = {
      {D::WithGMTOffset, {"f1"}},
      {D::SixArguments, {"f1", "f2"}},
      {D::None, {"f1", "f2", "ZQV Debug: Date Constructor 3 missing!?"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.constructor));
    th::Profile p;
    p.date = c.constructor;
    Load(p);
    // Debug output has to be on before NewDate runs, since the lines it writes show which
    // constructors were tried.
    Debugging(true);
    th::Obj date(rt().NewDate(2024, 2, 29, 13, 45, 30));
    ASSERT_TRUE(date);
    EXPECT_EQ(host().ClassOf(date.get()), "Date");
    const std::pair<const char*, int> fields[] = {{"Year", 2024}, {"Month", 2},   {"Day", 29},
                                                  {"Hour", 13},   {"Minute", 45}, {"Second", 30}};
    for (const auto& [name, value] : fields) EXPECT_EQ(host().DateField(date.get(), name), value) << name;

    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), c.lines.size() + 1);
    EXPECT_EQ(lines[0], "ZQV Debug: NewDate 2024, 2, 29, 13, 45, 30");
    for (size_t i = 0; i < c.lines.size(); ++i) {
      // An entry of two characters stands for a line that ends in a pointer value, which differs
      // between runs. Finding the text at position 0 with rfind makes this a check of the prefix
      // only.
      if (c.lines[i].size() == 2)  // a "f1"/"f2" pointer line; its printed form is the C runtime's
        EXPECT_EQ(lines[i + 1].rfind("ZQV Debug: " + c.lines[i] + " ", 0), 0u) << lines[i + 1];
      else
        EXPECT_EQ(lines[i + 1], c.lines[i]);
    }
    if (c.constructor == D::WithGMTOffset) {
      EXPECT_EQ(host().DateGMTOffset(date.get()), -10000.0);
    }
    // Without a constructor the date is set field by field, and the order matters. Day becomes 3
    // first, a day that every month has, so no change of year or month can meet a day that does
    // not exist. The real day, here 29 in February 2024, is set once its year and month are in
    // place.
    if (c.constructor == D::None) {
      EXPECT_EQ(host().PropertyWrites(),
                (std::vector<std::string>{"Date.Day=3", "Date.Year=2024", "Date.Month=2", "Date.Day=29",
                                          "Date.Hour=13", "Date.Minute=45", "Date.Second=30"}));
    }
  }
}

TEST_F(ArraysDatesModulesTest, NoDateWhenTheHostCannotMakeOne) {
  th::Profile p;
  p.refuseNewInstance = {"Date"};
  Load(p);
  EXPECT_EQ(rt().NewDate(2024, 1, 1, 0, 0, 0), nullptr);
  // When no Date object can be made, NewDate gives up before it looks for a constructor.
  EXPECT_EQ(host().CallCount("REALLoadObjectMethod"), 0);
}

TEST_F(ArraysDatesModulesTest, LoadLibraryFromPathAndFolderItem) {
  th::Str path = host().NewString(ProbePath());
  HMODULE module = rt().LoadLibraryFromPath(path.get());
  ASSERT_NE(module, nullptr) << ProbePath();
  // Finding an exported function shows that the handle belongs to the real module. The cast allows
  // a comparison with nullptr through a plain pointer.
  EXPECT_NE(reinterpret_cast<void*>(GetProcAddress(module, "ZqvRuntimeProbe")), nullptr);

  th::Obj item = host().NewFolderItem(ProbePath());
  // Windows returns the same handle for a module that is already loaded and only raises its load
  // count.
  EXPECT_EQ(rt().LoadLibraryFromFolderItem(item.get()), module) << "the same module, loaded once more";

  // A missing file, empty text and nil all give a null module.
  th::Str missing = host().NewString(ProbePath() + ".missing");
  EXPECT_EQ(rt().LoadLibraryFromPath(missing.get()), nullptr);
  th::Str empty = host().NewString("");
  EXPECT_EQ(rt().LoadLibraryFromPath(empty.get()), nullptr);
  EXPECT_EQ(rt().LoadLibraryFromPath(nullptr), nullptr);
  EXPECT_EQ(rt().LoadLibraryFromFolderItem(nullptr), nullptr);
}

TEST_F(ArraysDatesModulesTest, FolderItemWithoutNativePathLoadsNothing) {
  th::Profile p;
  p.folderItemWithoutPath = true;
  Load(p);
  th::Obj item = host().NewFolderItem(ProbePath());
  // No native path means there is nothing to load, so the result is null even though the item
  // names a module that exists.
  EXPECT_EQ(rt().LoadLibraryFromFolderItem(item.get()), nullptr);
}

}  // namespace
