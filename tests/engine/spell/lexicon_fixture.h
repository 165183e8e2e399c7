// Small main lexicons written byte by byte for the tests, from the format's
// description alone: front-coded entries in blocks of codes, an optional skip
// directory per block, the code tables, the block index, the word-beginning
// table and the 1024-byte header. Also the spell records a lookup needs.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/support/byte_order.h"
#include "engine/userdict/spell_context.h"

namespace lingu::test {

// One entry as the block stores it.
struct RawEntry {
  uint8_t header;       // bits 0-5 drop, bit 6 capitals stored as capitals, bit 7 initial capital
  std::string letters;  // the bytes written
  uint8_t mark;         // 0 to 31
  uint16_t attribute;   // 1-based attribute record number (11 bits)
};

// A word of the list: its spelling with capitals and its attribute record.
struct FixtureWord {
  std::string spelling;
  uint16_t attribute = 1;
  uint8_t mark = 0;
};

struct LexiconImage {
  uint16_t blockSize = 256;
  int16_t version = 7;          // 6: blocks carry a skip directory
  uint8_t anchorLimit = 4;      // T of the skip directory
  uint16_t codeWidth = 10;
  uint8_t language = 16;
  uint16_t format = 307;         // 308 and above carry `attributes`
  uint8_t keyLength = 4;
  bool pairCodes = true;        // merge frequent byte pairs into pair codes
  std::vector<std::vector<unsigned char>> blocks;
  std::vector<std::array<unsigned char, 4>> keys;
  std::vector<unsigned char> codeText, codeTable, codeLengths;
  std::vector<unsigned char> attributeRecords;
  std::vector<unsigned char> quadTable;
  std::vector<unsigned char> clitics, fragments, passes;
  std::vector<uint32_t> attributes;  // 256 words when the format carries its own table
  uint16_t maxWordLength = 64;
};

// Lower-case form of an engine word (ASCII and the Western capitals 192-222).
inline std::string lower(const std::string& s) {
  std::string out = s;
  for (char& c : out) {
    unsigned char u = static_cast<unsigned char>(c);
    if ((u >= 'A' && u <= 'Z') || (u >= 192 && u <= 222 && u != 215)) c = static_cast<char>(u + 32);
  }
  return out;
}
inline bool is_capital(unsigned char u) {
  return (u >= 'A' && u <= 'Z') || (u >= 192 && u <= 222 && u != 215);
}

// Capital map of a spelling, position 0 in the top bit of the first word.
inline std::array<uint32_t, 2> capital_map(const std::string& s) {
  std::array<uint32_t, 2> map{0, 0};
  for (size_t p = 0; p < s.size() && p < 64; ++p)
    if (is_capital(static_cast<unsigned char>(s[p]))) map_set(map.data(), static_cast<int>(p));
  return map;
}

// Front-codes a sorted list of words (sorted by their lower-case form).
inline std::vector<RawEntry> front_code(const std::vector<FixtureWord>& words) {
  std::vector<RawEntry> out;
  std::string prevLower;
  std::array<uint32_t, 2> prevMap{0, 0};
  bool prevCapitals = false;
  for (const FixtureWord& w : words) {
    std::string low = lower(w.spelling);
    std::array<uint32_t, 2> map = capital_map(w.spelling);
    bool capitals = (map[0] & 0x7FFFFFFFu) != 0 || map[1] != 0;
    size_t prevLength = std::min<size_t>(prevLower.size(), 63);
    size_t kept = 0;
    while (kept < prevLength && kept < low.size() && prevLower[kept] == low[kept]) ++kept;
    // The kept positions take their capitals from the previous entry (when it
    // stored capitals) or have none: keep no more letters than agree.
    while (kept > 1) {
      bool agree = true;
      for (size_t p = 1; p < kept; ++p) {
        bool carried = prevCapitals && map_test(prevMap.data(), static_cast<int>(p));
        if (carried != map_test(map.data(), static_cast<int>(p))) agree = false;
      }
      if (agree) break;
      --kept;
    }
    RawEntry e;
    e.header = static_cast<uint8_t>((prevLength - kept) | (capitals ? 0x40 : 0) |
                                    ((map[0] & 0x80000000u) != 0 ? 0x80 : 0));
    e.letters = capitals ? w.spelling.substr(kept) : low.substr(kept);
    e.mark = w.mark;
    e.attribute = w.attribute;
    out.push_back(e);
    prevLower = low;
    prevMap = map;
    prevCapitals = capitals;
  }
  return out;
}

inline std::vector<unsigned char> entry_bytes(const RawEntry& e) {
  std::vector<unsigned char> b;
  b.push_back(e.header);
  for (char c : e.letters) b.push_back(static_cast<unsigned char>(c));
  b.push_back(0);
  b.push_back(static_cast<unsigned char>((e.mark << 3) | ((e.attribute >> 8) & 7)));
  b.push_back(static_cast<unsigned char>(e.attribute & 0xFF));
  return b;
}

// Code tables: literal code b + 1 is the byte b; codes from 257 on are pairs
// of two literals (the pairs given).
inline void make_codes(LexiconImage& img, const std::vector<std::pair<int, int>>& pairs) {
  const int codes = 1 << img.codeWidth;
  const int pairCount = static_cast<int>(pairs.size());
  img.codeText.resize(256);
  for (int b = 0; b < 256; ++b) img.codeText[b] = static_cast<unsigned char>(b);
  img.codeTable.assign(2 * codes, 0);
  img.codeLengths.assign(codes, 0);
  for (int b = 0; b < 256; ++b) {
    write_le16(&img.codeTable[2 * (b + 1)], static_cast<uint16_t>(b));
    img.codeLengths[b + 1] = 1;
  }
  write_be16(&img.codeTable[0], static_cast<uint16_t>(pairCount));
  const int firstPair = codes - pairCount;
  for (int k = 0; k < pairCount; ++k) {
    int c = firstPair + k;
    int first = pairs[k].first, second = pairs[k].second;
    img.codeTable[2 * c + 1] = static_cast<unsigned char>(first >> 4);
    img.codeTable[2 * c] = static_cast<unsigned char>(((first & 15) << 4) | (second >> 8));
    img.codeLengths[c] = static_cast<unsigned char>(second & 0xFF);
  }
}

struct PairCoder {
  std::map<std::pair<unsigned char, unsigned char>, int> pairs;  // byte pair -> code
};

// Codes of a byte stream, with the index of the code holding each byte and
// the byte's offset inside that code's text.
struct Coded {
  std::vector<int> codes;
  std::vector<int> codeOf;     // per byte
  std::vector<int> offsetIn;   // per byte
};
inline Coded encode(const std::vector<unsigned char>& bytes, const PairCoder& coder) {
  Coded c;
  c.codeOf.resize(bytes.size());
  c.offsetIn.resize(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    auto it = i + 1 < bytes.size() ? coder.pairs.find({bytes[i], bytes[i + 1]}) : coder.pairs.end();
    if (it != coder.pairs.end()) {
      c.codes.push_back(it->second);
      c.codeOf[i] = c.codeOf[i + 1] = static_cast<int>(c.codes.size());
      c.offsetIn[i] = 0;
      c.offsetIn[i + 1] = 1;
      i += 2;
    } else {
      c.codes.push_back(bytes[i] + 1);
      c.codeOf[i] = static_cast<int>(c.codes.size());
      c.offsetIn[i] = 0;
      i += 1;
    }
  }
  return c;
}

inline std::vector<unsigned char> pack_bits(const std::vector<int>& codes, int width) {
  std::vector<unsigned char> out;
  uint32_t acc = 0;
  int bits = 0;
  for (int code : codes) {
    acc = (acc << width) | static_cast<uint32_t>(code);
    bits += width;
    while (bits >= 8) {
      out.push_back(static_cast<unsigned char>(acc >> (bits - 8)));
      bits -= 8;
    }
  }
  if (bits > 0) out.push_back(static_cast<unsigned char>(acc << (8 - bits)));
  return out;
}

// Lays one block out of entries; false when they do not fit.
inline bool layout_block(const LexiconImage& img, const std::vector<RawEntry>& entries,
                         const PairCoder& coder, std::vector<unsigned char>* block) {
  std::vector<unsigned char> bytes;
  std::vector<size_t> starts;
  std::vector<int> lengths;
  std::vector<int> kept;
  int prevLength = 0;
  for (const RawEntry& e : entries) {
    starts.push_back(bytes.size());
    auto b = entry_bytes(e);
    bytes.insert(bytes.end(), b.begin(), b.end());
    int k = prevLength - (e.header & 63);
    kept.push_back(k);
    int length = k + static_cast<int>(e.letters.size());
    lengths.push_back(length);
    prevLength = std::min(length, 63);
  }
  Coded coded = encode(bytes, coder);
  std::vector<int> codes = coded.codes;
  codes.push_back(0);
  std::vector<unsigned char> stream = pack_bits(codes, img.codeWidth);
  const bool directory = img.version == 6;
  std::vector<size_t> anchors;
  if (directory)
    for (size_t i = 0; i < entries.size(); ++i)
      if (kept[i] < img.anchorLimit) anchors.push_back(i);
  size_t room = img.blockSize - (directory ? 1 + 3 * anchors.size() : 0);
  if (stream.size() > room) return false;
  block->assign(img.blockSize, 0);
  std::copy(stream.begin(), stream.end(), block->begin());
  if (directory) {
    (*block)[img.blockSize - 1] = img.anchorLimit;
    for (size_t a = 0; a < anchors.size(); ++a) {
      size_t at = img.blockSize - 2 - 3 * a;
      if (a + 1 < anchors.size()) {
        size_t next = anchors[a + 1];
        size_t header = starts[next];
        int index = coded.codeOf[header];
        int skip = coded.offsetIn[header] + 1;
        int before = std::min(lengths[next - 1], 63);
        (*block)[at] = static_cast<unsigned char>(skip);
        (*block)[at - 1] = static_cast<unsigned char>(index & 0xFF);
        (*block)[at - 2] = static_cast<unsigned char>((before << 2) | ((index >> 8) & 3));
      }
    }
  }
  return true;
}

// Cuts the entries into blocks, as many per block as fit. Every block begins
// with an entry written in full.
inline void make_blocks(LexiconImage& img, std::vector<RawEntry> entries) {
  // Pair codes for the most frequent byte pairs of the whole stream.
  PairCoder coder;
  std::vector<std::pair<int, int>> pairs;
  if (img.pairCodes) {
    std::map<std::pair<unsigned char, unsigned char>, int> counts;
    for (const RawEntry& e : entries) {
      auto b = entry_bytes(e);
      for (size_t i = 0; i + 1 < b.size(); ++i) ++counts[{b[i], b[i + 1]}];
    }
    std::vector<std::pair<int, std::pair<unsigned char, unsigned char>>> ranked;
    for (auto& [pair, n] : counts) ranked.push_back({-n, pair});
    std::sort(ranked.begin(), ranked.end());
    const int room = (1 << img.codeWidth) - 257;
    for (int k = 0; k < room && k < static_cast<int>(ranked.size()); ++k)
      pairs.push_back({ranked[k].second.first + 1, ranked[k].second.second + 1});
    // Pair codes lie at the top of the code space in the order listed.
    for (int k = 0; k < static_cast<int>(pairs.size()); ++k)
      coder.pairs[ranked[k].second] = (1 << img.codeWidth) - static_cast<int>(pairs.size()) + k;
  }
  make_codes(img, pairs);

  // Full spellings, to restart the front coding at each block.
  std::vector<std::string> full;
  std::vector<int> fullLength;
  {
    std::string prev;
    for (const RawEntry& e : entries) {
      int k = std::min<int>(static_cast<int>(prev.size()), 63) - (e.header & 63);
      std::string w = prev.substr(0, static_cast<size_t>(std::max(k, 0))) + e.letters;
      full.push_back(w);
      prev = w;
    }
  }
  size_t i = 0;
  while (i < entries.size()) {
    std::vector<RawEntry> chunk;
    std::vector<unsigned char> block, good;
    size_t j = i;
    while (j < entries.size()) {
      RawEntry e = entries[j];
      if (j == i) {  // written in full
        e.header = static_cast<uint8_t>(e.header & 0xC0);
        e.letters = full[j];
      }
      chunk.push_back(e);
      if (!layout_block(img, chunk, coder, &block)) {
        chunk.pop_back();
        break;
      }
      good = block;
      ++j;
    }
    if (j == i) throw std::runtime_error("entry does not fit into a block");
    img.blocks.push_back(good);
    std::array<unsigned char, 4> key{' ', ' ', ' ', ' '};
    std::string first = lower(full[i]);
    for (int k = 0; k < img.keyLength && k < static_cast<int>(first.size()); ++k)
      key[k] = static_cast<unsigned char>(first[k]);
    img.keys.push_back(key);
    i = j;
  }
}

// The word-beginning table of the words (tail entries written out in full).
inline std::vector<unsigned char> make_quad_table(const std::vector<std::string>& words) {
  std::set<std::string> begins;
  for (const std::string& w : words) {
    std::string b = lower(w).substr(0, 4);
    while (b.size() < 4) b += ' ';
    begins.insert(b);
  }
  std::map<std::string, std::vector<std::string>> byLead;
  for (const std::string& b : begins) byLead[b.substr(0, 2)].push_back(b.substr(2, 2));
  byLead["\xff\xff"].push_back("\xff\xff");
  std::vector<unsigned char> stream;
  std::vector<std::pair<std::string, size_t>> leads;
  for (auto& [lead, tails] : byLead) {
    leads.push_back({lead, 16 + stream.size() + 1});
    for (const std::string& t : tails) {
      stream.push_back(255);
      stream.push_back(static_cast<unsigned char>(t[0]));
      stream.push_back(static_cast<unsigned char>(t[1]));
    }
  }
  const size_t n = leads.size();
  const size_t a = 16 + stream.size() + 1;
  const size_t b = a + 4 * n;
  std::vector<unsigned char> q(b - 1 + 512, 0);
  write_be16(&q[0], static_cast<uint16_t>(a));
  write_be16(&q[2], static_cast<uint16_t>(n));
  write_be16(&q[4], static_cast<uint16_t>(b));
  write_be16(&q[6], static_cast<uint16_t>(b + 511));
  std::copy(stream.begin(), stream.end(), q.begin() + 16);
  for (size_t i = 0; i < n; ++i) {
    q[a - 1 + i] = static_cast<unsigned char>(leads[i].first[0]);
    q[a - 1 + n + i] = static_cast<unsigned char>(leads[i].first[1]);
    q[a - 1 + 2 * n + i] = static_cast<unsigned char>(leads[i].second >> 8);
    q[a - 1 + 3 * n + i] = static_cast<unsigned char>(leads[i].second & 0xFF);
  }
  return q;
}

// The whole file.
inline std::string lexicon_file(const LexiconImage& img) {
  const size_t keyCount = img.blocks.size();
  const size_t bs = img.blockSize;
  const size_t firstIndexBlock = (1024 + bs - 1) / bs;
  std::vector<unsigned char> f(1024, 0);
  f[0] = 'C';
  write_be16(&f[384], 6);
  write_be16(&f[386], img.language);
  write_be16(&f[388], static_cast<uint16_t>(img.version));
  write_be16(&f[392], img.blockSize);
  write_be16(&f[394], static_cast<uint16_t>(firstIndexBlock));
  f[405] = 'E';
  f[406] = 'N';
  f[407] = 'C';
  write_be16(&f[490], static_cast<uint16_t>(4 * keyCount));
  write_be16(&f[492], static_cast<uint16_t>(img.attributeRecords.size()));
  write_be16(&f[494], static_cast<uint16_t>(img.clitics.size()));
  write_be16(&f[500], img.keyLength);
  write_be16(&f[502], static_cast<uint16_t>(keyCount));
  write_be16(&f[504], img.maxWordLength);
  write_be16(&f[510], static_cast<uint16_t>(img.fragments.size()));
  write_be16(&f[512], static_cast<uint16_t>(img.quadTable.size()));
  write_be16(&f[516], static_cast<uint16_t>(img.passes.size()));
  write_be16(&f[518], static_cast<uint16_t>(img.codeText.size()));
  write_be16(&f[520], static_cast<uint16_t>(img.codeTable.size()));
  write_be16(&f[522], static_cast<uint16_t>(img.codeLengths.size()));
  write_be16(&f[524], img.codeWidth);
  write_be32(&f[526], 0);
  write_be16(&f[700], img.format);
  // Header, then the blocks from byte 1024, then the data area.
  std::string out(f.begin(), f.end());
  for (const auto& block : img.blocks) out.append(block.begin(), block.end());
  out.resize((firstIndexBlock + keyCount) * bs, '\0');
  auto put = [&](const std::vector<unsigned char>& v) { out.append(v.begin(), v.end()); };
  put(img.codeText);
  put(img.codeTable);
  put(img.codeLengths);
  for (const auto& k : img.keys) out.append(k.begin(), k.end());
  put(img.quadTable);
  put(img.attributeRecords);
  put(img.clitics);
  put(img.fragments);
  put(img.passes);
  if (img.format >= 308) {
    for (int c = 0; c < 256; ++c) {
      unsigned char w[4];
      write_be32(w, img.attributes.empty() ? 0 : img.attributes[c]);
      out.append(reinterpret_cast<char*>(w), 4);
    }
  }
  if (img.format >= 307 && img.fragments.size() / 8 > 1) out.append(img.fragments.size() / 8 - 1, '\x07');
  return out;
}

// A lexicon of the words, sorted by their lower-case form (stable).
inline LexiconImage make_lexicon(std::vector<FixtureWord> words, LexiconImage img) {
  std::stable_sort(words.begin(), words.end(), [](const FixtureWord& a, const FixtureWord& b) {
    std::string la = lower(a.spelling), lb = lower(b.spelling);
    return std::lexicographical_compare(la.begin(), la.end(), lb.begin(), lb.end(),
                                        [](char x, char y) {
                                          return static_cast<unsigned char>(x) <
                                                 static_cast<unsigned char>(y);
                                        });
  });
  make_blocks(img, front_code(words));
  std::vector<std::string> spellings;
  for (const auto& w : words) spellings.push_back(w.spelling);
  img.quadTable = make_quad_table(spellings);
  return img;
}

// A 7-byte attribute record with a case code and, for English, usage kind 1.
inline std::array<unsigned char, 7> record(uint8_t caseCode, uint8_t wordClass = 0,
                                           uint8_t usageKind = 1) {
  std::array<unsigned char, 7> r{};
  r[2] = static_cast<unsigned char>((caseCode << 5) | (wordClass & 31));
  r[6] = static_cast<unsigned char>(usageKind << 3);
  return r;
}

// The spell records of one request, with the slot arrays and the result list.
struct SpellRecords {
  SfContext context{};
  SfState state{};
  CltState clitics{};
  uint16_t entryNumbers[kSfSlots]{};
  uint8_t caseCodes[kSfSlots]{};
  uint32_t capitalMaps[kSfSlots][2]{};
  uint8_t marks[kSfSlots]{};
  uint8_t usage[kSfSlots]{};
  uint16_t flags[kSfSlots]{};
  uint8_t classes[kSfSlots]{};
  uint8_t extras[kSfSlots]{};
  unsigned char listText[240]{};
  uint16_t listOffsets[20]{};
  SfWorkArea work{};
  unsigned char buffers[7][kSfWordBuffer]{};

