// ICpd over a small stand-in for the word layer's records.
#include "engine/userdict/command_facade.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/userdict/spell_context.h"
#include "tests/engine/userdict/userdict_fixture.h"

// The word layer's request block, as far as ICpd sees it.
struct IcRequest {
  // The request owns the storage and the layer only points into it, so a test reads results
  // straight from these fields after a call.
  SfState state{};
  PdWordRequest words{};
  unsigned char word[65] = {};
  PdWordEntry entries[20] = {};
  PdWordEntry* batch[20] = {};
  PdAltRequest alt{};
  unsigned char altBuffer[65] = {};
  uint8_t splitPunctuation = 0;
  int16_t first = 0;
  int16_t last = 0;
  unsigned char sugBuf[240] = {};
  uint16_t sugIndex[20] = {};
  int16_t sugCount = 0;
  int16_t sugBytes = 0;

  IcRequest() {
    words.word = word;
    // Each batch slot points at an entry of this same object, as do words.word and alt.buffer. A
    // copied IcRequest would still point into the one it was copied from, so the fixture keeps one
    // and passes its address.
    for (int k = 0; k < 20; ++k) batch[k] = &entries[k];
    words.batch = batch;
    words.capacity = 20;
    alt.buffer = altBuffer;
  }
};

// Fills the layer with addresses of the request's own fields, so what is written through the layer
// shows up in the request. splitPunctuation is the exception: its value is copied as it stands at
// the time of the call.
int32_t ICpdWordLayer(IcRequest* request, IcPdWordLayer* layer) {
  layer->spellState = &request->state;
  layer->wordRequest = &request->words;
  layer->altRequest = &request->alt;
  layer->splitPunctuation = request->splitPunctuation;
  layer->wordFirst = &request->first;
  layer->wordLast = &request->last;
  layer->suggestionBuffer = request->sugBuf;
  layer->suggestionIndex = request->sugIndex;
  layer->suggestionCount = &request->sugCount;
  layer->suggestionBytes = &request->sugBytes;
  return 0;
}

namespace lingu::test {
namespace {

// Each test runs under its own registered application and in its own temporary directory. The
// application number is taken in SetUp, goes into every block that command_block builds, and is
// given back in TearDown.
class Facade : public ::testing::Test {
 protected:
  void SetUp() override {
    IcPdRequest command{};
    command.command = kIcPdRegister;
    ASSERT_EQ(ICpd(nullptr, &command), 0);
    app_ = command.application;
  }
  void TearDown() override {
    // A nonzero did_ means the test left its dictionary open. The plain close answers kPdChanged
    // while entries are unsaved, so the dropping close is used, and it has to come before the
    // application is removed.
    if (did_ != 0) run(kIcPdCloseDrop);
    IcPdRequest command{};
    command.command = kIcPdRemove;
    command.application = app_;
    EXPECT_EQ(ICpd(nullptr, &command), 0);
  }

  // Builds a fresh block for each command, so no output of an earlier command leaks into the next.
  // Input and output name the same file in the same directory, so a save writes the user.dic that
  // a later open reads.
  IcPdRequest command_block(uint8_t command) {
    IcPdRequest block{};
    block.command = command;
    block.application = app_;
    block.did = did_;
    std::strcpy(block.name, "user.dic");
    std::strcpy(block.dir, dir_.path().c_str());
    std::strcpy(block.outName, "user.dic");
    std::strcpy(block.outDir, dir_.path().c_str());
    std::strcpy(block.tempDir, dir_.path().c_str());
    block.type = kPdTypeNew;
    block.saveForm = kPdSaveText;
    block.language = kEnglish;
    block.hyphenChar = '=';
    return block;
  }
  // Keeps the block in last_ so a test can read its status afterwards. did_ changes only on an
  // answer of 0: a refused close leaves it set, and TearDown can still close the dictionary.
  int32_t run(uint8_t command) {
    last_ = command_block(command);
    int32_t answer = ICpd(&layer_, &last_);
    if (command == kIcPdOpen && answer == 0) did_ = last_.did;
    if ((command == kIcPdClose || command == kIcPdCloseDrop) && answer == 0) did_ = 0;
    return answer;
  }
  // The block receives a pointer to the replacement's characters, not a copy, so last_.replacement
  // is good only while the caller's string lives. Tests read just the status and the word from
  // last_ after the call.
  int32_t add(const std::string& word, bool negative = false, const std::string& replacement = "") {
    last_ = command_block(kIcPdAdd);
    std::strcpy(reinterpret_cast<char*>(last_.word), word.c_str());
    last_.negative = negative ? 1 : 0;
    last_.replacement = reinterpret_cast<const unsigned char*>(replacement.data());
    last_.replacementLength = static_cast<uint16_t>(replacement.size());
    return ICpd(&layer_, &last_);
  }

