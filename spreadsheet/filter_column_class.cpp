// XLFilterColumnZQV: its class record and members.
#include "class_records.h"

namespace {

PropertyDefinition gProperties[] = {
    HandleField(),
    OwnerField(),
};

MethodDefinition gMethods[] = {
    PrivateConstructorRecord(),
};

}  // namespace

ClassDefinition gFilterColumnClass = ClassRecord("XLFilterColumnZQV", sizeof(WrapperData), &WrapperDestructor<WrapperKind::FilterColumn>, gProperties,
                                         gMethods);
