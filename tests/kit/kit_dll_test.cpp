// The kit DLLs export what their names promise, and the full one counts calls and books, so that
// a module bound to it can see that its calls arrived and that a book was released once.
#include <memory>

#include "kit_test_util.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

struct Dll {
#if defined(_WIN32)
  HMODULE h;
  explicit Dll(const char* path) : h(LoadLibraryA(path)) {}
  ~Dll() { if (h) FreeLibrary(h); }
  void* Get(const char* name) const { return reinterpret_cast<void*>(GetProcAddress(h, name)); }
#else
  void* h;
  explicit Dll(const char* path) : h(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {}
  ~Dll() { if (h) dlclose(h); }
  void* Get(const char* name) const { return dlsym(h, name); }
#endif
  template <class F>
  F* Fn(const char* name) const { return reinterpret_cast<F*>(Get(name)); }
};

const char* const kNames[] = {
#define KIT_NAME(result, name, params) #name,
    LIBXL_FUNCTIONS(KIT_NAME)
#undef KIT_NAME
};

TEST(Dlls, EachExportsItsSet) {
  struct Case {
    const char* path;
    const char* without;  // null: every name; "*": only xlBookReleaseW
  } cases[] = {{ZQV_KIT_DLL_FULL, nullptr}, {ZQV_KIT_DLL_NO_RELEASE, "xlBookReleaseW"},
               {ZQV_KIT_DLL_ONLY_RELEASE, "*"}, {ZQV_KIT_DLL_NO_VERSION, "xlBookVersionW"}};
  for (const Case& c : cases) {
    Dll dll(c.path);
    ASSERT_NE(dll.h, nullptr) << c.path;
    for (const char* name : kNames) {
      bool want = c.without == nullptr || (std::string(c.without) == "*" ? std::string(name) == "xlBookReleaseW"
                                                                          : std::string(name) != c.without);
      EXPECT_EQ(dll.Get(name) != nullptr, want) << c.path << " " << name;
    }
    EXPECT_EQ(dll.Get("xlStandinCalls") != nullptr, c.without == nullptr) << c.path;
  }
}

TEST(Dlls, FullDllCountsCallsAndBooks) {
  Dll dll(ZQV_KIT_DLL_FULL);
  ASSERT_NE(dll.h, nullptr);
  auto create = dll.Fn<BookHandle XLAPI()>("xlCreateXMLBookCW");
  auto release = dll.Fn<void XLAPI(BookHandle)>("xlBookReleaseW");
  auto count = dll.Fn<int32_t XLAPI(BookHandle)>("xlBookSheetCountW");
  auto alive = dll.Fn<int32_t XLAPI()>("xlStandinBooksAlive");
  auto released = dll.Fn<int32_t XLAPI()>("xlStandinBooksReleased");
  auto calls = dll.Fn<int32_t XLAPI()>("xlStandinCalls");
  ASSERT_TRUE(create && release && count && alive && released && calls);
  int32_t calls0 = calls(), alive0 = alive(), released0 = released();
  BookHandle b = create();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(alive(), alive0 + 1);
  EXPECT_EQ(count(b), 0);
  // A book of the kit inside this test is unknown to the DLL, whose registry is its own.
  OwnedBook mine(true);
  xlBookAddSheetW(mine, u"S", nullptr);
  EXPECT_EQ(count(mine), 0);
  release(b);
  EXPECT_EQ(alive(), alive0);
  EXPECT_EQ(released(), released0 + 1);
  release(b);  // a second release is counted and does nothing
  EXPECT_EQ(released(), released0 + 2);
  EXPECT_EQ(alive(), alive0);
  EXPECT_EQ(calls(), calls0 + 5);
  EXPECT_EQ(xlBookSheetCountW(mine), 1);
}

// Two copies of the kit in one process never take each other's handles, however many objects
// either has made: the DLL's books have two sheets, ours one, and each kit sees only its own.
TEST(Dlls, HandlesOfAnotherCopyOfTheKitAreRefused) {
  Dll dll(ZQV_KIT_DLL_FULL);
  ASSERT_NE(dll.h, nullptr);
  auto create = dll.Fn<BookHandle XLAPI()>("xlCreateBookCW");
  auto addSheet = dll.Fn<SheetHandle XLAPI(BookHandle, const XLChar*, SheetHandle)>("xlBookAddSheetW");
  auto count = dll.Fn<int32_t XLAPI(BookHandle)>("xlBookSheetCountW");
  auto release = dll.Fn<void XLAPI(BookHandle)>("xlBookReleaseW");
  std::vector<BookHandle> theirs;
  std::vector<std::unique_ptr<OwnedBook>> ours;
  for (int i = 0; i < 4; ++i) {
    theirs.push_back(create());
    addSheet(theirs.back(), u"A", nullptr), addSheet(theirs.back(), u"B", nullptr);
    ours.push_back(std::make_unique<OwnedBook>(false));
    xlBookAddSheetW(*ours.back(), u"A", nullptr);
  }
  for (BookHandle b : theirs) EXPECT_EQ(count(b) * 10 + xlBookSheetCountW(b), 20);
  for (auto& b : ours) EXPECT_EQ(count(*b) * 10 + xlBookSheetCountW(*b), 1);
  for (BookHandle b : theirs) release(b);
}

}  // namespace
