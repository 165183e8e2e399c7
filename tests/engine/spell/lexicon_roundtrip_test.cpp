// The full American word list through the data builder and back through the
// lexicon reader: every word is found with its case code and capital map,
// British-only spellings and mutilated words are not, and lexicons with and
// without skip directories (and with anchors kept for entries sharing fewer
// than five letters with the one before) answer alike. The builder and the reader share
// only the file format, so a fault in either shows here.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/proof/lexicon_file.h"
#include "engine/support/charset.h"
#include "engine/spell/index_search.h"
#include "engine/spell/lexicon_decoder.h"
#include "engine/support/text.h"
#include "tests/engine/spell/lexicon_fixture.h"
#include "tests/engine/spell/word_lists.h"
#include "tests/support/temp_dir.h"

#ifndef LINGU_BUILD_PATH
#error "LINGU_BUILD_PATH names the lingu-build program"
#endif

namespace lingu::test {
namespace {

using namespace lingu::LINGU_INSTANCE_NS;

// One way of capitalizing a lower-case form. The ordering lets a std::set hold the distinct
// spellings of a form, so a word listed twice with the same capitals counts once.
struct Spelling {
  uint8_t caseCode;
  std::array<uint32_t, 2> map;
  bool operator<(const Spelling& o) const {
    return std::tie(caseCode, map) < std::tie(o.caseCode, o.map);
  }
};

// Goes by the engine's own character table rather than fixed ranges. The byte is made unsigned
// first, because a negative char would index before the table.
std::string lowered(const std::string& word, const uint32_t* attributes) {
  std::string out = word;
  for (char& c : out) {
    unsigned char u = static_cast<unsigned char>(c);
    if ((attributes[u] & kAttrCapital) != 0) c = static_cast<char>(u + 32);
  }
  return out;
}

// One answer of a lookup: the result and the slots it filled.
struct Answer {
  int32_t result;
  std::vector<Spelling> slots;
  // Slots are compared position by position, so two lexicons agree only if they also fill the
  // slots in the same order.
  bool operator==(const Answer& o) const {
    if (result != o.result || slots.size() != o.slots.size()) return false;
    for (size_t k = 0; k < slots.size(); ++k)
      if (slots[k].caseCode != o.slots[k].caseCode || slots[k].map != o.slots[k].map) return false;
    return true;
  }
};

// Runs the builder into a temporary directory and opens the result. The destructor body closes the
// file before the members go, so the directory outlives the open lexicon.
struct Lexicon {
  TempDir dir;
  LexiconFile file{};
  SpellRecords records;
  std::vector<unsigned char> block;

  // `extra` is appended to the command line as it stands, so it must begin with a space.
  Lexicon(bool skipDirectories, bool holdBlocks, const std::string& extra = "") {
    std::string command = std::string(LINGU_BUILD_PATH) + " lexicon --language 16 --dialect us --quiet" +
                          " --list " + kAmerican + " --other-dialect-list " + kBritish + " --out " +
                          dir.file("01-spell.dat") + (skipDirectories ? "" : " --no-skip-directories") + extra;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    uint32_t failure = 0;
    uint8_t language = kEnglish;
    EXPECT_EQ(lexicon_open(dir.path().c_str(), "01-spell.dat", &language, &file, &failure, holdBlocks), 0)
        << failure;
    lexicon_fill_context(&file, &records.context);
    lexicon_prepare_state(&file, &records.state);
    // The block size is known only once the context is filled. The state then keeps a bare pointer
    // into this vector, so it must not be resized afterwards.
    block.resize(records.context.blockSize);
    records.state.blockBuffer = block.data();
    records.state.dialectBits = 0x80;
  }
  ~Lexicon() { lexicon_close(&file); }

