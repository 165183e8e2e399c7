// The call frame: error records, number conversions and REmemory.
#include <gtest/gtest.h>

#include <cstring>

#include "reference/core/blocks.h"
#include "reference/core/calls.h"
#include "tests/reference/core/fixture.h"

namespace {

// REErrSet fills internalCode and module, REErrAPI fills callCode, so one record can carry both
// codes. The module stays 275 because the first error set it, although the second call passes 250.
TEST(ErrorRecord, RecordingRules) {
  RE_err_rec r{};
  REErrSet(&r, 8, -242, 275);
  REErrAPI(&r, 8, -250, 250);
  EXPECT_EQ(r.status, 8);
  EXPECT_EQ(r.callCode, -250);
  EXPECT_EQ(r.internalCode, -242);
  EXPECT_EQ(r.module, 275);
  // The first codes stand.
  REErrSet(&r, 8, -100, 500);
  REErrAPI(&r, 8, -254, 250);
  EXPECT_EQ(r.internalCode, -242);
  EXPECT_EQ(r.callCode, -250);
  EXPECT_EQ(r.module, 275);
  // A warning never lowers an error and fills only an empty warning code.
  REErrSet(&r, 4, -900, 305);
  EXPECT_EQ(r.status, 8);
  EXPECT_EQ(r.warningCode, -900);
  REErrSet(&r, 4, -901, 305);
  EXPECT_EQ(r.warningCode, -900);
  // REErrAPI warnings replace each other while no error stands.
  RE_err_rec w{};
  REErrAPI(&w, 4, -416, 250);
  REErrAPI(&w, 4, -417, 250);
  EXPECT_EQ(w.status, 4);
  EXPECT_EQ(w.warningCode, -417);
  // Other severities change nothing.
  RE_err_rec n{};
  REErrSet(&n, 2, -1, 1);
  REErrAPI(&n, 0, -1, 1);
  EXPECT_EQ(n.status, 0);
  EXPECT_EQ(n.module, 0);
}

TEST(NumberConversions, Cases) {
  char buffer[12];
  REitoa(0, buffer);
  EXPECT_STREQ(buffer, "0");
  // The largest 32-bit value takes ten digits and a terminator, 11 of the 12 bytes.
  REitoa(4294967295u, buffer);
  EXPECT_STREQ(buffer, "4294967295");
  EXPECT_EQ(REatoi("123abc"), 123);
  EXPECT_EQ(REatoi("abc"), 0);
  EXPECT_EQ(REatoi(""), 0);
  // The result keeps 16 bits: 70000 - 65536 = 4464.
  EXPECT_EQ(REatoi("70000"), 4464);
  char text[] = "abcde";
  // The answer fits the number of swapped pairs, half the length rounded down: 2 for five
  // characters, 0 for one.
  EXPECT_EQ(REreverse(text), 2);
  EXPECT_STREQ(text, "edcba");
  char one[] = "x";
  EXPECT_EQ(REreverse(one), 0);
}

TEST(Memory, RefusesUnknownIdsCommandsAndUnfitOwners) {
  // A marker that is never dereferenced: if a refused call wrote to the slot, the comparisons
  // below would show it.
  void* slot = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(REmemory(&slot, nullptr, 500, 470, 0), 8);
  EXPECT_EQ(REmemory(&slot, nullptr, kReAppBlock, 490, 0), 8);
  EXPECT_EQ(slot, reinterpret_cast<void*>(0x1));
  RE_app_blk app{};
  // An owner whose own id is still 0 cannot own further blocks; the same holds for a database
  // block with handleId 0 below.
  app.applicationId = 0;
  EXPECT_EQ(REmemory(&slot, &app, kReDbBlock, 470, 0), 8);
  RE_db_blk db{};
  db.handleId = 0;
  EXPECT_EQ(REmemory(&slot, &db, kReEntBlock, 470, 0), 8);
  EXPECT_EQ(slot, reinterpret_cast<void*>(0x1));
}

// A database block as REdb fills it, without a database behind it.
RE_db_blk facts() {
  // The handle is nonzero because REmemory refuses an owner without one. The sizes differ from
  // each other, so a buffer measured by the wrong field shows up in the tests that use them.
  RE_db_blk db{};
  db.handleId = 1;
  db.stamp = 77;
  db.entryCount = 17;
  db.entryChunkSize = 4000;
  db.longestIndexWord = 64;
  db.longestHeadword = 80;
  db.entryListSize = 75;
  db.stringTableSize = 10;
  return db;
}

TEST(Memory, BlockSizesFromTheOwner) {
  RE_db_blk db = facts();
  RE_ent_blk* ent = nullptr;
  ASSERT_EQ(REmemory(reinterpret_cast<void**>(&ent), &db, kReEntBlock, 470, 0), 0);
  // One byte more than the entryChunkSize of 4000, which makes text[4000] the last valid index.
  EXPECT_EQ(ent->chunkSize, 4001);
  EXPECT_EQ(ent->stamp, 77u);
  ent->text[4000] = 'x';  // the whole buffer is there
  EXPECT_EQ(REmemory(reinterpret_cast<void**>(&ent), nullptr, kReEntBlock, 480, 0), 0);

  RE_entlst_blk* list = nullptr;
  ASSERT_EQ(REmemory(reinterpret_cast<void**>(&list), &db, kReEntLstBlock, 470, 0), 0);
  EXPECT_EQ(list->capacity, 75);
  for (int i = 0; i < 75; ++i) {
    // Each item owns a slot of longestHeadword + 1 = 81 bytes in one shared buffer, so item 74
    // begins at 74 * 81 = 5994. Writing byte 80 of every slot touches the buffer to its end.
    EXPECT_EQ(list->items[i].headword, list->headwordText + i * 81);
    list->items[i].headword[80] = 0;
  }
  // Reset with the same stamp and capacity keeps the buffers.
  unsigned char* kept = list->headwordText;
  // A nonzero count makes it visible that the reset clears it while the buffer stays.
  list->count = 5;
  ASSERT_EQ(REmemory(reinterpret_cast<void**>(&list), &db, kReEntLstBlock, 460, 0), 0);
  EXPECT_EQ(list->headwordText, kept);
  EXPECT_EQ(list->count, 0);
  // Another build of the database: the buffers are made again.
  db.stamp = 78;
  db.longestHeadword = 200;
  ASSERT_EQ(REmemory(reinterpret_cast<void**>(&list), &db, kReEntLstBlock, 460, 0), 0);
  EXPECT_EQ(list->stamp, 78u);
  // Byte 200 of the last item exists only if the buffers grew to the new headword length: with the
  // old 81-byte slots it would lie at 5994 + 200 = 6194, past their 6075 bytes.
  list->items[74].headword[200] = 0;
  EXPECT_EQ(REmemory(reinterpret_cast<void**>(&list), nullptr, kReEntLstBlock, 480, 0), 0);
}

TEST(Memory, SelectionMapAndCountRules) {
  RE_db_blk db = facts();
  RE_select_map* map = nullptr;
  // The map takes its size from the owner's entryCount, and a count of 3 from the caller is
  // refused.
  EXPECT_EQ(REmemory(reinterpret_cast<void**>(&map), &db, kReSelectMap, 470, 3), 8);
  ASSERT_EQ(REmemory(reinterpret_cast<void**>(&map), &db, kReSelectMap, 470, 0), 0);
  EXPECT_EQ(map->stamp, 77u);
  map->bitmap[2] = 0xFF;  // 17 entries: 3 bytes
  EXPECT_EQ(REmemory(reinterpret_cast<void**>(&map), nullptr, kReSelectMap, 480, 0), 0);
  // Releasing a slot that is already null succeeds, so cleanup code need not test for it.
  map = nullptr;
  EXPECT_EQ(REmemory(reinterpret_cast<void**>(&map), nullptr, kReSelectMap, 480, 0), 0);
}

TEST(Memory, ResetsByBlock) {
  RE_db_blk db = facts();
  RE_app_blk* app = nullptr;
  ASSERT_EQ(REmemory(reinterpret_cast<void**>(&app), nullptr, kReAppBlock, 470, 0), 0);
  // The application block has no reset. The refusal leaves the block in place, and the release
  // below still works.
  EXPECT_EQ(REmemory(reinterpret_cast<void**>(&app), nullptr, kReAppBlock, 460, 0), 8);
  EXPECT_EQ(REmemory(reinterpret_cast<void**>(&app), nullptr, kReAppBlock, 480, 0), 0);

  RE_pd_blk* pd = nullptr;
  ASSERT_EQ(REmemory(reinterpret_cast<void**>(&pd), &db, kRePdBlock, 470, 0), 0);
  EXPECT_EQ(pd->handleId, 1);
  EXPECT_EQ(REmemory(reinterpret_cast<void**>(&pd), &db, kRePdBlock, 460, 0), 0);
  EXPECT_EQ(REmemory(reinterpret_cast<void**>(&pd), nullptr, kRePdBlock, 480, 0), 0);

  // The conceptBlock block's reset makes a fresh block and releases the old one
  // (the sanitizer build sees a leak otherwise).
  RE_concept_blk* conceptBlock = nullptr;
  ASSERT_EQ(REmemory(reinterpret_cast<void**>(&conceptBlock), &db, kReConceptBlock, 470, 0), 0);
  // Marks the old block so that the zero read after the reset proves the contents are new. The
  // pointer must be read again through the slot, since the reset replaces the block.
  conceptBlock->buffers[4][4095] = 1;
  ASSERT_EQ(REmemory(reinterpret_cast<void**>(&conceptBlock), &db, kReConceptBlock, 460, 0), 0);
  EXPECT_EQ(conceptBlock->buffers[4][4095], 0);
  EXPECT_EQ(REmemory(reinterpret_cast<void**>(&conceptBlock), nullptr, kReConceptBlock, 480, 0), 0);

  RE_xref_blk* xref = nullptr;
  ASSERT_EQ(REmemory(reinterpret_cast<void**>(&xref), &db, kReXrefBlock, 470, 0), 0);
  // One more than the longestIndexWord of 64 in facts().
  EXPECT_EQ(xref->resultSize, 65);
  EXPECT_EQ(REmemory(reinterpret_cast<void**>(&xref), &db, kReXrefBlock, 460, 0), 8);
  EXPECT_EQ(REmemory(reinterpret_cast<void**>(&xref), nullptr, kReXrefBlock, 480, 0), 0);
  // A release also clears the caller's pointer, so a second release of the same slot meets null.
  EXPECT_EQ(xref, nullptr);
}

TEST(Memory, EveryBlockMadeAndFreed) {
  RE_db_blk db = facts();
  const uint16_t ids[] = {kReIdxLstBlock, kReEntLstBlock, kReEntBlock,    kReTokenBlock,
                          kReSearchBlock, kReStrTabBlock, kReEtParBlock,  kReNavBlock,
                          kReFormatBlock, kReConceptBlock, kReXrefBlock,  kRePdEditBlock};
  // Each block goes through make, reset where tested, and release with the same owner facts; the
  // id printed on failure tells which block broke.
  for (uint16_t id : ids) {
    void* block = nullptr;
    ASSERT_EQ(REmemory(&block, &db, id, 470, 0), 0) << id;
    // The blocks left out here are not reset in this loop: the cross-reference block refuses it,
    // and the concept block's reset is checked in ResetsByBlock.
    if (id != kReFormatBlock && id != kReConceptBlock && id != kReXrefBlock &&
        id != kRePdEditBlock && id != kReEtParBlock) {
      EXPECT_EQ(REmemory(&block, &db, id, 460, 0), 0) << id;
    }
    // Release takes no owner, so a block can be freed without its database block at hand.
    EXPECT_EQ(REmemory(&block, nullptr, id, 480, 0), 0) << id;
  }
}

}  // namespace
