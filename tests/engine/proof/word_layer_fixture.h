// Small English lexicons made with the data builder's parts, and a word
// request opened on one of them, for the tests of the word layer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/proof/word_context.h"
#include "engine/proof/word_request.h"
#include "tests/support/temp_dir.h"

namespace lingu::test {

using Bytes = std::vector<unsigned char>;

// The words of the test lexicon (engine text = ASCII here).
const std::vector<std::string>& test_words();

// An English main lexicon of `words` with the correction tables of
// data/corrections; `dialects` gives per word 0x80 (US), 0x40 (British) or 0
// (both).
Bytes english_lexicon(const std::vector<std::string>& words,
                      const std::vector<uint8_t>& dialects = {}, uint16_t supportedOptions = 192);

// The attribute number (entry code) of a word of the lexicon.
uint16_t entry_code(const std::vector<std::string>& words, const std::string& word);

// One pre-fill record of the verified-word cache.
Bytes prefill_record(const std::string& word, uint16_t code);
// The lexicon with a pre-fill section of `records` in front of its tables.
Bytes with_prefill(const Bytes& lexicon, const Bytes& records);

// A word request opened on a lexicon written to a temporary directory.
class WordLayer {
 public:
  explicit WordLayer(const Bytes& lexicon, uint32_t cacheBytes = 8192, int32_t options = 128,
                     uint8_t language = 16);
  ~WordLayer();
  WordLayer(const WordLayer&) = delete;
  WordLayer& operator=(const WordLayer&) = delete;

  IcRequest& request() { return request_; }
  IcContext* context() { return request_.context; }
  int32_t opened() const { return opened_; }

  // Runs an operation on a token (punctuation split by the word layer).
  int32_t run(int32_t op, const std::string& token);
  int32_t verify(const std::string& token) { return run(3, token); }
  // The suggestion list in its order.
  std::vector<std::string> suggestions();

 private:
  TempDir dir_;
  IcRequest request_{};
  int32_t opened_ = 8;
};

// Verifies `token` with no word before it: the answer is `answer` and, when
// `proposal` is not null, the first suggestion is `proposal`.
void ExpectVerified(WordLayer& layer, const char* token, int32_t answer, const char* proposal);

}  // namespace lingu::test
