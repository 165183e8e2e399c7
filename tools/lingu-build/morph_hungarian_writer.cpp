/*
 * Packs the entries, rows and class pairs of a MorphSource into the bytes of a morph data file,
 * and pattern text into scrambled lines. build_morph_file runs build_morph_database on the word
 * lists its language uses, adds row tables and matrices, and joins everything behind a directory
 * of offsets. A database is built in passes that rely on each other: sort, cut into blocks with
 * one key each, collect the prefix records of the keys, drop records a link can deliver, write the
 * index. build_morph_patterns works apart from this, line by line.
 */
#include "tools/lingu-build/morph_hungarian_writer.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "modules/hungarian/morph_format.h"

namespace lingu::build {
namespace {

using Bytes = std::vector<unsigned char>;
using lingu::hungarian::kPatternScramble;
using lingu::hungarian::morph_scramble;

// Longest key in letters. The first key is simply cut to this; a later key must tell its word from
// the entry before, so it cannot be shortened freely.
constexpr size_t kMaxKey = 32;

// Lowest byte first: 0x4F4D474C is written as 4C 47 4D 4F, which reads "LGMO".
void put32(Bytes& out, uint32_t v) {
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<unsigned char>((v >> (8 * k)) & 0xFF));
}
void put16(Bytes& out, uint16_t v) {
  out.push_back(static_cast<unsigned char>(v & 0xFF));
  out.push_back(static_cast<unsigned char>(v >> 8));
}
// Overwrites four bytes that must already exist; `out` does not grow.
void set32(Bytes& out, size_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k) out[at + k] = static_cast<unsigned char>((v >> (8 * k)) & 0xFF);
}

size_t common(const std::string& a, const std::string& b) {
  size_t n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
  return n;
}
bool is_prefix(const std::string& p, const std::string& w) { return p.size() <= w.size() && w.compare(0, p.size(), p) == 0; }

// A word that is a prefix of some key. One byte is enough for the length because words have at
// most 64 letters.
struct Record {
  size_t entry;   // index into the sorted entries
  uint8_t length;
};

// The index entry of one block. `own` runs from the shortest record to the longest, `total` also
// counts the inherited ones, and both link fields are -1 when nothing is inherited.
struct Key {
  std::string text;
  std::vector<Record> own;
  int32_t linkEntry = -1, linkRecord = -1;
  uint16_t total = 0;
};

}  // namespace

