// A thesaurus database as the builder assembles it before writing: the
// entries' texts, the word index and the table of contents. The file format
// is described in reference/FORMAT.md; the readers of the sources fill this
// model and write_thesaurus turns it into the file's bytes.
#pragma once

#include <cstddef>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace lingu::build {

// One word of the word index. A word with entries has one index entry per
// entry; an inflected form has an entry number of 0 and names its base form.
struct ThesaurusIndexEntry {
  std::string word;      // engine text as written
  uint32_t entry = 0;    // 1-based entry number; 0 for a form
  uint8_t usage = 0;
  bool hasBase = false;
  std::string base;      // base form (engine text) of a form
  uint8_t baseCode = 0;  // part of speech of the base form, 1 to 63
  uint8_t pos = 0;       // part-of-speech byte (0 to 31)
  // Item groups of a base form: the part-of-speech bit of a form spelt
  // otherwise than the word (mice of mouse) and the form's first four
  // letters (NUL-padded), where the word lists find it.
  std::vector<std::array<unsigned char, 5>> itemGroups;
  uint32_t rank = 0;     // order among the entries of one word: lower first, then by entry
  // Synonym-ring databases: the ring (1-based, 0 for none) and the place in
  // it; the writer links each member to the next one by its index number.
  uint32_t ring = 0;
  uint32_t ringOrder = 0;
};

// A table-of-contents node: a range of entries, or the set `entries` kept
// as a bitmap (raw or run-length coded, whichever is shorter).
struct ThesaurusTocNode {
  uint16_t id = 0;
  uint8_t level = 0;
  uint8_t flags = 1;     // selectable
  uint32_t first = 0;
  uint32_t last = 0;
  std::vector<uint32_t> entries;  // sorted; empty: the range first..last
};

struct ThesaurusData {
  uint16_t language = 0;       // engine language number
  uint16_t identifier = 0;     // database identifier
  uint16_t attributes = 0;     // attribute bits a handle may ask for
  bool layout2 = false;        // one entry per meaning (else every entry a whole word)
  bool baseData = false;       // the index carries base forms with parts of speech
  std::vector<std::string> entries;  // entry n at n - 1; lines end with '\n'
  std::vector<ThesaurusIndexEntry> index;
  std::vector<ThesaurusTocNode> toc;  // empty: no table of contents
  std::string notice;          // licence notice of the source data
  // Display texts by (kind, code): 0 the database's name, 1 part-of-speech
  // labels, 2 relation names. One text serves both forms.
  struct Text {
    int16_t kind;
    int16_t code;
    std::string text;
  };
  std::vector<Text> strings;
  // The correction tables of the word index (empty: none): fragment records
  // (sub-block 240), the pass table (260) and the word-beginning table of the
  // index words (270) with its number of beginnings.
  std::vector<unsigned char> fragmentRecords, passTable, beginningTable;
  std::size_t beginnings = 0;
  // A database of synonym rings (type 8): no entry texts; the index words of
  // each ring name the next one, their base code is the label code.
  bool rings = false;
  // The compiled display description (thesaurus_display.h): entry sub-blocks
  // 80 and 90, left out when empty.
  std::vector<unsigned char> automaton, grammar;
  // The full-text index (word section of sub-type 3) with its stop list and
  // abbreviation list, written when `fullText` is set.
  bool fullText = false;
  std::vector<std::string> stopWords;  // in row order, the most frequent first
  std::vector<std::string> abbreviations;
};

struct ThesaurusFigures {
  std::size_t entries = 0;
  std::size_t indexEntries = 0;
  std::size_t indexWords = 0;
  std::size_t blocks = 0;
  std::size_t textCodes = 0;
  std::size_t longestIndexWord = 0;
  std::size_t longestHeadword = 0;
  std::size_t entryListSize = 0;
  std::size_t fileBytes = 0;
};

// Lowers the capitals of engine text (attribute bit 30 of `language`).
std::string thesaurus_lower(const std::string& text, uint16_t language);
// The headword of an entry: the text after <DS> on its first line.
std::string thesaurus_headword(const std::string& entry);
// Turns a database of entries into one of synonym rings: every entry's
// index words, in their order, become a ring labelled with their usage byte;
// forms, entry texts and the table of contents go.
void make_rings(ThesaurusData& data);
// The file's bytes. Throws std::runtime_error when the data cannot be
// written in the format (an index word too long, too many blocks ...).
std::vector<unsigned char> write_thesaurus(const ThesaurusData& data, ThesaurusFigures* figures);

}  // namespace lingu::build
