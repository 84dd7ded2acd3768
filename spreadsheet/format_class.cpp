// XLFormatZQV: its class record and members.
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

ClassDefinition gFormatClass = ClassRecord("XLFormatZQV", sizeof(WrapperData), &WrapperDestructor<WrapperKind::Format>, gProperties,
                                         gMethods);
