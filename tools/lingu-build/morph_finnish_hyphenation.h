// The Finnish module's hyphenation file from TeX hyphenation patterns: the
// patterns' letter sequences as a trie of characters with sibling links, a
// '?' node after each pattern's letters holding its (position, value) pairs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lingu::build {

// Answers false with a message naming the line for a pattern the file cannot
// hold (a character outside a..z, ä, ö, å and '.', more than nine letters) or
// a trie beyond the file's 9300 entries.
bool write_finnish_hyphenation(std::string_view patterns, const std::string& name, std::vector<unsigned char>& out,
                               std::string& error);

}  // namespace lingu::build
