// Writes the Finnish morph file: the main lexicon (header, block descriptors,
// record attributes, data area of shared strings, record texts, the length
// tables and the trie blocks), then, each behind its header records, the
// intermediate lexicon, the divider rules and the modifier rules. All
// integers little-endian, assembled byte by byte.
#include <algorithm>
#include <array>
#include <map>

#include "tools/lingu-build/morph_finnish_model.h"
#include "tools/lingu-build/morph_finnish_trie.h"

namespace lingu::build {
namespace {

// Thin little-endian appender over a vector it only refers to, so the vector must outlive it.
// Values wider than the field are cut to their low bits without notice, which is why the writers
// below check sizes before they emit counts and offsets.
class Bytes {
 public:
  explicit Bytes(std::vector<unsigned char>& out) : out_(out) {}
  void u8(unsigned v) { out_.push_back(static_cast<unsigned char>(v)); }
  void u16(unsigned v) {
    u8(v & 0xff);
    u8((v >> 8) & 0xff);
  }
  void u32(uint32_t v) {
    u16(v & 0xffff);
    u16(v >> 16);
  }
  void text(const std::string& s) { out_.insert(out_.end(), s.begin(), s.end()); }
  void zeros(size_t n) { out_.insert(out_.end(), n, 0); }
  size_t size() const { return out_.size(); }

 private:
  std::vector<unsigned char>& out_;
};

// Header records before a section: all but the last end with '1'.
void header_records(Bytes& b, int count) {
  for (int i = 0; i < count; ++i) {
    b.zeros(255);
    // Each record is 256 bytes: 255 zeros and then the flag character, so a single record carries
    // just '0' and two carry '1' then '0'.
    b.u8(i + 1 < count ? '1' : '0');
  }
}

// Packs member numbers into 16-bit words, member m going to bit m % 16 of word m / 16. Member 37,
// for example, sets bit 5 of word 2 and raises count to 3. count is the number of words up to the
// highest one used and stays at 1 for an empty set.
template <size_t Words>
bool set_words(const MemberList& members, int maxMember, std::array<uint16_t, Words>& words, int& count,
               std::string& error) {
  words.fill(0);
  count = 1;
  for (int m : members) {
    if (m < 0 || m > maxMember || m / 16 >= static_cast<int>(Words)) {
      error = "set member " + std::to_string(m) + " is beyond the set's size";
      return false;
    }
    words[static_cast<size_t>(m / 16)] = static_cast<uint16_t>(words[static_cast<size_t>(m / 16)] | (1u << (m % 16)));
    count = std::max(count, m / 16 + 1);
  }
  return true;
}

// A table of distinct sets of fixed size, written as count + words.
template <size_t Words>
class SetTable {
 public:
  SetTable(int maxMember, size_t limit) : maxMember_(maxMember), limit_(limit) {}
  // Returns the index of an equal set if there is one, otherwise appends the set. Returns -1 with
  // error filled in when a member is out of range or the table is full. Indexes stay stable
  // because nothing is removed or reordered.
  int add(const MemberList& members, std::string& error) {
    std::array<uint16_t, Words> w{};
    int count = 0;
    if (!set_words(members, maxMember_, w, count, error)) return -1;
    for (size_t i = 0; i < sets_.size(); ++i)
      if (sets_[i] == w) return static_cast<int>(i);
    // Tested after the search, so a full table still accepts sets it already holds. The limit of
    // 255 used below keeps indexes in 0 to 254.
    if (sets_.size() >= limit_) {
      error = "too many distinct sets for a one-byte index";
      return -1;
    }
    sets_.push_back(w);
    counts_.push_back(count);
    return static_cast<int>(sets_.size() - 1);
  }
  void write(Bytes& b) const {
    for (size_t i = 0; i < sets_.size(); ++i) {
      b.u16(static_cast<unsigned>(counts_[i]));
      // All Words words are written whatever the count says, so records have a fixed size: 12
      // bytes for five words, 16 for seven. The length sums further down rely on this.
      for (uint16_t v : sets_[i]) b.u16(v);
    }
  }
  size_t size() const { return sets_.size(); }