  // The index search yields the first candidate block and how many further ones to read, and the
  // decoder searches that range. The word must not be empty, as its last position is passed as
  // size - 1. The slots are copied out because the next lookup reuses the arrays.
  Answer verify(const std::string& word) {
    SfState& st = records.state;
    st.requestCode = 3;
    st.slotCount = 0;
    const auto* w = reinterpret_cast<const unsigned char*>(word.data());
    uint16_t further = 0;
    int16_t first = SFbisrch(w, 0, static_cast<int16_t>(word.size() - 1), &further, &records.context);
    Answer a;
    a.result = SFdecode(w, static_cast<int16_t>(word.size()), first, static_cast<int16_t>(further),
                        &records.context, &st);
    for (int k = 0; k < st.slotCount; ++k)
      a.slots.push_back({records.caseCodes[k], {records.capitalMaps[k][0], records.capitalMaps[k][1]}});
    return a;
  }
};

TEST(LexiconRoundTrip, TheAmericanListReadsBackWordForWord) {
  std::ifstream probe(kAmerican);
  if (!probe || !std::ifstream(kBritish)) GTEST_SKIP() << "word lists not installed";
  const uint32_t* attributes = SLLngToA(kEnglish);
  const std::vector<std::string> american = read_list(kAmerican);
  ASSERT_GT(american.size(), 90000u);

  // Every spelling of each lower-case form, with its case code and map.
  std::map<std::string, std::set<Spelling>> expected;
  for (const std::string& w : american) {
    Spelling s{};
    uint32_t map[2] = {0, 0};
    s.caseCode = static_cast<uint8_t>(
        SLcap(reinterpret_cast<const unsigned char*>(w.data()), 0, static_cast<int16_t>(w.size() - 1), map, attributes));
    s.map = {map[0], map[1]};
    expected[lowered(w, attributes)].insert(s);
  }

  std::vector<std::string> misses;
  for (const std::string& w : read_list(kBritish)) {
    std::string low = lowered(w, attributes);
    if (expected.count(low) == 0) misses.push_back(low);
  }
  ASSERT_GT(misses.size(), 500u);
  size_t n = 0;
  for (const auto& [low, spellings] : expected) {
    // Only every fifth form is mutilated. "color" would give "colorq", "olor" and "cozxlor"; a
    // result that is empty or itself a listed word is dropped.
    if (++n % 5 != 0) continue;
    for (std::string m : {low + "q", low.substr(1), low.substr(0, low.size() / 2) + "zx" +
                                                      low.substr(low.size() / 2)}) {
      if (!m.empty() && expected.count(m) == 0) misses.push_back(m);
    }
  }

  // `plain` differs from the other two in its `holdBlocks` argument as well as its layout, so a
  // mismatch with it can come from either.
  Lexicon withDirectories(true, true);
  Lexicon plain(false, false);
  Lexicon moreAnchors(true, true, " --anchor-limit 5");
  // Without these checks the comparison could pass on two lexicons of the same layout.
  ASSERT_EQ(withDirectories.records.context.lexiconVersion, 6);
  ASSERT_NE(plain.records.context.lexiconVersion, 6);

  size_t wrong = 0, homographs = 0;
  for (const auto& [low, spellings] : expected) {
    Answer a = withDirectories.verify(low);
    // At most six slots are expected: a form with eight spellings must return six of them.
    const size_t want = spellings.size() < 6 ? spellings.size() : 6;
    bool right = a.result == 10 && a.slots.size() == want;
    std::set<Spelling> seen;
    for (const Spelling& s : a.slots) {
      if (spellings.count(s) == 0) right = false;
      seen.insert(s);
    }
    // Catches repeats: two slots holding the same spelling match a `want` of 2 in number, but
    // `seen` then has only one.
    if (seen.size() != want) right = false;
    if (spellings.size() > 1) ++homographs;
    // `++wrong` runs only on a mismatch, so all are counted while just the first ten are printed.
    // One word can count up to three times.
    if (!right && ++wrong <= 10) ADD_FAILURE() << "word " << low << " answered " << a.result;
    if (!(plain.verify(low) == a) && ++wrong <= 10) ADD_FAILURE() << "directories differ on " << low;
    if (!(moreAnchors.verify(low) == a) && ++wrong <= 10) ADD_FAILURE() << "anchor limits differ on " << low;
  }
  EXPECT_GT(homographs, 1000u);
  for (const std::string& m : misses) {
    Answer a = withDirectories.verify(m);
    // `wrong` carries on from the loop above, so the limit of 20 covers both loops together.
    if (a.result != 11 && ++wrong <= 20) ADD_FAILURE() << "non-word " << m << " answered " << a.result;
    if (!(plain.verify(m) == a) && ++wrong <= 20) ADD_FAILURE() << "directories differ on " << m;
    if (!(moreAnchors.verify(m) == a) && ++wrong <= 20) ADD_FAILURE() << "anchor limits differ on " << m;
  }
  EXPECT_EQ(wrong, 0u);
}

}  // namespace
}  // namespace lingu::test