  // Every entry of the dictionary through commands 4, 6 and 7.
  std::vector<IcPdResult> list() {
    std::vector<IcPdResult> out;
    IcPdRequest begin = command_block(kIcPdListSorted);
    begin.capacity = 20;
    EXPECT_EQ(ICpd(&layer_, &begin), 0);
    std::vector<IcPdResult> records(20);
    std::vector<IcPdResult*> pointers;
    for (auto& r : records) pointers.push_back(&r);
    // A batch below 20 ends the listing, so a dictionary of exactly 20 entries takes a second,
    // empty batch. The 20 has to match the capacity given at the start and the number of records.
    for (;;) {
      IcPdRequest next = command_block(kIcPdNextBatch);
      next.results = pointers.data();
      EXPECT_EQ(ICpd(&layer_, &next), 0);
      // The records are reused for each batch, so their contents are copied out before the next
      // call.
      for (int k = 0; k < next.resultCount; ++k) out.push_back(records[k]);
      if (next.resultCount < 20) break;
    }
    IcPdRequest end = command_block(kIcPdEndSorted);
    EXPECT_EQ(ICpd(&layer_, &end), 0);
    return out;
  }

  TempDir dir_;
  IcRequest layer_;
  IcPdRequest last_{};
  uint16_t app_ = 0;
  uint16_t did_ = 0;
};

TEST_F(Facade, DuplicatesByCapitalisation) {
  ASSERT_EQ(run(kIcPdOpen), 0);
  EXPECT_NE(did_, 0);
  ASSERT_EQ(add("Paris"), 0);
  EXPECT_EQ(add("Paris"), 8);
  EXPECT_EQ(last_.status.statusCode, kPdDuplicate);
  EXPECT_EQ(add("PARIS"), 0);
  ASSERT_EQ(add("McDonald"), 0);
  EXPECT_EQ(add("McDonald"), 8);
  EXPECT_EQ(add("MacDonald"), 0);
  EXPECT_EQ(add("mCdonald"), 0);  // mixed, another capital map
  // The acceptance test's narrowing of the shared request does not hide the word.
  layer_.words.selection = 1;
  layer_.words.languageMask = 0;
  EXPECT_EQ(add("Paris"), 8);
  EXPECT_EQ(last_.status.statusCode, kPdDuplicate);
}

TEST_F(Facade, HyphenPointsAndListing) {
  ASSERT_EQ(run(kIcPdOpen), 0);
  ASSERT_EQ(add("hy=phen"), 0);
  // The add writes the word back into the block without its marks.
  EXPECT_STREQ(reinterpret_cast<char*>(last_.word), "hyphen");
  const std::string longText(2048, 'r');
  ASSERT_EQ(add("teh", true, longText), 0);
  EXPECT_EQ(layer_.state.negativesPresent, 1);
  // A stale count is planted here to show that the listing commands reset it to 0.
  layer_.sugCount = 5;
  auto listed = list();
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(layer_.sugCount, 0);
  EXPECT_STREQ(reinterpret_cast<char*>(listed[0].word), "hyphen");
  // The mask counts letters from its top bit: a point after the second letter, as in hy=phen, is
  // 0x80000000 shifted right by one, 0x40000000.
  EXPECT_EQ(listed[0].hyphenMask.bits[0], 0x40000000u);
  EXPECT_EQ(listed[0].replacement[0], 0);
  EXPECT_STREQ(reinterpret_cast<char*>(listed[1].word), "teh");
  EXPECT_EQ(listed[1].negative, 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(listed[1].replacement)), longText);
  EXPECT_EQ(layer_.altBuffer[0], 0);  // the word layer's small buffer was not used
  EXPECT_EQ(layer_.alt.buffer, layer_.altBuffer);

