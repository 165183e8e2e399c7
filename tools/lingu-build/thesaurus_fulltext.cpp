// Writes the full-text index of a thesaurus database: a word index of
// decoder kind 1 whose entries carry, per word, first the groups of entries
// that hold it (group marks) and then, per entry, the positions of the word
// in the entry (sense lists). See reference/FORMAT.md.
#include "tools/lingu-build/thesaurus_fulltext.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <unordered_map>

#include "engine/support/byte_order.h"
#include "engine/support/charset.h"
#include "tools/lingu-build/code_table.h"
#include "tools/lingu-build/lexicon_blocks.h"

namespace lingu::build {

namespace {

// fulltext_words cuts one entry into marks, the pieces that only say a word occurs, and numbered
// words. write_fulltext_section gathers both for all entries, sorts the words and lists for each
// one its groups, then its entries with positions. item_bytes stores each of these items as a
// difference from the one before, and the bytes are packed with trained codes into blocks of fixed
// size. A block starts afresh with a full word and absolute numbers, so it can be read without the
// block before it. The section function finally puts the tables behind a head with a directory.
constexpr std::size_t kHeadBlockBytes = 512;
constexpr int kCodeWidth = 12;
constexpr std::size_t kBlockSize = 2048;
constexpr std::size_t kTrainingBytes = 1 << 21;
// Also the stop value of the position counter: the last position recorded is 8190, and later words
// of an entry are left out of the sense lists.
constexpr uint16_t kLastPosition = 8191;  // positions have 13 bits
// Both terminators lie below 32, so they end the letters of a word and also tell which kind of
// item follows.
constexpr unsigned char kGroupTerminator = 1;
constexpr unsigned char kSenseTerminator = 5;
constexpr std::size_t kStopRow = 32;

// Without an attribute table no byte is a word character, and fulltext_words then finds no
// positions.
bool word_char(const uint32_t* attributes, unsigned char c) {
  return attributes != nullptr && (attributes[c] & (kAttrLetter | kAttrDigit)) != 0;
}

// Index letters are bytes of 32 and above (lower ones end a word's letters).
bool printable(const std::string& s, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i)
    if (static_cast<unsigned char>(s[i]) < 32) return false;
  return true;
}

// The chunks of an entry text between blanks, line ends and tag brackets.
std::vector<std::string> chunks_of(const std::string& text) {
  std::vector<std::string> out;
  std::string current;
  auto flush = [&] {
    if (!current.empty()) out.push_back(current);
    current.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == ' ' || c == '\n' || c == '\t') {
      flush();
    } else if (c == '<' || c == '>') {
      // Tags separate words; their attributes (UNIQID=...) are words too.
      flush();
    } else {
      current.push_back(c);
    }
  }
  flush();
  return out;
}

// Items are sorted by word, the group marks of a word before its sense lists and the numbers
// rising within each kind. item_bytes relies on this order, as it stores differences that must not
// be negative.
struct Item {
  uint32_t word;        // index into the sorted words
  bool sense;
  uint32_t number;      // group number, or entry number of a sense list
  uint32_t first = 0;   // positions[first .. first + count)
  uint32_t count = 0;
};

// Three bytes, the highest first: 300 becomes 00 01 2C.
void put_number(std::string& b, uint32_t n) {
  b.push_back(static_cast<char>(n >> 16));
  b.push_back(static_cast<char>(n >> 8));
  b.push_back(static_cast<char>(n));
}