  SpellRecords() {
    SfState& s = state;
    s.slotEntryNumbers = entryNumbers;
    s.slotCaseCodes = caseCodes;
    s.slotCapitalMaps = capitalMaps;
    s.slotMarks = marks;
    s.slotUsage = usage;
    s.slotFlags = flags;
    s.slotClasses = classes;
    s.slotExtras = extras;
    s.listText = listText;
    s.listOffsets = listOffsets;
    s.listMax = 20;
    s.listSize = sizeof listText;
    work.decodeBuffer = buffers[0];
    work.compareBuffer = buffers[1];
    work.resultBuffer = buffers[2];
    work.cliticBuffer = buffers[3];
    work.encliticBuffer = buffers[4];
    work.wordBuffer = buffers[5];
    work.candidateBuffer = buffers[6];
    work.bufferSize = kSfWordBuffer;
    s.work = &work;
    s.heldBlock = -1;
    s.dialectBits = 255;
    context.blockBase = 1024;
  }
  SpellRecords(const SpellRecords&) = delete;
  SpellRecords& operator=(const SpellRecords&) = delete;

  std::vector<std::string> list() const {
    std::vector<std::string> out;
    for (int k = 0; k < state.listWords; ++k)
      out.emplace_back(reinterpret_cast<const char*>(listText + listOffsets[k]));
    return out;
  }
};

// Points a context at an image held in memory: the blocks concatenated into
// `blockArea` (which must outlive the context) and the sections of the image.
inline void point_context(const LexiconImage& img, std::vector<unsigned char>* blockArea,
                          std::vector<unsigned char>* keyArea, SfContext* ctx) {
  blockArea->clear();
  for (const auto& b : img.blocks) blockArea->insert(blockArea->end(), b.begin(), b.end());
  keyArea->clear();
  for (const auto& k : img.keys) keyArea->insert(keyArea->end(), k.begin(), k.end());
  ctx->blockSize = img.blockSize;
  ctx->lexiconVersion = img.version;
  ctx->blockBase = 1024;
  ctx->codeText = img.codeText.data();
  ctx->codeTextSize = static_cast<uint16_t>(img.codeText.size());
  ctx->codeTable = img.codeTable.data();
  ctx->codeTableSize = static_cast<uint16_t>(img.codeTable.size());
  ctx->codeLengths = img.codeLengths.data();
  ctx->codeLengthsSize = static_cast<uint16_t>(img.codeLengths.size());
  ctx->blockKeys = keyArea->data();
  ctx->blockCount = static_cast<int16_t>(img.blocks.size());
  ctx->codeWidth = static_cast<int16_t>(img.codeWidth);
  ctx->literalLimit = static_cast<int16_t>((1 << img.codeWidth) - 1 - read_be16(img.codeTable.data()));
  ctx->indexKeyLength = img.keyLength;
  ctx->language = img.language;
  ctx->maxWordLength = img.maxWordLength;
  ctx->attributeRecords = img.attributeRecords.data();
  ctx->attributeRecordsSize = static_cast<uint16_t>(img.attributeRecords.size());
  ctx->quadTable = img.quadTable.empty() ? nullptr : img.quadTable.data();
  ctx->quadTableSize = static_cast<uint16_t>(img.quadTable.size());
  ctx->blockData = blockArea->data();
  ctx->blockDataSize = static_cast<uint32_t>(blockArea->size());
}

// The word-beginning fields of a state from the image's table.
inline void point_quads(const LexiconImage& img, SfState* st) {
  if (img.quadTable.size() < 6) return;
  st->quadBase = static_cast<uint16_t>(read_be16(&img.quadTable[0]) - 1);
  st->quadCount = read_be16(&img.quadTable[2]);
  st->quadPairBase = static_cast<uint16_t>(read_be16(&img.quadTable[4]) - 1);
  st->quadOffsetBase = static_cast<uint16_t>(st->quadBase + 2 * st->quadCount);
}

}  // namespace lingu::test