MorphDatabaseBytes build_morph_database(std::vector<MorphEntry> entries, uint32_t infosize, uint32_t blockSize) {
  // Sorting puts neighbours with long common beginnings together, which front coding and the
  // prefix walk below rely on. Entries with the same word but different info both stay, since
  // equality compares both.
  std::sort(entries.begin(), entries.end());
  entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
  for (const MorphEntry& e : entries)
    if (e.word.empty() || e.word.size() > 64 || e.info.size() != infosize ||
        e.word.find('\0') != std::string::npos)
      throw std::runtime_error("a database word is empty, longer than 64 letters or has other information");
  MorphDatabaseBytes out;
  // Blocks: front-coded entries; every block starts at a key of its own.
  std::vector<size_t> firstOf;  // first entry of each block
  // keys[i] belongs to block i, so the two must be added in step.
  std::vector<Key> keys;
  Bytes block;
  std::string previous;
  auto close_block = [&] {
    if (block.empty()) return;
    // Padding to the full size lets the index find block i at i * blockSize. The filler 0xFF
    // cannot be mistaken for a word length, which is at most 64.
    block.resize(blockSize, 0xFF);
    out.blocks.insert(out.blocks.end(), block.begin(), block.end());
    block.clear();
  };
  // A block may begin at entry i only when its key (the shortest beginning
  // of the word above the entry before) has at most 32 letters; a full
  // block is cut at the last such place.
  auto may_begin = [&](size_t i) {
    return i == 0 || std::min(common(entries[i - 1].word, entries[i].word) + 1, entries[i].word.size()) <= kMaxKey;
  };
  size_t blockStart = 0;
  size_t lastBegin = 0;  // the last entry of the open block at which a block may begin
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string& w = entries[i].word;
    const bool fresh = block.empty();
    std::string key;
    size_t shared = 0;
    if (fresh) {
      if (keys.empty()) {
        key = w.substr(0, std::min(w.size(), kMaxKey));
      } else {
        // A word equal to the last one before is its own key (the copies
        // before it are then prefix records of the key).
        const size_t n = std::min(common(previous, w) + 1, w.size());
        if (n > kMaxKey) throw std::runtime_error("two neighbouring words share more than 32 letters: " + w);
        // One letter more than the shared part sets the key above the previous word: after "hand",
        // "handle" shares 4 letters and gets the key "handl". A second "hand" has no fifth letter
        // and is its own key.
        key = w.substr(0, n);
        // Keys must rise strictly. The info is left empty on both sides so that only the texts are
        // compared.
        if (!(MorphEntry{keys.back().text, {}} < MorphEntry{key, {}}))
          throw std::runtime_error("a block holds nothing but copies of the word " + w);
      }
      // The first entry of a block counts its key as the shared part, so its leading letters are
      // found only in the index.
      shared = key.size();
      blockStart = i;
      lastBegin = i;
    } else {
      shared = std::min<size_t>(common(previous, w), 255);
      if (may_begin(i)) lastBegin = i;
    }
    // Two length bytes, the letters not shared, and the info: 6 letters with 4 shared and 2 info
    // bytes take 2 + 2 + 2 = 6 bytes.
    const size_t bytes = 2 + (w.size() - shared) + infosize;
    if (block.size() + bytes > blockSize) {
      if (fresh) throw std::runtime_error("the block size is too small for the word " + w);
      if (!may_begin(i)) {
        // Cutting at the block's own start would leave it empty and repeat the same attempt
        // forever.
        if (lastBegin == blockStart) throw std::runtime_error("too many long words share their beginning: " + w);
        // Cut the block before `lastBegin` and pack it again up to there.
        block.clear();
        // The open block's key is the last one, because entry i has not added a key yet. It stays
        // valid, as the block still starts at the same entry.
        const size_t keyLength = keys.back().text.size();
        for (size_t k = blockStart; k < lastBegin; ++k) {
          const std::string& v = entries[k].word;
          const size_t sh = k == blockStart ? keyLength : std::min<size_t>(common(entries[k - 1].word, v), 255);
          block.push_back(static_cast<unsigned char>(v.size()));
          block.push_back(static_cast<unsigned char>(sh));
          for (size_t c = sh; c < v.size(); ++c) block.push_back(morph_scramble(static_cast<uint8_t>(v[c])));
          block.insert(block.end(), entries[k].info.begin(), entries[k].info.end());
        }
        // The next key is derived from `previous`, so it has to step back to the entry before the
        // cut.
        previous = entries[lastBegin - 1].word;
        close_block();
        // The loop's increment moves on to lastBegin, and the entries from there to i are packed
        // again in the new block.
        i = lastBegin - 1;
        continue;
      }
      close_block();
      // Visits the same entry again with an empty block. This cannot go below zero, since the
      // first entry always finds the block empty.
      --i;
      continue;
    }
    if (fresh) {
      keys.push_back({key, {}, -1, -1, 0});
      firstOf.push_back(i);
    }
    // Lengths and info are stored plainly; only letters are scrambled.
    block.push_back(static_cast<unsigned char>(w.size()));
    block.push_back(static_cast<unsigned char>(shared));
    for (size_t k = shared; k < w.size(); ++k) block.push_back(morph_scramble(static_cast<uint8_t>(w[k])));
    block.insert(block.end(), entries[i].info.begin(), entries[i].info.end());
    previous = w;
  }
  close_block();
  // The most records one search can deliver (the entries that are prefixes
  // of one word) and the prefix records of each key (the words of earlier
  // blocks that are prefixes of it, shortest first), from one walk that
  // keeps the chain of entries that are prefixes of the current one.
  uint32_t embmax = 1;
  std::vector<std::vector<Record>> prefixRecords(keys.size());
  {
    // Each word in the chain is a prefix of the one above it, so once the top fits the current
    // word all those below fit too.
    std::vector<size_t> chain;
    size_t block = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
      while (!chain.empty() && !is_prefix(entries[chain.back()].word, entries[i].word)) chain.pop_back();
      // The records are taken before the current entry joins the chain, so they come from earlier
      // blocks only.
      if (block < keys.size() && firstOf[block] == i) {
        for (size_t e : chain)
          if (is_prefix(entries[e].word, keys[block].text))
            prefixRecords[block].push_back({e, static_cast<uint8_t>(entries[e].word.size())});
        ++block;
      }
      chain.push_back(i);
      // The current entry counts as well: "a", "an", "and" make a chain of 3. Equal words with
      // different info count separately.
      embmax = std::max(embmax, static_cast<uint32_t>(chain.size()));
    }
  }
  // Those that a link to an earlier key already delivers are inherited
  // instead of stored.
  auto key_of = [&](size_t k) -> const std::string& { return keys[k].text; };
  for (size_t i = 0; i < keys.size(); ++i) {
    const std::vector<Record>& all = prefixRecords[i];
    Key& key = keys[i];
    key.total = static_cast<uint16_t>(all.size());
    // The link the reader will find: the nearest earlier key with an own
    // record no longer than the shared part of the two keys.
    int32_t linkEntry = -1, linkRecord = -1;
    // Earlier keys are already final here. With "abc" and "abd" 2 letters are shared, so a record
    // of length 2 on "abc" can serve "abd", but one of length 3 cannot.
    for (int32_t j = static_cast<int32_t>(i) - 1; j >= 0 && linkEntry == -1; --j) {
      const size_t c = common(key_of(i), key_of(static_cast<size_t>(j)));
      for (int32_t r = static_cast<int32_t>(keys[j].own.size()) - 1; r >= 0; --r)
        if (keys[j].own[r].length <= c) {
          linkEntry = j;
          linkRecord = r;
          break;
        }
    }
    std::vector<Record> inherited;
    // Follows the links from key to key, each time taking only records that fit the part shared
    // with key i. Links point to earlier keys, so the walk ends.
    for (int32_t at = linkEntry, r = linkRecord; at >= 0;) {
      const size_t c = common(key_of(static_cast<size_t>(at)), key_of(i));
      for (int32_t k = r; k >= 0; --k)
        if (keys[at].own[k].length <= c) inherited.push_back(keys[at].own[k]);
      r = keys[at].linkRecord;
      at = keys[at].linkEntry;
    }
    std::vector<Record> own;
    for (const Record& rec : all) {
      const bool taken = std::any_of(inherited.begin(), inherited.end(), [&](const Record& x) { return x.entry == rec.entry; });
      if (!taken) own.push_back(rec);
    }
    size_t longestInherited = 0;
    for (const Record& x : inherited) longestInherited = std::max<size_t>(longestInherited, x.length);
    const bool ordered = std::all_of(own.begin(), own.end(), [&](const Record& x) { return x.length >= longestInherited; });
    // A link is kept only if own and inherited records add up to the full list and no own record
    // is shorter than an inherited one. With lengths 1, 2, 4 and 1, 2 inherited, only 4 is stored;
    // otherwise the key stores all its records.
    if (inherited.empty() || !ordered || own.size() + inherited.size() != all.size()) {
      key.own = all;
    } else {
      key.own = own;
      key.linkEntry = linkEntry;
      key.linkRecord = linkRecord;
    }
    if (key.own.size() == all.size()) key.linkEntry = key.linkRecord = -1;
  }
  out.embmax = embmax;
  out.entries = static_cast<uint32_t>(keys.size());
  put32(out.index, static_cast<uint32_t>(keys.size()));
  put32(out.index, embmax);
  put32(out.index, blockSize);
  put32(out.index, infosize);
  for (size_t i = 0; i < keys.size(); ++i) {
    for (char c : keys[i].text) out.index.push_back(morph_scramble(static_cast<uint8_t>(c)));
    // Ends the key. Words containing a zero byte were refused above, so it cannot occur inside
    // one.
    out.index.push_back(morph_scramble(0));
    put32(out.index, static_cast<uint32_t>(i) * blockSize);
    put16(out.index, static_cast<uint16_t>(keys[i].own.size()));
    // The link itself is not written; a total above the own count is the only sign that records
    // are inherited.
    put16(out.index, keys[i].total);
    for (const Record& r : keys[i].own) {
      // The letters are not repeated, as they are the first `length` letters of the key.
      out.index.push_back(r.length);
      out.index.insert(out.index.end(), entries[r.entry].info.begin(), entries[r.entry].info.end());
    }
  }
  return out;
}

