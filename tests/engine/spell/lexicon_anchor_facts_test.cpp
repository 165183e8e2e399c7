// Anchor facts of a lexicon's blocks: with them a verification answers and
// leaves its slots exactly as without them, for sound blocks and damaged ones.
#include "engine/spell/lexicon_decoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/support/charset.h"
#include "engine/spell/code_texts.h"
#include "engine/spell/index_search.h"
#include "tests/engine/spell/lexicon_fixture.h"

namespace lingu::test {
namespace {

using lingu::LINGU_INSTANCE_NS::block_anchor_figures;
using lingu::LINGU_INSTANCE_NS::build_block_anchors;
using lingu::LINGU_INSTANCE_NS::free_block_anchors;
using lingu::LINGU_INSTANCE_NS::free_code_texts;
using lingu::LINGU_INSTANCE_NS::prepare_code_texts;

const unsigned char* bytes(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.c_str());
}

// Words with capitals (so that anchors with capitals occur), homographs and
// long runs sharing their first letters.
std::vector<std::string> sample_words() {
  // Spelled alike once lowered are Paris and paris, and Polish and polish, so one lookup can meet
  // two entries.
  std::vector<std::string> w = {"a", "I", "aardvark", "Abby", "able", "NASA", "NASAs",
                                "nasal", "McDonald", "mcdonalds", "McKinley", "Paris",
                                "paris", "polish", "Polish", "zebra", "zoo", "Zulu"};
  // The third and fourth letters count k in base 26, so no two of these words agree. For k = 28
  // the parts are "aB", 'b', 'c' and "al", giving "aBbcal". The third letter gets no further than
  // j.
  for (int k = 0; k < 260; ++k) {
    std::string s = k % 7 == 0 ? "aB" : (k % 5 == 0 ? "Ab" : "ab");
    s += static_cast<char>('a' + k / 26 % 26);
    s += static_cast<char>('a' + k % 26);
    s += (k % 3 == 0) ? "tion" : (k % 3 == 1 ? "al" : "");
    w.push_back(s);
  }
  // From k = 52 the spellings repeat: k = 26 and k = 52 both give "interaed". Eight words,
  // "interaed" to "interhed", therefore occur twice with different attributes.
  for (int k = 0; k < 60; ++k) {
    std::string s = "inter";
    s += static_cast<char>('a' + k % 26);
    if (k >= 26) s += "ed";
    w.push_back(s);
  }
  w.push_back(std::string(64, 'q'));
  return w;
}

// A small lexicon, the context that reads it and the words to ask. The damage tests write into
// blocks, so a lookup sees the change without the lexicon being built again.
struct Fixture {
  LexiconImage image;
  std::vector<std::string> probes;  // words asked, found or not
  std::vector<unsigned char> blocks, keys;
  SpellRecords records;

  Fixture(uint16_t blockSize, uint8_t anchorLimit, bool pairs) {
    LexiconImage settings;
    settings.version = 6;
    settings.blockSize = blockSize;
    settings.anchorLimit = anchorLimit;
    settings.pairCodes = pairs;
    std::vector<FixtureWord> list;
    std::vector<std::string> words = sample_words();
    // Attributes count from 1, so word k uses the record appended in step k. The record's class
    // simply cycles through 0 to 3 whatever the spelling, which does no harm because the tests
    // compare two lookups with each other and not with the word list.
    for (size_t k = 0; k < words.size(); ++k) {
      FixtureWord f;
      f.spelling = words[k];
      f.attribute = static_cast<uint16_t>(k + 1);
      list.push_back(f);
      auto r = record(static_cast<uint8_t>(k % 4));
      settings.attributeRecords.insert(settings.attributeRecords.end(), r.begin(), r.end());
    }
    image = make_lexicon(list, settings);
    point_context(image, &blocks, &keys, &records.context);
    records.context.attributeTable = SLLngToA(image.language);
    // The set drops repeats and sorts the probes. For "abby" it receives "abby", "abbys", "abb",
    // "ab", "abbyzz" and "bbby", a mix of words, near misses and bare prefixes. A one-letter word
    // shortened by one is empty and is left out, as is the plural of the 64-letter word.
    std::set<std::string> asked;
    for (const auto& w : words) {
      const std::string low = lower(w);
      std::string plural = low;
      plural += 's';
      std::string strange = low.substr(0, 4);
      strange += "zz";
      std::string shifted = low;
      shifted[0] = static_cast<char>(low[0] + 1);
      for (const std::string& p : {low, plural, low.substr(0, low.size() - 1), low.substr(0, 2),
                                   low.substr(0, 3), strange, shifted})
        if (!p.empty() && p.size() <= 64) asked.insert(p);
    }
    probes.assign(asked.begin(), asked.end());
  }

