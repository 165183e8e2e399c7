// The in-memory store, seen through the slot of an open dictionary.
#include <cstring>
#include <string>

#include "engine/support/charset.h"
#include "engine/userdict/ram_store.h"
#include "engine/userdict/store_search.h"
#include "engine/userdict/table.h"
#include "tests/engine/userdict/userdict_fixture.h"

namespace lingu::test {
namespace {

using Store = UserDictTest;
using lingu::LINGU_INSTANCE_NS::pMCPbuff;
using lingu::LINGU_INSTANCE_NS::store_sizes;

// Valid only while the dictionary is open.
DictionarySlot* slot_of(uint16_t did) { return pMCPbuff->slots[did]; }

// Distinct five-letter words.
std::string word_number(int k) {
  // Writes k in base 26 with 'a' as zero, last letter fastest: 27 gives "aaabb". Numbers below
  // 26^5 give words that differ, far more than the tests use.
  std::string w = "aaaaa";
  for (int i = 4; i >= 0; --i) {
    w[i] = static_cast<char>('a' + k % 26);
    k /= 26;
  }
  return w;
}

// The stored text of the word's record.
std::string stored_text(uint16_t did, const std::string& lower) {
  const RamStore* store = slot_of(did)->ram;
  for (uint16_t s = 0; s < store->slotCount; ++s) {
    uint16_t offset = store->index[s];
    // Values from 0xFFFE up are markers in the index and not offsets into the word area.
    if (offset >= 0xFFFE) continue;
    // A record is two bytes of entry number, one byte of text length, then the text with its
    // marks; hence the + 3 and + 2.
    std::string text(reinterpret_cast<const char*>(store->words + offset + 3),
                     store->words[offset + 2]);
    std::string plain;
    // Only the letters A to Z are folded here, so the argument has to be plain lower-case ASCII
    // without marks.
    for (char c : text)
      if (c != '=') plain += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (plain == lower) return text;
  }
  return "";
}

TEST_F(Store, Sizes) {
  uint16_t did = open_new("s.dic");
  const RamStore* store = slot_of(did)->ram;
  EXPECT_EQ(store->slotCount, 1114);
  // The mask is the next power of two above the slot count, less one: 1114 slots give 2047, 2229
  // give 4095.
  EXPECT_EQ(store->hashMask, 2047);
  EXPECT_EQ(store->probeLimit, 32);
  EXPECT_EQ(store->wordBytes, 6896);
  EXPECT_EQ(store->entryLimit, 834);
  auto twenty = store_sizes(20);
  EXPECT_EQ(twenty.slotCount, 2229);
  EXPECT_EQ(twenty.hashMask, 4095);
  EXPECT_EQ(twenty.wordBytes, 13792);
  EXPECT_EQ(twenty.entryLimit, 1671);
  // The word area stays below 0xFFFE bytes, so 16-bit offsets reach all of it without meeting the
  // index's marker values.
  EXPECT_EQ(store_sizes(95).wordBytes, 65500);
}

TEST_F(Store, CapitalsAndHyphenPointsAreWrittenIntoTheStoredText) {
  uint16_t did = open_new("h.dic");
  ASSERT_EQ(add(did, "H=a=us"), 0);
  EXPECT_EQ(stored_text(did, "haus"), "H=a=us");
  ASSERT_EQ(add(did, "NaCl"), 0);
  EXPECT_EQ(stored_text(did, "nacl"), "NaCl");
}

TEST_F(Store, LowRoomWarnsThenGrows) {
  PdDbRequest request = db_request("small.dic", kPdTypeNew);
  request.ramKilobytes = 1;  // 689 bytes of words
  uint16_t did = open(request);
  // The add succeeds and only warns: with so small a store the first word already leaves it low on
  // room.
  ASSERT_EQ(add(did, word_number(0)), 0);
  EXPECT_EQ(last_edit_.status.statusClass, 4);
  EXPECT_EQ(last_edit_.status.statusCode, kPdStoreLow);
  int k = 1;
  while (slot_of(did)->freeBytes >= 100) ASSERT_EQ(add(did, word_number(k++)), 0);
  const uint16_t entries = slot_of(did)->entryCount;
  // With less than 100 bytes free the next add enlarges the store, from 1 to 11 kilobytes, and
  // still takes its word.
  ASSERT_EQ(add(did, word_number(k++)), 0);
  EXPECT_EQ(last_edit_.status.statusCode, kPdStoreGrew);
  EXPECT_EQ(slot_of(did)->ramKilobytes, 11);
  EXPECT_EQ(slot_of(did)->entryCount, entries + 1);
  // Growing must lose nothing, so each word added before and after it is looked up once.
  for (int j = 0; j < k; ++j) EXPECT_EQ(lookup(word_number(j)).size(), 1u) << j;
}

TEST_F(Store, HoldsAtMost2882Entries) {
  uint16_t did = open_new("full.dic");
  for (int k = 0; k < 2882; ++k) ASSERT_EQ(add(did, word_number(k)), 0) << k;
  EXPECT_EQ(slot_of(did)->entryCount, 2882);
  // The word over the limit is refused with 8, and the entries already stored stay as they were.
  EXPECT_EQ(add(did, word_number(2882)), 8);
  EXPECT_EQ(last_edit_.status.statusCode, kPdStoreFull);
  EXPECT_EQ(slot_of(did)->entryCount, 2882);
  EXPECT_EQ(lookup(word_number(2881)).size(), 1u);
  EXPECT_TRUE(lookup(word_number(2882)).empty());
}

TEST_F(Store, EntryNumbersAreBase255) {
  uint16_t did = open_new("n.dic");
  // 601 words are needed for an entry numbered 600 to exist.
  for (int k = 0; k <= 600; ++k) ASSERT_EQ(add(did, word_number(k)), 0);
  const RamStore* store = slot_of(did)->ram;
  bool seen = false;
  for (uint16_t s = 0; s < store->slotCount; ++s) {
    uint16_t offset = store->index[s];
    // The high digit comes first: 2 * 255 + 90 = 600.
    if (offset < 0xFFFE && store->words[offset] == 2 && store->words[offset + 1] == 90) seen = true;
  }
  EXPECT_TRUE(seen);
  // The call takes no direction: with number 0 and digits 2 and 90 it fills the number, with
  // number 600 and zero digits it fills the digits.
  int16_t number = 0;
  uint8_t high = 2, low = 90;
  alt_conv(&number, &high, &low);
  EXPECT_EQ(number, 600);
  number = 600;
  high = low = 0;
  alt_conv(&number, &high, &low);
  EXPECT_EQ(high, 2);
  EXPECT_EQ(low, 90);
  number = 7;
  // Digits run from 0 to 254, so 255 is no digit, and the number stays as it was.
  high = low = 255;
  alt_conv(&number, &high, &low);
  EXPECT_EQ(number, 7);
}

TEST_F(Store, DeleteClosesTheGap) {
  uint16_t did = open_new("d.dic");
  for (const char* w : {"alpha", "bravo", "charlie"}) ASSERT_EQ(add(did, w), 0);
  const uint16_t used = slot_of(did)->ram->usedBytes;
  ASSERT_EQ(remove(did, "alpha"), 0);
  // The record of "alpha" takes 2 + 1 + 5 = 8 bytes. The later records move down over it, so the
  // lookups below also show that their offsets were corrected.
  EXPECT_EQ(slot_of(did)->ram->usedBytes, used - 8);
  auto rest = listing(did, kPdKindStorageListing);
  ASSERT_EQ(rest.size(), 2u);
  EXPECT_EQ(lookup("charlie").size(), 1u);
  EXPECT_EQ(lookup("bravo").size(), 1u);
}

TEST_F(Store, SortedOrder) {
  uint16_t did = open_new("o.dic");
  for (const char* w : {"zebra", "\xC4hre", "Apfelbaum", "apfel"}) ASSERT_EQ(add(did, w), 0);
  auto sorted = listing(did);
  ASSERT_EQ(sorted.size(), 4u);
  // The order follows the case-folded byte values, and the listing gives the words in small
  // letters. The umlaut, 0xE4 when folded, comes after 'z'.
  EXPECT_EQ(sorted[0].word, "apfel");
  EXPECT_EQ(sorted[1].word, "apfelbaum");
  EXPECT_EQ(sorted[2].word, "zebra");
  // Setting bit 0x20 turns 0xC4 into 0xE4, so the check passes for either case of the umlaut.
  EXPECT_EQ(static_cast<unsigned char>(sorted[3].word[0]) | 0x20, 0xE4);
}

TEST(StoreCompare, FoldsCaseAndStepsOverHyphens) {
  const uint32_t* attributes = SLLngToA(16);
  auto u = [](const char* s) { return reinterpret_cast<const unsigned char*>(s); };
  EXPECT_EQ(PDcmp(u("haus"), u("Haus"), '=', attributes), 0);
  EXPECT_EQ(PDcmp(u("ha=us"), u("haus"), '=', attributes), 0);
  EXPECT_EQ(PDcmp(u("haus"), u("h=aus"), '=', attributes), 0);
  // The two characters, 0x40 and 0x60, differ only in the bit that separates capitals from small
  // letters, so they compare equal although neither is a letter.
  EXPECT_EQ(PDcmp(u("@"), u("`"), '=', attributes), 0);
  EXPECT_NE(PDcmp(u("hau"), u("haus"), '=', attributes), 0);
  EXPECT_NE(PDcmp(u("haus "), u("haus"), '=', attributes), 0);
  // This comparison steps over marks too, but keeps capitals apart.
  EXPECT_EQ(PDcapcmp(u("Bonn"), u("B=onn"), '='), 0);
  EXPECT_NE(PDcapcmp(u("Bonn"), u("bonn"), '='), 0);
  EXPECT_NE(PDcapcmp(u("Bonn"), u("Bon"), 0), 0);
}

}  // namespace
}  // namespace lingu::test
