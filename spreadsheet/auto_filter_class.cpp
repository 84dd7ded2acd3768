// XLAutoFilterZQV: its class record and members.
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

// Instances carry a WrapperData and are torn down by the destructor instantiated for
// WrapperKind::AutoFilter, so change size and destructor together.
ClassDefinition gAutoFilterClass = ClassRecord("XLAutoFilterZQV", sizeof(WrapperData), &WrapperDestructor<WrapperKind::AutoFilter>, gProperties,
                                         gMethods);