  // Everything a verification leaves behind.
  std::vector<uint32_t> verify(const std::string& w, int16_t dialect) {
    // The state is put back before each lookup so that two runs start alike. A held block of -1
    // means none is held, so the block kept by the previous lookup cannot be used again.
    SfState& st = records.state;
    st.requestCode = 3;
    st.slotCount = 0;
    st.entryFlags = 0;
    st.heldBlock = -1;
    st.dialectBits = dialect;
    std::memset(&st.hyphenMask, 0, sizeof st.hyphenMask);
    std::memset(records.caseCodes, 0, sizeof records.caseCodes);
    std::memset(records.capitalMaps, 0, sizeof records.capitalMaps);
    // For an empty word the search is skipped, since its last index would be -1. The decoder then
    // gets block 0 and one further block.
    uint16_t further = 1;
    const int16_t first =
        w.empty() ? int16_t{0}
                  : SFbisrch(bytes(w), 0, static_cast<int16_t>(w.size() - 1), &further, &records.context);
    const int32_t answer = SFdecode(bytes(w), static_cast<int16_t>(w.size()), first,
                                    static_cast<int16_t>(further), &records.context, &st);
    // The casts through uint16_t keep the sign from spreading: a held block of -1 is recorded as
    // 65535.
    std::vector<uint32_t> out = {static_cast<uint32_t>(answer), static_cast<uint32_t>(st.slotCount),
                                 static_cast<uint16_t>(st.entryFlags),
                                 static_cast<uint16_t>(st.heldBlock)};
    // The mask is taken byte by byte, so the comparison needs to know nothing of its layout.
    const auto* mask = reinterpret_cast<const unsigned char*>(&st.hyphenMask);
    out.insert(out.end(), mask, mask + sizeof st.hyphenMask);
    // All kSfSlots slots are recorded, not just the slotCount filled ones, so a stray write into a
    // later slot also counts as a difference.
    for (int k = 0; k < kSfSlots; ++k) {
      out.insert(out.end(), {records.entryNumbers[k], records.caseCodes[k], records.capitalMaps[k][0],
                             records.capitalMaps[k][1], records.marks[k], records.usage[k],
                             records.flags[k], records.classes[k], records.extras[k]});
    }
    return out;
  }

