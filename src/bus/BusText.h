#pragma once
// Small text helpers of the bus pages. Lengths count characters (code points): a cut never
// falls inside a UTF-8 character.

#include <cstddef>
#include <string>

namespace qy::bus {

size_t characterCount(const std::string& text);
// The first n characters (the whole text when it is shorter).
std::string firstCharacters(const std::string& text, size_t n);

}  // namespace qy::bus
