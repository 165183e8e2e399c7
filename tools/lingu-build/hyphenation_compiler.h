// Compiles the breaks that TeX's patterns give the words of a language's list
// into the engine's split patterns.
//
// The engine decides a break at each split from entries found under the two
// letters around it (and the next letter): an entry matches when its text is
// a prefix of the context string, the letters read outward from the split,
// right and left in turn; a break is made where exactly one of two marks was
// raised. So for each pair of letters the entries form a tree over context
// strings along which the answer can change twice (no break, break, no
// break). The compiler builds that tree from every split of every list word,
// chooses with dynamic programming where entries go (each entry costs a
// little, each wrong split of a list word a little more), picks the context
// length whose patterns hyphenate words outside the list best (cross-checked
// on words held out of training), and finally adds whole-word entries for the
// list words that the patterns and the engine's vowel rule still get wrong.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tools/lingu-build/hyphenation_liang.h"
#include "tools/lingu-build/hyphenation_writer.h"

namespace lingu::build {

struct HyphenationSource {
  int16_t language = 16;
  char variant = 'i';
  int leftMin = 2;    // TeX's lefthyphenmin: letters before a break
  int rightMin = 3;   // TeX's righthyphenmin: letters after a break
  // The words, in the engine's set as the list writes them (any case).
  std::vector<std::string> words;
  const LiangHyphenator* tex = nullptr;
  // Entries added to the compiled ones (spelling changes at a break).
  std::map<uint32_t, std::vector<HyphenationEntry>> extraEntries;
  // Adds entries that depend on the file's layout (window and margins).
  using Blocks = std::map<uint32_t, std::vector<HyphenationEntry>>;
  std::function<void(const HyphenationFileSpec&, Blocks&)> layoutEntries;
};

struct HyphenationCompileOptions {
  int window = 0;          // context width; 0 chooses it
  double entryCost = 0;    // cost of an entry in wrong splits; 0 chooses it
  bool corrections = true; // whole-word entries for list words the patterns miss
  std::size_t maxDataCodes = 0x1FFFF;  // the file's room for pattern data (smaller in tests)
  std::function<void(const std::string&)> progress;  // one line per step
};

// How a hyphenation file agrees with TeX on a set of words.
struct HyphenationAgreement {
  std::size_t words = 0;
  std::size_t texBreaks = 0;   // breaks TeX gives
  std::size_t engineBreaks = 0;
  std::size_t found = 0;       // breaks both give
  std::size_t wrong = 0;       // engine breaks TeX does not give
  std::size_t exactWords = 0;  // words whose breaks are all the same
  double found_share() const { return texBreaks == 0 ? 1.0 : double(found) / double(texBreaks); }
  double wrong_share() const {
    return engineBreaks == 0 ? 0.0 : double(wrong) / double(engineBreaks);
  }
};

struct HyphenationCompileResult {
  std::vector<unsigned char> file;
  int window = 0;
  double entryCost = 0;
  std::size_t words = 0;          // distinct list words compiled
  std::size_t splitEntries = 0;
  std::size_t corrections = 0;    // whole-word entries
  std::size_t correctionsLeftOut = 0;  // whole-word entries the file could not hold
  std::size_t uncorrectable = 0;  // list words whose wrong breaks lie beyond position 31
  HyphenationAgreement listAgreement;  // the engine over the finished file, on the list
  HyphenationFileStats stats;
  std::vector<std::string> trials;     // the choice of context length, one line per trial
};

// The engine's margins for TeX's: a break needs leftMin letters before it and
// rightMin after it.
inline uint16_t engine_left_margin(int leftMin) { return static_cast<uint16_t>(leftMin); }
inline uint16_t engine_right_margin(int rightMin) { return static_cast<uint16_t>(rightMin + 1); }

// Throws std::runtime_error when the file cannot be made, HyphenationFileTooLarge
// when even the split patterns of the dearest entries tried do not fit it.
HyphenationCompileResult compile_hyphenation(const HyphenationSource& source,
                                             const HyphenationCompileOptions& options);

// Hyphenates each word with the engine over the file's bytes and compares the
// breaks with TeX's within its margins.
HyphenationAgreement measure_agreement(const std::vector<unsigned char>& file,
                                       const HyphenationSource& source,
                                       const std::vector<std::string>& words);

// Whether a word is one the compiler trains on: letters only, 2 to 40 of them.
bool trainable_word(const std::string& word, int16_t language);

}  // namespace lingu::build
