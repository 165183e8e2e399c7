// The word-index decoder over databases the builder wrote: every index word
// found with exactly its entries, base forms, the requests over entry
// indexes, and damaged blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "engine/support/wildcard.h"
#include "engine/spell/word_index.h"
#include "reference/core/calls.h"
#include "reference/core/registries.h"
#include "tests/reference/core/fixture.h"
#include "tests/reference/core/woken_database_test.h"

namespace {

using namespace lingu::reference;
using lingu::test::OpenDatabase;
using lingu::test::TempDir;

// A look-up state with its own records, slots and list.
struct Lookup {
  // The records point into texts and the state into the other vectors, so none of them may be
  // resized while a look-up is using them.
  explicit Lookup(RfContext* c) : context(c) {
    records.resize(capacity);
    texts.resize(capacity * 80);
    // Each record owns an 80-byte slice of one shared buffer: record 2 writes from byte 160. The
    // slice must match the recordTextSize given in reset().
    for (size_t i = 0; i < capacity; ++i) records[i].text = &texts[i * 80];
    caseCodes.resize(capacity);
    mapWords.resize(capacity * 2);
    block.resize(c->blockSize);
    listText.resize(2000);
    listOffsets.resize(100);
  }
  // Clears the whole state, so a test that needs its own window, history or callback sets it after
  // this call and then calls the decoder directly instead of through run().
  void reset(uint16_t request) {
    s = RfState{};
    s.requestCode = request;
    s.decoderKind = context->decoderKind;
    s.records = records.data();
    s.recordTextSize = 80;
    s.slotCaseCodes = caseCodes.data();
    // The flat vector is viewed as pairs, so slot i uses mapWords[2i] and mapWords[2i + 1]; hence
    // its size of twice the capacity.
    s.slotCapitalMaps = reinterpret_cast<uint32_t(*)[2]>(mapWords.data());
    s.blockBuffer = block.data();
    s.heldBlock = -1;
    s.batchTop = -1;
    s.listText = listText.data();
    s.listSize = static_cast<uint16_t>(listText.size());
    s.listOffsets = listOffsets.data();
    s.listMax = 100;
    // The capacity belongs to the context, not to the state, so it has to be set to match the
    // buffers of this Lookup before decoding.
    context->recordCapacity = static_cast<uint16_t>(capacity);
  }
  // RFbisrch narrows the index to a starting block and a count, and RFdecode searches only that
  // range. The search takes the index of the last byte, the decoder the length, hence the size
  // less one in the first call.
  int32_t run(const std::string& word, uint16_t request = 3) {
    reset(request);
    const auto* w = reinterpret_cast<const unsigned char*>(word.c_str());
    uint16_t count = 0;
    int16_t b = RFbisrch(w, 0, static_cast<int16_t>(word.size() - 1), &count, context);
    return RFdecode(w, static_cast<int16_t>(word.size()), b, static_cast<int16_t>(count), context, &s);
  }
  // Only the first slotCount records belong to the last look-up; those beyond may hold older
  // results. The set drops repeats and order, so it compares directly with expected().
  std::set<uint32_t> entries() const {
    std::set<uint32_t> e;
    for (int i = 0; i < s.slotCount; ++i) e.insert(records[i].entryNumber);
    return e;
  }
  std::vector<std::string> list() const {
    std::vector<std::string> l;
    for (int i = 0; i < s.listWords; ++i)
      l.push_back(reinterpret_cast<const char*>(listText.data() + listOffsets[i]));
    return l;
  }
  RfContext* context;
  size_t capacity = 200;
  RfState s{};
  std::vector<RfRecord> records;
  std::vector<unsigned char> texts, block, listText;
  std::vector<uint8_t> caseCodes;
  std::vector<uint32_t> mapWords;
  std::vector<uint16_t> listOffsets;
};

class WordIndexTest : public lingu::test::WokenDatabaseTest {
 protected:
  void open(const lingu::build::ThesaurusData& source) {
    // The source is kept so that expected() is worked out from the same data the database was
    // built from.
    data = source;
    wake(data, kModeHeadwords);
  }
  // The entries the source gave each lowered word.
  std::map<std::string, std::set<uint32_t>> expected() const {
    // Spellings that differ only in case share one key, so Word7 adds its entry 12 to those of
    // word7. Index words with entry 0, such as pure forms, are left out because a look-up gives no
    // entry for them.
    std::map<std::string, std::set<uint32_t>> e;
    for (const auto& ie : data.index)
      if (ie.entry != 0) e[lingu::build::thesaurus_lower(ie.word, data.language)].insert(ie.entry);
    return e;
  }
  lingu::build::ThesaurusData data;
};

TEST_F(WordIndexTest, EveryWordFindsExactlyItsEntries) {
  open(lingu::test::small_thesaurus());
  Lookup look(context);
  for (const auto& [word, entries] : expected()) {
    ASSERT_EQ(look.run(word), 10) << word;
    EXPECT_EQ(look.entries(), entries) << word;
  }
  // Answer 10 means the word was found and 11 that it was not. This word belongs to two entries,
  // so the look-up must collect both.
  EXPECT_EQ(look.run("wagen"), 10);
  EXPECT_EQ(look.entries(), (std::set<uint32_t>{1, 4}));
  EXPECT_EQ(look.run("zügi"), 11);
  EXPECT_EQ(look.run("Zzz"), 11);
  // Longer words such as "auto" begin with this letter, but a mere beginning is not a match for
  // request 3.
  EXPECT_EQ(look.run("a"), 11);
}

TEST_F(WordIndexTest, ManyBlocksAndBaseForms) {
  lingu::build::ThesaurusData source = lingu::test::thesaurus_with_toc(5000);
  // The base form added below depends on this flag for its data to be written.
  source.baseData = true;
  lingu::build::ThesaurusIndexEntry form;
  // The form gets a base but no entry number, so it can answer only through its base slot.
  form.word = "words7";
  form.hasBase = true;
  form.base = "word7";
  form.baseCode = 1;
  form.pos = 1;
  source.index.push_back(form);
  lingu::build::ThesaurusIndexEntry capital;
  // Lowered, this equals the existing word7, so one look-up has to return both spellings' entries.
  capital.word = "Word7";
  capital.entry = 12;
  source.index.push_back(capital);
  open(source);
  // With a single block, choosing the right block would not be tested at all.
  ASSERT_GE(context->blockCount, 2);
  Lookup look(context);
  for (const auto& [word, entries] : expected()) {
    ASSERT_EQ(look.run(word), 10) << word;
    ASSERT_EQ(look.entries(), entries) << word;
  }
  // A form answers its base form and no entry of its own.
  EXPECT_EQ(look.run("words7"), 10);
  // The answer is 10 although no slot is filled, so a caller must check slotCount before reading a
  // record.
  EXPECT_EQ(look.s.slotCount, 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(look.s.baseSlots[0]), "word7");
  EXPECT_EQ(look.s.basePos[0].count, 1);
  EXPECT_EQ(look.s.basePos[0].codes[0], 1);
  // The capitalised spelling keeps its case code.
  ASSERT_EQ(look.run("word7"), 10);
  bool capitalFound = false;
  // caseCodes runs parallel to records: the code at index i belongs to the record at index i.
  for (int i = 0; i < look.s.slotCount; ++i)
    if (look.records[i].entryNumber == 12) capitalFound = look.caseCodes[i] == 1;
  EXPECT_TRUE(capitalFound);
}

TEST_F(WordIndexTest, RequestsOverEntryIndexes) {
  open(lingu::test::small_thesaurus());
  Lookup look(context);
  // Request 18: a word, or the beginning of a multi-word entry.
  look.reset(18);
  look.run("atomspaltung", 18);
  // For this request the result is read from the wordFound flag, not from the return value.
  EXPECT_EQ(look.s.wordFound, 1);
  // Request 13: the first entry at or after the word.
  ASSERT_EQ(look.run("bud", 13), 0);
  ASSERT_EQ(look.list().size(), 1u);
  EXPECT_EQ(look.list()[0], "Bude");
  // Request 15: a window of the list.
  look.reset(15);
  // The window is set by hand and RFdecode is called directly, since run() would reset both bounds
  // to 0.
  look.s.listFrom = 0;
  look.s.listUntil = 3;
  const unsigned char a[] = "a";
  // Starting at block 0 with blockCount - 1 further blocks covers the whole index.
  EXPECT_EQ(RFdecode(a, 1, 0, static_cast<int16_t>(context->blockCount - 1), context, &look.s), 0);
  EXPECT_EQ(look.list().size(), 3u);
}

TEST_F(WordIndexTest, WildcardPagesContinueAfterTheStoredMatches) {
  open(lingu::test::small_thesaurus());
  Lookup look(context);
  std::vector<std::string> all, page;
  // Lists one page from the given block. Only the list is emptied between pages; the batch history
  // in the state must survive, because it says where the next page starts.
  auto list_page = [&](int16_t block) {
    look.s.listWords = 0;
    look.s.listUsed = 0;
    // SLWildPro takes a writable buffer, so each page starts from a fresh copy of the pattern.
    unsigned char pattern[] = "k*";
    SLWildPro(pattern, &look.s.wildMinLength, &look.s.wildMaxLength, 64, 1);
    int32_t answer = RFdecode(pattern, 2, block,
                              static_cast<int16_t>(context->blockCount - 1 - block), context, &look.s);
    page = look.list();
    return answer;
  };
  look.reset(5);
  look.s.batchTop = 0;  // a history with its first point: block 0, nothing passed
  look.s.batchBlocks[0] = 0;
  look.s.batchPositions[0] = 0;
  // Four words match, so a limit of two forces a second page.
  look.s.listMax = 2;
  ASSERT_EQ(list_page(0), 10);
  ASSERT_EQ(page.size(), 2u);
  all = page;
  EXPECT_EQ(look.s.batchTop, 1);
  // The new point records two matches already passed. The next page may begin in the same block,
  // and without this count it would list Karre and Kernspaltung again.
  EXPECT_EQ(look.s.batchPositions[1], 2);
  ASSERT_EQ(list_page(static_cast<int16_t>(look.s.batchBlocks[look.s.batchTop])), 10);
  all.insert(all.end(), page.begin(), page.end());
  // Karre, Kernspaltung, Kraftfahrzeug, Kutsche in order, none twice.
  EXPECT_EQ(all, (std::vector<std::string>{"Karre", "Kernspaltung", "Kraftfahrzeug", "Kutsche"}));
}

TEST_F(WordIndexTest, PagedWildcardListForwardAndBack) {
  open(lingu::test::thesaurus_with_toc(3000));
  Lookup look(context);
  look.reset(5);
  look.s.listMax = 50;
  look.s.batchTop = 0;
  unsigned char pattern[] = "word1*";
  SLWildPro(pattern, &look.s.wildMinLength, &look.s.wildMaxLength, 64, 1);
  const int16_t length = 6;
  std::vector<std::vector<std::string>> pages;
  // In this test 470 opens the list, 430 asks for the next page and 420 for the one before. RFwild
  // begins each page with an emptied list, so nothing is cleared between calls.
  look.s.wildContinuation = 470;
  ASSERT_EQ(RFwild(pattern, length, context, &look.s), 10);
  pages.push_back(look.list());
  look.s.wildContinuation = 430;
  while (RFwild(pattern, length, context, &look.s) == 10) pages.push_back(look.list());
  // Comparing the distinct words with the running total shows that no word appears on two pages.
  std::set<std::string> seen;
  size_t total = 0;
  for (const auto& page : pages) {
    EXPECT_LE(page.size(), 50u);
    for (const std::string& w : page) {
      EXPECT_EQ(w.rfind("word1", 0), 0u) << w;
      seen.insert(w);
      ++total;
    }
  }
  // The groups add up to 1 + 10 + 100 + 1000 = 1111, which at 50 words a page takes at least 23
  // pages.
  EXPECT_EQ(total, 1111u);  // word1, word10 to word19, word100 to word199, word1000 to word1999
  EXPECT_EQ(seen.size(), total);
  // Back one page: the page before the last one again.
  look.s.wildContinuation = 420;
  const int32_t back = RFwild(pattern, length, context, &look.s);
  EXPECT_EQ(back, 10);
  // The loop ended on a call that gave no page, so the position is still the last page and one
  // step back is the second to last.
  EXPECT_EQ(look.list(), pages[pages.size() - 2]);
  // A continuation value that is no command decodes nothing.
  look.s.wildContinuation = 480;
  EXPECT_EQ(RFwild(pattern, length, context, &look.s), 10);
  // The list is unchanged from the step back, although the answer is again 10.
  EXPECT_EQ(look.list(), pages[pages.size() - 2]);
  unsigned char tooLong[80];
  std::memset(tooLong, 'a', sizeof tooLong);
  look.s.wildContinuation = 0;
  // The array has no terminator, so the length argument alone bounds the pattern. A pattern of 70
  // characters is refused with 8.
  EXPECT_EQ(RFwild(tooLong, 70, context, &look.s), 8);
}

TEST_F(WordIndexTest, Anagrams) {
  open(lingu::test::small_thesaurus());
  Lookup look(context);
  look.reset(6);
  const unsigned char word[] = "rakre";
  // The letters a, e, k, r, r are those of Karre, with both r's counted. Case is ignored in the
  // match, but the list keeps the entry's capital.
  ASSERT_EQ(RFanagrm(word, 5, &look.s, context), 10);
  EXPECT_EQ(look.list(), (std::vector<std::string>{"Karre"}));
}

TEST_F(WordIndexTest, DamagedBlockAnswersAFailure) {
  open(lingu::test::small_thesaurus());
  Lookup look(context);
  // Blocks held in memory that fall short of the block asked for.
  const uint32_t size = context->blockDataSize;
  // Ten bytes cannot hold the block asked for, so the decoder must notice this before it reads
  // from memory.
  context->blockDataSize = 10;
  EXPECT_EQ(look.run("auto"), 8);
  EXPECT_EQ(look.s.readFailed, 1);
  // The true size is needed again at once: the copy below is made with it.
  context->blockDataSize = size;
  // Garbage codes decode to garbage entries, never past the block.
  std::vector<unsigned char> copy(context->blockData, context->blockData + context->blockDataSize);
  // The pattern is fixed, so each run decodes the same garbage: 11, 48, 85 and so on. As 37 is
  // odd, 256 bytes in a row take every value once.
  for (size_t i = 0; i < copy.size(); ++i) copy[i] = static_cast<unsigned char>(i * 37 + 11);
  const unsigned char* held = context->blockData;
  context->blockData = copy.data();
  // The answer is not checked, since garbage may decode to anything; what matters is that the call
  // returns.
  look.run("auto");
  // Blocks read from the file: a file that cannot be read is a failure too.
  context->blockData = nullptr;
  int32_t file = context->indexFile;
  context->indexFile = -1;
  EXPECT_EQ(look.run("auto"), 8);
  context->indexFile = file;
  // With the handle restored the same word is found, so the earlier failure left nothing behind in
  // the context.
  EXPECT_EQ(look.run("auto"), 10);
  // The context gets its own memory back before TearDown puts the database to sleep.
  context->blockData = held;
}

TEST_F(WordIndexTest, ProgressCallbackCancels) {
  open(lingu::test::thesaurus_with_toc(3000));
  Lookup look(context);
  look.reset(15);
  // Cancels once the first progress value reaches 1, so the request has already begun when it
  // stops.
  look.s.progress = [](uint32_t done, uint32_t) -> uint32_t { return done >= 1 ? 1 : 0; };
  look.s.listFrom = 0;
  look.s.listUntil = 30000;
  look.listOffsets.resize(100);
  const unsigned char a[] = "a";
  // A cancel gives the same 11 as a word not found; only the cancelled flag tells them apart.
  EXPECT_EQ(RFdecode(a, 1, 0, static_cast<int16_t>(context->blockCount - 1), context, &look.s), 11);
  EXPECT_EQ(look.s.cancelled, 1);
}

TEST(WordIndexHelpers, NumberToBlock) {
  // Each value is the count of words before its block, while word numbers start at 1. Number 31 is
  // therefore the first word of block 3, and 30 is the last of block 2, at position 30 - 20 - 1 =
  // 9.
  uint32_t first[] = {0, 10, 20, 30, 40, 50};
  RfContext c{};
  c.blockFirstNumbers = first;
  c.blockCount = 6;
  uint16_t block = 0, position = 0;
  EXPECT_EQ(RFnbis(31, &block, &position, &c), 0);
  EXPECT_EQ(block, 3);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(RFnbis(30, &block, &position, &c), 0);
  EXPECT_EQ(block, 2);
  EXPECT_EQ(position, 9);
  EXPECT_EQ(RFnbis(0, &block, &position, &c), 8);
  // Number 0 names no word, so both results are set to 65535, which no caller can mistake for
  // block 0, position 0.
  EXPECT_EQ(block, 65535);
  EXPECT_EQ(position, 65535);
}

TEST(WordIndexHelpers, BaseSlotsAndBatches) {
  RfState s{};
  const char* bases[] = {"a", "b", "c", "d", "e"};
  // Five bases are offered, and the fifth must not overwrite "d" in slot 3.
  for (const char* b : bases) {
    std::strcpy(reinterpret_cast<char*>(s.baseText), b);
    s.currentPos = 3;
    re_addBase(&s, 65);
  }
  EXPECT_STREQ(reinterpret_cast<const char*>(s.baseSlots[3]), "d");
  EXPECT_EQ(s.basePos[0].count, 1);
  EXPECT_EQ(s.basePos[0].codes[0], 1);
  // The set holds one bit for each part of speech: currentPos 3 gives 1 << 3 = 8, and repeating it
  // adds nothing.
  EXPECT_EQ(s.basePosSets[0], 8u);
  s.batchTop = -1;
  // The history holds ten points. Twelve are stored, so 0 and 1 drop out and the rest move down: 2
  // ends at index 0 and 11 at index 9.
  for (uint16_t i = 0; i < 12; ++i) re_storeBatch(&s, i, i);
  EXPECT_EQ(s.batchTop, 9);
  EXPECT_EQ(s.batchBlocks[0], 2);
  EXPECT_EQ(s.batchBlocks[9], 11);
  // One bit for each number, lowest bit first: bit 0 excludes number 0, which answers 0, while 1
  // is kept. Two bytes cover 0 to 15, so 100 would need byte 12 and counts as not excluded.
  uint8_t map[2] = {0x01, 0x00};
  s.excludeOn = 1;
  s.excludeMap = map;
  s.excludeMapSize = 2;
  EXPECT_EQ(RFtoclix(&s, 0), 0);
  EXPECT_EQ(RFtoclix(&s, 1), 1);
  EXPECT_EQ(RFtoclix(&s, 100), 1);  // beyond the map
}

}  // namespace
