// Every code of a lexicon expanded at once, and each expanded on its first
// need (in any order, then read again from where it was kept), gives, code
// by code, what expanding that code alone gives: the same text, and damage
// where that answers -1 (texts too long, too many halves pending or visited,
// cycles, codes and texts outside the tables).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "engine/spell/code_texts.h"
#include "engine/spell/lexicon_decoder.h"
#include "tests/engine/spell/lexicon_fixture.h"

namespace lingu::test {
namespace {

using lingu::LINGU_INSTANCE_NS::code_text_on_first_need;
using lingu::LINGU_INSTANCE_NS::expand_every_lexicon_code;
using lingu::LINGU_INSTANCE_NS::free_code_texts;
using lingu::LINGU_INSTANCE_NS::prepare_code_texts;
using lingu::LINGU_INSTANCE_NS::expand_lexicon_code;
using lingu::LINGU_INSTANCE_NS::kCodeTextMax;

// A context over code tables and texts of the caller's.
SfContext context_over(int16_t codeWidth, int16_t literalLimit, const std::vector<unsigned char>& table,
                       const std::vector<unsigned char>& lengths, const std::vector<unsigned char>& text) {
  SfContext ctx{};
  ctx.codeWidth = codeWidth;
  ctx.literalLimit = literalLimit;
  ctx.codeTable = table.data();
  ctx.codeTableSize = static_cast<uint16_t>(table.size());
  ctx.codeLengths = lengths.data();
  ctx.codeLengthsSize = static_cast<uint16_t>(lengths.size());
  ctx.codeText = text.data();
  ctx.codeTextSize = static_cast<uint16_t>(text.size());
  return ctx;
}

// The first code whose expansions differ, or "" when none does.
std::string difference(const SfContext& ctx) {
  const uint32_t count = 1u << ctx.codeWidth;
  std::vector<uint32_t> offsets(count);
  std::vector<uint16_t> lengths(count);
  unsigned char* text = expand_every_lexicon_code(&ctx, count, offsets.data(), lengths.data());
  if (text == nullptr) return "no texts";
  std::string found;
  unsigned char one[kCodeTextMax];
  for (uint32_t c = 0; c < count && found.empty(); ++c) {
    const int n = c == 0 ? -1 : expand_lexicon_code(&ctx, c, one);
    const bool same = n < 0 ? lengths[c] == kSfDamagedCode
                            : lengths[c] == n && std::equal(one, one + n, text + offsets[c]);
    if (!same) found = "code " + std::to_string(c) + ": " + std::to_string(n) + " against " +
                       std::to_string(lengths[c]);
  }
  std::free(text);
  if (!found.empty()) return found;

  // On first need, in a shuffled order, and again once kept.
  SfExpandedCodes kept{};
  if (!prepare_code_texts(&ctx, count, &kept)) return "no room";
  std::vector<uint32_t> order(count);
  for (uint32_t c = 0; c < count; ++c) order[c] = c;
  std::shuffle(order.begin(), order.end(), std::mt19937(count));
  for (int pass = 0; pass < 2 && found.empty(); ++pass) {
    for (uint32_t c : order) {
      const int n = expand_lexicon_code(&ctx, c, one);
      unsigned char own[kCodeTextMax];
      int length = -1;
      const unsigned char* text = nullptr;
      if (kept.texts[c] == nullptr) {
        if (pass == 1) {
          found = "code " + std::to_string(c) + " not kept";
          break;
        }
        text = code_text_on_first_need(&kept, c, own, &length);
      } else {
        text = kept.texts[c];
        length = kept.lengths[c];
      }
      const bool same = n < 0 ? length == kSfDamagedCode
                              : length == n && std::equal(one, one + n, text);
      if (!same) {
        found = "code " + std::to_string(c) + " on first need: " + std::to_string(n) +
                " against " + std::to_string(length);
        break;
      }
    }
  }
  free_code_texts(&kept);
  return found;
}

// Code c as the pair (first, second).
void set_pair(std::vector<unsigned char>& table, std::vector<unsigned char>& lengths, unsigned c,
              unsigned first, unsigned second) {
  table[2 * c + 1] = static_cast<unsigned char>(first >> 4);
  table[2 * c] = static_cast<unsigned char>(((first & 15) << 4) | (second >> 8));
  lengths[c] = static_cast<unsigned char>(second & 255);
}

TEST(CodeExpansion, EveryLimitOfTheWalkIsKept) {
  std::vector<unsigned char> table(2 * 512, 0), lengths(512, 0);
  const std::string letters = "abcdefghij";
  std::vector<unsigned char> text(letters.begin(), letters.end());
  // Literals 1 to 10: code 1 is empty, the others one letter each; 9 and 10
  // lie outside the code text.
  for (unsigned c = 1; c <= 10; ++c) {
    table[2 * c] = static_cast<unsigned char>(c - 1);
    lengths[c] = c == 1 ? 0 : 1;
  }
  table[2 * 9] = 200;
  table[2 * 10] = 9;
  lengths[10] = 2;
  // Halves pending grow by one per level: sound up to 20, damaged beyond.
  set_pair(table, lengths, 11, 2, 3);
  for (unsigned c = 12; c < 40; ++c) set_pair(table, lengths, c, c - 1, 4);
  // A cycle, a pair with a damaged half, a half outside the codes.
  set_pair(table, lengths, 40, 41, 2);
  set_pair(table, lengths, 41, 40, 3);
  set_pair(table, lengths, 42, 9, 2);
  set_pair(table, lengths, 43, 2, 0);
  // Halves visited grow by two per level (empty texts): too many past 256
  // levels; texts growing by one letter a level: too long past 256 letters.
  set_pair(table, lengths, 44, 1, 1);
  for (unsigned c = 45; c < 400; ++c) set_pair(table, lengths, c, 1, c - 1);
  set_pair(table, lengths, 400, 2, 2);
  for (unsigned c = 401; c < 512; ++c) set_pair(table, lengths, c, c - 1, c - 1);
  SfContext ctx = context_over(9, 10, table, lengths, text);
  unsigned char out[kCodeTextMax];
  ASSERT_EQ(expand_lexicon_code(&ctx, 30, out), 21);   // 20 halves pending
  ASSERT_EQ(expand_lexicon_code(&ctx, 31, out), -1);   // 21
  ASSERT_EQ(expand_lexicon_code(&ctx, 298, out), 0);   // 511 halves visited
  ASSERT_EQ(expand_lexicon_code(&ctx, 299, out), -1);  // 513
  ASSERT_EQ(expand_lexicon_code(&ctx, 407, out), 256);
  ASSERT_EQ(expand_lexicon_code(&ctx, 408, out), -1);
  EXPECT_EQ(difference(ctx), "");
  ctx.codeText = nullptr;
  EXPECT_EQ(difference(ctx), "");
}

// A chain of pairs deeper than a sound code nests: the first code asked
// lies 512 pairs above one that is sound alone, and every code then reads
// as expanding it alone gives (whatever was asked first).
TEST(CodeExpansion, CodesFirstNeededDeepInAChainExpandAsAlone) {
  constexpr unsigned kCodes = 1024;
  std::vector<unsigned char> table(2 * kCodes, 0), lengths(kCodes, 0);
  const std::string letters = "a";
  std::vector<unsigned char> text(letters.begin(), letters.end());
  table[2 * 1] = 0;  // code 1: "a"
  lengths[1] = 1;
  table[2 * 2] = 0;  // code 2: empty
  lengths[2] = 0;
  // Code 1023 is "aa"; each code below it puts an empty text before the
  // next, two halves more a level: sound from 769 up.
  set_pair(table, lengths, kCodes - 1, 1, 1);
  for (unsigned c = 3; c < kCodes - 1; ++c) set_pair(table, lengths, c, 2, c + 1);
  SfContext ctx = context_over(10, 2, table, lengths, text);
  unsigned char alone[kCodeTextMax];
  ASSERT_EQ(expand_lexicon_code(&ctx, 812, alone), 2);
  ASSERT_EQ(expand_lexicon_code(&ctx, 300, alone), -1);
  for (const unsigned first : {300u, 3u, 768u, 769u}) {
    SfExpandedCodes kept{};
    ASSERT_TRUE(prepare_code_texts(&ctx, kCodes, &kept));
    std::vector<unsigned> order = {first};
    for (unsigned c = 1; c < kCodes; ++c) order.push_back(c);
    for (const unsigned c : order) {
      unsigned char own[kCodeTextMax];
      int length = 0;
      const unsigned char* got = kept.texts[c] != nullptr ? kept.texts[c] : code_text_on_first_need(&kept, c, own, &length);
      if (kept.texts[c] == got) length = kept.lengths[c];
      const int n = expand_lexicon_code(&ctx, c, alone);
      if (n < 0) {
        EXPECT_EQ(length, kSfDamagedCode) << "code " << c << " after " << first;
      } else {
        ASSERT_EQ(length, n) << "code " << c << " after " << first;
        EXPECT_TRUE(std::equal(alone, alone + n, got)) << "code " << c << " after " << first;
      }
    }
    free_code_texts(&kept);
  }
}

TEST(CodeExpansion, DamagedTablesOfABuiltLexiconExpandAsCodeByCode) {
  std::vector<FixtureWord> words;
  for (int k = 0; k < 400; ++k) {
    FixtureWord w;
    w.spelling = std::string("inter") + static_cast<char>('a' + k % 26) +
                 static_cast<char>('a' + k / 26 % 26) + (k % 3 == 0 ? "ation" : "ed");
    w.attribute = 1;
    words.push_back(w);
  }
  LexiconImage settings;
  settings.version = 6;
  settings.pairCodes = true;
  settings.attributeRecords.resize(7);
  const LexiconImage image = make_lexicon(words, settings);
  std::vector<unsigned char> blocks, keys;
  SfContext sound{};
  point_context(image, &blocks, &keys, &sound);
  EXPECT_EQ(difference(sound), "");
  std::mt19937 random(14);
  for (int round = 0; round < 200; ++round) {
    std::vector<unsigned char> table = image.codeTable, lengths = image.codeLengths;
    for (int hit = 0; hit < 1 + round % 8; ++hit) {
      std::vector<unsigned char>& area = random() % 2 == 0 ? table : lengths;
      area[random() % area.size()] = static_cast<unsigned char>(random());
    }
    SfContext ctx = sound;
    ctx.codeTable = table.data();
    ctx.codeLengths = lengths.data();
    ASSERT_EQ(difference(ctx), "") << "round " << round;
  }
}

}  // namespace
}  // namespace lingu::test
