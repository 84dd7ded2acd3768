// XLFontZQV: its class record and members.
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

ClassDefinition gFontClass = ClassRecord("XLFontZQV", sizeof(WrapperData), &WrapperDestructor<WrapperKind::Font>, gProperties,
                                         gMethods);
