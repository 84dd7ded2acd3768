// Conversion between the host text encodings. UTF-16 and UTF-32 are little-endian; a leading
// byte-order mark that reads as FFFE means the whole text is byte-swapped. Decoding drops a leading
// byte-order mark. Unknown (and any encoding number the host does not know) means bytes as they
// are: converting from or to it copies the bytes unchanged. Characters that a single-byte target
// cannot hold become '?'; undecodable input becomes U+FFFD.
#pragma once
#include <cstdint>
#include <string>

namespace th {

bool KnownEncoding(uint32_t encoding);
std::u32string DecodeText(const std::string& bytes, uint32_t encoding);
std::string EncodeText(const std::u32string& text, uint32_t encoding);
std::string ConvertText(const std::string& bytes, uint32_t from, uint32_t to);

}  // namespace th
