// The grammar parts of the English data file read back through the engine:
// the character classes, the special words, the contraction table, the
// suppression list, the ignorable classes, names and severities.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/grammar/sentence_scan.h"
#include "engine/proof/language_tables.h"
#include "engine/proof/rule_lookup.h"
#include "engine/proof/rule_sections.h"
#include "engine/proof/string_list.h"
#include "tests/engine/grammar/grammar_fixture.h"

namespace lingu::test {
namespace {

using namespace lingu::instance_proof;

// Hands the word over as bytes plus a length, without the terminator, and returns the whole flag
// byte. The tests below therefore compare exact values, and an extra bit fails them as much as a
// missing one.
uint8_t special(const PrDbElem* db, const char* word) {
  return special_flags(db, reinterpret_cast<const unsigned char*>(word),
                       static_cast<uint16_t>(std::strlen(word)));
}

TEST_F(GrammarEnglish, CharacterClassesCoverEveryByte) {
  open();
  ASSERT_NE(dbElement_->chars, nullptr);
  const uint32_t* c = char_classes(dbElement_);
  EXPECT_NE(c[0] & kCcBlank, 0u);
  for (int b = 0; b < 256; ++b) EXPECT_NE(c[b], 0u) << b;
  for (int b = 1; b < 32; ++b) EXPECT_NE(c[b] & kCcBlank, 0u) << b;
  // Masking with both bits and comparing with both demands that both are set; an EXPECT_NE against
  // 0 would pass with either one. The next line writes its byte as 0xE9 because a plain char may
  // be signed and could then index before the table.
  EXPECT_EQ(c[int{'A'}] & (kCcCapital | kCcWord), kCcCapital | kCcWord);
  EXPECT_EQ(c[0xE9] & (kCcSmall | kCcWord), kCcSmall | kCcWord);
  EXPECT_NE(c[int{'.'}] & kCcEnd, 0u);
  EXPECT_NE(c[int{'.'}] & kCcRun, 0u);
  EXPECT_NE(c[int{'\''}] & kCcApostrophe, 0u);
  EXPECT_NE(c[int{'('}] & kCcOpening, 0u);
  EXPECT_NE(c[int{')'}] & kCcClosing, 0u);
  EXPECT_NE(class_b(dbElement_) & kCcPunct, 0u);
}

TEST_F(GrammarEnglish, SpecialWordsApplyByTheirCapitals) {
  open();
  EXPECT_EQ(special(dbElement_, "Dr"), 128);
  EXPECT_EQ(special(dbElement_, "dr"), 128);
  // The word goes in without its final full stop, as "Dr" does above.
  EXPECT_EQ(special(dbElement_, "e.g"), 128);
  EXPECT_EQ(special(dbElement_, "etc"), 32);
  EXPECT_EQ(special(dbElement_, "No"), 128);
  EXPECT_EQ(special(dbElement_, "no"), 0);  // "No." only with its capital
  EXPECT_EQ(special(dbElement_, "tis"), 16);
  EXPECT_EQ(special(dbElement_, "cat"), 0);
  EXPECT_EQ(special(dbElement_, "aVeryLongWordIndeed"), 0);
}

TEST_F(GrammarEnglish, ContractionsExpand) {
  open();
  // One list serves both lookups below. PRCtGet fills it, and the test releases it with PRfreeList
  // once the texts have been compared.
  PrStringList* list = nullptr;
  ASSERT_EQ(PRmkList(element_, &list, 7), 0);
  unsigned char codes[3];
  int16_t count = 0;
  ASSERT_EQ(PRCtGet(reinterpret_cast<const unsigned char*>("it's"), 2, element_, dbElement_, list, codes,
                    &count), 0);
  EXPECT_EQ(count, 2);
  ASSERT_EQ(list->entries, 2);
  EXPECT_STREQ(reinterpret_cast<const char*>(string_list_text(list, 0)), "it is");
  EXPECT_STREQ(reinterpret_cast<const char*>(string_list_text(list, 1)), "it has");
  // The list still holds the two entries of "it's" here. A word that is no contraction must answer
  // 0 and leave the list empty, so old expansions can't pass for new ones.
  ASSERT_EQ(PRCtGet(reinterpret_cast<const unsigned char*>("cat"), 2, element_, dbElement_, list, codes,
                    &count), 0);
  EXPECT_EQ(list->entries, 0);
  PRfreeList(list);
  // The walk puts the expansions on the token and a split node for the
  // second word.
  set_text("It's late.\n", kPrBufEndIsSentence);
  ASSERT_EQ(PRbuf(&io_, 14, 0), 0);
  const TokenNode* t = element_->sentence->first;
  // The first words of both expansions are alike: stored once.
  ASSERT_EQ(t->altCount, 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(t->alts[0]), "it");
  // The two links part at a contraction: wordNext leads to the split node that holds "is" and
  // "has", while next goes past it.
  ASSERT_NE(t->wordNext, t->next);
  EXPECT_STREQ(reinterpret_cast<const char*>(t->wordNext->alts[0]), "is");
  EXPECT_STREQ(reinterpret_cast<const char*>(t->wordNext->alts[1]), "has");
  EXPECT_EQ(t->wordNext->altCount, 2);
  EXPECT_EQ(t->next->wordNum, 2);
}

TEST_F(GrammarEnglish, SuppressionIgnorableClassesAndSeverities) {
  open();
  const PrLangTables* lt = dbElement_->tables;
  ASSERT_EQ(lt->table132.size, 6u);
  EXPECT_EQ(lt->table132.data[0], 1);
  EXPECT_EQ(lt->table132.data[2], 52);
  uint16_t index = 0;
  // The answer is a found flag. Looking up 52 and then 2 covers both outcomes, a hit with 1 and a
  // miss with 0.
  EXPECT_EQ(BinarySearch(lt->table150.data, static_cast<int16_t>(lt->table150.size), 1, 52, 1, &index), 1);
  EXPECT_EQ(BinarySearch(lt->table150.data, static_cast<int16_t>(lt->table150.size), 1, 2, 1, &index), 0);
  uint8_t severity = 0;
  ASSERT_EQ(PRgetSeverity(element_, dbElement_, &severity, 0, 52, 81), 0);
  EXPECT_EQ(severity, 2);
  // A second subtype of class 52 gives 3 where subtype 81 gave 2, so severity depends on the
  // subtype and not on the class alone.
  ASSERT_EQ(PRgetSeverity(element_, dbElement_, &severity, 0, 52, 100), 0);
  EXPECT_EQ(severity, 3);
  // Rules for whole sentences are clear in the rule-set map.
  uint32_t subPos = 0;
  // The map is indexed by a rule's position, so class 3 and subtype 6 are first turned into subPos
  // through the class and cumulative tables. The outputs that aren't wanted are passed as null.
  ASSERT_EQ(getPosition(nullptr, nullptr, &subPos, nullptr, lt->classes.data, lt->cumulative.data,
                        lt->classCount, 3, 6), 0);
  EXPECT_EQ(map_value(lt->ruleSet.data, lt->ruleSet.size, subPos, 1), 0u);
}

TEST_F(GrammarEnglish, RecheckEntryCoversItsOwnTokenOnly) {
  open();
  set_text("The the the cat.\n", kPrBufEndIsSentence);
  ASSERT_EQ(PRbuf(&io_, 14, 0), 0);
  std::vector<int> repeats;
  for (const Finding& f : findings())
    if (f.ruleClass == 4) repeats.push_back(f.offset);
  // The words start at 0, 4 and 8, and each repeat is reported at the later word. This gives two
  // findings of the same class side by side, which the recheck has to tell apart.
  ASSERT_EQ(repeats, (std::vector<int>{4, 8}));
  for (_PR_ERROR* e = io_.errors; e != nullptr; e = e->next)
    if (e->ruleClass == 4 && e->offset == 8) e->decision = 1;
  io_.options = kPrBufEndIsSentence | kPrBufRecheck;
  // The decision was written into the error list of the previous call, so it has to be set before
  // this call, and with the recheck option on. Dropping by class would lose the finding at 4 as
  // well.
  ASSERT_EQ(PRbuf(&io_, 14, 0), 0);
  repeats.clear();
  for (const Finding& f : findings())
    if (f.ruleClass == 4) repeats.push_back(f.offset);
  EXPECT_EQ(repeats, (std::vector<int>{4}));
}

}  // namespace
}  // namespace lingu::test
