// What the builders that add a table or section to a language data file's
// rule part share: finding the part's directory, sizing hashed tables and
// reading numbers from rule sources.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lingu::build {

// The offset of the rule section directory (512 times the block number at
// byte 1000). Throws std::runtime_error when the file is no language data
// file or carries no rule part.
size_t rule_directory(const std::vector<unsigned char>& file);

// Whether n is a prime, the size the hashed tables take.
bool is_prime(uint32_t n);

// The hashed tables' string hash over `text`, read from its last letter to
// its first (from the first with `forward`): the key and the slot hash.
void rule_text_hash(const std::string& text, bool forward, uint16_t* key, uint16_t* slotHash);

// A number written in decimal, octal (0...) or hex (0x...), at most `max`.
bool parse_number(const std::string& text, unsigned long max, unsigned long* out);

// The words of a rule-source line up to a '#': a text in double quotes (or,
// with `slashPatterns`, a pattern between slashes, where a backslash escapes
// the next character) is one word that keeps its opening mark. False when a
// quote or pattern is not closed.
bool split_rule_words(const std::string& line, bool slashPatterns, std::vector<std::string>* words);

}  // namespace lingu::build