namespace {

// A bit matrix over the smallest range of classes that covers all pairs, after four bytes giving
// that range. An empty set yields the range A to A and a to a with its one bit clear, 5 bytes in
// all.
Bytes matrix_bytes(const std::set<std::pair<uint8_t, uint8_t>>& pairs) {
  uint8_t lo1 = 'A', hi1 = 'A', lo2 = 'a', hi2 = 'a';
  if (!pairs.empty()) {
    lo1 = hi1 = pairs.begin()->first;
    lo2 = hi2 = pairs.begin()->second;
    for (const auto& p : pairs) {
      lo1 = std::min(lo1, p.first);
      hi1 = std::max(hi1, p.first);
      lo2 = std::min(lo2, p.second);
      hi2 = std::max(hi2, p.second);
    }
  }
  const size_t w = static_cast<size_t>(hi1 - lo1 + 1), h = static_cast<size_t>(hi2 - lo2 + 1);
  Bytes out(4 + (w * h + 7) / 8, 0);
  out[0] = lo1;
  out[1] = hi1;
  out[2] = lo2;
  out[3] = hi2;
  for (const auto& p : pairs) {
    // Left classes are columns, right classes rows. For the pairs (A,a) and (C,b) the width is 3,
    // so they get bits 0 and 1 * 3 + 2 = 5, and the byte is 0x21.
    const size_t bit = static_cast<size_t>(p.second - lo2) * w + static_cast<size_t>(p.first - lo1);
    out[4 + bit / 8] = static_cast<unsigned char>(out[4 + bit / 8] | (1u << (bit % 8)));
  }
  return out;
}

}  // namespace

