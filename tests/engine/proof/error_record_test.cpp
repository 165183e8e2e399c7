/*
 * Covers string lists and the error records that carry them. A list has a fixed number of slots
 * and keeps its texts, each with its NUL, in one buffer that grows in steps of 64 bytes. A record
 * holds such lists for alternatives, fillers and references, and can be chained to others, copied
 * and freed. The first tests use lists alone; the ErrorRecords tests need the opened English
 * rules, because making a record takes an application and a database element.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/proof/app_table.h"
#include "engine/proof/char_conversions.h"
#include "engine/proof/database.h"
#include "engine/proof/error_copy.h"
#include "engine/proof/error_record.h"
#include "engine/proof/string_list.h"
#include "engine/proof/token_node.h"
#include "tests/engine/proof/english_rules_open.h"
#include "tests/engine/proof/rule_data_fixture.h"

namespace {

using lingu::LINGU_INSTANCE_NS::string_list_text;

// The marker keeps a free slot apart from a slot that holds an empty text.
std::string text(const PrStringList* list, uint16_t slot) {
  const unsigned char* t = string_list_text(list, slot);
  return t == nullptr ? "<free>" : std::string(reinterpret_cast<const char*>(t));
}

// Several texts are passed as one literal with a NUL between them, and the caller gives their
// number separately. A text starting with an octal digit cannot directly follow \0 in a literal,
// as the digit would become part of the escape.
const unsigned char* texts(const char* s) { return reinterpret_cast<const unsigned char*>(s); }

TEST(StringList, TakenSlotPassesTheTextToTheNextFreeOne) {
  PrStringList* list = nullptr;
  ASSERT_EQ(PRmkList(nullptr, &list, 4), 0);
  ASSERT_EQ(PRaddList(list, texts("b"), 1, 1), 0);
  // Slot 1 is taken, so "a" moves on to slot 2 and "c" to slot 3; "b" stays where it is.
  ASSERT_EQ(PRaddList(list, texts("a\0c"), 2, 1), 0);
  EXPECT_EQ(text(list, 0), "<free>");
  EXPECT_EQ(text(list, 1), "b");
  EXPECT_EQ(text(list, 2), "a");
  EXPECT_EQ(text(list, 3), "c");
  EXPECT_EQ(list->entries, 3);
  // The search begins behind the given index and does not wrap around, so slot 0 is not reported
  // although it is free.
  EXPECT_EQ(PRnextFreeSlot(list, 0), -1);
  PRfreeList(list);
}

TEST(StringList, BufferGrowsInStepsOf64) {
  PrStringList* list = nullptr;
  ASSERT_EQ(PRmkList(nullptr, &list, 3), 0);
  const std::string t62(62, 'x');  // 63 bytes with its NUL
  ASSERT_EQ(PRaddList(list, texts(t62.c_str()), 1, 0), 0);
  EXPECT_EQ(list->capacity, 64);
  // An empty text still costs its NUL: 63 + 1 = 64 bytes fill the buffer exactly, without growth.
  ASSERT_EQ(PRaddList(list, texts(""), 1, 0), 0);
  EXPECT_EQ(list->bytesUsed, 64);
  EXPECT_EQ(list->capacity, 64);
  // The texts total 64 bytes; the next one grows the buffer to 128.
  ASSERT_EQ(PRaddList(list, texts("y"), 1, 0), 0);
  EXPECT_EQ(list->capacity, 128);
  EXPECT_EQ(text(list, 1), "");
  EXPECT_EQ(text(list, 2), "y");
  PRfreeList(list);
}

TEST(StringList, FullListAndOverlongBufferFailWithoutChanges) {
  PrStringList* list = nullptr;
  ASSERT_EQ(PRmkList(nullptr, &list, 2), 0);
  // Two texts for one free slot: nothing is added.
  ASSERT_EQ(PRaddList(list, texts("a"), 1, 0), 0);
  // "b" alone would fit, but the call adds all its texts or none, so the entry count and the 2
  // bytes used stay as they were.
  EXPECT_EQ(PRaddList(list, texts("b\0c"), 2, 0), 220);
  EXPECT_EQ(list->entries, 1);
  EXPECT_EQ(list->bytesUsed, 2);
  EXPECT_EQ(text(list, 1), "<free>");
  PRfreeList(list);
  // Offsets are 16-bit: a buffer that would pass them is refused.
  ASSERT_EQ(PRmkList(nullptr, &list, 3), 0);
  const std::string big(40000, 'z');
  ASSERT_EQ(PRaddList(list, texts(big.c_str()), 1, 0), 0);
  // Each text takes 40001 bytes, and two make 80002, more than the 65535 a 16-bit offset can
  // reach.
  EXPECT_EQ(PRaddList(list, texts(big.c_str()), 1, 0), 220);
  EXPECT_EQ(list->entries, 1);
  EXPECT_EQ(list->bytesUsed, 40001);
  EXPECT_EQ(text(list, 1), "<free>");
  PRfreeList(list);
}

TEST(StringList, FreeSlotQuestions) {
  PrStringList* list = nullptr;
  ASSERT_EQ(PRmkList(nullptr, &list, 3), 0);
  EXPECT_TRUE(PRhasFreeSlots(list, 3, 0));
  // From index 1 only slots 1 and 2 are left for three texts.
  EXPECT_FALSE(PRhasFreeSlots(list, 3, 1));
  // No texts fit even at index 3, just past the last slot, where a single text no longer does.
  EXPECT_TRUE(PRhasFreeSlots(list, 0, 3));
  EXPECT_FALSE(PRhasFreeSlots(list, 1, 3));
  EXPECT_EQ(PRnextFreeSlot(list, 0), 1);
  EXPECT_EQ(PRnextFreeSlot(list, 2), -1);
  PRfreeList(list);
}

class ErrorRecords : public lingu::test::EnglishRulesOpen {};

TEST_F(ErrorRecords, ThreeAlternativesFitAndAFourthFails) {
  _PR_ERROR* error = nullptr;
  ASSERT_EQ(PRmkErr(app_, db_, &error, nullptr, 0, 3, 1), 0);
  EXPECT_EQ(error->severity, 1);
  EXPECT_EQ(app_->errorCount, 1);
  // Tags run parallel to the texts: the first belongs to "one", the last to "three".
  const uint8_t tags[3] = {4, 5, 6};
  ASSERT_EQ(PRaddAlts(app_, error, texts("one\0two\0three"), tags, 3, 0), 0);
  EXPECT_EQ(error->altTags[0], 4);
  EXPECT_EQ(error->altTags[2], 6);
  // A record's list has three slots. The refused text leaves them untouched, and the status
  // carries 130 with the number of the function that failed.
  EXPECT_EQ(PRaddAlts(app_, error, texts("four"), nullptr, 1, 0), 220);
  EXPECT_EQ(io_.status.errorNumber, 130);
  EXPECT_EQ(io_.status.functionId, 161);
  EXPECT_EQ(error->alternatives->entries, 3);
  EXPECT_EQ(text(error->alternatives, 2), "three");
  PRfreeErr(error);
}

TEST_F(ErrorRecords, FillersAndReferencesHaveTheirOwnLists) {
  _PR_ERROR* error = nullptr;
  ASSERT_EQ(PRmkErr(app_, db_, &error, nullptr, 0, 9, 1), 0);
  // Positions given to a record count from 1, so 2 means list slot 1 and the two fillers land in
  // slots 1 and 2.
  ASSERT_EQ(PRaddFils(app_, error, texts("f1\0f2"), 2, 2), 0);
  EXPECT_EQ(text(error->texts->fillers, 0), "<free>");
  EXPECT_EQ(text(error->texts->fillers, 1), "f1");
  EXPECT_EQ(text(error->texts->fillers, 2), "f2");
  ASSERT_EQ(PRaddRefs(app_, error, texts("r1\0r2\0r3"), 3, 1), 0);
  EXPECT_EQ(PRaddRefs(app_, error, texts("r4"), 1, 1), 220);
  EXPECT_EQ(io_.status.errorNumber, 130);
  // References report under a function number of their own, unlike the 161 of alternatives.
  EXPECT_EQ(io_.status.functionId, 165);
  PRfreeErr(error);
}

// An error's first texts make its list in one block with them; the list
// reads and grows as one made empty and then added to.
TEST_F(ErrorRecords, FirstTextsMakeTheListAsAddingToAnEmptyOneWould) {
  const std::string t62(62, 'x');  // 63 bytes with its NUL: room 64
  const std::string t63(63, 'y');  // 64 bytes: room 128
  const std::string two = std::string("ab") + '\0' + t62;
  struct Case {
    const std::string texts;
    uint16_t n;
    uint16_t slot;
  };
  // The cases vary size and position. The pair needs 3 + 63 = 66 bytes and so room for 128; from
  // position 3 only one slot is left for its two texts, and position 4 lies behind the list, so
  // these last two cases must fail.
  const Case cases[] = {{"a", 1, 0}, {t62, 1, 0}, {t63, 1, 2}, {two, 2, 1}, {two, 2, 3}, {"a", 1, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.texts.size()) + " bytes from slot " + std::to_string(c.slot));
    // This list is made empty and then filled, and serves as the model for the lists in the
    // record.
    PrStringList* plain = nullptr;
    ASSERT_EQ(PRmkList(app_, &plain, 3), 0);
    // Positions 0 and 1 both mean slot 0; higher ones are one more than the slot.
    const uint16_t index = c.slot == 0 ? 0 : static_cast<uint16_t>(c.slot - 1);
    const bool fits = PRhasFreeSlots(plain, c.n, index) != 0;
    if (fits) {
      ASSERT_EQ(PRaddList(plain, texts(c.texts.c_str()), c.n, index), 0);
    }
    _PR_ERROR* error = nullptr;
    ASSERT_EQ(PRmkErr(app_, db_, &error, nullptr, 0, 9, 1), 0);
    EXPECT_EQ(PRaddAlts(app_, error, texts(c.texts.c_str()), nullptr, c.n, c.slot), fits ? 0 : 220);
    EXPECT_EQ(PRaddRefs(app_, error, texts(c.texts.c_str()), c.n, c.slot), fits ? 0 : 220);
    // Also runs when the texts did not fit: the record must then hold an empty list like the
    // model, not a null pointer.
    for (const PrStringList* list : {error->alternatives, error->texts->references}) {
      ASSERT_NE(list, nullptr);
      EXPECT_EQ(list->slotCount, plain->slotCount);
      EXPECT_EQ(list->entries, plain->entries);
      EXPECT_EQ(list->capacity, plain->capacity);
      EXPECT_EQ(list->bytesUsed, plain->bytesUsed);
      for (uint16_t k = 0; k < 3; ++k) EXPECT_EQ(text(list, k), text(plain, k));
    }
    // Added to past its room, the list moves its texts and keeps them.
    const std::string more(70, 'z');
    const bool room = PRhasFreeSlots(plain, 1, 0) != 0;
    if (room) {
      ASSERT_EQ(PRaddList(plain, texts(more.c_str()), 1, 0), 0);
      ASSERT_EQ(PRaddAlts(app_, error, texts(more.c_str()), nullptr, 1, 0), 0);
      EXPECT_EQ(error->alternatives->capacity, plain->capacity);
      for (uint16_t k = 0; k < 3; ++k) EXPECT_EQ(text(error->alternatives, k), text(plain, k));
    }
    // Compares a copy whose lists may have been filled from the middle, so free slots have to stay
    // free in the copy too.
    _PR_ERROR* copy = lingu::LINGU_INSTANCE_NS::error_chain_copy(error);
    ASSERT_NE(copy, nullptr);
    for (uint16_t k = 0; k < 3; ++k)
      EXPECT_EQ(text(copy->texts->references, k), text(error->texts->references, k));
    lingu::LINGU_INSTANCE_NS::error_chain_free(copy);
    PRfreeErr(error);
    PRfreeList(plain);
  }
}

TEST_F(ErrorRecords, ClassZeroNeedsNoSeverityAndTokensChainTheirErrors) {
  TokenNode token{};
  _PR_ERROR* first = nullptr;
  _PR_ERROR* second = nullptr;
  ASSERT_EQ(PRmkErr(app_, db_, &first, &token, 0, 0, 0), 0);
  // A record of class 0 is not counted, so errorCount rises only with the second one.
  EXPECT_EQ(first->severity, 0);
  EXPECT_EQ(app_->errorCount, 0);
  ASSERT_EQ(PRmkErr(app_, db_, &second, &token, 0, 4, 1), 0);
  // New records go to the head of the token's chain, so the latest comes first.
  EXPECT_EQ(token.errors, second);
  EXPECT_EQ(second->next, first);
  EXPECT_EQ(app_->errorCount, 1);
  // PRfreeErr must free one record and leave its next alone: second still points to first here,
  // and following that link would free first twice.
  PRfreeErr(first);
  PRfreeErr(second);
}

TEST_F(ErrorRecords, ACopiedChainReadsGrowsConvertsAndFreesAsTheOriginal) {
  // A copy lies in fewer blocks than the records it copies: each list's
  // buffer in the list's block, the texts' block in the record's. The
  // caller may still add to it, convert it and free its parts one by one.
  _PR_ERROR* first = nullptr;
  _PR_ERROR* second = nullptr;
  ASSERT_EQ(PRmkErr(app_, db_, &first, nullptr, 0, 9, 1), 0);
  ASSERT_EQ(PRmkErr(app_, db_, &second, nullptr, 0, 0, 0), 0);
  // Linked by hand, since no token was given that would chain the records.
  first->next = second;
  ASSERT_EQ(PRaddAlts(app_, first, texts("one\0two"), nullptr, 2, 0), 0);
  ASSERT_EQ(PRaddFils(app_, first, texts("f\x85"), 1, 1), 0);
  ASSERT_EQ(PRaddRefs(app_, first, texts("r1"), 1, 1), 0);
  _PR_ERROR* copy = lingu::LINGU_INSTANCE_NS::error_chain_copy(first);
  // The original goes first, so a copy that still shared memory with it would be reading freed
  // blocks below.
  lingu::LINGU_INSTANCE_NS::error_chain_free(first);
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy->next, nullptr);
  EXPECT_EQ(copy->next->next, nullptr);
  // Fillers and references share one block, which a record without either does not have.
  EXPECT_EQ(copy->next->texts, nullptr);
  EXPECT_EQ(text(copy->alternatives, 0), "one");
  EXPECT_EQ(text(copy->alternatives, 1), "two");
  EXPECT_EQ(text(copy->texts->fillers, 0), "f\x85");
  EXPECT_EQ(text(copy->texts->references, 0), "r1");
  // Past the buffer's room: the texts move to a block of their own.
  const std::string long70(70, 'x');
  // "one" and "two" use 8 bytes; the new text needs 71, and the total of 79 no longer fits in 64.
  ASSERT_EQ(PRaddAlts(app_, copy, texts(long70.c_str()), nullptr, 1, 3), 0);
  EXPECT_EQ(copy->alternatives->capacity, 128);
  EXPECT_EQ(text(copy->alternatives, 0), "one");
  EXPECT_EQ(text(copy->alternatives, 1), "two");
  EXPECT_EQ(text(copy->alternatives, 2), long70);
  // A conversion gives a list a new buffer.
  uint16_t extra = 0;
  // Character 133 is 0x85 and turns into three dots, two bytes more than before. The extra size
  // has to be worked out first, because the conversion needs it for the new buffer.
  ASSERT_EQ(CalExtBytesAfterCnv(copy->texts->fillers, &extra, 133), 2);
  ASSERT_EQ(AltOneToMultiChrCnv(copy->texts->fillers, 133, extra, nullptr), 0);
  EXPECT_EQ(text(copy->texts->fillers, 0), "f...");
  // A list the caller frees itself.
  PRfreeList(copy->texts->references);
  // The pointer must be cleared after freeing the list, or freeing the chain would free it again.
  copy->texts->references = nullptr;
  lingu::LINGU_INSTANCE_NS::error_chain_free(copy);
}

}  // namespace
