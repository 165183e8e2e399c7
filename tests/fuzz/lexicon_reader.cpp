// The main-lexicon reader over arbitrary files: the loader either refuses the
// file or loads it, and every lookup, wildcard and anagram search over what
// it loaded answers without reading outside its buffers or hanging. Seeds are
// small well-formed lexicons with and without skip directories.
//
// Input: the whole lexicon file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/proof/lexicon_file.h"
#include "engine/support/charset.h"
#include "engine/spell/index_search.h"
#include "engine/spell/lexicon_decoder.h"
#include "engine/spell/word_search.h"
#include "tests/engine/spell/lexicon_fixture.h"
#include "tests/fuzz/input_directory.h"

namespace {

using namespace lingu::LINGU_INSTANCE_NS;
using lingu::test::SpellRecords;

// Writes each input out as a lexicon, opens it, and runs word look-ups, a wildcard search and an
// anagram search over whatever loaded. The parity of the input's size chooses between blocks held
// in memory and blocks brought in through a buffer. Where the lexicon has block anchors, each word
// is decoded with and without them, and the two results must agree. A refused file must come with
// a failure code and no open handle. A broken expectation aborts, which is how the fuzzer learns
// of it.
void lookups(const LexiconFile& file, bool fromMemory) {
  static const char* const kWords[] = {"a", "able", "interview", "zebra", "ab", "mcdonald", "zzzz"};
  SpellRecords r;
  lexicon_fill_context(&file, &r.context);
  lexicon_prepare_state(&file, &r.state);
  // Without blockData the decoder has no blocks in memory, which leaves the block buffer set up
  // below.
  if (!fromMemory) r.context.blockData = nullptr;
  std::vector<unsigned char> block(r.context.blockSize);
  r.state.blockBuffer = block.data();
  // Asked often enough for the blocks' resume points to be noted, and each
  // answer the same as a walk without anchor facts gives.
  const SfBlockAnchors* anchors = r.context.blockAnchors;
  for (int round = 0; round < 20; ++round) {
    for (const char* w : kWords) {
      const auto* word = reinterpret_cast<const unsigned char*>(w);
      int16_t length = static_cast<int16_t>(std::char_traits<char>::length(w));
      int32_t answers[2];
      int16_t slots[2];
      for (int with = 0; with < 2; ++with) {
        // A file without anchors gets only the plain walk. answers[0] and slots[0] then stay
        // unset, so the comparison after the loop has to test anchors as well.
        if (with == 0 && anchors == nullptr) continue;
        r.context.blockAnchors = with == 0 ? anchors : nullptr;
        // The same state serves every decode, so the request and the slot count are reset, or the
        // slots of the previous word would be counted again.
        r.state.requestCode = 3;
        r.state.slotCount = 0;
        uint16_t further = 0;
        // The search gives the starting place as its result and the extent through further; both
        // go unchanged into the decode.
        int16_t first = SFbisrch(word, 0, static_cast<int16_t>(length - 1), &further, &r.context);
        answers[with] = SFdecode(word, length, first, static_cast<int16_t>(further), &r.context, &r.state);
        slots[with] = r.state.slotCount;
        // 10 and 11 are the only answers accepted for this request, even over a damaged file.
        if (answers[with] != 10 && answers[with] != 11) std::abort();
        if (r.state.slotCount < 0 || r.state.slotCount > kSfSlots) std::abort();
      }
      // The second pass left the anchors null; the next word and the searches after the loops need
      // them back.
      r.context.blockAnchors = anchors;
      if (anchors != nullptr && (answers[0] != answers[1] || slots[0] != slots[1])) std::abort();
    }
  }
  const unsigned char pattern[] = "a*e";
  SFwild(pattern, 3, &r.context, &r.state);
  // The state still carries request 3 from the look-ups, so it is switched before the anagram
  // search.
  r.state.requestCode = 6;
  r.state.anagramMinLength = 2;
  SFanagrm(reinterpret_cast<const unsigned char*>("retain"), 6, &r.state, &r.context);
  if (r.state.listWords < 0 || r.state.listWords > r.state.listMax) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const lingu::fuzz::InputDirectory& input = lingu::fuzz::input_directory("lexicon", "lexicon.dat");
  const char* dir = input.path;
  FILE* out = std::fopen(input.file, "wb");
  if (out == nullptr) return 0;
  if (size > 0) std::fwrite(data, 1, size, out);
  std::fclose(out);
  // An even size, zero included, holds the blocks in memory.
  const bool hold = size % 2 == 0;
  LexiconFile file{};
  uint32_t failure = 0;
  uint8_t language = 0;
  if (lexicon_open(dir, "lexicon.dat", &language, &file, &failure, hold) == 0) {
    lookups(file, hold);
  } else if (failure == 0 || file.handle != -1) {
    std::abort();
  }
  // This also runs after a refused open, when the handle is -1.
  lexicon_close(&file);
  return 0;
}

extern "C" void LinguFuzzSeeds(std::vector<std::string>* seeds) {
  using namespace lingu::test;
  std::vector<FixtureWord> words;
  // Several words answer the harness's own queries: "retina" is an anagram of the "retain" it
  // searches for, "able" fits a*e, and "McDonald" is asked for in small letters.
  for (const char* w : {"a", "able", "Abel", "ace", "interview", "intern", "NASA", "McDonald",
                        "zebra", "zebras", "reading", "trained", "retina"}) {
    FixtureWord f;
    f.spelling = w;
    words.push_back(f);
  }
  // Two versions, each with and without pair codes, give four seeds.
  for (int16_t version : {6, 7}) {
    for (bool pairs : {true, false}) {
      LexiconImage settings;
      settings.version = version;
      settings.pairCodes = pairs;
      settings.blockSize = 64;
      settings.codeWidth = 9;
      auto rec = record(0);
      settings.attributeRecords.assign(rec.begin(), rec.end());
      settings.clitics.assign(8, 0);
      seeds->push_back(lexicon_file(make_lexicon(words, settings)));
    }
  }
}
