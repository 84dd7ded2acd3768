// Sheet work that moves or hides content: inserting and removing rows and columns, copying
// cells, applying auto filters, and how cell reads treat types.
#include "kit_test_util.h"

namespace {

struct SheetFixture : ::testing::Test {
  OwnedBook book{false};
  SheetHandle s = xlBookAddSheetW(book, u"S", nullptr);
  double Num(int32_t r, int32_t c) { return xlSheetReadNumW(s, r, c, nullptr); }
};

using Rows = SheetFixture;

TEST_F(Rows, InsertAndRemoveMoveCellsMergesLinksAndSizes) {
  for (int32_t r = 0; r < 6; ++r) xlSheetWriteNumW(s, r, 0, r, nullptr);
  xlSheetWriteCommentW(s, 4, 1, u"c", u"", 0, 0);
  xlSheetSetMergeW(s, 3, 4, 0, 1);
  xlSheetAddHyperlinkW(s, u"x", 1, 3, 0, 0);
  xlSheetSetRowW(s, 5, 33, nullptr, 0);
  ASSERT_EQ(xlSheetInsertRowW(s, 2, 3), 1);
  EXPECT_EQ(Num(1, 0), 1);
  EXPECT_EQ(xlSheetCellTypeW(s, 2, 0), 0);
  EXPECT_EQ(Num(4, 0), 2);
  EXPECT_EQ(Num(7, 0), 5);
  EXPECT_EQ(Narrow(xlSheetReadCommentW(s, 6, 1)), "c");
  EXPECT_EQ(xlSheetRowHeightW(s, 7), 33);
  int32_t r1, r2, c1, c2;
  EXPECT_EQ(xlSheetMergeW(s, 0, &r1, &r2, &c1, &c2), 1);
  EXPECT_EQ(r1 * 10 + r2, 56);
  xlSheetHyperlinkW(s, 0, &r1, &r2, &c1, &c2);
  EXPECT_EQ(r1 * 10 + r2, 15);  // the link spanned the insertion point, so it grows

  ASSERT_EQ(xlSheetRemoveRowW(s, 2, 5), 1);  // the two new rows and the rows of 2 and 3
  EXPECT_EQ(Num(2, 0), 4);
  EXPECT_EQ(Num(3, 0), 5);
  EXPECT_EQ(xlSheetMergeSizeW(s), 1);
  xlSheetMergeW(s, 0, &r1, &r2, &c1, &c2);
  EXPECT_EQ(r1 * 10 + r2, 22);  // shrunk to the row of 4
  EXPECT_EQ(xlSheetLastRowW(s), 4);

  ASSERT_EQ(xlSheetRemoveColW(s, 0, 0), 1);
  EXPECT_EQ(Narrow(xlSheetReadCommentW(s, 2, 0)), "c");
  EXPECT_EQ(xlSheetMergeSizeW(s), 1);
  EXPECT_EQ(xlSheetHyperlinkSizeW(s), 0);  // it lay in the removed column only
}

TEST_F(Rows, InsertThatWouldPushCellsOffTheSheetIsRefused) {
  xlSheetWriteNumW(s, 65535, 0, 1, nullptr);
  xlSheetWriteNumW(s, 10, 0, 2, nullptr);
  EXPECT_EQ(xlSheetInsertRowW(s, 5, 5), 0);
  EXPECT_EQ(Num(65535, 0), 1);
  EXPECT_EQ(Num(10, 0), 2);
  EXPECT_EQ(xlSheetInsertRowW(s, 6, 5), 0);
  xlSheetWriteNumW(s, 0, 200, 3, nullptr);
  EXPECT_EQ(xlSheetInsertColW(s, 100, 155), 0);
  EXPECT_EQ(xlSheetInsertColW(s, 100, 154), 1);
  EXPECT_EQ(Num(0, 255), 3);
}

using Cells = SheetFixture;

TEST_F(Cells, CopyCellAndTypes) {
  FormatHandle f = xlBookAddFormatW(book, nullptr);
  xlSheetWriteFormulaStrW(s, 0, 0, u"B1", u"r", f);
  ASSERT_EQ(xlSheetCopyCellW(s, 0, 0, 3, 3), 1);
  FormatHandle got = nullptr;
  EXPECT_EQ(Narrow(xlSheetReadStrW(s, 3, 3, &got)), "r");
  EXPECT_EQ(got, f);
  EXPECT_EQ(Narrow(xlSheetReadFormulaW(s, 3, 3, nullptr)), "B1");
  ASSERT_EQ(xlSheetCopyCellW(s, 9, 9, 3, 3), 1);  // an empty cell empties the target
  EXPECT_EQ(xlSheetCellTypeW(s, 3, 3), 0);

  // Booleans read as numbers and numbers as Booleans; other reads of a wrong type fail.
  xlSheetWriteBoolW(s, 1, 0, 1, nullptr);
  xlSheetWriteNumW(s, 1, 1, 0, nullptr);
  EXPECT_EQ(Num(1, 0), 1.0);
  EXPECT_EQ(xlSheetReadBoolW(s, 1, 1, nullptr), 0);
  EXPECT_EQ(book.Error(), "ok");
  got = f;
  EXPECT_EQ(xlSheetReadStrW(s, 1, 1, &got), nullptr);
  EXPECT_EQ(book.Error(), "the cell holds another type");
  EXPECT_EQ(got, f);
  EXPECT_EQ(xlSheetReadBlankW(s, 1, 1, nullptr), 0);
  EXPECT_EQ(xlSheetReadErrorW(s, 1, 1), 0xFF);
  xlSheetWriteErrorW(s, 2, 0, 0x10, nullptr);  // no such error code
  EXPECT_EQ(book.Error(), "invalid error code");
  EXPECT_EQ(xlSheetCellTypeW(s, 2, 0), 0);
  // A format alone makes a blank cell.
  xlSheetSetCellFormatW(s, 4, 4, f);
  got = nullptr;
  EXPECT_EQ(xlSheetReadBlankW(s, 4, 4, &got), 1);
  EXPECT_EQ(got, f);
}

struct FilterFixture : SheetFixture {
  AutoFilterHandle af = xlSheetAutoFilterW(s);
  void SetUp() override {
    const char16_t* names[] = {u"pear", u"apple", u"fig", u"Apple", u"kiwi"};
    double amounts[] = {5, 40, 12, 30, 1};
    xlSheetWriteStrW(s, 0, 0, u"Name", nullptr), xlSheetWriteStrW(s, 0, 1, u"Amount", nullptr);
    for (int32_t i = 0; i < 5; ++i) {
      xlSheetWriteStrW(s, i + 1, 0, names[i], nullptr);
      xlSheetWriteNumW(s, i + 1, 1, amounts[i], nullptr);
    }
    xlAutoFilterSetRefW(af, 0, 5, 0, 1);
  }
  std::string Visible() {
    std::string shown;
    for (int32_t r = 1; r <= 5; ++r)
      if (!xlSheetRowHiddenW(s, r)) shown += Narrow(xlSheetReadStrW(s, r, 0, nullptr)) + " ";
    return shown;
  }
};

using Filters = FilterFixture;

TEST_F(Filters, ValuesCustomAndTopTen) {
  xlFilterColumnAddFilterW(xlAutoFilterColumnW(af, 0), u"apple");
  xlSheetApplyFilterW(s);
  EXPECT_EQ(Visible(), "apple Apple ");
  FilterColumnHandle amount = xlAutoFilterColumnW(af, 1);
  xlFilterColumnClearW(xlAutoFilterColumnW(af, 0));
  xlFilterColumnSetCustomFilterExW(amount, 2, u"5", 3, u"30", 1);  // 5 <= x < 30
  xlSheetApplyFilterW(s);
  EXPECT_EQ(Visible(), "pear fig ");
  xlFilterColumnSetCustomFilterW(amount, 5, u"12");
  xlSheetApplyFilterW(s);
  EXPECT_EQ(Visible(), "pear apple Apple kiwi ");
  xlFilterColumnSetTop10W(amount, 2, 1, 0);
  xlSheetApplyFilterW(s);
  EXPECT_EQ(Visible(), "apple Apple ");
  xlFilterColumnSetTop10W(amount, 40, 0, 1);  // the bottom 40 percent: two of five
  xlSheetApplyFilterW(s);
  EXPECT_EQ(Visible(), "pear kiwi ");
  EXPECT_EQ(xlFilterColumnFilterTypeW(amount), 1);

  // Texts the kit gave may be handed straight back.
  xlFilterColumnSetCustomFilterExW(amount, 1, u"3", 4, u"20", 1);
  int32_t op1, op2, andOp;
  const XLChar *v1, *v2;
  xlFilterColumnGetCustomFilterW(amount, &op1, &v1, &op2, &v2, &andOp);
  xlFilterColumnSetCustomFilterExW(amount, op1, v1, op2, v2, andOp);
  ASSERT_EQ(book.Error(), "ok");  // taken, not refused
  ASSERT_EQ(xlFilterColumnGetCustomFilterW(amount, &op1, &v1, &op2, &v2, &andOp), 1);
  EXPECT_EQ(Narrow(v1) + " " + Narrow(v2), "3 20");
  xlSheetApplyFilterW(s);
  EXPECT_EQ(Visible(), "pear fig ");
  xlSheetRemoveFilterW(s);
  EXPECT_EQ(Visible(), "pear apple fig Apple kiwi ");
  EXPECT_EQ(xlFilterColumnFilterTypeW(amount), 7);  // the column is gone: its handle is refused
  EXPECT_EQ(xlAutoFilterGetRefW(af, nullptr, nullptr, nullptr, nullptr), 0);  // and so is the filter
  EXPECT_NE(xlSheetAutoFilterW(s), af);                                      // a new one is made
}

TEST_F(Filters, SortOrdersTheRowsUnderTheHeader) {
  xlAutoFilterSetSortW(af, 1, 1);
  xlSheetApplyFilterW(s);
  EXPECT_EQ(Visible(), "apple Apple fig pear kiwi ");
  EXPECT_EQ(Num(1, 1), 40);
  EXPECT_EQ(Narrow(xlSheetReadStrW(s, 0, 0, nullptr)), "Name");
  xlAutoFilterSetSortW(af, 0, 0);
  xlSheetApplyFilterW(s);
  EXPECT_EQ(Visible(), "apple Apple fig kiwi pear ");
  int32_t r1, r2, c1, c2;
  ASSERT_EQ(xlAutoFilterGetSortRangeW(af, &r1, &r2, &c1, &c2), 1);
  EXPECT_EQ(std::vector<int32_t>({r1, r2, c1, c2}), std::vector<int32_t>({1, 5, 0, 1}));
  EXPECT_EQ(xlAutoFilterColumnW(af, 2), nullptr);  // outside the filter's two columns
}

}  // namespace
