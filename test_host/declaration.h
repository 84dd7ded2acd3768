// Member declarations as host code reads them: "Name(a as T, byref b as T2 = default) as R",
// and the bare forms "Name" and "Name as R".
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace th {

// How a declared type travels through a call.
enum class TypeKind { Void, Integer, Int64, Double, Single, Boolean, Color, String, Ptr, Object };

struct TypeInfo {
  TypeKind kind = TypeKind::Void;
  std::string className;  // for objects; "" for any object (Object, Variant)
  bool array = false;     // "T()"
  int Words() const { return kind == TypeKind::Int64 || kind == TypeKind::Double ? 2 : kind == TypeKind::Void ? 0 : 1; }
};

struct Parameter {
  std::string name;
  std::string typeName;
  TypeInfo type;
  bool byRef = false;
  bool assigns = false;
  std::optional<std::string> defaultText;
};

struct Declaration {
  std::string name;
  std::vector<Parameter> params;
  std::string resultName;
  TypeInfo result;
};

TypeInfo ClassifyType(const std::string& typeName);  // case does not matter
Declaration ParseDeclaration(const std::string& text);  // throws std::logic_error when malformed
// Case and spacing folded, so that "Load( path As String )" finds "Load(path as string)".
std::string NormalizeDeclaration(const std::string& text);

}  // namespace th
