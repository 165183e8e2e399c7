// Clitic stripping for thesaurus queries.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/support/byte_order.h"
#include "engine/support/charset.h"
#include "engine/support/hash.h"
#include "engine/spell/word_index.h"

namespace {

// A clitic table in the lexicon's clitic-section form holding `texts`.
std::vector<unsigned char> table_of(const std::vector<std::string>& texts) {
  // Each of the 64 slots takes 4 bytes, and a slot of four zero bytes is free. The search below
  // ends only at a free slot, so the texts must be fewer than the slots.
  const unsigned entries = 64;
  std::vector<unsigned char> t(4 * entries, 0);
  for (const std::string& text : texts) {
    // RLfun yields two values: x chooses the slot and h is stored in it. It is given the index of
    // the last character, so a text must not be empty.
    uint16_t h = 0, x = 0;
    RLfun(reinterpret_cast<const unsigned char*>(text.c_str()), 0,
          static_cast<int16_t>(text.size() - 1), &h, &x);
    // The mask is 255 / 4 = 63, so x = 130 starts at slot 2. A taken slot sends the search to the
    // next one, and slot 63 is followed by slot 0.
    unsigned at = (x & ((4 * entries - 1) / 4)) % entries;
    while (lingu::read_be32(&t[4 * at]) != 0) at = (at + 1) % entries;
    // This half is never zero, so the slot counts as taken even when the stored hash is 0.
    lingu::write_be16(&t[4 * at], 0x00FF);
    lingu::write_be16(&t[4 * at + 2], h);
  }
  return t;
}

struct Case {
  const char* what;
  uint8_t language;
  std::vector<std::string> clitics;
  std::string word;  // in the engine's (Latin-1 based) set
  std::vector<std::string> forms;
  bool article = false;
};

// Builds a table for this case alone, runs RFcltstp and returns its forms in the order written.
// The context only points at the table, which therefore has to live until the call is over.
std::vector<std::string> strip(const Case& c, uint32_t room = 400, uint8_t* article = nullptr) {
  std::vector<unsigned char> table = table_of(c.clitics);
  RfContext context{};
  context.language = c.language;
  context.attributeTable = RLLanToA(c.language);
  context.cliticTable = table.data();
  context.cliticTableSize = static_cast<uint16_t>(table.size());
  // The extra zero byte lies outside the room announced to the call and ends the last form if the
  // area is filled.
  std::vector<unsigned char> out(room + 1, 0);
  uint8_t stripped = 0;
  int16_t n = RFcltstp(reinterpret_cast<const unsigned char*>(c.word.c_str()), out.data(), room,
                       &stripped, &context);
  if (article) *article = stripped;
  std::vector<std::string> forms;
  const char* p = reinterpret_cast<const char*>(out.data());
  // The forms stand one after another, each with its NUL, so the next one starts at length + 1. An
  // answer of zero or less gives an empty list.
  for (int i = 0; i < n; ++i) {
    forms.emplace_back(p);
    p += forms.back().size() + 1;
  }
  return forms;
}

TEST(CliticStrip, Cases) {
  // Whole lists are compared, so number and order of the forms count too. In "aujourdhuiab'" the
  // apostrophe has index 12, counted from 0.
  const std::vector<Case> cases = {
      {"French article", 5, {"l'"}, "l'homme", {"homme"}, true},
      {"French article at position 12 stays", 5, {"aujourdhuiab'"}, "aujourdhuiab'x", {}},
      {"French: only the longest ending", 5, {"-il", "-t-il"}, "a-t-il", {"a"}},
      {"Catalan apostrophe at 0 or 1 only", 3, {"del'"}, "del'home", {}},
      {"Catalan: every ending", 3, {"-me", "'m"}, "dona-me", {"dona"}},
      {"Portuguese -nos", 12, {"-nos"}, "deu-nos", {"deu", "deus"}},
      {"Portuguese -lo after r", 12, {"-lo"}, "fazer-lo", {"fazer", "faze" "z"}},
      {"Portuguese -lo after \xEA", 12, {"-lo"}, "faz\xEA-lo", {"faz\xEA", "fazer", "fazez"}},
      {"Spanish pronoun endings, shortest first", 8, {"lo", "selo"}, "d\xE1selo",
       {"d\xE1se", "dase", "d\xE1", "da", "d\xE1s", "das"}},
      {"Italian stem in r", 9, {"lo"}, "portarlo", {"portar", "portare", "portarre"}},
      {"no ending known", 9, {"mi"}, "casa", {}},
  };
  for (const Case& c : cases) {
    uint8_t article = 0;
    EXPECT_EQ(strip(c, 400, &article), c.forms) << c.what;
    EXPECT_EQ(article != 0, c.article) << c.what;
  }
}

TEST(CliticStrip, FormsBeyondTheAreaAreNotWritten) {
  Case c{"", 9, {"lo"}, "portarlo", {}};
  // Room for "portar" and "portare" with their NULs, not for "portarre".
  EXPECT_EQ(strip(c, 15), (std::vector<std::string>{"portar", "portare"}));
  // Even the first form, "portar", needs 7 bytes with its NUL.
  EXPECT_TRUE(strip(c, 3).empty());
}

}  // namespace