  // Every probe asked without facts and with them: the first difference.
  std::string difference(const SfBlockAnchors* anchors) {
    // 255 sets all eight low bits and 0x40 a single one. An entry is admitted by its usage bits
    // meeting the dialect, so the second round can refuse what the first admits.
    for (const int16_t dialect : {int16_t{255}, int16_t{0x40}}) {
      for (const std::string& w : probes) {
        records.context.blockAnchors = nullptr;
        const auto without = verify(w, dialect);
        records.context.blockAnchors = anchors;
        const auto with = verify(w, dialect);
        // The context must not keep the pointer, because the callers free the anchors after this
        // returns.
        records.context.blockAnchors = nullptr;
        if (without != with) {
          // Only the answers are printed. "zoo (answers 10 and 10)" means that both lookups found
          // the word but left different slots or state.
          std::string what = w;
          what.append(" (answers ").append(std::to_string(without[0]));
          what.append(" and ").append(std::to_string(with[0])).append(")");
          return what;
        }
      }
    }
    // An empty string means that no probe differed.
    return "";
  }
};

// The lexicon settings one run of the parameterized tests is built with.
struct Layout {
  uint16_t blockSize;
  uint8_t anchorLimit;
  bool pairs;
};

class AnchorFacts : public ::testing::TestWithParam<Layout> {};

TEST_P(AnchorFacts, LookupsLeaveTheSameStateWithFactsAsWithout) {
  const Layout l = GetParam();
  Fixture f(l.blockSize, l.anchorLimit, l.pairs);
  // With more than two blocks the index search has something to choose between, and facts are
  // gathered for several blocks.
  ASSERT_GT(f.image.blocks.size(), 2u);
  const SfBlockAnchors* anchors = build_block_anchors(&f.records.context);
  ASSERT_NE(anchors, nullptr);
  // Building reads no facts yet. They are worked out as verifications read the blocks, so the
  // figures below come from the lookups in between.
  EXPECT_EQ(block_anchor_figures(anchors).facts, 0u);
  EXPECT_EQ(f.difference(anchors), "");
  // Every block was read: each has facts, and they are counted in the bytes.
  const auto figures = block_anchor_figures(anchors);
  EXPECT_EQ(figures.factBlocks, f.image.blocks.size());
  EXPECT_GE(figures.facts, figures.factBlocks);
  // Strictly greater: besides eight bytes for each fact, the figure has to include what holds
  // them.
  EXPECT_GT(figures.bytes, figures.facts * sizeof(uint64_t));
  free_block_anchors(anchors);
}

TEST_P(AnchorFacts, DamagedBlocksAnswerAsWithoutFacts) {
  const Layout l = GetParam();
  Fixture f(l.blockSize, l.anchorLimit, l.pairs);
  const std::vector<unsigned char> sound = f.blocks;
  // The seed comes from the layout, 128 + 4 = 132 for the first one, so a failing round comes back
  // on the next run.
  std::mt19937 random(l.blockSize + l.anchorLimit);
  for (int round = 0; round < 40; ++round) {
    // Starting again from the sound copy keeps the damage of one round out of the next. The sizes
    // agree, so the buffer the context points to stays in place.
    f.blocks = sound;
    // Even rounds aim at the last 16 bytes of the block, 112 to 127 when it has 128; odd rounds
    // take any byte.
    const size_t block = random() % f.image.blocks.size();
    // The directory's end, where the anchors are described, or anywhere.
    const size_t at = round % 2 == 0 ? l.blockSize - 1 - random() % 16 : random() % l.blockSize;
    unsigned char& byte = f.blocks[block * l.blockSize + at];
    // Every third round stores a random value, which may happen to be the old one. The others flip
    // exactly one bit, so the byte surely changes: 0x41 with bit 1 flipped is 0x43.
    byte = round % 3 == 0 ? static_cast<unsigned char>(random()) : byte ^ (1u << (random() % 8));
    // Facts describe the bytes they were worked out from, so each damaged state needs anchors of
    // its own.
    const SfBlockAnchors* anchors = build_block_anchors(&f.records.context);
    ASSERT_NE(anchors, nullptr);
    EXPECT_EQ(f.difference(anchors), "") << "block " << block << " byte " << at;
    free_block_anchors(anchors);
  }
}

// Words of every byte value, at the places the packed letters cover, empty
// and 64 or more letters long.
TEST_P(AnchorFacts, WordsOfAnyBytesAndLengthAnswerAsWithout) {
  const Layout l = GetParam();
  Fixture f(l.blockSize, l.anchorLimit, l.pairs);
  // The 64 q's are a word of the list, 65 exceed the longest length, and 63 with an r differ from
  // the word in the last letter alone. "abac" is itself a word (k = 2), here continued to 64
  // letters.
  std::vector<std::string> probes = {"", std::string(64, 'q'), std::string(65, 'q'),
                                     std::string(63, 'q') + "r", "abac" + std::string(60, 'a')};
  // The zero byte is included. The decoder is given the length separately, so a zero inside a word
  // does not shorten it.
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    probes.push_back(std::string(1, c));
    for (const std::string& base : {std::string("abzzal"), std::string("interbed"), std::string("mcdonalds")})
      for (size_t at : {size_t{0}, size_t{2}, size_t{4}, size_t{6}, base.size() - 1}) {
        std::string w = base;
        w[at] = c;
        probes.push_back(w);
      }
  }
  f.probes = probes;
  const SfBlockAnchors* anchors = build_block_anchors(&f.records.context);
  ASSERT_NE(anchors, nullptr);
  EXPECT_EQ(f.difference(anchors), "");
  // The first pass works the facts out while answering; the second finds them already there.
  EXPECT_EQ(f.difference(anchors), "");
  free_block_anchors(anchors);
}

