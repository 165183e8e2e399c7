// One language of the proofing engine, opened through its call interface
// (application, language database, word call) on the data files of a data
// directory, checking words given in the host's code (Windows-1252).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/proof/call_blocks.h"

namespace lingu::host {

struct LanguageFiles {
  std::string tag;       // en-US, en-GB
  uint8_t language;      // engine language number
  int16_t options;       // national variant asked
  const char* lexicon;   // file names in the data directory
  const char* hyphenation;
};

// The language of a tag (en-US, en_us, en, en-GB ...), or null.
const LanguageFiles* language_of(const std::string& tag);

class Speller {
 public:
  enum class Kind { kCorrect, kWrong, kCapitalisation, kFailure };
  struct Verdict {
    Kind kind = Kind::kCorrect;
    std::vector<std::string> proposals;  // host code
    std::string failure;                 // why the engine could not answer
  };

  // Opens the engine application and the language's database; null with a
  // message when the data cannot be opened.
  static std::unique_ptr<Speller> open(const std::string& dataDir, const LanguageFiles& files,
                                       std::string& error);
  ~Speller();
  Speller(const Speller&) = delete;
  Speller& operator=(const Speller&) = delete;

  // Checks one word; a wrong word gets its proposals when asked for.
  Verdict check(const std::string& word, bool withProposals);

 private:
  Speller() = default;
  std::vector<std::string> proposals(const std::string& word, const _PR_ERROR* first,
                                     bool capitalisation);

  _PR_APP_IO app_{};
  _PR_DB_IO db_{};
  _SLFSPEC lexicon_{};
  std::string lexiconName_;
  bool appOpen_ = false;
  bool dbOpen_ = false;
  _PR_WORD_IO word_{};
  unsigned char workBlock_[kPrWorkBlockSize] = {};
};

}  // namespace lingu::host
