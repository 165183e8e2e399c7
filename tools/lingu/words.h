// Tokens of a line of UTF-8 text for the engine: runs of letters and digits
// joined by single hyphens, slashes or apostrophes (rock-n-roll,
// input/output, l'homme), with an apostrophe right before or after them
// (the typographic apostrophe written as "'", as the host does before it
// asks the engine).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lingu::host {

struct Word {
  std::string host;    // Windows-1252
  std::string utf8;    // as written
  size_t offset;       // characters before it in the line
};

// A word as the cutter finds it: `utf8` points into the line, `host` into
// the line (a word of ASCII) or into the cutter's own buffer; both are
// valid only while the sink takes the word.
struct WordView {
  std::string_view host;
  std::string_view utf8;
  size_t offset;
};
class WordSink {
 public:
  virtual void take(const WordView& word) = 0;

 protected:
  ~WordSink() = default;
};

// `extra` holds further characters (UTF-8) that belong to words (-w). With
// `digitsSeparate` digits are no part of words, as in Aspell: "helo2" is the
// word "helo". With `ellJoins` (Catalan) a middle dot or period between
// two l stays in the word (col·lecció, col.lecció). With `colonJoins` a colon between a letter or digit and a
// letter stays in the word (Finnish endings after abbreviations and numbers:
// EU:ssa, 12:een).
std::vector<Word> split_words(std::string_view line, std::string_view extra = {},
                              bool digitsSeparate = false, bool colonJoins = false,
                              bool ellJoins = false);
// The same into `words` (emptied first), whose storage is used again: a
// caller cutting line after line allocates only for the longest.
void split_words_into(std::vector<Word>& words, std::string_view line, std::string_view extra = {},
                      bool digitsSeparate = false, bool colonJoins = false, bool ellJoins = false);
// The same words handed to `sink` one by one, in their order, without a
// copy of their letters.
void cut_words(WordSink& sink, std::string_view line, std::string_view extra = {},
               bool digitsSeparate = false, bool colonJoins = false, bool ellJoins = false);

// The same cut with its rules' tables made once: a caller cutting line
// after line with the same rules (a run of lingu) keeps one, and each line
// costs only the walk over its bytes.
class WordCutter {
 public:
  explicit WordCutter(std::string_view extra = {}, bool digitsSeparate = false,
                      bool colonJoins = false, bool ellJoins = false);
  // Whether the cutter was made for these rules and the character set in
  // use now.
  bool made_for(std::string_view extra, bool digitsSeparate, bool colonJoins, bool ellJoins) const;
  void cut(WordSink& sink, std::string_view line) const;
  // The words as `Word`s into `words` (emptied first), as split_words_into.
  void split_into(std::vector<Word>& words, std::string_view line) const;

 private:
  bool inWord_[256];          // the bytes that belong to words
  unsigned char runs_[256];   // for runs of ASCII: 1 a word character, 0
                              // another, 2 a byte of a longer character
  std::string extra_;
  bool digitsSeparate_;
  bool colonJoins_;
  bool ellJoins_;
  int codePage_;
};

// Letters of the line, one after the other, that the language's character
// set has no byte for: they separate words and are not checked, so the
// caller reports them.
struct OutsideLetter {
  std::string utf8;
  size_t offset;   // characters before them in the line
  size_t letters;  // how many
};
// Those runs of `line` in their order (none in a line of ASCII).
std::vector<OutsideLetter> outside_letters(std::string_view line);

}  // namespace lingu::host