// Several bytes changed at once, anywhere in up to four blocks; the facts
// are worked out from the damaged blocks.
TEST_P(AnchorFacts, BlocksDamagedInSeveralPlacesAnswerAsWithout) {
  const Layout l = GetParam();
  Fixture f(l.blockSize, l.anchorLimit, l.pairs);
  const std::vector<unsigned char> sound = f.blocks;
  std::mt19937 random(7 * l.blockSize + l.anchorLimit);
  for (int round = 0; round < 30; ++round) {
    f.blocks = sound;
    // One to four changes, which may fall into the same block or even on the same byte.
    const int changes = 1 + static_cast<int>(random() % 4);
    for (int c = 0; c < changes; ++c) {
      const size_t block = random() % f.image.blocks.size();
      const size_t at = random() % l.blockSize;
      f.blocks[block * l.blockSize + at] = static_cast<unsigned char>(random());
    }
    const SfBlockAnchors* anchors = build_block_anchors(&f.records.context);
    ASSERT_NE(anchors, nullptr);
    EXPECT_EQ(f.difference(anchors), "") << "round " << round;
    // Asking again covers lookups that start from facts kept since the first pass.
    EXPECT_EQ(f.difference(anchors), "") << "round " << round << ", asked again";
    free_block_anchors(anchors);
  }
}

// Code texts expanded on first need, with anchor facts and without, over
// sound and damaged code tables and blocks: every probe answers as when
// each code is expanded as it is read, the first time and once the texts
// are kept.
TEST_P(AnchorFacts, CodesExpandedOnFirstNeedAnswerAsExpandedWhenRead) {
  const Layout l = GetParam();
  Fixture f(l.blockSize, l.anchorLimit, l.pairs);
  const std::vector<unsigned char> soundBlocks = f.blocks;
  std::mt19937 random(3 * l.blockSize + l.anchorLimit);
  SfContext& ctx = f.records.context;
  for (int round = 0; round < 24; ++round) {
    // Copies, so that the damage never reaches the image, which the last lines of the test point
    // the context back to.
    std::vector<unsigned char> table = f.image.codeTable, lengths = f.image.codeLengths;
    f.blocks = soundBlocks;
    // Round 0 is sound; then the code tables, a block, or both.
    for (int hit = 0; round > 0 && hit < 1 + round % 4; ++hit) {
      // Rounds divisible by three damage blocks alone; in the others each hit picks the code table
      // or the lengths. Round 3 makes 1 + 3 % 4 = 4 hits on blocks, round 4 a single hit on a code
      // table.
      std::vector<unsigned char>& area =
          round % 3 == 0 ? f.blocks : (random() % 2 == 0 ? table : lengths);
      area[random() % area.size()] = static_cast<unsigned char>(random());
    }
    ctx.codeTable = table.data();
    ctx.codeLengths = lengths.data();
    SfExpandedCodes codes{};
    // The second argument is the number of codes the width allows, 1024 for a width of 10.
    // Preparing must succeed even with damaged tables, since the texts are expanded later, on
    // first need.
    ASSERT_TRUE(prepare_code_texts(&ctx, 1u << ctx.codeWidth, &codes));
    ctx.expandedCodes = &codes;
    const SfBlockAnchors* anchors = build_block_anchors(&ctx);
    // Pass 0 expands the texts on first need, pass 1 adds the anchors, and pass 2 goes without
    // anchors again but with the texts kept by then.
    for (int pass = 0; pass < 3; ++pass) {
      for (const std::string& w : f.probes) {
        // The plain answer is taken afresh next to each compared one, with both aids switched off.
        ctx.expandedCodes = nullptr;
        ctx.blockAnchors = nullptr;
        const auto plain = f.verify(w, 255);
        ctx.expandedCodes = &codes;
        ctx.blockAnchors = pass == 1 ? anchors : nullptr;
        ASSERT_EQ(f.verify(w, 255), plain) << "round " << round << ", pass " << pass << ": " << w;
      }
    }
    // Both pointers are taken out of the context before what they point to is freed.
    ctx.blockAnchors = nullptr;
    ctx.expandedCodes = nullptr;
    free_block_anchors(anchors);
    free_code_texts(&codes);
  }
  // The context still points into the last round's local copies, which are gone by now, so it goes
  // back to the image's own tables.
  ctx.codeTable = f.image.codeTable.data();
  ctx.codeLengths = f.image.codeLengths.data();
}

