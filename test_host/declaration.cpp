/*
 * Parses member declarations into a name, typed parameters and a result, and sorts type names into
 * the kinds that decide how a value is passed. ParseDeclaration finds the parameter list, splits
 * it at top-level commas and hands each piece to ParseParameter; both classify their types with
 * ClassifyType. Malformed text ends in a std::logic_error that quotes the declaration.
 * NormalizeDeclaration is separate: it only folds text for comparison and accepts malformed input.
 * Nothing is shared between calls except a constant table of type names.
 */
#include "declaration.h"

#include <cctype>
#include <map>
#include <stdexcept>

namespace th {
namespace {

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

std::string LowerCopy(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

[[noreturn]] void Malformed(const std::string& text, const char* why) {
  throw std::logic_error("malformed declaration \"" + text + "\": " + why);
}

// Splits at `sep` outside quotes and brackets.
std::vector<std::string> SplitTop(const std::string& s, char sep) {
  // Quote state is checked first, so a comma in a default such as "," does not split. Empty pieces
  // are kept: "a as T,,b as T" gives three, and ParseParameter then rejects the empty one.
  std::vector<std::string> parts;
  std::string cur;
  int depth = 0;
  bool quoted = false;
  for (char c : s) {
    if (c == '"') quoted = !quoted;
    if (!quoted) {
      if (c == '(') ++depth;
      if (c == ')') --depth;
      if (c == sep && depth == 0) {
        parts.push_back(cur);
        cur.clear();
        continue;
      }
    }
    cur += c;
  }
  parts.push_back(cur);
  return parts;
}

// "x as T" -> {x, T}; finds the last top-level " as ".
bool SplitAs(const std::string& s, std::string* left, std::string* right) {
  // Lowering keeps the length, so a position found in low also holds in s. For "x as T" the blank
  // before "as" is at 1, the left side is the text before it, and the right side starts at 1 + 4 =
  // 5.
  std::string low = LowerCopy(s);
  size_t at = std::string::npos;
  for (size_t i = 0; i + 4 <= low.size(); ++i)
    if (std::isspace(static_cast<unsigned char>(low[i])) && low.compare(i + 1, 2, "as") == 0 &&
        i + 3 < low.size() && std::isspace(static_cast<unsigned char>(low[i + 3])))
      at = i;
  if (at == std::string::npos) return false;
  *left = Trim(s.substr(0, at));
  *right = Trim(s.substr(at + 4));
  return true;
}

// The word must be given in lower case. A blank has to follow it, so a parameter called
// "byrefCount" is not taken for a modifier. The rest is written only on success.
bool StartsWithWord(const std::string& s, const char* word, std::string* rest) {
  std::string low = LowerCopy(s);
  size_t n = std::char_traits<char>::length(word);
  if (low.compare(0, n, word) == 0 && low.size() > n && std::isspace(static_cast<unsigned char>(low[n]))) {
    *rest = Trim(s.substr(n));
    return true;
  }
  return false;
}

// whole is the full declaration and serves only for the error message. Modifiers are stripped in a
// loop, so they may come in any order and number; byval and optional leave no trace in the result.
Parameter ParseParameter(const std::string& whole, std::string text) {
  Parameter p;
  std::string rest;
  for (bool again = true; again;) {
    again = false;
    if (StartsWithWord(text, "byref", &rest)) { p.byRef = true; text = rest; again = true; }
    else if (StartsWithWord(text, "byval", &rest)) { text = rest; again = true; }
    else if (StartsWithWord(text, "optional", &rest)) { text = rest; again = true; }
    else if (StartsWithWord(text, "assigns", &rest)) { p.assigns = true; text = rest; again = true; }
  }
  // The default is cut off before the search for "as", since SplitAs takes the last match and
  // could otherwise find one inside the default text.
  size_t eq = std::string::npos;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    if (text[i] == '=' && !quoted) { eq = i; break; }
  }
  if (eq != std::string::npos) {
    p.defaultText = Trim(text.substr(eq + 1));
    text = Trim(text.substr(0, eq));
  }
  std::string name, type;
  if (!SplitAs(text, &name, &type) || name.empty() || type.empty()) Malformed(whole, "a parameter without \"as\" type");
  // Array brackets may stand at the name: "items() as Integer" becomes the name "items" with the
  // type "Integer()".
  if (name.size() > 2 && name.compare(name.size() - 2, 2, "()") == 0) {
    name.resize(name.size() - 2);
    type += "()";
  }
  p.name = name;
  p.typeName = type;
  p.type = ClassifyType(type);
  return p;
}

}  // namespace

TypeInfo ClassifyType(const std::string& typeName) {
  static const std::map<std::string, TypeKind> kinds = {
      {"integer", TypeKind::Integer}, {"int32", TypeKind::Integer}, {"int16", TypeKind::Integer},
      {"int8", TypeKind::Integer},    {"uint32", TypeKind::Integer}, {"uint16", TypeKind::Integer},
      {"uint8", TypeKind::Integer},   {"uinteger", TypeKind::Integer}, {"byte", TypeKind::Integer},
      {"int64", TypeKind::Int64},     {"uint64", TypeKind::Int64},  {"currency", TypeKind::Int64},
      {"double", TypeKind::Double},   {"single", TypeKind::Single}, {"boolean", TypeKind::Boolean},
      {"color", TypeKind::Color},     {"string", TypeKind::String}, {"text", TypeKind::String},
      {"ptr", TypeKind::Ptr},         {"cstring", TypeKind::Ptr},   {"wstring", TypeKind::Ptr},
  };
  TypeInfo t;
  std::string name = Trim(typeName);
  // An array travels as an object whatever its elements are; className then holds the element
  // type, so "Integer()" gives "Integer".
  if (name.size() > 2 && name.compare(name.size() - 2, 2, "()") == 0) {
    t.kind = TypeKind::Object;
    t.array = true;
    t.className = Trim(name.substr(0, name.size() - 2));
    return t;
  }
  // An empty name stays Void, which is how a declaration without a result gets its type.
  if (name.empty()) return t;
  auto it = kinds.find(LowerCopy(name));
  if (it != kinds.end()) {
    t.kind = it->second;
    return t;
  }
  t.kind = TypeKind::Object;
  std::string low = LowerCopy(name);
  t.className = low == "object" || low == "variant" ? "" : name;
  return t;
}

Declaration ParseDeclaration(const std::string& textIn) {
  const std::string text = Trim(textIn);
  Declaration d;
  if (text.empty()) Malformed(text, "empty");
  // The name, then either the parameters or the bare form ("Sheets as XLSheetZQV()").
  size_t open = 0;
  while (open < text.size() && (std::isalnum(static_cast<unsigned char>(text[open])) || text[open] == '_')) ++open;
  while (open < text.size() && std::isspace(static_cast<unsigned char>(text[open]))) ++open;
  // Only a bracket right after the name opens a parameter list. In "Sheets as T()" the scan stops
  // at the "a" of "as", so the bracket at the end is left to the type.
  if (open >= text.size() || text[open] != '(') open = std::string::npos;
  std::string tail;
  if (open == std::string::npos) {
    std::string name, type;
    if (SplitAs(text, &name, &type)) {
      d.name = name;
      d.resultName = type;
    } else {
      d.name = text;
    }
  } else {
    d.name = Trim(text.substr(0, open));
    int depth = 0;
    size_t close = std::string::npos;
    bool quoted = false;
    // Brackets are counted so that the "()" of an array type does not end the list early, and
    // those inside quotes are ignored.
    for (size_t i = open; i < text.size(); ++i) {
      if (text[i] == '"') quoted = !quoted;
      if (quoted) continue;
      if (text[i] == '(') ++depth;
      if (text[i] == ')' && --depth == 0) { close = i; break; }
    }
    if (close == std::string::npos) Malformed(text, "no closing bracket");
    std::string inner = Trim(text.substr(open + 1, close - open - 1));
    if (!inner.empty())
      for (const std::string& part : SplitTop(inner, ',')) d.params.push_back(ParseParameter(text, Trim(part)));
    tail = Trim(text.substr(close + 1));
    if (!tail.empty()) {
      std::string rest;
      if (!StartsWithWord(tail, "as", &rest) || rest.empty()) Malformed(text, "text after the parameters");
      d.resultName = rest;
    }
  }
  // This also catches bare text with neither brackets nor "as", such as "Foo Bar".
  if (d.name.empty() || d.name.find(' ') != std::string::npos) Malformed(text, "bad name");
  d.result = ClassifyType(d.resultName);
  return d;
}

// A run of blanks is only remembered, and becomes one space when the next character and the last
// one written both allow it. After a closing bracket it survives: "F( a ) As T" gives "f(a) as t".
std::string NormalizeDeclaration(const std::string& text) {
  std::string out;
  bool space = false;
  for (char c : Trim(text)) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      space = true;
      continue;
    }
    bool punct = c == '(' || c == ')' || c == ',' || c == '=';
    if (space && !out.empty() && !punct && out.back() != '(' && out.back() != ',' && out.back() != '=') out += ' ';
    space = false;
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

}  // namespace th