std::vector<unsigned char> build_morph_file(const MorphSource& source, uint32_t blockSize, MorphFileFigures* figures) {
  const bool hungarian = source.language == MorphLanguage::kHungarian;
  const MorphDatabaseBytes stems = build_morph_database(source.stems, 2, blockSize);
  const MorphDatabaseBytes endings = build_morph_database(source.endings, 2, blockSize);
  MorphDatabaseBytes middles;
  // For Polish `middles` stays empty: its sections are left out and its block count is reported as
  // 0.
  if (hungarian) middles = build_morph_database(source.middles, 4, blockSize);
  Bytes rows1, rows2;
  put32(rows1, 0);
  // Bytes per row, one for the class and two for the category; it must follow any change to the
  // loop below.
  put32(rows1, 3);
  put32(rows1, static_cast<uint32_t>(source.stemRows.size()));
  for (const MorphStemRow& r : source.stemRows) {
    rows1.push_back(r.cls);
    put16(rows1, r.category);
  }
  put32(rows2, 0);
  // Five bytes per row here, because of the added mask.
  put32(rows2, 5);
  put32(rows2, static_cast<uint32_t>(source.endingRows.size()));
  for (const MorphEndingRow& r : source.endingRows) {
    rows2.push_back(r.cls);
    put16(rows2, r.category);
    put16(rows2, r.mask);
  }
  // The matrices stand back to back without a length; where the second begins follows from the
  // range bytes of the first.
  Bytes matrices = matrix_bytes(source.match[0]);
  const Bytes second = matrix_bytes(source.match[1]);
  matrices.insert(matrices.end(), second.begin(), second.end());

  struct Section {
    uint32_t id;
    // Not owned: the buffers must stay alive and unchanged until they are copied into the file.
    const Bytes* bytes;
  };
  // The id of an index is that of its blocks plus 256.
  std::vector<Section> sections = {{257, &stems.blocks}, {513, &stems.index}};
  if (hungarian) {
    sections.push_back({258, &middles.blocks});
    sections.push_back({514, &middles.index});
  }
  sections.push_back({259, &endings.blocks});
  sections.push_back({515, &endings.index});
  sections.push_back({769, &matrices});
  sections.push_back({1281, &rows1});
  sections.push_back({1282, &rows2});
  Bytes file;
  put32(file, 0x4F4D474Cu);  // "LGMO"
  put32(file, 1);
  put32(file, static_cast<uint32_t>(sections.size()));
  const size_t directory = file.size();
  // The directory is reserved before any data so that offsets count from the file's start: with 9
  // sections the first lies at 12 + 108 = 120. The last four bytes of each directory entry stay
  // zero.
  file.resize(directory + 12 * sections.size(), 0);
  for (size_t k = 0; k < sections.size(); ++k) {
    set32(file, directory + 12 * k, sections[k].id);
    // The current end of the file is the section's offset, so it must be read before the bytes are
    // appended.
    set32(file, directory + 12 * k + 4, static_cast<uint32_t>(file.size()));
    file.insert(file.end(), sections[k].bytes->begin(), sections[k].bytes->end());
  }
  if (figures != nullptr) {
    // These count the source entries, before duplicates are removed.
    figures->stems = static_cast<uint32_t>(source.stems.size());
    figures->middles = static_cast<uint32_t>(source.middles.size());
    figures->endings = static_cast<uint32_t>(source.endings.size());
    figures->stemBlocks = stems.entries;
    figures->middleBlocks = middles.entries;
    figures->endingBlocks = endings.entries;
    figures->bytes = static_cast<uint32_t>(file.size());
  }
  return file;
}