  IcPdRequest remove = command_block(kIcPdDelete);
  std::strcpy(reinterpret_cast<char*>(remove.word), "teh");
  EXPECT_EQ(ICpd(&layer_, &remove), 0);
  EXPECT_EQ(layer_.state.negativesPresent, 0);
}

TEST_F(Facade, WordLimits) {
  ASSERT_EQ(run(kIcPdOpen), 0);
  std::string marked;
  // This makes 64 letters and 64 marks, 128 characters in all. It is accepted because the marks do
  // not count towards the limit, while 65 plain letters are refused.
  for (int k = 0; k < 64; ++k) marked += "a=";
  EXPECT_EQ(add(marked), 0);
  EXPECT_EQ(add(std::string(65, 'b')), 8);
  EXPECT_EQ(last_.status.statusCode, kPdBadWord);
  EXPECT_EQ(add("w", true, std::string(2049, 'r')), 8);
  EXPECT_EQ(last_.status.statusCode, kPdBadWord);
}

TEST_F(Facade, DictionaryCommands) {
  IcPdRequest open = command_block(kIcPdOpen);
  open.hyphenChar = 0;
  ASSERT_EQ(ICpd(&layer_, &open), 0);
  EXPECT_EQ(open.hyphenChar, '=');
  did_ = open.did;
  ASSERT_EQ(add("word"), 0);
  EXPECT_EQ(run(kIcPdClose), 8);
  EXPECT_EQ(last_.status.statusCode, kPdChanged);
  ASSERT_EQ(run(kIcPdSaveSorted), 0);
  EXPECT_NE(dir_.read("user.dic").find("#word#0\r\n"), std::string::npos);
  // This block bypasses run(), so did_ has to be cleared by hand below, or TearDown would close
  // the same dictionary again.
  IcPdRequest drop = command_block(kIcPdCloseDrop);
  ASSERT_EQ(ICpd(nullptr, &drop), 0);
  EXPECT_EQ(drop.did, did_);  // 14 leaves the number
  did_ = 0;

  open = command_block(kIcPdOpen);
  open.type = kPdTypeDetect;
  ASSERT_EQ(ICpd(&layer_, &open), 0);
  // The type found by detection is written back into the block; the file is text because it was
  // saved with kPdSaveText.
  EXPECT_EQ(open.type, kPdTypeText);
  did_ = open.did;
  IcPdRequest close = command_block(kIcPdClose);
  ASSERT_EQ(ICpd(nullptr, &close), 0);
  EXPECT_EQ(close.did, 0);  // 13 clears it
  did_ = 0;
}

TEST_F(Facade, CommandsThatDoNothing) {
  for (uint8_t command : {0, 3, 9, 17, 255}) {
    IcPdRequest block = command_block(command);
    block.hyphenChar = 0;
    EXPECT_EQ(ICpd(&layer_, &block), 0);
    // The hyphen character is filled in even for a command number that does nothing else.
    EXPECT_EQ(block.hyphenChar, '=');
    EXPECT_EQ(block.status.statusCode, 0);
  }
  // Commands that need the word layer fail without it.
  IcPdRequest add = command_block(kIcPdAdd);
  EXPECT_EQ(ICpd(nullptr, &add), 8);
  EXPECT_EQ(ICpd(nullptr, nullptr), 8);
}

}  // namespace
}  // namespace lingu::test
