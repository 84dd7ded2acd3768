// XLAutoFilterZQV: the auto filter of one sheet, with its range, its sort and its filter columns.
#include "class_records.h"

namespace {

// "ColumnByIndex(colId)": an index member over the filter's columns.
struct ColumnItems {
  // ItemAt is instantiated with this struct, so the count entry, the item entry, the wrapper type
  // and the member name are all fixed at compile time.
  static constexpr Kit count = Kit::xlAutoFilterColumnSizeW, item = Kit::xlAutoFilterColumnByIndexW;
  using Wrap = NewFilterColumn;
  static constexpr const char* name = "ColumnByIndex";
};

using Kept = OutKept<int32_t>;

// ColumnSize uses the same kit entry as ColumnItems::count, so the property and the index member
// take their column count from one source.
PropertyDefinition gProperties[] = {
    HandleField(),
    OwnerField(),
    KIT_PROPERTY("ColumnSize", "Integer", xlAutoFilterColumnSizeW, int32_t),
};

// The C++ signature and the declaration text of a record must agree in number and order of
// parameters: the four Kept of GetRef stand for its four byref Integers. ColumnByIndex goes
// through ItemAt, while Column names its kit entry directly.
MethodDefinition gMethods[] = {
    KIT_METHOD(xlAutoFilterGetSortW, Bool(Kept, OutKept<Bool>),
               "GetSort(byref columnIndex as Integer, byref descending as boolean) as Boolean"),
    KIT_METHOD(xlAutoFilterSetSortW, void(int32_t, Bool), "SetSort(columnIndex as Integer, descending as boolean)"),
    KIT_METHOD(xlAutoFilterGetSortRangeW, Bool(Kept, Kept, Kept, Kept),
               "GetSortRange(byref rowFirst as Integer, byref rowLast as Integer, byref colFirst as Integer, byref "
               "colLast as Integer) as Boolean"),
    KIT_METHOD(xlAutoFilterGetRefW, Bool(Kept, Kept, Kept, Kept),
               "GetRef(byref rowFirst as Integer, byref rowLast as Integer, byref colFirst as Integer, byref colLast "
               "as Integer) as Boolean"),
    KIT_METHOD(xlAutoFilterSetRefW, void(int32_t, int32_t, int32_t, int32_t),
               "SetRef(rowFirst as Integer, rowLast as Integer, colFirst as Integer, colLast as Integer)"),
    Method(Fn(&ItemAt<ColumnItems>), "ColumnByIndex(colId as Integer) as XLFilterColumnZQV"),
    KIT_METHOD(xlAutoFilterColumnW, NewFilterColumn(int32_t), "Column(colId as Integer) as XLFilterColumnZQV"),
    PrivateConstructorRecord(),
};

}  // namespace

// Both arrays are passed whole, so a record added to either needs no count changed here.
ClassDefinition gAutoFilterClass = ClassRecord("XLAutoFilterZQV", sizeof(WrapperData),
                                               &WrapperDestructor<WrapperKind::AutoFilter>, gProperties, gMethods);
