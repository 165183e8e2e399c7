// One language of the proofing engine, opened through its call interface
// (application, language database, word call) on the data files of a data
// directory, checking and hyphenating words given in the host's code
// (Windows-1252).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/proof/call_blocks.h"
#include "tools/lingu/word_checker.h"

namespace lingu::host {

struct LanguageFiles {
  std::string tag;       // en-US, en-GB
  uint8_t language;      // engine language number
  int16_t options;       // option word: national variant asked
  const char* lexicon;   // file names in the data directory
  const char* hyphenation;
  const char* morph = nullptr;  // a language module's morph data file (Hungarian, Polish,
                                // Finnish), or null
  int16_t dialect = 128;  // dialect word: 128 the base spelling, 64 the variant (Russian
                          // with ё, Catalan l.l, capitals without accents)
};

// The language of a tag (en-US, en_us, en, en-GB ...), or null.
const LanguageFiles* language_of(const std::string& tag);
// Why an engine language lingu knows has no data files (Afrikaans: Debian
// has no word list of independent origin), or null.
const char* without_data(const std::string& tag);
// The names of every language lingu has data for, as Aspell's clients list
// dictionaries: each tag with "_" (en_US) and its short name when that
// names it (en), sorted.
std::vector<std::string> language_names();

class Speller : public WordChecker {
 public:
  using Kind = WordChecker::Kind;
  using Verdict = WordChecker::Verdict;
  using Breaks = WordChecker::Breaks;

  // Opens the engine application and the language's database (with its
  // hyphenation file when asked for); null with a message when the data
  // cannot be opened. A missing hyphenation file does not stop the open:
  // hyphenate() then answers kUnavailable.
  static std::unique_ptr<Speller> open(const std::string& dataDir, const LanguageFiles& files,
                                       std::string& error, bool withHyphenation = false);
  ~Speller() override;
  Speller(const Speller&) = delete;
  Speller& operator=(const Speller&) = delete;

  // Checks one word; a wrong word gets its proposals when asked for.
  Verdict check(const std::string& word, bool withProposals) override;
  // Finnish writes endings after a colon (EU:ssa): the colon belongs to the word.
  bool colonInWords() const { return db_.language == 14; }

  // Hyphenates one word (the engine's limit is 64 letters; a longer word is
  // refused here rather than cut).
  Breaks hyphenate(const std::string& word) override;
  // The last break of the word's own that leaves at most maxLeading letters
  // before it and two letters on either side.
  Breaks hyphenate_before(const std::string& word, int maxLeading) override;

  // The engine application and the language database, for the other calls
  // of the engine (the grammar checker's).
  uint8_t appId() const { return app_.appId; }
  uint8_t dbId() const { return db_.dbId; }

  // The hyphenation file, as the open looked for it.
  const std::string& hyphenationFile() const override { return hyphenationFile_; }

 private:
  Speller() = default;
  std::vector<std::string> proposals(const std::string& word, const _PR_ERROR* first,
                                     bool capitalisation);

  _PR_APP_IO app_{};
  _PR_DB_IO db_{};
  _SLFSPEC lexicon_{};
  std::string lexiconName_;
  _SLFSPEC hyphenation_{};
  std::string hyphenationName_;
  _SLFSPEC morph_{};
  std::string morphName_;
  std::string hyphenationFile_;
  uint8_t language_ = 0;   // engine language number
  bool appOpen_ = false;
  bool dbOpen_ = false;
  _PR_WORD_IO word_{};
  unsigned char workBlock_[kPrWorkBlockSize] = {};
};

}  // namespace lingu::host