// Large anchor groups get steps once verifications have read on from their
// anchors a few times; lookups through them leave what the walk leaves, for
// sound and damaged blocks, and the steps are counted in the bytes.
TEST(AnchorFacts, StepsInsideLargeGroupsAnswerAsWithout) {
  for (const uint8_t limit : {uint8_t{2}, uint8_t{3}}) {
    Fixture f(512, limit, true);
    const SfBlockAnchors* anchors = build_block_anchors(&f.records.context);
    ASSERT_NE(anchors, nullptr);
    EXPECT_EQ(f.difference(anchors), "");
    // These figures are taken after one pass over the probes. By then some groups must have steps,
    // more than two per group on average.
    const auto once = block_anchor_figures(anchors);
    EXPECT_GT(once.stepGroups, 0u) << "anchor limit " << int{limit};
    EXPECT_GT(once.steps, 2 * once.stepGroups);
    EXPECT_EQ(f.difference(anchors), "") << "asked again";
    // The bytes now are held against the counts of the first pass, eight bytes for each fact and
    // each step.
    EXPECT_GT(block_anchor_figures(anchors).bytes, once.facts * sizeof(uint64_t) + once.steps * 8);
    free_block_anchors(anchors);

    const std::vector<unsigned char> sound = f.blocks;
    std::mt19937 random(limit);
    for (int round = 0; round < 40; ++round) {
      f.blocks = sound;
      const int changes = 1 + static_cast<int>(random() % 3);
      // One to three bytes anywhere in the whole run of blocks, without choosing a block first.
      for (int c = 0; c < changes; ++c)
        f.blocks[random() % f.blocks.size()] = static_cast<unsigned char>(random());
      const SfBlockAnchors* damaged = build_block_anchors(&f.records.context);
      ASSERT_NE(damaged, nullptr);
      EXPECT_EQ(f.difference(damaged), "") << "round " << round;
      // Steps appear only after several verifications, so the second pass is the one that surely
      // meets those made in the first.
      EXPECT_EQ(f.difference(damaged), "") << "round " << round << ", asked again";
      free_block_anchors(damaged);
    }
  }
}

// Each TEST_P runs once per layout. The prefix names that suite Layouts/AnchorFacts, which keeps
// it apart from the plain tests called AnchorFacts.
INSTANTIATE_TEST_SUITE_P(Layouts, AnchorFacts,
                         ::testing::Values(Layout{128, 4, true}, Layout{256, 4, false},
                                           Layout{128, 3, false}, Layout{256, 5, true},
                                           Layout{512, 2, true}));

TEST(AnchorFacts, NoneWithoutASkipDirectoryOrBlocksInMemory) {
  Fixture f(256, 4, true);
  f.records.context.lexiconVersion = 7;  // no directory flag
  EXPECT_EQ(build_block_anchors(&f.records.context), nullptr);
  // The version is put back first, so that the missing blocks are the sole reason for the next
  // null answer.
  f.records.context.lexiconVersion = 6;
  f.records.context.blockData = nullptr;
  EXPECT_EQ(build_block_anchors(&f.records.context), nullptr);
  EXPECT_EQ(build_block_anchors(nullptr), nullptr);
  // Freeing null must be accepted, because building can answer null.
  free_block_anchors(nullptr);
}

}  // namespace
}  // namespace lingu::test
