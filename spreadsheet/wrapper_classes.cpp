// The class records of XLFormatZQV, XLFontZQV, XLAutoFilterZQV and XLFilterColumnZQV, which so far
// have their direct fields and private constructor only; a class moves to a file of its own once it
// has members.
#include "class_records.h"

namespace {

template <WrapperKind kind>
struct WrapperMembers {
  static PropertyDefinition properties[];
  static MethodDefinition methods[];
};
template <WrapperKind kind>
PropertyDefinition WrapperMembers<kind>::properties[] = {HandleField(), OwnerField()};
template <WrapperKind kind>
MethodDefinition WrapperMembers<kind>::methods[] = {PrivateConstructorRecord()};

template <WrapperKind kind>
ClassDefinition WrapperClass(const char* name) {
  return ClassRecord(name, sizeof(WrapperData), &WrapperDestructor<kind>, WrapperMembers<kind>::properties,
                     WrapperMembers<kind>::methods);
}

}  // namespace

ClassDefinition gFormatClass = WrapperClass<WrapperKind::Format>("XLFormatZQV");
ClassDefinition gFontClass = WrapperClass<WrapperKind::Font>("XLFontZQV");