// The bytes of item `k` given the item before it in the same block (or none).
std::string item_bytes(const std::vector<std::string>& words, const std::vector<Item>& items,
                       const std::vector<uint16_t>& positions, std::size_t k, bool blockStart) {
  const Item& it = items[k];
  const std::string& w = words[it.word];
  std::string b;
  // At a block start the previous item is ignored even when it has the same word, so the word is
  // written out in full and its number is absolute.
  const Item* prev = blockStart || k == 0 ? nullptr : &items[k - 1];
  uint32_t number = it.number;
  if (prev == nullptr || prev->word != it.word) {
    std::size_t previousLength = 0, kept = 0;
    if (prev != nullptr) {
      const std::string& p = words[prev->word];
      previousLength = std::min<std::size_t>(p.size(), 63);
      while (kept < previousLength && kept < w.size() && p[kept] == w[kept]) ++kept;
    }
    // The first byte says how many letters to drop from the end of the previous word, then the new
    // letters follow. After "house", the word "housing" keeps "hous" and is written as 1 and
    // "ing".
    b.push_back(static_cast<char>(previousLength - kept));
    b.append(w, kept, std::string::npos);
  } else if (it.sense && !prev->sense) {
    // The first sense list restates the last letter, so its number is absolute.
    b.push_back(1);
    b.push_back(w.back());
  } else {
    // Same word and same kind: nothing is dropped or added, and only the step to the next number
    // is stored. Groups 4 and 9 in a row give 4, then 5.
    b.push_back(0);
    number = it.number - prev->number;
  }
  b.push_back(static_cast<char>(it.sense ? kSenseTerminator : kGroupTerminator));
  put_number(b, number);
  if (it.sense) {
    uint16_t last = 0;
    for (uint32_t i = 0; i < it.count; ++i) {
      uint16_t v = positions[it.first + i];
      // Positions are stored as distances, two bytes each with the high byte first: 3 and 10
      // become 00 03 00 07. A distance is at most 8190, so it cannot be mistaken for the closing
      // FF FF.
      uint16_t delta = static_cast<uint16_t>(v - last);
      last = v;
      b.push_back(static_cast<char>(delta >> 8));
      b.push_back(static_cast<char>(delta));
    }
    b.push_back(static_cast<char>(0xFF));
    b.push_back(static_cast<char>(0xFF));
  }
  return b;
}

void be16(std::vector<unsigned char>& v, uint16_t x) {
  v.push_back(static_cast<unsigned char>(x >> 8));
  v.push_back(static_cast<unsigned char>(x));
}

struct SubBlock {
  uint16_t id;
  uint32_t parameter;
  uint16_t count;
  std::vector<unsigned char> bytes;
};

// The directory has one row of 16 bytes per sub-block from offset 200 of the head. The 512 bytes
// of the head hold 19 such rows; a longer list would run into the data.
std::vector<unsigned char> section(std::vector<unsigned char> head,
                                   const std::vector<SubBlock>& subBlocks) {
  head.resize(kHeadBlockBytes, 0);
  write_be16(&head[0], 2);
  write_be16(&head[2], 3);
  const std::size_t directory = 200;
  write_be16(&head[80], static_cast<uint16_t>(subBlocks.size()));
  write_be32(&head[82], directory);
  std::vector<unsigned char> out = head;
  for (std::size_t i = 0; i < subBlocks.size(); ++i) {
    while (out.size() % 4 != 0) out.push_back(0);
    // The offset is taken after the padding to a multiple of 4, while the length counts the bytes
    // without it. The rows lie in `out`, which already starts with a copy of the head.
    std::size_t row = directory + i * 16;
    write_be16(&out[row], subBlocks[i].id);
    write_be32(&out[row + 2], static_cast<uint32_t>(out.size()));
    write_be32(&out[row + 6], subBlocks[i].parameter);
    write_be16(&out[row + 10], subBlocks[i].count);
    write_be32(&out[row + 12], static_cast<uint32_t>(subBlocks[i].bytes.size()));
    out.insert(out.end(), subBlocks[i].bytes.begin(), subBlocks[i].bytes.end());
  }
  while (out.size() % 2 != 0) out.push_back(0);
  return out;
}

}  // namespace

