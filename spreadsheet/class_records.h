// The records that every class table shares: direct fields, the private constructor, the class record.
#pragma once
#include "member_pattern.h"

inline PropertyDefinition HandleField() { return Property("Handle", "Integer", kDirectField, kDirectField, 0); }
inline PropertyDefinition OwnerField() { return Property("Owner", "Variant", kDirectField, nullptr, 4); }
inline PropertyDefinition BookField() { return Property("Book", "XLBookZQV", kDirectField, nullptr, 4); }
inline MethodDefinition PrivateConstructorRecord() { return Method(Fn(&PrivateConstructor), "Constructor", 0x84); }

// An array of records and its count; empty when the class has none.
template <class T>
struct Records {
  T* data = nullptr;
  uint32_t count = 0;
  Records() = default;
  template <size_t N>
  Records(T (&array)[N]) : data(array), count(N) {}
};

inline ClassDefinition ClassRecord(const char* name, uint32_t dataSize, ClassHook destructor,
                                   Records<PropertyDefinition> properties, Records<MethodDefinition> methods,
                                   Records<ConstantDefinition> constants = {}) {
  ClassDefinition c{};
  c.version = 13;
  c.name = name;
  c.dataSize = dataSize;
  c.destructor = destructor;
  c.properties = properties.data;
  c.propertyCount = properties.count;
  c.methods = methods.data;
  c.methodCount = methods.count;
  c.constants = constants.data;
  c.constantCount = constants.count;
  c.flags = 4;
  return c;
}
