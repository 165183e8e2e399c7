// What lingu checks and hyphenates words with: the engine's call interface
// (Speller) or the component layer's services (ServiceSpeller). Words are
// given in the host's code.
#pragma once

#include <string>
#include <vector>

#include "engine/userdict/records.h"

namespace lingu::host {

class WordChecker {
 public:
  enum class Kind { kCorrect, kWrong, kCapitalisation, kFailure };
  struct Verdict {
    Kind kind = Kind::kCorrect;
    std::vector<std::string> proposals;  // host code
    std::string failure;                 // why the word could not be checked
    // A wrong word for which the checker has searched the active positive
    // dictionaries of the dictionary list for this language, the word as
    // given: the personal dictionary need not search them for it again.
    bool dictionariesSearched = false;
  };

  // The break points of one word.
  struct Breaks {
    enum class Kind { kDone, kUnavailable, kFailure };
    Kind kind = Kind::kDone;
    HyphenMask mask{};          // breaks of the word as given
    std::string changed;        // host code: the spelling the word takes at a
                                // break, empty when it keeps its spelling
    HyphenMask changedMask{};   // breaks of the changed spelling
    std::string failure;        // why the word could not be hyphenated
    std::string marked;         // when not empty: the word as printed (UTF-8),
                                // the services' answer written out
  };

  virtual ~WordChecker() = default;

  // Checks one word; a wrong word gets its proposals when asked for.
  virtual Verdict check(const std::string& word, bool withProposals) = 0;
  // Every break of one word.
  virtual Breaks hyphenate(const std::string& word) = 0;
  // The one break nearest the end of the word that leaves at most
  // maxLeading letters before it (written out in `marked`, with the
  // spelling the word takes there).
  virtual Breaks hyphenate_before(const std::string& word, int maxLeading) = 0;
  // The hyphenation file, as the checker looked for it.
  virtual const std::string& hyphenationFile() const = 0;
};

}  // namespace lingu::host
