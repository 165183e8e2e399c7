/*
 * Turns a parsed rule source into one big-endian block and joins it, behind a new section
 * directory, to the end of a lexicon file. layout_of numbers the classes and subtypes first, and
 * the bitmaps, severities and rule tables are sized and indexed from its result.
 * build_language_tables reserves tables of known size, appends texts and records, patches their
 * offsets back in and then completes the header. merge_rule_sections calls it, adds the grammar
 * sections behind the tables and stores the block number that leads to the directory.
 */
#include "tools/lingu-build/rule_tables.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include "engine/proof/text_keys.h"
#include "engine/support/byte_order.h"
#include "engine/support/hash.h"

namespace lingu::build {

namespace {

constexpr std::size_t kTablesHeader = 512;
constexpr std::size_t kDirectorySize = 1024;
constexpr std::size_t kBlock = 512;
constexpr std::size_t kBlockNumberAt = 1000;
constexpr std::size_t kDirTablesBlock = 754;

using Bytes = std::vector<unsigned char>;

[[noreturn]] void fail(const std::string& why) { throw std::runtime_error(why); }

// Takes 32 bits so that an oversized value is caught before the narrowing: 65,536 throws instead
// of being stored as 0.
void put16(Bytes& b, std::size_t at, uint32_t v) {
  if (v > 0xFFFF) fail("a table does not fit its 16-bit field");
  write_be16(b.data() + at, static_cast<uint16_t>(v));
}
void put32(Bytes& b, std::size_t at, std::size_t v) {
  if (v > 0xFFFFFFFFu) fail("the language tables are too large");
  write_be32(b.data() + at, static_cast<uint32_t>(v));
}
// Answers an index, not a pointer, because later appends may reallocate the vector; the reserved
// space is patched once the values are known.
std::size_t reserve(Bytes& b, std::size_t n, unsigned char fill = 0) {
  const std::size_t at = b.size();
  b.insert(b.end(), n, fill);
  return at;
}
void align4(Bytes& b) {
  while (b.size() % 4 != 0) b.push_back(0);
}
// SLcrypt works in place on a copy, so the result has the length of the text. The length is passed
// as 16 bits; append_message and the class descriptions check it before they call.
Bytes scrambled(const std::string& text, const unsigned char* key) {
  Bytes out(text.begin(), text.end());
  SLcrypt(out.data(), static_cast<uint16_t>(out.size()), key, kPrKeyLength);
  return out;
}

// Subtypes of a class: its highest subtype number (positions are contiguous).
uint32_t subtype_count(const RuleClass& c) { return c.subtypes.empty() ? 0 : c.subtypes.back().number; }

// Holds two numberings. Positions count classes and subtypes together and index the bitmaps and
// severities; rule indexes count subtypes alone and index the offset and name tables. For two
// classes whose highest subtypes are 3 and 2, classPos is 0 and 4, cumulative 3 and 5, rules 5 and
// positions 7.
struct Layout {
  std::vector<uint32_t> cumulative;  // per class
  std::vector<uint32_t> classPos;
  uint32_t rules = 0;                // cumulative count of the last class
  uint32_t positions = 0;
};

Layout layout_of(const RuleSource& s) {
  Layout l;
  uint32_t total = 0;
  for (std::size_t i = 0; i < s.classes.size(); ++i) {
    // Must run before the addition, while total covers only the earlier classes. After a first
    // class with 3 subtypes the second one starts at 3 + 1 = 4.
    l.classPos.push_back(i == 0 ? 0 : total + static_cast<uint32_t>(i));
    total += subtype_count(s.classes[i]);
    if (total > 0xFFFF) fail("more than 65,535 rule subtypes");
    l.cumulative.push_back(total);
  }
  l.rules = total;
  l.positions = total + static_cast<uint32_t>(s.classes.size());
  return l;
}

// Variant positions a reader can compute for the tables (each code counts
// one, each entry without codes one).
uint32_t variant_positions(const RuleSource& s) {
  uint32_t n = 0;
  for (const RuleVariant& v : s.variants) n += v.codes.empty() ? 1 : static_cast<uint32_t>(v.codes.size());
  return n == 0 ? 1 : n;
}

// The lowest position is the highest bit: position 5 sets 0x80 >> 5 = 0x04 in the first byte. Bits
// are only added, so the bitmap must start zeroed.
void set_bit(Bytes& b, std::size_t at, uint32_t position) {
  b[at + position / 8] |= static_cast<unsigned char>(0x80u >> (position % 8));
}
// Four positions share a byte, the first in the top two bits. Position 5 lands in the second byte
// with shift 6 - 2 * 1 = 4. The old field is cleared first, and only the low two bits of the
// severity are kept.
void set_severity(Bytes& b, std::size_t at, uint32_t position, uint8_t severity) {
  const unsigned shift = 6 - 2 * (position % 4);
  b[at + position / 4] = static_cast<unsigned char>((b[at + position / 4] & ~(3u << shift)) |
                                                    ((severity & 3u) << shift));
}

// A name record: one entry of the tables' language, the text scrambled.
std::size_t append_name(Bytes& b, uint8_t language, const std::string& name) {
  const std::size_t at = b.size();
  b.push_back(1);
  b.push_back(language & 0x7F);
  b.push_back(static_cast<unsigned char>(name.size()));
  const Bytes text = scrambled(name, kPrRuleNameKey);
  b.insert(b.end(), text.begin(), text.end());
  return at;
}

// A message {u16 n, n scrambled bytes} at a 4-byte boundary; answers its
// offset in 4-byte units, 0 for no text.
uint32_t append_message(Bytes& b, const std::string& text) {
  // 0 can stand for no text because the block opens with the 512-byte header, so no message lies
  // at that offset.
  if (text.empty()) return 0;
  align4(b);
  const std::size_t at = b.size();
  if (at / 4 > 0xFFFFFF) fail("the message texts are too large");
  reserve(b, 2);
  put16(b, at, static_cast<uint32_t>(text.size()));
  const Bytes bytes = scrambled(text, kPrMessageKey);
  b.insert(b.end(), bytes.begin(), bytes.end());
  return static_cast<uint32_t>(at / 4);
}

// Zero takes no bytes, so an absent text costs only its two header bits. The 0xFFFFFF limits on
// messages and templates keep values within three bytes.
unsigned width_of(uint32_t v) { return v == 0 ? 0 : v < 0x100 ? 1 : v < 0x10000 ? 2 : 3; }

// An offset record: a header byte of four 2-bit byte counts and the offsets.
// The first count, the rule's template number, only in a rule's first record.
void append_offsets(Bytes& b, const uint32_t offsets[3], uint32_t templateNumber = 0) {
  // The counts run from the top bits down: template number, message, detail, note. Offsets 0x1234,
  // 0 and 0x56 without a template have widths 2, 0 and 1, which gives header 0x21 followed by the
  // bytes 12 34 56.
  unsigned char header = static_cast<unsigned char>(width_of(templateNumber) << 6);
  for (int k = 0; k < 3; ++k) header |= static_cast<unsigned char>(width_of(offsets[k]) << (4 - 2 * k));
  b.push_back(header);
  for (unsigned n = width_of(templateNumber); n > 0; --n)
    b.push_back(static_cast<unsigned char>(templateNumber >> (8 * (n - 1))));
  for (int k = 0; k < 3; ++k)
    for (unsigned n = width_of(offsets[k]); n > 0; --n)
      b.push_back(static_cast<unsigned char>(offsets[k] >> (8 * (n - 1))));
}

}  // namespace

uint32_t rule_position_count(const RuleSource& source) { return layout_of(source).positions; }

// Everything grows in one vector, and the header's offsets count from its start. The offset
// records come after the texts and templates because they encode where those ended up. Without
// grammar or triggers the matching header fields stay 0.
Bytes build_language_tables(const RuleSource& s, const GrammarSource* grammar,
                            const TriggerSections* triggers) {
  if (s.classes.empty()) fail("the source lists no rule class");
  if (s.classes.size() > 255) fail("more than 255 rule classes");
  if (s.variants.size() > 255) fail("more than 255 variants");
  if (s.explanations.size() > 0xFFFF / 4) fail("too many explanations");
  const Layout l = layout_of(s);
  const std::size_t c = s.classes.size();
  const std::size_t switchSize = (l.positions + 7) / 8;
  const std::size_t severitySize = (2 * l.positions + 7) / 8;
  if (switchSize > 0xFFFF || severitySize > 0xFFFF) fail("too many rule positions");

  Bytes b(kTablesHeader, 0);
  const std::size_t classesAt = reserve(b, c);
  const std::size_t firstAt = reserve(b, 2 * c);
  const std::size_t cumulativeAt = reserve(b, 2 * c);
  // An entry left at 0xFFFFFFFF marks a rule without texts or template; 0 cannot do so because it
  // is the offset of the first record.
  const std::size_t ruleOffsetsAt = reserve(b, 4 * l.rules, 0xFF);
  const std::size_t namesAt = reserve(b, 4 * c, 0xFF);
  const std::size_t classRulesAt = reserve(b, 4 * c);
  const std::size_t subtypeNamesAt = reserve(b, 4 * l.rules, 0xFF);
  const std::size_t explanationsAt = reserve(b, 4 * s.explanations.size());
  const std::size_t variantsAt = b.size();
  // Entries vary in length and have no offset table, so they can only be walked in order. Two
  // codes and a two-letter name take 2 + 2 + 2 + 1 = 7 bytes, the last being the name's closing
  // zero.
  for (const RuleVariant& v : s.variants) {
    b.push_back(v.language);
    b.push_back(static_cast<unsigned char>(v.codes.size()));
    b.insert(b.end(), v.codes.begin(), v.codes.end());
    b.insert(b.end(), v.name.begin(), v.name.end());
    b.push_back(0);
  }
  const std::size_t variantsSize = b.size() - variantsAt;
  if (variantsSize > 0xFFFF) fail("the variant list is too large");
  // Three bitmaps lie back to back, one per default block, and the header gives the size of one. A
  // set bit means off, so zeroed space leaves everything on.
  const std::size_t switchesAt = reserve(b, 3 * switchSize);
  const std::size_t severityAt = reserve(b, severitySize);
  // Starts with all bits set; only whole-sentence subtypes are cleared below, and classes keep
  // their bit.
  const std::size_t ruleSetAt = reserve(b, switchSize, 0xFF);

  for (std::size_t i = 0; i < c; ++i) {
    const RuleClass& rc = s.classes[i];
    b[classesAt + i] = rc.number;
    put16(b, firstAt + 2 * i, i == 0 ? 0 : l.cumulative[i - 1]);
    put16(b, cumulativeAt + 2 * i, l.cumulative[i]);
    const uint32_t classPos = l.classPos[i];
    for (int block = 0; block < 3; ++block)
      if (rc.offBlocks & (1u << block)) set_bit(b, switchesAt + block * switchSize, classPos);
    set_severity(b, severityAt, classPos, rc.severity);
    for (const RuleSubtype& st : rc.subtypes) {
      // Subtype numbers start at 1 because classPos itself belongs to the class. A number the
      // source skips keeps the defaults: switched on and severity 0.
      const uint32_t position = classPos + st.number;
      for (int block = 0; block < 3; ++block)
        if (st.offBlocks & (1u << block)) set_bit(b, switchesAt + block * switchSize, position);
      set_severity(b, severityAt, position, st.severity);
      if (st.wholeSentences)
        b[ruleSetAt + position / 8] = static_cast<unsigned char>(b[ruleSetAt + position / 8] &
                                                                 ~(0x80u >> (position % 8)));
    }
  }

  // Names of the classes and subtypes.
  for (std::size_t i = 0; i < c; ++i) {
    const RuleClass& rc = s.classes[i];
    // append_name may move the vector's storage before put32 writes; this works because put32 gets
    // the vector and an index, not a pointer.
    put32(b, namesAt + 4 * i, append_name(b, s.language, rc.name));
    const uint32_t first = i == 0 ? 0 : l.cumulative[i - 1];
    for (const RuleSubtype& st : rc.subtypes)
      put32(b, subtypeNamesAt + 4 * (first + st.number - 1), append_name(b, s.language, st.name));
  }

  // Message texts, then each rule's offset records (one per variant position).
  std::vector<std::array<uint32_t, 3>> offsets(l.rules, {0, 0, 0});
  // Texts go in before the records, whose length depends on these offsets. The braced list is
  // evaluated left to right, so message, detail and note are stored in that order.
  for (std::size_t i = 0; i < c; ++i) {
    const uint32_t first = i == 0 ? 0 : l.cumulative[i - 1];
    for (const RuleSubtype& st : s.classes[i].subtypes)
      offsets[first + st.number - 1] = {append_message(b, st.message), append_message(b, st.detail),
                                        append_message(b, st.note)};
  }
  // Explanation entries.
  for (std::size_t e = 0; e < s.explanations.size(); ++e) {
    // Slot e serves explanation e + 1. The number itself is not written, so the list has to be
    // gapless and in order.
    put32(b, explanationsAt + 4 * e, b.size());
    const Explanation& ex = s.explanations[e];
    b.push_back(static_cast<unsigned char>(ex.texts.size()));
    for (const ExplanationText& t : ex.texts) {
      // Bit 7 announces a dialect byte: language 2 with dialect 5 becomes 0x82 0x05, and without a
      // dialect just 0x02.
      b.push_back(static_cast<unsigned char>(t.language | (t.hasDialect ? 0x80 : 0)));
      if (t.hasDialect) b.push_back(t.dialect);
      b.push_back(static_cast<unsigned char>(t.text.size()));
      const Bytes text = scrambled(t.text, kPrExplanationKey);
      b.insert(b.end(), text.begin(), text.end());
    }
  }
  // Class descriptions: name records with 16-bit lengths at 4-byte
  // boundaries, offsets in 4-byte units.
  bool described = false;
  for (const RuleClass& rc : s.classes) described = described || !rc.description.empty();
  std::size_t descriptionsAt = 0;
  // Without any description the table is left out and its header offset stays 0; otherwise classes
  // lacking one keep 0xFFFFFFFF.
  if (described) {
    descriptionsAt = reserve(b, 4 * c, 0xFF);
    for (std::size_t i = 0; i < c; ++i) {
      const std::string& text = s.classes[i].description;
      if (text.empty()) continue;
      if (text.size() > 0xFFFF) fail("a class description is too long");
      align4(b);
      put32(b, descriptionsAt + 4 * i, b.size() / 4);
      b.push_back(1);
      b.push_back(s.language & 0x7F);
      b.push_back(static_cast<unsigned char>(text.size() >> 8));
      b.push_back(static_cast<unsigned char>(text.size() & 0xFF));
      const Bytes bytes = scrambled(text, kPrRuleNameKey);
      b.insert(b.end(), bytes.begin(), bytes.end());
    }
  }
  // Action templates of the triggered rules, at 4-byte boundaries; a rule's
  // template number is its offset in 4-byte units.
  std::vector<uint32_t> templateNumbers(l.rules, 0);
  if (triggers != nullptr) {
    for (const auto& t : triggers->templates) {
      if (t.record.empty()) continue;
      std::size_t i = 0;
      while (i < c && s.classes[i].number != t.ruleClass) ++i;
      if (i == c) fail("a template names an unknown class");
      const uint32_t first = i == 0 ? 0 : l.cumulative[i - 1];
      align4(b);
      if (b.size() / 4 > 0xFFFFFF) fail("the templates are too large");
      // A record at byte 4,096 gets template number 1,024. The header in front rules out 0, which
      // append_offsets takes as no template.
      templateNumbers[first + t.subtype - 1] = static_cast<uint32_t>(b.size() / 4);
      b.insert(b.end(), t.record.begin(), t.record.end());
    }
  }
  const std::size_t recordsAt = b.size();
  const uint32_t variantCount = variant_positions(s);
  for (uint32_t r = 0; r < l.rules; ++r) {
    const auto& o = offsets[r];
    if (o[0] == 0 && o[1] == 0 && o[2] == 0 && templateNumbers[r] == 0) continue;
    put32(b, ruleOffsetsAt + 4 * r, b.size() - recordsAt);
    // The source has one set of texts per rule, so each variant position repeats the same offsets;
    // only the first record carries the template.
    for (uint32_t v = 0; v < variantCount; ++v) append_offsets(b, o.data(), v == 0 ? templateNumbers[r] : 0);
  }
  const std::size_t recordsSize = b.size() - recordsAt;

  // The rule-suppression list and the classes that may be ignored as a whole.
  const std::size_t suppressAt = b.size();
  if (grammar != nullptr)
    for (const auto& e : grammar->suppressions) b.insert(b.end(), e.begin(), e.end());
  const std::size_t suppressSize = b.size() - suppressAt;
  const std::size_t ignorableAt = b.size();
  if (grammar != nullptr) b.insert(b.end(), grammar->ignorable.begin(), grammar->ignorable.end());
  const std::size_t ignorableSize = b.size() - ignorableAt;
  if (ignorableSize > 255) fail("more than 255 ignorable classes");

  // The triggered rules: trigger table, macro triggers, rule chains, class
  // rule offsets and rule data.
  std::size_t triggersAt = 0, macrosAt = 0, chainsAt = 0, ruleDataAt = 0;
  if (triggers != nullptr) {
    if (triggers->classRules.size() != c) fail("the triggered rules do not match the classes");
    for (std::size_t i = 0; i < c; ++i) put32(b, classRulesAt + 4 * i, triggers->classRules[i]);
    // The position is taken before the insert, so it is the section's first byte; an empty section
    // gets 0 instead.
    auto place = [&b](const Bytes& t) {
      const std::size_t at = b.size();
      b.insert(b.end(), t.begin(), t.end());
      return t.empty() ? std::size_t{0} : at;
    };
    triggersAt = place(triggers->triggers);
    macrosAt = place(triggers->macros);
    chainsAt = place(triggers->chains);
    ruleDataAt = place(triggers->ruleData);
    put32(b, 84, triggersAt);
    put32(b, 88, triggers->triggers.size());
    put32(b, 92, macrosAt);
    put16(b, 96, static_cast<uint32_t>(triggers->macros.size()));
    put32(b, 98, chainsAt);
    put16(b, 102, static_cast<uint32_t>(triggers->chains.size()));
    put32(b, 108, ruleDataAt);
    put32(b, 112, triggers->ruleData.size());
    // The name can fill bytes 1 to 32 at most, so copying it in later does not overwrite this
    // byte.
    b[33] = triggers->probeLimit;
  }

  // The header.
  if (s.name.size() > 32) fail("the language name has at most 32 bytes");
  b[0] = static_cast<unsigned char>(s.name.size());
  std::copy(s.name.begin(), s.name.end(), b.begin() + 1);
  b[34] = static_cast<unsigned char>(s.variants.size());
  b[35] = static_cast<unsigned char>(c);
  put32(b, 36, classesAt);
  put32(b, 40, firstAt);
  put32(b, 44, ruleOffsetsAt);
  put32(b, 48, 4 * l.rules);
  put32(b, 52, recordsAt);
  put32(b, 56, recordsSize);
  put32(b, 60, 0);  // no Huffman tree: the messages are scrambled
  put32(b, 66, explanationsAt);
  put16(b, 70, static_cast<uint32_t>(4 * s.explanations.size()));
  put32(b, 72, variantsAt);
  put16(b, 76, static_cast<uint32_t>(variantsSize));
  put32(b, 78, switchesAt);
  put16(b, 82, static_cast<uint32_t>(switchSize));
  put32(b, 104, classRulesAt);
  put32(b, 116, cumulativeAt);
  put32(b, 120, namesAt);
  put32(b, 124, subtypeNamesAt);
  put32(b, 128, descriptionsAt);
  put32(b, 132, suppressSize != 0 ? suppressAt : 0);
  put16(b, 136, static_cast<uint32_t>(suppressSize));
  put32(b, 150, ignorableSize != 0 ? ignorableAt : 0);
  b[154] = static_cast<unsigned char>(ignorableSize);
  put32(b, 138, severityAt);
  put16(b, 142, static_cast<uint32_t>(severitySize));
  put32(b, 144, ruleSetAt);
  put16(b, 148, static_cast<uint32_t>(switchSize));
  b[156] = s.permissions;
  return b;
}

Bytes merge_rule_sections(Bytes file, const RuleSource& source, const GrammarSource* grammar,
                          const TriggerSections* triggers) {
  if (file.size() < kDirectorySize || file[0] != 'C' || read_be16(file.data() + 384) != 6)
    fail("not a main-lexicon file");
  // A rule part written before lies at the end of the file: drop it.
  const std::size_t old = std::size_t{read_be16(file.data() + kBlockNumberAt)} * kBlock;
  // Block number 0 fails the first test and drops nothing. The lower bound also keeps the first
  // 1,024 bytes from being cut, and the upper one asks for a whole directory. Whatever follows the
  // old directory goes with it.
  if (old >= kDirectorySize && old + kDirectorySize <= file.size()) file.resize(old);
  while (file.size() % kBlock != 0) file.push_back(0);
  // A 10,000-byte lexicon is padded to 10,240 bytes, so the directory becomes block 20 and the
  // tables block 22.
  const std::size_t directoryBlock = file.size() / kBlock;
  const std::size_t tablesBlock = directoryBlock + kDirectorySize / kBlock;
  if (tablesBlock > 0xFFFF) fail("the lexicon is too large for a rule part");
  const Bytes tables = build_language_tables(source, grammar, triggers);
  Bytes directory(kDirectorySize, 0);
  write_be16(directory.data() + kDirTablesBlock, static_cast<uint16_t>(tablesBlock));
  const std::size_t directoryAt = file.size();
  file.insert(file.end(), directory.begin(), directory.end());
  file.insert(file.end(), tables.begin(), tables.end());
  if (grammar != nullptr) {
    unsigned char* dir = nullptr;
    const CharSection chars = build_char_section(*grammar);
    // Grammar sections are recorded by byte offset in the whole file, unlike the tables, which the
    // directory locates by block number.
    const std::size_t charsAt = file.size();
    file.insert(file.end(), chars.data.begin(), chars.data.end());
    const HashedSection ct = build_contractions(*grammar);
    const std::size_t indexAt = file.size();
    file.insert(file.end(), ct.index.begin(), ct.index.end());
    const std::size_t dataAt = file.size();
    file.insert(file.end(), ct.data.begin(), ct.data.end());
    if (file.size() > 0xFFFFFFFFu || ct.index.size() > 0xFFFF || ct.data.size() > 0xFFFF)
      fail("the grammar sections are too large");
    // Taken only now because the inserts above may move the file's storage and leave an earlier
    // pointer dangling.
    dir = file.data() + directoryAt;
    for (int k = 0; k < 3; ++k) write_be16(dir + 730 + 2 * k, chars.header[k]);
    write_be16(dir + 736, chars.dataSize);
    write_be32(dir + 738, static_cast<uint32_t>(charsAt));
    // Without contractions these fields keep the directory's zeros, so the table has size 0.
    if (!ct.index.empty()) {
      for (int k = 0; k < 3; ++k) write_be16(dir + 700 + 2 * k, ct.header[k]);
      write_be16(dir + 706, static_cast<uint16_t>(ct.index.size()));
      write_be32(dir + 708, static_cast<uint32_t>(indexAt));
      write_be16(dir + 712, static_cast<uint16_t>(ct.data.size()));
      write_be32(dir + 714, static_cast<uint32_t>(dataAt));
    }
  }
  write_be16(file.data() + kBlockNumberAt, static_cast<uint16_t>(directoryBlock));
  return file;
}

}  // namespace lingu::build