 private:
  int maxMember_;
  size_t limit_;
  std::vector<std::array<uint16_t, Words>> sets_;
  std::vector<int> counts_;
};

// Validates and builds everything first and writes afterwards, because the header holds sizes that
// are known only once all trie blocks exist and have added their strings to the shared pool.
bool write_lexicon(const FinnishMorphData& d, Bytes& b, std::string& error) {
  if (d.records.size() > 853 || d.records.empty()) {
    error = "the main lexicon needs 1 to 853 records";
    return false;
  }
  for (const FinnishRecord& r : d.records)
    if (r.ending.size() > 4) {
      error = "record ending longer than 4 letters: " + r.ending;
      return false;
    }
  // The map is ordered, so blocks are numbered by rising byte value of the stem's last letter.
  std::map<unsigned char, std::vector<FinnishTrieKey>> byLetter;
  for (const FinnishStem& s : d.stems) {
    if (s.stem.empty() || s.stem.size() > 63 || s.record >= d.records.size()) {
      error = "bad stem: " + s.stem;
      return false;
    }
    // Stems are keyed from their end. "TALO" becomes "OLAT": it joins the block for 'O' and the
    // trie receives "LAT". The check above guarantees that key[0] exists.
    std::string key(s.stem.rbegin(), s.stem.rend());
    // Bit 0x20 of the record's third attribute byte decides whether the key is marked as having a
    // map; capitalMap is handed on in either case.
    const bool map = (d.records[s.record].a[2] & 0x20) != 0;
    byLetter[static_cast<unsigned char>(key[0])].push_back({key.substr(1), s.record, map, s.capitalMap});
  }
  if (byLetter.size() > 142) {
    error = "more than 142 blocks";
    return false;
  }
  std::vector<std::string> strings;
  std::vector<FinnishTrieBlock> blocks;
  std::array<uint8_t, 256> firstLetter;
  // 255 marks a letter without a block. It can't clash with a real block number, since there are
  // at most 142 blocks.
  firstLetter.fill(255);
  for (auto& [letter, keys] : byLetter) {
    FinnishTrieBlock block;
    // The same strings vector goes into each call, so the pool is shared by all blocks and its
    // size is final only after this loop.
    if (!build_trie_block(keys, static_cast<int>(d.records.size()), strings, block, error)) return false;
    firstLetter[letter] = static_cast<uint8_t>(blocks.size());
    blocks.push_back(block);
  }
  size_t dataBytes = 0;
  for (const std::string& s : strings) dataBytes += s.size();
  size_t textBytes = 0;
  for (const FinnishRecord& r : d.records) textBytes += r.ending.size();
  // One zero byte precedes the record texts. It is announced in the header and written just before
  // the texts, and the size check has to include it.
  const size_t skipped = 1;
  if (strings.size() > 1024 || dataBytes >= 65536 || textBytes + skipped >= 65536) {
    error = "the lexicon's strings or texts exceed the format's 16-bit sizes";
    return false;
  }
  uint32_t total = 0;
  for (const auto& bl : blocks) total += static_cast<uint32_t>(bl.bytes.size());
  b.u8(1);
  b.u16(static_cast<unsigned>(dataBytes));
  b.u16(static_cast<unsigned>(strings.size()));
  b.u16(skipped);
  b.u16(static_cast<unsigned>(textBytes));
  b.u16(static_cast<unsigned>(d.records.size()));
  b.u16(0);
  b.u8(static_cast<unsigned>(blocks.size()));
  b.u32(total);
  b.u16(0);  // no frequency lexicon
  for (uint8_t v : firstLetter) b.u8(v);
  for (const auto& bl : blocks) {
    // A block descriptor takes 18 bytes: five widths, a zero, the block's byte size and two zero
    // 32-bit fields. Descriptors follow the block order that firstLetter indexes.
    for (int i = 0; i < 5; ++i) b.u8(bl.widths[i]);
    b.u8(0);
    b.u32(static_cast<uint32_t>(bl.bytes.size()));
    b.u32(0);
    b.u32(0);
  }
  for (const FinnishRecord& r : d.records)
    for (int i = 0; i < 3; ++i) b.u8(r.a[i]);
  // The strings are written back to back without separators. Their boundaries come from the length
  // table below, so both loops must run in the same order.
  for (const std::string& s : strings) b.text(s);
  b.zeros(skipped);
  for (const FinnishRecord& r : d.records) b.text(r.ending);
  for (const std::string& s : strings) b.u8(static_cast<unsigned>(s.size()));
  // Strides and lengths are equal here because the record texts are packed without gaps. The two
  // tables are still separate parts of the layout, so both are written.
  for (const FinnishRecord& r : d.records) b.u8(static_cast<unsigned>(r.ending.size()));  // strides
  for (const FinnishRecord& r : d.records) b.u8(static_cast<unsigned>(r.ending.size()));  // lengths
  for (const auto& bl : blocks)
    for (unsigned char c : bl.bytes) b.u8(c);
  return true;
}

int letter_index(unsigned char c) { return c - 'A'; }
// The range 'A' to ']' gives letter_index values 0 to 28, exactly the 29 slots of the letter
// tables in write_intermediate.
bool plain_letter(unsigned char c) { return c >= 'A' && c <= ']'; }

bool write_intermediate(const FinnishMorphData& d, Bytes& b, std::string& error) {
  // Entry 0 stands for no entry; homographs follow one another in a chain.
  std::vector<FinnishSpelling> entries(d.spellings);
  // Sorting puts homographs next to each other, and stability keeps them in source order. The
  // bucket chains built later depend on both.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const FinnishSpelling& x, const FinnishSpelling& y) { return x.spelling < y.spelling; });
  const size_t n1 = entries.size() + 1;
  if (n1 > 2048) {
    error = "more intermediate-lexicon entries than 11-bit chain links reach";
    return false;
  }
  // The placeholder takes offset 0, which entry 0 points to, so real spellings start at offset 1.
  std::string body = "?";
  SetTable<5> classes(79, 255);
  std::vector<int> classOf(n1, 0), offsetOf(n1, 0);
  std::map<std::string, int> offsets;
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string& s = entries[i].spelling;
    if (s.empty() || s.size() > 20 || !std::all_of(s.begin(), s.end(), [](char c) { return plain_letter(static_cast<unsigned char>(c)); })) {
      error = "bad intermediate-lexicon spelling: " + s;
      return false;
    }
    auto it = offsets.find(s);
    // The offset is taken before the spelling is appended: a first spelling "KUU" gets offset 1
    // and the next new one 4. Homographs find the existing offset and share the text.
    if (it == offsets.end()) it = offsets.emplace(s, static_cast<int>(body.size())).first, body += s;
    offsetOf[i + 1] = it->second;
    classOf[i + 1] = classes.add(entries[i].features, error);
    if (classOf[i + 1] < 0) return false;
  }
  // With no spellings at all, one empty class is still added, so that class 0, which entry 0
  // refers to, exists.
  if (classes.size() == 0 && classes.add({}, error) < 0) return false;
  if (body.size() > 65535) {
    error = "intermediate-lexicon body beyond 64 KB";
    return false;
  }
  // Nine bytes per entry and twelve per class. The constant is 2888 buckets of two bytes plus
  // three tables of 29 bytes: 5776 + 87 = 5863. The body isn't part of this sum and has its own
  // limit above. Any change to the layout written below must be carried over here.
  const uint32_t length = 9u * static_cast<uint32_t>(n1) + 12u * static_cast<uint32_t>(classes.size()) + 5863u;
  if (length > 65535) {
    error = "intermediate-lexicon section beyond its 16-bit length";
    return false;
  }
  // These tables fold the 29 letters into 19, 19 and 8 groups, which gives the 19 * 19 * 8 = 2888
  // buckets. They are written to the file along with the buckets, so the grouping and the bucket
  // contents have to agree.
  std::array<uint8_t, 29> first{}, middle{}, last{};
  for (int i = 0; i < 29; ++i) {
    first[static_cast<size_t>(i)] = static_cast<uint8_t>(i % 19);
    middle[static_cast<size_t>(i)] = static_cast<uint8_t>((i * 7) % 19);
    last[static_cast<size_t>(i)] = static_cast<uint8_t>(i % 8);
  }
  // Hashes a spelling by its first letter, a middle letter and its last letter, where a final 'N'
  // gives way to the letter before it. "TALON" uses T, A and O: groups 0, 0 and 6, so bucket 6,
  // the same as "TALO". Spellings must have passed the plain_letter check, or the table index
  // would be out of range.
  const auto bucket_of = [&](const std::string& s) {
    const int n = static_cast<int>(s.size());
    const unsigned char f = static_cast<unsigned char>(s[0]);
    // For one letter n / 2 - 1 would be -1, so 'A' stands in. From two letters on the position is
    // valid.
    const unsigned char m = n == 1 ? 'A' : static_cast<unsigned char>(s[static_cast<size_t>(n / 2 - 1)]);
    const unsigned char l = (n >= 2 && s[static_cast<size_t>(n - 1)] == 'N') ? static_cast<unsigned char>(s[static_cast<size_t>(n - 2)])
                                                                              : static_cast<unsigned char>(s[static_cast<size_t>(n - 1)]);
    return (first[static_cast<size_t>(letter_index(f))] * 19 + middle[static_cast<size_t>(letter_index(m))]) * 8 +
           last[static_cast<size_t>(letter_index(l))];
  };
  std::vector<uint16_t> buckets(2888, 0), next(n1, 0), lastOf(2888, 0);
  // Entries are added at the tail of their bucket's chain, with 0 meaning an empty bucket or the
  // end of a chain. Equal spellings hash alike and are neighbours in the sorted order, so they
  // also stay consecutive in the chain.
  for (size_t i = 1; i < n1; ++i) {
    const int k = bucket_of(entries[i - 1].spelling);
    if (buckets[static_cast<size_t>(k)] == 0) buckets[static_cast<size_t>(k)] = static_cast<uint16_t>(i);
    else next[lastOf[static_cast<size_t>(k)]] = static_cast<uint16_t>(i);
    lastOf[static_cast<size_t>(k)] = static_cast<uint16_t>(i);
  }
  header_records(b, 2);
  b.u16(static_cast<unsigned>(body.size()));
  b.u16(static_cast<unsigned>(n1));
  b.u16(static_cast<unsigned>(classes.size()));
  b.text(body);
  // Nine bytes per entry: offset, length, three zeros, class and chain link. Entry i describes
  // entries[i - 1], and entry 0 gets length 0.
  for (size_t i = 0; i < n1; ++i) {
    b.u16(static_cast<unsigned>(offsetOf[i]));
    b.u8(i == 0 ? 0 : static_cast<unsigned>(entries[i - 1].spelling.size()));
    b.zeros(3);
    b.u8(static_cast<unsigned>(classOf[i]));
    b.u16(next[i]);
  }
  classes.write(b);
  for (uint16_t v : buckets) b.u16(v);
  for (uint8_t v : first) b.u8(v);
  for (uint8_t v : middle) b.u8(v);
  for (uint8_t v : last) b.u8(v);
  return true;
}

// The bound is inclusive: all_members(63) has 64 members and fills four words.
MemberList all_members(int high) {
  MemberList m;
  for (int i = 0; i <= high; ++i) m.push_back(i);
  return m;
}

// Builds a trie over the endings read from their last letter and hangs a chain of actions on the
// node where each ending finishes. Conditions, letters and features are stored as one-byte indexes
// into shared set tables.
bool write_dividers(const FinnishMorphData& d, Bytes& b, std::string& error) {
  struct DNode {
    // Byte 0 holds the node's first action, bytes 1 to 28 the child nodes for the characters 63 to
    // 90. Zero means none in both cases, which is why node 0 and action 0 stay unused.
    std::array<uint8_t, 31> bytes{};
    std::vector<size_t> actions;
  };
  std::vector<DNode> nodes(2);  // node 0 unused, node 1 the root
  SetTable<7> features(111, 255);
  SetTable<3> letters(47, 255);
  SetTable<4> continuations(63, 255);
  SetTable<4> nodeSets(63, 255);
  if (nodeSets.add(all_members(63), error) < 0) return false;
  struct DAction {
    int condition, letters1, letters2, continuation, features;
    uint16_t kind;
  };
  std::vector<DAction> actions(1);  // action 0 unused
  for (size_t e = 0; e < d.endings.size(); ++e) {
    const FinnishEnding& x = d.endings[e];
    size_t node = 1;
    for (auto it = x.text.rbegin(); it != x.text.rend(); ++it) {
      const unsigned char c = static_cast<unsigned char>(*it);
      if (c < 63 || c > 90) {
        error = "ending letter outside ?..Z: " + x.text;
        return false;
      }
      const size_t slot = static_cast<size_t>(1 + c - 63);
      if (nodes[node].bytes[slot] == 0) {
        if (nodes.size() >= 255) {
          error = "more than 254 divider nodes";
          return false;
        }
        // The new node's number is its index, so it has to be stored before emplace_back. That
        // call may move the vector, so nodes are addressed by index and no reference is kept
        // across it.
        nodes[node].bytes[slot] = static_cast<uint8_t>(nodes.size());
        nodes.emplace_back();
      }
      node = nodes[node].bytes[slot];
    }
    DAction a{};
    a.condition = continuations.add(x.condition, error);
    // An empty letter list means no restriction and is written as the full set of 48 members, not
    // as an empty set.
    a.letters1 = letters.add(x.letters1.empty() ? all_members(47) : x.letters1, error);
    a.letters2 = letters.add(x.letters2.empty() ? all_members(47) : x.letters2, error);
    a.continuation = continuations.add(x.continuation, error);
    a.features = features.add(x.features, error);
    a.kind = x.kind;
    // Tested once for all five: a failed add returns -1 and leaves its message in error.
    if (a.condition < 0 || a.letters1 < 0 || a.letters2 < 0 || a.continuation < 0 || a.features < 0) return false;
    if (actions.size() >= 255) {
      error = "more than 254 divider actions";
      return false;
    }
    // An ending with empty text never leaves the root, so its action is attached to node 1.
    nodes[node].actions.push_back(actions.size());
    actions.push_back(a);
  }
  std::vector<uint8_t> nextAction(actions.size(), 0);
  // Turns each node's action list into a linked chain in source order. If a node has actions 3 and
  // 7, its byte 0 is 3, nextAction[3] is 7 and nextAction[7] stays 0 as the end.
  for (DNode& n : nodes) {
    if (!n.actions.empty()) n.bytes[0] = static_cast<uint8_t>(n.actions.front());
    for (size_t i = 0; i + 1 < n.actions.size(); ++i) nextAction[n.actions[i]] = static_cast<uint8_t>(n.actions[i + 1]);
  }
  // Without endings these tables would be empty; one empty set gives the zero indexes of the
  // unused action 0 something to refer to.
  if (features.size() == 0) features.add({}, error);
  if (letters.size() == 0) letters.add({}, error);
  if (continuations.size() == 0) continuations.add({}, error);
  header_records(b, 1);
  b.u8(static_cast<unsigned>(nodes.size()));
  b.u8(static_cast<unsigned>(actions.size()));
  b.u8(static_cast<unsigned>(features.size()));
  b.u8(static_cast<unsigned>(letters.size()));
  b.u8(static_cast<unsigned>(continuations.size()));
  b.u8(static_cast<unsigned>(nodeSets.size()));
  for (const DNode& n : nodes)
    for (uint8_t v : n.bytes) b.u8(v);
  for (size_t i = 0; i < actions.size(); ++i) {
    const DAction& a = actions[i];
    b.u8(static_cast<unsigned>(a.condition));
    b.u8(static_cast<unsigned>(a.letters1));
    b.u8(static_cast<unsigned>(a.letters2));
    b.u8(static_cast<unsigned>(a.continuation));
    b.u8(static_cast<unsigned>(a.features));
    b.u16(a.kind);
    b.u8(nextAction[i]);
  }
  features.write(b);
  letters.write(b);
  continuations.write(b);
  nodeSets.write(b);
  return true;
}

// Reads the letters from the end as base-32 digits, so the first letter lands in the lowest five
// bits. "AB" gives 3 * 32 + 2 = 98, with A as 2 and B as 3. Characters below 63 add no digit.
uint32_t modifier_key(const std::string& letters) {
  uint32_t key = 0;
  for (auto it = letters.rbegin(); it != letters.rend(); ++it) {
    const unsigned char c = static_cast<unsigned char>(*it);
    if (c >= 63) key = key * 32 + (c - 63u);
  }
  return key;
}

// Stores changes in source order and reaches them through two levels: a hash of keys, then for
// each key a run of rules that name change indexes. Distinct keys are numbered from 1 in order of
// first appearance.
bool write_modifiers(const FinnishMorphData& d, Bytes& b, std::string& error) {
  std::vector<std::string> keyTexts;
  std::map<std::string, std::vector<size_t>> rulesOf;
  for (size_t i = 0; i < d.changes.size(); ++i) {
    const std::string& k = d.changes[i].key;
    if (k.empty() || k.size() > 6) {
      error = "a stem change key needs 1 to 6 letters";
      return false;
    }
    if (rulesOf.find(k) == rulesOf.end()) keyTexts.push_back(k);
    rulesOf[k].push_back(i);
  }
  SetTable<7> features(111, 255);
  std::string replacements;
  std::vector<std::array<uint8_t, 8>> changes;
  for (const FinnishChange& c : d.changes) {
    if (c.replacement.size() > 4) {
      error = "a replacement longer than 4 letters";
      return false;
    }
    // A replacement shorter than four letters ends with a space, while one of four letters has no
    // terminator. The search may match inside earlier text: once "KA " is stored, "A " is found at
    // offset 1 and adds nothing.
    std::string stored = c.replacement.size() < 4 ? c.replacement + " " : c.replacement;
    size_t at = replacements.find(stored);
    if (at == std::string::npos) {
      at = replacements.size();
      replacements += stored;
    }
    const int cond = features.add(c.condition, error);
    const int mode = features.add(c.modeSet, error);
    if (cond < 0 || mode < 0) return false;
    if (at > 255) {
      error = "the replacement table is beyond one-byte offsets";
      return false;
    }
    changes.push_back({static_cast<uint8_t>(c.drop), static_cast<uint8_t>(c.lengthCondition),
                       static_cast<uint8_t>(c.stemOffset), c.code, c.mode, static_cast<uint8_t>(at),
                       static_cast<uint8_t>(cond), static_cast<uint8_t>(mode)});
  }
  replacements += "    ";  // a reader looking at five bytes stays inside the table
  if (features.size() == 0) features.add({}, error);
  // Keeps the change table from being empty. m2 is taken from d.changes, so the filler gets no
  // rule.
  if (changes.empty()) changes.push_back({0, 0, 0, 0, 0, 0, 0, 0});
  const size_t m1 = keyTexts.size() + 1, m2 = d.changes.size() + 1;
  // Eight bytes per key, four per rule, eight per change and sixteen per set, then the
  // replacements. 3072 is the 1024 two-byte buckets plus the 1024 zero bytes at the end. Keep it
  // in step with the writes below.
  const uint32_t length = 8u * static_cast<uint32_t>(m1) + 4u * static_cast<uint32_t>(m2) +
                          8u * static_cast<uint32_t>(changes.size()) + 16u * static_cast<uint32_t>(features.size()) +
                          static_cast<uint32_t>(replacements.size()) + 3072u;
  if (length > 65535 || m1 > 65535 || m2 > 65535) {
    error = "modifier section beyond its 16-bit length";
    return false;
  }
  std::vector<uint16_t> buckets(1024, 0), keyNext(m1, 0), firstRule(m1, 0), lastOf(1024, 0);
  std::vector<uint32_t> keys(m1, 0);
  std::vector<uint16_t> ruleNext(m2, 0), ruleChange(m2, 0);
  size_t rule = 1;
  for (size_t k = 1; k < m1; ++k) {
    const std::string& text = keyTexts[k - 1];
    keys[k] = modifier_key(text);
    const size_t bucket = keys[k] % 1024;
    if (buckets[bucket] == 0) buckets[bucket] = static_cast<uint16_t>(k);
    else keyNext[lastOf[bucket]] = static_cast<uint16_t>(k);
    lastOf[bucket] = static_cast<uint16_t>(k);
    const std::vector<size_t>& list = rulesOf[text];
    // Each key's rules are numbered consecutively. Two keys with two changes and one change get
    // first rules 1 and 3, and ruleNext becomes 2, 0, 0 for rules 1 to 3.
    firstRule[k] = static_cast<uint16_t>(rule);
    for (size_t i = 0; i < list.size(); ++i, ++rule) {
      // Rules count from 1 but change indexes from 0, so 0 is a real change here while 0 in
      // ruleNext ends the chain.
      ruleChange[rule] = static_cast<uint16_t>(list[i]);
      ruleNext[rule] = i + 1 < list.size() ? static_cast<uint16_t>(rule + 1) : 0;
    }
  }
  header_records(b, 1);
  b.u16(static_cast<unsigned>(m1));
  b.u16(static_cast<unsigned>(m2));
  b.u16(static_cast<unsigned>(changes.size()));
  b.u16(static_cast<unsigned>(features.size()));
  b.u16(static_cast<unsigned>(replacements.size()));
  for (size_t k = 0; k < m1; ++k) {
    b.u32(keys[k]);
    b.u16(keyNext[k]);
    b.u16(firstRule[k]);
  }
  for (size_t r = 0; r < m2; ++r) {
    b.u16(ruleNext[r]);
    b.u16(ruleChange[r]);
  }
  for (const auto& c : changes)
    for (uint8_t v : c) b.u8(v);
  features.write(b);
  b.text(replacements);
  for (uint16_t v : buckets) b.u16(v);
  b.zeros(1024);
  return true;
}

}  // namespace

// The && chain fixes the section order and stops at the first failure. On false, out may already
// hold earlier sections, so use it only when the result is true.
bool write_finnish_morph(const FinnishMorphData& data, std::vector<unsigned char>& out, std::string& error) {
  out.clear();
  Bytes b(out);
  return write_lexicon(data, b, error) && write_intermediate(data, b, error) && write_dividers(data, b, error) &&
         write_modifiers(data, b, error);
}

}  // namespace lingu::build
