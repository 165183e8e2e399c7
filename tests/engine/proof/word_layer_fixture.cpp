/*
 * Builds small English lexicon images in memory and runs the word layer on them. The builder
 * functions turn word lists into file bytes, optionally with pre-fill records inserted, and
 * WordLayer writes such bytes to its temporary directory and opens one request on them. That
 * request lives as long as the object, so state left by one token, such as the previous word, is
 * there for the next.
 */
#include "tests/engine/proof/word_layer_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "engine/support/byte_order.h"
#include "engine/support/charset.h"
#include "engine/support/hash.h"
#include "tools/lingu-build/correction_sources.h"
#include "tools/lingu-build/correction_tables.h"
#include "tools/lingu-build/lexicon_entries.h"
#include "tools/lingu-build/lexicon_file.h"

namespace lingu::test {

const std::vector<std::string>& test_words() {
  static const std::vector<std::string> words = {
      "a",       "an",     "apple",   "color",    "colour",  "errors",  "etc.",   "hello",
      "known",   "McDonald", "Paris", "sentence", "thank",  "the",     "this",    "'tis",
      "USA",     "well",   "world",   "you",      "you're",  "dogs",    "tie",    "ties"};
  return words;
}

// A word past the end of `dialects` gets 0, so an empty list puts every word in both dialects.
// Unreadable correction sources end in an exception, not in a lexicon without corrections.
Bytes english_lexicon(const std::vector<std::string>& words, const std::vector<uint8_t>& dialects,
                      uint16_t supportedOptions) {
  const uint32_t* attributes = SLLngToA(16);
  std::vector<build::LexiconEntry> entries;
  std::vector<std::string> stored;
  for (size_t i = 0; i < words.size(); ++i) {
    entries.push_back(build::make_entry(words[i], attributes));
    entries.back().dialects = i < dialects.size() ? dialects[i] : 0;
    stored.push_back(entries.back().letters);
  }
  std::vector<build::AttributeRecord> records;
  build::finish_entries(entries, records, 16);
  build::CorrectionSources sources;
  std::string error;
  if (!build::read_correction_sources(LINGU_SOURCE_DIR "/data/corrections", 16, "us", sources, error))
    throw std::runtime_error(error);
  std::sort(stored.begin(), stored.end());
  const build::CorrectionSections sections = build::make_correction_sections(sources, stored);
  build::LexiconOptions options;
  options.language = 16;
  options.supportedOptions = supportedOptions;
  options.corrections = &sections;
  options.mark.assign(1, 'C');
  return build::build_lexicon(entries, records, options).bytes;
}

// Repeats the entry building of english_lexicon, so the number fits a lexicon only when `words` is
// the same list. A word not in the list throws.
uint16_t entry_code(const std::vector<std::string>& words, const std::string& word) {
  const uint32_t* attributes = SLLngToA(16);
  std::vector<build::LexiconEntry> entries;
  for (const std::string& w : words) {
    entries.push_back(build::make_entry(w, attributes));
    entries.back().dialects = 0;
  }
  std::vector<build::AttributeRecord> records;
  build::finish_entries(entries, records, 16);
  for (const build::LexiconEntry& e : entries)
    if (e.spelling == word) return e.attributeNumber;
  std::string message = "no such word: ";
  message += word;
  throw std::runtime_error(message);
}

Bytes prefill_record(const std::string& word, uint16_t code) {
  uint16_t h = 0, x = 0;
  SLfun(reinterpret_cast<const unsigned char*>(word.data()), 0,
        static_cast<int16_t>(word.size() - 1), &h, &x);
  // Packs 46 bits, high to low: 11 of code, 15 of `x`, a zero bit, 4 of length modulo 16, 15 of
  // hash. "hello" stores length 5, a word of 16 letters stores 0. A code above 2047 loses its high
  // bits: 3000 would become 952.
  const uint64_t bits = (uint64_t{code & 0x7FFu} << 35) | (uint64_t{x & 0x7FFFu} << 20) |
                        (uint64_t{word.size() % 16} << 15) | (h & 0x7FFFu);
  Bytes out(6);
  // Highest byte first: k = 0 takes bits 40 to 47.
  for (int k = 0; k < 6; ++k) out[k] = static_cast<unsigned char>(bits >> (8 * (5 - k)));
  return out;
}

Bytes with_prefill(const Bytes& lexicon, const Bytes& records) {
  Bytes file = lexicon;
  const uint32_t dataStart =
      (uint32_t{read_be16(file.data() + 394)} + read_be16(file.data() + 502)) * read_be16(file.data() + 392);
  file.insert(file.begin() + dataStart, records.begin(), records.end());
  // The field holds bytes, not records: two records write 12.
  write_be32(file.data() + 526, static_cast<uint32_t>(records.size()));
  return file;
}

// A failed open does not throw; the answer is kept for opened(), 0 being success.
WordLayer::WordLayer(const Bytes& lexicon, uint32_t cacheBytes, int32_t options, uint8_t language) {
  dir_.write("01-spell.dat", std::string(lexicon.begin(), lexicon.end()));
  std::strcpy(request_.lexDir, dir_.path().c_str());
  std::strcpy(request_.lexName, "01-spell.dat");
  request_.language = language;
  request_.optAsked = options;
  request_.dialectAsked = 128;
  request_.cacheBytes = cacheBytes;
  request_.op = 1;
  opened_ = ICspl(reinterpret_cast<const unsigned char*>(""), &request_);
}

// The body runs before `dir_` is destroyed, so the lexicon file still exists during the close.
WordLayer::~WordLayer() {
  request_.op = 2;
  ICspl(reinterpret_cast<const unsigned char*>(""), &request_);
}

int32_t WordLayer::run(int32_t op, const std::string& token) {
  request_.op = op;
  request_.splitPunct = 1;
  request_.wordResult = 0;
  // A failed open leaves the context null; ICspl is still called, so that tests can see its
  // refusal.
  if (request_.context != nullptr) request_.context->lastMode = op == 3 ? 11 : 6;
  return ICspl(reinterpret_cast<const unsigned char*>(token.c_str()), &request_);
}

std::vector<std::string> WordLayer::suggestions() {
  std::vector<std::string> out;
  if (request_.context == nullptr) return out;
  for (int k = 0; k < request_.context->sfState->listWords; ++k) {
    // Null entries are skipped, so positions in the result can differ from `k`.
    const unsigned char* text = lingu::instance_proof::suggestion_at(&request_, k);
    if (text != nullptr) out.emplace_back(reinterpret_cast<const char*>(text));
  }
  return out;
}

void ExpectVerified(WordLayer& layer, const char* token, int32_t answer, const char* proposal) {
  // Otherwise a token equal to the one before could be marked as repeated.
  layer.request().prevWord[0] = 0;
  EXPECT_EQ(layer.verify(token), answer) << token;
  if (proposal == nullptr) return;
  const std::vector<std::string> s = layer.suggestions();
  // A failure here leaves only this function; the calling test goes on.
  ASSERT_FALSE(s.empty()) << token;
  EXPECT_EQ(s[0], proposal) << token;
}

}  // namespace lingu::test
