// Wildcard matching throughput: a prepared pattern against a list of
// candidate words, as the lexicon and dictionary decoders hand them over.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/support/wildcard.h"

namespace {

// Words of 3 to 16 letters over a small alphabet, so that the anchoring
// literals occur often and the matcher has work to do.
std::vector<std::string> make_words(size_t count) {
  std::mt19937 random(42);
  std::vector<std::string> words;
  words.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    std::string word(3 + random() % 14, 'a');
    for (char& c : word) c = static_cast<char>('a' + random() % 6);
    words.push_back(word);
  }
  return words;
}

const char* const kPatterns[] = {
    "abc",            // literal
    "a*",             // prefix
    "*ed",            // suffix
    "a?c*",           // prefix with a '?'
    "*a*b*c*",        // three anchors in the middle
    "a*b*c*d*e*f",    // many stars
};

void BM_SLwldcmp(benchmark::State& state) {
  const std::vector<std::string> words = make_words(4096);
  std::string pattern = kPatterns[state.range(0)];
  std::vector<unsigned char> buffer(pattern.begin(), pattern.end());
  buffer.push_back(0);
  int16_t minimum = 0;
  int16_t maximum = 0;
  SLwldpro(buffer.data(), &minimum, &maximum, 64);
  const auto patternBytes = static_cast<int16_t>(std::char_traits<char>::length(
      reinterpret_cast<const char*>(buffer.data())));
  int64_t matches = 0;
  int64_t bytes = 0;
  for (auto _ : state) {
    for (const std::string& word : words) {
      matches += SLwldcmp(reinterpret_cast<const unsigned char*>(word.data()),
                          static_cast<int16_t>(word.size()), buffer.data(), patternBytes);
      bytes += static_cast<int64_t>(word.size());
    }
    benchmark::DoNotOptimize(matches);
  }
  state.SetLabel(pattern);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(words.size()));
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_SLwldcmp)->DenseRange(0, 5);

// The worst case of trying every start and end: a long run of one letter
// against many stars around a literal that never occurs.
void BM_SLwldcmpManyStars(benchmark::State& state) {
  const std::string word(64, 'a');
  std::string pattern = "a*a*a*a*a*a*a*a*a*a*c*a*a*a*a*a*a*a*a*a*a";
  std::vector<unsigned char> buffer(pattern.begin(), pattern.end());
  buffer.push_back(0);
  int16_t minimum = 0;
  int16_t maximum = 0;
  SLwldpro(buffer.data(), &minimum, &maximum, 64);
  const auto patternBytes = static_cast<int16_t>(std::char_traits<char>::length(
      reinterpret_cast<const char*>(buffer.data())));
  for (auto _ : state) {
    benchmark::DoNotOptimize(SLwldcmp(reinterpret_cast<const unsigned char*>(word.data()),
                                      static_cast<int16_t>(word.size()), buffer.data(),
                                      patternBytes));
  }
}
BENCHMARK(BM_SLwldcmpManyStars);

}  // namespace