std::vector<unsigned char> build_morph_patterns(MorphLanguage language, const std::string& text) {
  std::istringstream in(text);
  std::string line;
  Bytes out;
  int number = 0;
  while (std::getline(in, line)) {
    // Blank and comment lines count too, so that messages match the text as edited.
    ++number;
    const size_t comment = line.find('%');
    if (comment != std::string::npos) line.erase(comment);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.pop_back();
    size_t start = 0;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
    line.erase(0, start);
    if (line.empty()) continue;
    std::string internal;
    if (!morph_to_internal(language, line, internal))
      throw std::runtime_error("pattern line " + std::to_string(number) + ": a character without a letter code");
    // The limit applies to the internal codes, not to the UTF-8 bytes.
    if (internal.size() > 128) throw std::runtime_error("pattern line " + std::to_string(number) + " is longer than 128 bytes");
    for (char c : internal) {
      const auto b = static_cast<uint8_t>(static_cast<uint8_t>(c) ^ kPatternScramble);
      // Tested after scrambling, because a plain '\n' ends each stored line. A code equal to
      // kPatternScramble would become 0.
      if (b == 0 || b == '\n')
        throw std::runtime_error("pattern line " + std::to_string(number) + ": a byte that cannot be stored");
      out.push_back(b);
    }
    out.push_back('\n');
  }
  return out;
}

}  // namespace lingu::build
