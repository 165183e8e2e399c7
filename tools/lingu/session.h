// What one run of lingu checks with: the word checker (the component
// layer's services, or the engine's call interface), the personal
// dictionary and the words accepted for this run, how a line is cut into
// words (skipped text, TeX mode, extra word characters), and how lines are
// read and written in the run's encoding.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <set>
#include <unordered_map>
#include <string>
#include <string_view>
#include <vector>

#include "tools/lingu/personal_dictionary.h"
#include "tools/lingu/speller.h"
#include "tools/lingu/verdict_memo.h"
#include "tools/lingu/word_checker.h"
#include "tools/lingu/words.h"

namespace lingu::host {

class Session {
 public:
  Session(WordChecker& speller, PersonalDictionary* personal, bool latin1)
      : speller_(speller), personal_(personal), latin1_(latin1) {}
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool tex = false;        // TeX mode: control sequences and comments skipped
  std::string extraChars;  // further characters of words (UTF-8)
  bool digitsSeparate = false;  // digits are no part of words
  bool colonJoins = false;      // a colon before letters stays in the word
  bool ellJoins = false;        // Catalan: l·l and l.l stay in the word
  // The spell options for a checker that does not apply them itself (the
  // engine's call interface): words in capitals, and words with digits,
  // are not flagged.
  bool acceptAllCapitals = false;
  bool acceptDigits = false;

  // The words of a UTF-8 line that are checked.
  std::vector<Word> words(std::string_view line) const;
  // The same, kept in this session until the next call: no allocation per
  // line. Nothing may cut another line while the answer is in use.
  const std::vector<Word>& line_words(std::string_view line);
  // The same words handed to `sink` one by one, without a copy of their
  // letters.
  void cut_line(std::string_view line, WordSink& sink);

  // A word's verdict: the words of this run and the plain personal lists
  // first, then the checker, then the personal dictionary (a word in
  // capitals or with a first capital by its small-letter form). An
  // all-capital word that the engine knows with other capitals (IPHONE for
  // iPhone) is correct.
  Speller::Verdict check(const Word& word, bool withProposals);
  // The same for a word's host-code letters.
  Speller::Verdict check(std::string_view host, bool withProposals);
  // What remembered_kind() learnt of a word it did not know, for the
  // check() of the same word that follows it.
  struct Lookup {
    bool unknown = false;  // this run remembers nothing of the word
    uint32_t hash = 0;     // the word's hash in the memo
  };
  // The kind check() answers for a word whose verdict this run remembers
  // without proposals to give; false when check() has more to say or more
  // to do.
  bool remembered_kind(std::string_view host, bool withProposals, Speller::Kind& kind,
                       Lookup* lookup = nullptr) const {
    if (!verdicts_.empty()) return false;
    VerdictMemo::Found found;
    uint32_t hash = 0;
    if (!memo_.find(host, found, &hash)) {
      if (lookup != nullptr) *lookup = Lookup{true, hash};
      return false;
    }
    if (withProposals && !found.withProposals && found.kind != Speller::Kind::kCorrect) return false;
    kind = found.kind;
    return true;
  }
  // check() right after remembered_kind() answered false for the same
  // word, nothing checked or accepted in between: a word it found unknown
  // is not looked up again.
  Speller::Verdict check(std::string_view host, bool withProposals, const Lookup& lookup) {
    return lookup.unknown ? judge_and_remember(host, withProposals, lookup.hash)
                          : check(host, withProposals);
  }

  // Accepts a word for this run only (host code).
  void accept(const std::string& word) {
    accepted_.insert(word);
    forget_verdicts();
  }
  // Forgets the verdicts remembered so far (a word was added or accepted).
  void forget_verdicts() {
    verdicts_.clear();
    memo_.clear();
  }
  PersonalDictionary* personal() { return personal_; }
  WordChecker& speller() { return speller_; }

  // One line of input in UTF-8, without its line end; false at the end.
  bool read_line(std::FILE* in, std::string& line);
  // The same without a copy: `line` is valid until the next read.
  bool read_line(std::FILE* in, std::string_view& line);
  // Writes a UTF-8 line and its line end in the run's encoding.
  void write_line(std::string_view utf8);

 private:
  Speller::Verdict judge(const std::string& host, bool withProposals);
  // The verdict of a word this run does not remember, remembered (`hash`
  // is its hash in the memo).
  Speller::Verdict judge_and_remember(std::string_view host, bool withProposals, uint32_t hash);

  WordChecker& speller_;
  PersonalDictionary* personal_;
  bool latin1_;
  std::set<std::string> accepted_;
  // The verdicts of this run's words: a text repeats its words, and each
  // check through the services costs more than a look-up here.
  struct Remembered {
    Speller::Verdict verdict;
    bool withProposals;
  };
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_map<std::string, Remembered, TextHash, std::equal_to<>> verdicts_;
  VerdictMemo memo_;
  std::string buffer_;
  std::string converted_;  // a line read in ISO-8859-1, in UTF-8
  std::vector<Word> lineWords_;
  // How cut_line cuts: made at the first line, and again when the rules
  // above change.
  std::optional<WordCutter> cutter_;
  std::string blanked_;  // a line with its skipped text blanked, while it is cut
  char* lineData_ = nullptr;  // getline's buffer
  size_t lineCapacity_ = 0;
};

// Whether every letter of a host-code word is a capital (and it has two).
bool all_capitals(const std::string& word);

}  // namespace lingu::host
