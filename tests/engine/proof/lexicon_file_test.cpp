/*
 * Builds small lexicon images, writes each to a temporary directory and opens it with
 * lexicon_open, then checks the loaded tables, the word lookups and the refusals. The sample
 * settings go through lexicon_file to become bytes, and Opened ties the written file to its open
 * and close. Lookups run the search and decode steps on an opened file and answer 10 for a word it
 * holds, 11 for one it does not. The failure cases patch or cut a good image, so a refusal can be
 * traced to a single change.
 */
#include "engine/proof/lexicon_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/support/byte_order.h"
#include "engine/support/charset.h"
#include "engine/spell/index_search.h"
#include "engine/spell/lexicon_decoder.h"
#include "tests/engine/spell/lexicon_fixture.h"
#include "tests/support/temp_dir.h"

namespace lingu::test {
namespace {

using namespace lingu::LINGU_INSTANCE_NS;

const unsigned char* bytes(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.c_str());
}

// From format 308 on the image carries its own 256-entry attribute table. It is copied from the
// built-in table for 16 whatever `language` says, so a sample with language 0 still has usable
// attributes.
LexiconImage sample(uint16_t format = 307, uint8_t language = 16) {
  LexiconImage settings;
  settings.format = format;
  settings.language = language;
  settings.blockSize = 256;
  std::vector<FixtureWord> words;
  for (const char* w : {"alpha", "Beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"}) {
    FixtureWord f;
    f.spelling = w;
    f.attribute = w[0] == 'B' ? 2 : 1;
    words.push_back(f);
  }
  for (int k = 0; k < 200; ++k) {
    FixtureWord f;
    f.spelling = "word" + std::to_string(1000 + k);
    words.push_back(f);
  }
  for (uint8_t c : {0, 1}) {
    auto r = record(c);
    settings.attributeRecords.insert(settings.attributeRecords.end(), r.begin(), r.end());
  }
  // Both literals are exactly four characters, and half + 4 leaves out the terminating null. The
  // blanks are padding and do not count as length: "ph  " loads with length 2 and "f   " with
  // length 1.
  for (int k = 0; k < 3; ++k)
    for (const char* half : {"ph  ", "f   "}) settings.fragments.insert(settings.fragments.end(), half, half + 4);
  settings.passes.assign(26, 1);
  settings.clitics.assign(16, 0);
  if (format >= 308) {
    const uint32_t* western = SLLngToA(16);
    settings.attributes.assign(western, western + 256);
  }
  return make_lexicon(words, settings);
}

// lexicon_open may change the language it is given, so the constructor keeps the final value in
// `adopted`. The destructor body runs before the members are destroyed, so the file is closed
// while `dir` still exists; it runs after a refused open too.
struct Opened {
  TempDir dir;
  LexiconFile file{};
  uint32_t failure = 0;
  int32_t answer = 8;
  Opened(const std::string& bytes, uint8_t language = 16, bool hold = true) {
    dir.write("lex.dat", bytes);
    answer = lexicon_open(dir.path().c_str(), "lex.dat", &language, &file, &failure, hold);
    adopted = language;
  }
  ~Opened() { lexicon_close(&file); }
  uint8_t adopted = 0;
};

// The word must not be empty, because SFbisrch takes the index of its last letter. The search
// result and `further` tell SFdecode where to look, and `block` has to stay alive until the decode
// is done since the state only points to it.
int32_t lookup(const LexiconFile& file, const std::string& word) {
  SpellRecords r;
  lexicon_fill_context(&file, &r.context);
  lexicon_prepare_state(&file, &r.state);
  std::vector<unsigned char> block(r.context.blockSize);
  r.state.blockBuffer = block.data();
  r.state.requestCode = 3;
  uint16_t further = 0;
  int16_t first = SFbisrch(bytes(word), 0, static_cast<int16_t>(word.size() - 1), &further, &r.context);
  return SFdecode(bytes(word), static_cast<int16_t>(word.size()), first, static_cast<int16_t>(further),
                  &r.context, &r.state);
}

TEST(LexiconFile, LoadsTheSectionsAndServesLookupsFromMemoryOrFile) {
  const std::string image = lexicon_file(sample());
  for (bool hold : {true, false}) {
    Opened o(image, 16, hold);
    ASSERT_EQ(o.answer, 0) << o.failure;
    EXPECT_EQ(o.file.header.keyCount, o.file.header.sectionSize[kSectionBlockIndex] / 4);
    EXPECT_EQ(o.file.fragmentCount, 3);
    EXPECT_EQ(o.file.fragmentLengths[0], 2);
    EXPECT_EQ(o.file.replacementLengths[0], 1);
    EXPECT_EQ(o.file.places[0], 7);
    EXPECT_EQ(o.file.blocks != nullptr, hold);
    SfContext context{};
    lexicon_fill_context(&o.file, &context);
    EXPECT_EQ(context.passCount, 2);
    EXPECT_EQ(context.blockBase, 1024u);
    EXPECT_EQ(context.attributeTable, SLLngToA(16));
    // The list takes the first and last of the 200 numbered words, and "beta", which is stored
    // with a capital.
    for (const char* w : {"alpha", "beta", "theta", "word1000", "word1199"}) EXPECT_EQ(lookup(o.file, w), 10) << w;
    // These miss narrowly: a stored word with one letter more, the number just after the last one,
    // and a word that sorts before "alpha".
    for (const char* w : {"alphas", "word1200", "aaa"}) EXPECT_EQ(lookup(o.file, w), 11) << w;
  }
}

TEST(LexiconFile, FormatsDecideTheAttributeTableAndThePlaceBytes) {
  {
    LexiconImage img = sample(306);
    Opened o(lexicon_file(img));
    ASSERT_EQ(o.answer, 0);
    EXPECT_EQ(o.file.attributeTable, SLLngToA(16));
    EXPECT_EQ(o.file.places[1], 7);
  }
  {
    Opened o(lexicon_file(sample(308)));
    ASSERT_EQ(o.answer, 0);
    EXPECT_EQ(o.file.attributeTable, o.file.ownAttributes);
    EXPECT_EQ(o.file.ownAttributes[unsigned{'A'}], SLLngToA(16)[unsigned{'A'}]);
    EXPECT_EQ(lookup(o.file, "beta"), 10);
  }
  {
    Opened o(lexicon_file(sample(305)));
    EXPECT_EQ(o.answer, 8);
    EXPECT_EQ(o.failure, kLexiconOldFormat);
  }
}

TEST(LexiconFile, LanguageIsAdoptedOrMustAgree) {
  const std::string image = lexicon_file(sample());
  {
    Opened o(image, 0);
    EXPECT_EQ(o.answer, 0);
    EXPECT_EQ(o.adopted, 16);
  }
  {
    Opened o(image, 5);
    EXPECT_EQ(o.answer, 8);
    EXPECT_EQ(o.failure, kLexiconLanguageMismatch);
  }
  // A header language of 0 reads as 19 (which needs the lexicon's own table).
  std::string zero = lexicon_file(sample(308, 0));
  Opened o(zero, 0);
  EXPECT_EQ(o.answer, 0) << o.failure;
  EXPECT_EQ(o.adopted, 19);
}

TEST(LexiconFile, BadHeadersAndTruncatedFilesFailCleanly) {
  const std::string good = lexicon_file(sample());
  struct Case {
    const char* what;
    size_t offset;
    std::vector<unsigned char> bytes;
    uint32_t failure;
  } cases[] = {
      {"magic", 0, {'X'}, kLexiconBadHeader},
      {"kind", 384, {0, 7}, kLexiconBadHeader},
      {"version 4", 388, {0, 4}, kLexiconBadHeader},
      {"code width", 524, {0, 13}, kLexiconBadHeader},
      {"key length", 501, {5}, kLexiconBadHeader},
      {"index size", 490, {0, 3}, kLexiconBadHeader},
      {"data area inside the blocks", 394, {0, 0}, kLexiconBadHeader},
      {"section past the end", 518, {0xFF, 0xFF}, kLexiconReadFailed},
      {"cache records past the end", 526, {0x7F, 0, 0, 0}, kLexiconReadFailed},
  };
  // Each case overwrites a few bytes of a fresh copy, so the cases do not affect one another.
  // Sizes or positions that point past the end count as read failures, the other cases as header
  // failures.
  for (const Case& c : cases) {
    std::string bad = good;
    for (size_t k = 0; k < c.bytes.size(); ++k) bad[c.offset + k] = static_cast<char>(c.bytes[k]);
    Opened o(bad);
    EXPECT_EQ(o.answer, 8) << c.what;
    EXPECT_EQ(o.failure, c.failure) << c.what;
    EXPECT_EQ(o.file.handle, -1) << c.what;
  }
  // The blocks start at 1024, so the cuts at 1023 and 1024 end one byte before the first block and
  // right at it. The failure code may differ with the cut, so it only has to be nonzero.
  for (size_t cut : {size_t{0}, size_t{100}, size_t{1023}, size_t{1024}, good.size() / 2, good.size() - 1}) {
    Opened o(good.substr(0, cut));
    EXPECT_EQ(o.answer, 8) << cut;
    EXPECT_NE(o.failure, 0u) << cut;
  }
  TempDir dir;
  LexiconFile file{};
  uint32_t failure = 0;
  uint8_t language = 16;
  EXPECT_EQ(lexicon_open(dir.path().c_str(), "missing.dat", &language, &file, &failure, true), 8);
  EXPECT_EQ(failure, kLexiconCannotOpen);
}

}  // namespace
}  // namespace lingu::test