// Either output may be null and its part is then skipped. Results are appended, so the caller
// clears the vectors between entries.
void fulltext_words(const std::string& entry, uint16_t language, std::vector<std::string>* marks,
                    std::vector<std::pair<std::string, uint16_t>>* positions) {
  const uint32_t* attributes = SLLngToA(static_cast<int16_t>(language));
  // Stress macros and middle dots inside a word are not part of it (the
  // search passes over them too).
  std::string plain;
  for (std::size_t i = 0; i < entry.size(); ++i) {
    bool macro = false;
    for (const char* m : {"<{BPRIME}>", "<{LPRIME}>", "\\BPRIME/", "\\LPRIME/"}) {
      std::size_t n = std::char_traits<char>::length(m);
      if (entry.compare(i, n, m) == 0) {
        // Leaves i on the last byte of the macro; the loop's own step moves past it.
        i += n - 1;
        macro = true;
        break;
      }
    }
    if (!macro && static_cast<unsigned char>(entry[i]) != 0xB7) plain.push_back(entry[i]);
  }
  // Lowering comes after the macros are removed, because their names are matched in capitals.
  const std::string lowered = thesaurus_lower(plain, language);
  uint16_t position = 0;
  for (const std::string& chunk : chunks_of(lowered)) {
    const std::size_t n = chunk.size();
    auto wc = [&](std::size_t i) { return word_char(attributes, static_cast<unsigned char>(chunk[i])); };
    // Every piece from a word beginning to a word end.
    for (std::size_t i = 0; i < n && marks; ++i) {
      // A piece may start at the chunk's first byte or after a byte that is no word character.
      // "mother-in-law" gives mother, mother-in, mother-in-law, in, in-law and law, so compounds
      // are found whole and in parts.
      if (i > 0 && wc(i - 1)) continue;
      for (std::size_t j = i + 1; j <= n && j - i <= kFullTextLongestWord; ++j)
        if ((j == n || !wc(j)) && printable(chunk, i, j)) marks->push_back(chunk.substr(i, j - i));
    }
    // Concept words.
    std::size_t i = 0;
    while (i < n && positions) {
      if (!wc(i)) {
        ++i;
        continue;
      }
      std::size_t j = i;
      std::string word;
      while (j < n) {
        // An apostrophe or full stop stays in the word only between word characters: "don't" is
        // one word, and "u.s." gives "u.s". A hyphen splits, so "mother-in-law" takes three
        // positions.
        if (wc(j)) {
          word.push_back(chunk[j++]);
        } else if ((chunk[j] == '\'' || chunk[j] == '.') && j + 1 < n && wc(j + 1)) {
          word.push_back(chunk[j++]);
        } else {
          break;
        }
      }
      // Counted before the length test, so a word left out still uses up a position and the
      // distances between its neighbours stay true.
      if (position < kLastPosition) ++position;
      if (word.size() <= kFullTextLongestWord && position < kLastPosition &&
          printable(word, 0, word.size()))
        positions->emplace_back(word, position);
      i = j;
    }
  }
}

