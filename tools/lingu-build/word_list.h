// Plain word lists: UTF-8 text, one word a line, turned into the engine's
// 8-bit text of a language the way the host hands words to the engines.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lingu::build {

// Longest word a main lexicon holds. The word layer cuts words to 63 bytes,
// and the front coding caps an entry's length at 63.
inline constexpr std::size_t kMaxWordLength = 63;
// A line longer than this is not a word: the file is not a word list.
inline constexpr std::size_t kMaxLineLength = 1024;

enum class HostConversion { ok, unmappable, invalid_utf8 };

// UTF-8 to the host's 8-bit encoding number 9 (Windows-1252). Every code point
// is converted; one without a byte becomes '?' and makes the answer
// `unmappable`. Invalid UTF-8 (overlong forms, surrogates, stray or missing
// continuation bytes, code points above U+10FFFF) answers `invalid_utf8`.
HostConversion utf8_to_host(std::string_view utf8, std::string& host);
// The host set of the language being built: ISO 8859-7 for Greek (15),
// ISO 8859-2 for Czech (1), ISO 8859-5 for Russian (2), Windows-1252 for
// every other; utf8_to_host converts to it from then on.
void use_host_set_of(int16_t language);

// Why a word does not go into the lexicon.
enum class DropReason : int {
  kept = 0,
  not_in_host_set,   // a character that encoding 9 has no byte for
  not_holdable,      // a byte that is not a letter, apostrophe, hyphen or period
  no_letter,         // only apostrophes, hyphens and periods
  too_long,          // more than kMaxWordLength bytes
};
inline constexpr int kDropReasons = 5;
const char* drop_reason_text(DropReason reason);

// One word of a list turned into the engine's set of `language`:
// UTF-8 -> encoding 9 -> typographic apostrophe 0x92 to "'" (as the host does
// before it asks the engines) -> engine set (SLchcnv direction 1).
// `attributes` is the language's attribute table. Invalid UTF-8 must be
// rejected by the caller first (utf8_to_host).
DropReason convert_word(std::string_view utf8, int16_t language, const uint32_t* attributes,
                        std::string& engine);

struct WordListLine {
  std::size_t line = 0;  // 1-based line number in the file
  std::string engine;    // the word in the engine's set
};

struct WordList {
  std::string path;
  std::size_t fileBytes = 0;
  std::size_t lines = 0;        // non-empty lines
  std::size_t emptyLines = 0;
  std::vector<WordListLine> words;  // the words kept, in file order
  std::array<std::size_t, kDropReasons> dropped{};
  std::array<std::string, kDropReasons> firstDropped{};  // an example (UTF-8) per reason

  std::size_t dropped_total() const;
};

// Reads a list file. On failure (unreadable file, invalid UTF-8, a line longer
// than kMaxLineLength) answers false with a message naming the file and line.
bool read_word_list(const std::string& path, int16_t language, WordList& list, std::string& error);
// Reads a whole file; on failure answers false with a message.
bool read_whole_file(const std::string& path, std::string& bytes, std::string& error);
// The same over text already in memory; `name` is used in messages.
bool parse_word_list(std::string_view text, const std::string& name, int16_t language,
                     WordList& list, std::string& error);

}  // namespace lingu::build