std::vector<unsigned char> write_fulltext_section(const ThesaurusData& data,
                                                  FullTextFigures* figures) {
  FullTextFigures f;
  std::set<std::string> stop;
  for (std::size_t i = 0; i < data.stopWords.size(); ++i) {
    // The row of 32 bytes needs room for a closing NUL, so a stop word has 1 to 31 bytes.
    if (data.stopWords[i].empty() || data.stopWords[i].size() >= kStopRow)
      throw std::runtime_error("stop word empty or too long: " + data.stopWords[i]);
    // All stop words are written to the table, but only the first kStopRowsConsulted of them keep
    // words out of the index.
    if (i < kStopRowsConsulted) stop.insert(data.stopWords[i]);
  }
  // Word -> groups and word -> (entry, positions).
  std::unordered_map<std::string, uint32_t> wordIds;
  std::vector<std::string> wordTexts;
  std::vector<std::vector<uint32_t>> groups;
  std::vector<std::vector<std::pair<uint32_t, uint16_t>>> senses;
  // Numbers words in the order they are first met and keeps the three lists equally long. It may
  // move the lists, so a reference into them must not be held across another call.
  auto id_of = [&](const std::string& w) {
    auto [it, added] = wordIds.emplace(w, static_cast<uint32_t>(wordTexts.size()));
    if (added) {
      wordTexts.push_back(w);
      groups.emplace_back();
      senses.emplace_back();
    }
    return it->second;
  };
  std::vector<std::string> marks;
  std::vector<std::pair<std::string, uint16_t>> positions;
  for (std::size_t e = 0; e < data.entries.size(); ++e) {
    const uint32_t entry = static_cast<uint32_t>(e + 1);
    // Entries count from 1, so the first group holds one entry fewer than the others.
    const uint32_t group = entry >> kFullTextGroupShift;
    marks.clear();
    positions.clear();
    fulltext_words(data.entries[e], data.language, &marks, &positions);
    for (const std::string& w : marks) {
      if (stop.count(w)) continue;
      auto& g = groups[id_of(w)];
      // Entries are visited in rising order, so comparing with the last group is enough to keep
      // the list sorted and free of duplicates.
      if (g.empty() || g.back() != group) g.push_back(group);
    }
    for (const auto& [w, p] : positions) {
      // A stop word is dropped only after it was counted: in "the cat sat" with "the" as a stop
      // word, cat keeps position 2 and sat 3.
      if (stop.count(w)) continue;
      senses[id_of(w)].emplace_back(entry, p);
    }
  }
  // Items in word order.
  std::vector<uint32_t> order(wordTexts.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  // std::string compares bytes as unsigned, which is the order the head announces. Sorting also
  // brings words with a common beginning together, which keeps the stored differences short.
  std::sort(order.begin(), order.end(),
            [&](uint32_t a, uint32_t b) { return wordTexts[a] < wordTexts[b]; });
  std::vector<std::string> words;
  std::vector<Item> items;
  std::vector<uint16_t> pool;
  for (uint32_t id : order) {
    const uint32_t w = static_cast<uint32_t>(words.size());
    words.push_back(wordTexts[id]);
    for (uint32_t g : groups[id]) items.push_back({w, false, g});
    const auto& s = senses[id];
    for (std::size_t i = 0; i < s.size();) {
      // Gathers the positions of one entry into one item; they lie together because the entries
      // were added in order.
      Item it{w, true, s[i].first, static_cast<uint32_t>(pool.size()), 0};
      for (; i < s.size() && s[i].first == it.number; ++i) pool.push_back(s[i].second);
      it.count = static_cast<uint32_t>(pool.size()) - it.first;
      items.push_back(it);
    }
  }
  if (items.empty()) throw std::runtime_error("the entries hold no word for the full-text index");
  f.words = words.size();
  f.records = items.size();

  // Pair codes trained on a sample of the items as one run.
  std::string run;
  std::size_t total = 0;
  // A rough size that leaves out the letters, used only to choose the sample. A total of 5000000
  // gives a step of 3, so every third item is taken.
  for (const Item& it : items) total += 6 + it.count * 2;
  std::size_t step = total > kTrainingBytes ? total / kTrainingBytes + 1 : 1;
  for (std::size_t k = 0; k < items.size(); k += step)
    run += item_bytes(words, items, pool, k, false);
  std::string extra;
  // Hands every byte value to the training, because a byte without a code would stop the packing
  // below.
  for (int b = 1; b < 256; ++b) extra.push_back(static_cast<char>(b));
  extra.push_back('\0');
  CodeTable table = make_code_table(train_codes(run, 3000, extra), kCodeWidth);
  Tokenizer tokenizer(table);

  std::vector<unsigned char> blocks;
  std::vector<unsigned char> keys;
  const std::size_t blockBits = kBlockSize * 8;
  std::size_t begin = 0;
  while (begin < items.size()) {
    tokenizer.clear();
    std::size_t k = begin;
    std::size_t fitted = 0;  // bytes of the items that fit
    for (; k < items.size(); ++k) {
      std::string b = item_bytes(words, items, pool, k, k == begin);
      for (unsigned char c : b)
        if (!tokenizer.append(c)) throw std::runtime_error("index byte without a code");
      // One code is kept free for the closing 0. A block has 16384 bits, room for 1365 codes of 12
      // bits, so its items may use 1364.
      if ((tokenizer.codes_for(tokenizer.size()) + 1) * kCodeWidth > blockBits) break;
      fitted = tokenizer.size();
    }
    // An item is not split between blocks. Without this test an item too large for an empty block
    // would leave `begin` unchanged and the loop would not end.
    if (k == begin) throw std::runtime_error("a full-text index entry does not fit into a block");
    std::vector<uint16_t> codes;
    std::vector<std::size_t> starts;
    // The item that broke the limit is already in the tokenizer, so only the first `fitted` bytes
    // are taken. The next block encodes that item again in its full form.
    tokenizer.codes(fitted, codes, starts);
    codes.push_back(0);
    std::size_t at = blocks.size();
    blocks.resize(at + kBlockSize, 0);
    write_codes(codes, kCodeWidth, &blocks[at], kBlockSize);
    // The key comes from the first word of the block. A word whose items run over several blocks
    // can therefore give the same key more than once.
    auto key = block_key(words[items[begin].word]);
    keys.insert(keys.end(), key.begin(), key.end());
    begin = k;
  }
  const std::size_t blockCount = keys.size() / 4;
  if (blockCount > 32767) throw std::runtime_error("the full-text index needs too many blocks");
  f.blocks = blockCount;

  std::vector<unsigned char> codeTable = table.codeTable;
  codeTable.insert(codeTable.end(), table.codeLengths.begin(), table.codeLengths.end());
  std::vector<unsigned char> four;
  be16(four, 1);
  be16(four, 0);
  be16(four, 1);
  std::vector<unsigned char> stopRows;
  for (const std::string& w : data.stopWords) {
    std::size_t at = stopRows.size();
    stopRows.resize(at + kStopRow, 0);
    std::copy(w.begin(), w.end(), stopRows.begin() + static_cast<std::ptrdiff_t>(at));
  }
  // A last row starting with 0x1A ends the table, which is why the row count of sub-block 330 is
  // one more than the number of stop words.
  stopRows.resize(stopRows.size() + kStopRow, 0);
  stopRows[stopRows.size() - kStopRow] = 0x1A;
  std::vector<unsigned char> abbreviations;
  for (const std::string& a : data.abbreviations) {
    abbreviations.insert(abbreviations.end(), a.begin(), a.end());
    abbreviations.push_back('\n');
  }
  std::size_t longest = 0;
  for (const std::string& w : words) longest = std::max(longest, w.size());

  std::vector<unsigned char> head(kHeadBlockBytes, 0);
  write_be16(&head[26], 0);   // words compare as bytes
  write_be16(&head[28], 1);   // decoder kind 1: marks and sense lists
  write_be16(&head[30], static_cast<uint16_t>(kIndexKeyLength));
  write_be16(&head[32], kCodeWidth);
  write_be16(&head[34], static_cast<uint16_t>(table.literalLimit));
  write_be16(&head[140], kBlockSize);
  write_be16(&head[146], static_cast<uint16_t>(longest));
  write_be16(&head[148], kBlockSize);
  std::vector<SubBlock> subBlocks = {
      {200, kBlockSize, static_cast<uint16_t>(blockCount), blocks},
      {210, 0, static_cast<uint16_t>(table.literalLimit), table.codeText},
      {220, kCodeWidth, static_cast<uint16_t>(table.codeLengths.size()), codeTable},
      {230, kIndexKeyLength, static_cast<uint16_t>(blockCount), keys},
      {250, 0, 3, four},
      {330, kStopRow, static_cast<uint16_t>(data.stopWords.size() + 1), stopRows},
  };
  // Abbreviations end with a line feed each; with none the sub-block is left out and not written
  // empty.
  if (!abbreviations.empty()) subBlocks.push_back({340, 0, 0, abbreviations});
  std::vector<unsigned char> out = section(head, subBlocks);
  f.bytes = out.size();
  if (figures) *figures = f;
  return out;
}

}  // namespace lingu::build
