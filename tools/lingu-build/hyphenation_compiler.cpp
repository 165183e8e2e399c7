#include "tools/lingu-build/hyphenation_compiler.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>

#include "engine/proof/hyphen_request.h"
#include "engine/proof/hyphenation_lookup.h"
#include "engine/support/charset.h"

namespace lingu::build {
namespace {

constexpr int kMaxTrainedWord = 40;

uint64_t bit(int position) {
  return position >= 0 && position < 64 ? uint64_t{1} << (63 - position) : 0;
}

void say(const HyphenationCompileOptions& options, const std::string& line) {
  if (options.progress) options.progress(line);
}

// One split of one word: the two letters around it, the context string the
// engine reads outward from it, and whether TeX breaks there.
struct Example {
  uint16_t key;          // letter before * 256 + letter after
  std::string context;   // right and left letters in turn, cut at the first 0
  uint32_t word;
  uint8_t position;      // letters before the split
  bool label;
};

bool example_less(const Example& a, const Example& b) {
  if (a.key != b.key) return a.key < b.key;
  return a.context < b.context;  // char_traits<char> compares as unsigned bytes
}

// The trained entries and what they predict for the training words.
struct Trained {
  std::map<uint32_t, std::vector<HyphenationEntry>> blocks;
  std::vector<uint64_t> predicted;  // the split-pattern mask of each word
  std::size_t entries = 0;
};

// States along a context path: 0 no mark (no break), 1 one mark (break),
// 2 both marks (no break, and nothing can change it any more).
constexpr bool breaks_in(int state) { return state == 1; }

// Where the entries of one pair of letters go. The examples sorted by context
// form a tree; every node gets a state (0, 1 or 2) and an entry where the
// state rises. The cost of a choice is the entries it needs plus the wrong
// splits of the examples that end at the node. Words outside the list whose
// context leaves the tree at a node take that node's answer; to make that
// answer a good guess, each context seen only once below a node also counts
// at the node with a weight of kUnseenWeight, as the nearest thing to a
// context not seen at all.
class SplitTrainer {
 public:
  static constexpr double kUnseenWeight = 0.3;

  SplitTrainer(std::vector<Example>& examples, double entryCost, std::size_t words)
      : examples_(examples), entryCost_(entryCost) {
    trained_.predicted.assign(words, 0);
  }

  Trained run() {
    std::sort(examples_.begin(), examples_.end(), example_less);
    std::size_t lo = 0;
    while (lo < examples_.size()) {
      std::size_t hi = lo;
      while (hi < examples_.size() && examples_[hi].key == examples_[lo].key) ++hi;
      choices_.clear();
      solve(lo, hi, 0);
      cursor_ = 0;
      emit(lo, hi, 0, 0);
      lo = hi;
    }
    return std::move(trained_);
  }

 private:
  using Costs = std::array<double, 3>;
  using Runs = std::vector<std::pair<std::size_t, std::size_t>>;

  // The examples of [lo, hi) that end at depth d (they come first) and the
  // runs of those that go on, by their letter at d.
  std::size_t split(std::size_t lo, std::size_t hi, std::size_t d, Runs* runs) const {
    std::size_t i = lo;
    while (i < hi && examples_[i].context.size() == d) ++i;
    const std::size_t endsUpTo = i;
    runs->clear();
    while (i < hi) {
      std::size_t j = i + 1;
      while (j < hi && examples_[j].context[d] == examples_[i].context[d]) ++j;
      runs->emplace_back(i, j);
      i = j;
    }
    return endsUpTo;
  }

  Costs solve(std::size_t lo, std::size_t hi, std::size_t d) {
    const std::size_t node = choices_.size();
    choices_.push_back({0, 1, 2});
    Runs runs;
    const std::size_t endsUpTo = split(lo, hi, d, &runs);
    // Weighted examples that take this node's answer: [0] no break, [1] break.
    std::array<double, 2> ending{0, 0};
    for (std::size_t i = lo; i < endsUpTo; ++i) ending[examples_[i].label ? 1 : 0] += 1;
    Costs below{0, 0, 0};
    for (const auto& [a, b] : runs) {
      if (b - a == 1) ending[examples_[a].label ? 1 : 0] += kUnseenWeight;
      const Costs c = solve(a, b, d + 1);
      for (int s = 0; s < 3; ++s) below[s] += c[s];
    }
    Costs best;
    for (int s = 0; s < 3; ++s) {
      best[s] = std::numeric_limits<double>::infinity();
      // From no mark, raising both at once is never better than staying.
      for (int next = s; next < 3; ++next) {
        if (s == 0 && next == 2) continue;
        const double cost = (next != s ? entryCost_ : 0.0) +
                            ending[breaks_in(next) ? 0 : 1] + below[next];
        if (cost < best[s]) {
          best[s] = cost;
          choices_[node][s] = static_cast<uint8_t>(next);
        }
      }
    }
    return best;
  }

  void emit(std::size_t lo, std::size_t hi, std::size_t d, int state) {
    const std::size_t node = cursor_++;
    const int next = choices_[node][state];
    const Example& first = examples_[lo];
    if (next != state) {
      HyphenationEntry entry;
      entry.kind = next == 1 ? kHyphBreak : kHyphNoBreak;
      const auto a = static_cast<unsigned char>(first.key >> 8);
      const auto b = static_cast<unsigned char>(first.key);
      if (d == 0) {
        trained_.blocks[hyphenation_key(a, b)].push_back(entry);
      } else {
        // The first context letter is the 3-letter key's third letter.
        entry.text = first.context.substr(1, d - 1);
        trained_.blocks[hyphenation_key(a, b, static_cast<unsigned char>(first.context[0]))]
            .push_back(entry);
      }
      ++trained_.entries;
    }
    Runs runs;
    const std::size_t endsUpTo = split(lo, hi, d, &runs);
    if (breaks_in(next))
      for (std::size_t i = lo; i < endsUpTo; ++i)
        trained_.predicted[examples_[i].word] |= bit(examples_[i].position - 1);
    for (const auto& [a, b] : runs) emit(a, b, d + 1, next);
  }

  std::vector<Example>& examples_;
  double entryCost_;
  std::vector<std::array<uint8_t, 3>> choices_;  // per node: the state after it, by the state before
  std::size_t cursor_ = 0;
  Trained trained_;
};

// The splits the engine tries in a word, with the context it reads at each:
// the word padded with window / 2 - 1 blanks, read from the split outward
// (after the 2-letter key the right letter first), as far as the 3-letter
// key's block can see: window + 1 letters.
void add_examples(const std::string& word, uint64_t breaks, uint32_t index, int window,
                  uint16_t leftMargin, uint16_t rightMargin, std::vector<Example>& out) {
  const int n = static_cast<int>(word.size());
  const int pad = window / 2 - 1;
  std::string padded(static_cast<std::size_t>(pad), ' ');
  padded += word;
  padded.append(static_cast<std::size_t>(pad), ' ');
  const int length = static_cast<int>(padded.size());
  const auto at = [&](int i) -> unsigned char {
    return i >= 0 && i < length ? static_cast<unsigned char>(padded[i]) : 0;
  };
  const std::size_t depth = static_cast<std::size_t>(window) + 1;
  for (int p = leftMargin; p < n - rightMargin + 2; ++p) {
    if (p < 1) continue;
    const int c = pad + p;
    Example e;
    e.key = static_cast<uint16_t>((at(c - 1) << 8) | at(c));
    for (int i = 2; e.context.size() < depth; ++i) {
      const unsigned char right = at(c + i - 1);
      const unsigned char left = at(c - i);
      if (right == 0) break;
      e.context.push_back(static_cast<char>(right));
      if (e.context.size() == depth) break;
      if (left == 0) break;
      e.context.push_back(static_cast<char>(left));
    }
    e.word = index;
    e.position = static_cast<uint8_t>(p);
    e.label = (breaks & bit(p - 1)) != 0;
    out.push_back(std::move(e));
  }
}

Trained train(const std::vector<std::string>& words, const std::vector<uint64_t>& breaks,
              const std::vector<bool>& use, int window, double entryCost, uint16_t leftMargin,
              uint16_t rightMargin) {
  std::vector<Example> examples;
  for (std::size_t i = 0; i < words.size(); ++i)
    if (use[i])
      add_examples(words[i], breaks[i], static_cast<uint32_t>(i), window, leftMargin, rightMargin,
                   examples);
  SplitTrainer trainer(examples, entryCost, words.size());
  return trainer.run();
}

HyphenationFileSpec file_spec(const HyphenationSource& source, int window,
                              const HyphenationCompileOptions& options) {
  HyphenationFileSpec spec;
  spec.maxDataCodes = options.maxDataCodes;
  spec.language = source.language;
  spec.variant = source.variant;
  spec.leftMargin = engine_left_margin(source.leftMin);
  spec.rightMargin = engine_right_margin(source.rightMin);
  spec.window = static_cast<uint16_t>(window);
  return spec;
}

// A hyphenation file loaded into the engine from a temporary copy.
class EngineFile {
 public:
  EngineFile(const std::vector<unsigned char>& bytes, int16_t language) {
    char path[] = "/tmp/lingu-hyph-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) throw std::runtime_error("cannot make a temporary file");
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    request_ = static_cast<IhRequest*>(std::calloc(1, sizeof(IhRequest)));
    if (request_ == nullptr) {
      ::unlink(path);
      throw std::runtime_error("out of memory");
    }
    request_->language = static_cast<uint8_t>(language);
    std::snprintf(request_->name, sizeof request_->name, "%s", path);
    request_->op = 0;
    const int32_t loaded = done == bytes.size() ? IHhyp(nullptr, request_) : 8;
    ::unlink(path);
    if (loaded != 0) {
      std::free(request_);
      throw std::runtime_error("the engine does not load the file it was given");
    }
  }
  ~EngineFile() {
    request_->op = 2;
    IHhyp(nullptr, request_);
    std::free(request_);
  }
  EngineFile(const EngineFile&) = delete;
  EngineFile& operator=(const EngineFile&) = delete;

  uint64_t hyphenate(const std::string& word) {
    request_->op = 1;
    if (IHhyp(reinterpret_cast<const unsigned char*>(word.c_str()), request_) != 0) return 0;
    return (uint64_t{request_->mask.bits[0]} << 32) | request_->mask.bits[1];
  }

 private:
  IhRequest* request_ = nullptr;
};

int popcount(uint64_t v) { return __builtin_popcountll(v); }

void add_to(HyphenationAgreement& a, uint64_t tex, uint64_t engine) {
  ++a.words;
  a.texBreaks += static_cast<std::size_t>(popcount(tex));
  a.engineBreaks += static_cast<std::size_t>(popcount(engine));
  a.found += static_cast<std::size_t>(popcount(tex & engine));
  a.wrong += static_cast<std::size_t>(popcount(engine & ~tex));
  if (tex == engine) ++a.exactWords;
}

// A word split into training and check sets by a hash of its letters, so the
// split does not depend on the list's order.
bool held_out_for_checking(const std::string& word) {
  uint32_t h = 2166136261u;
  for (char c : word) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h % 10 == 0;
}

std::string format_trial(int window, double cost, std::size_t entries,
                         const HyphenationAgreement& a) {
  char line[160];
  std::snprintf(line, sizeof line,
                "window %2d, entry cost %.2f: %6zu entries; held-out words: %.2f %% of breaks "
                "found, %.2f %% of breaks wrong",
                window, cost, entries, 100.0 * a.found_share(), 100.0 * a.wrong_share());
  return line;
}

std::string format_unfit(int window, double cost, std::size_t entries, const char* why) {
  char line[240];
  std::snprintf(line, sizeof line, "window %2d, entry cost %.2f: %6zu entries; do not fit the file: %s",
                window, cost, entries, why);
  return line;
}

// Found breaks count once, wrong ones three times against.
double score(const HyphenationAgreement& a) {
  return static_cast<double>(a.found) - 3.0 * static_cast<double>(a.wrong);
}

}  // namespace

bool trainable_word(const std::string& word, int16_t language) {
  const uint32_t* attributes = SLLngToA(language);
  if (attributes == nullptr || word.size() < 2 || word.size() > kMaxTrainedWord) return false;
  for (char c : word)
    if ((attributes[static_cast<unsigned char>(c)] & kAttrLetter) == 0) return false;
  return true;
}

HyphenationAgreement measure_agreement(const std::vector<unsigned char>& file,
                                       const HyphenationSource& source,
                                       const std::vector<std::string>& words) {
  EngineFile engine(file, source.language);
  HyphenationAgreement agreement;
  for (const std::string& word : words)
    add_to(agreement, source.tex->breaks(word, source.leftMin, source.rightMin),
           engine.hyphenate(word));
  return agreement;
}

HyphenationCompileResult compile_hyphenation(const HyphenationSource& source,
                                             const HyphenationCompileOptions& options) {
  if (source.tex == nullptr) throw std::runtime_error("no TeX patterns");
  const uint32_t* attributes = SLLngToA(source.language);
  if (attributes == nullptr) throw std::runtime_error("the language has no character tables");
  const uint16_t leftMargin = engine_left_margin(source.leftMin);
  const uint16_t rightMargin = engine_right_margin(source.rightMin);

  // The distinct words in lower case, each with the forms the list writes it
  // in; TeX's own exception words belong to the language as well.
  std::map<std::string, std::set<std::string>> forms;
  for (const std::string& written : source.words)
    if (trainable_word(written, source.language)) forms[source.tex->lower(written)].insert(written);
  for (const auto& [word, mask] : source.tex->exceptions())
    if (trainable_word(word, source.language)) forms[word].insert(word);
  std::vector<std::string> words;
  std::vector<uint64_t> breaks;
  for (const auto& [word, written] : forms) {
    words.push_back(word);
    breaks.push_back(source.tex->breaks(word, source.leftMin, source.rightMin));
  }
  if (words.empty()) throw std::runtime_error("no word to compile");

  HyphenationCompileResult result;
  result.words = words.size();

  // The context length and entry cost: trained on nine tenths of the words,
  // judged by the engine on the tenth held out.
  int window = options.window;
  double cost = options.entryCost;
  if (window == 0 || cost == 0) {
    std::vector<bool> training(words.size());
    std::vector<std::string> checking;
    for (std::size_t i = 0; i < words.size(); ++i) {
      training[i] = !held_out_for_checking(words[i]);
      if (!training[i]) checking.push_back(words[i]);
    }
    // A trial whose entries do not fit the file is never chosen.
    const auto trial = [&](int w, double c, double* bestScore, int* bestWindow,
                           double* bestCost) {
      const Trained t = train(words, breaks, training, w, c, leftMargin, rightMargin);
      HyphenationFileSpec spec = file_spec(source, w, options);
      spec.blocks = t.blocks;
      std::vector<unsigned char> file;
      try {
        file = write_hyphenation_file(spec);
      } catch (const HyphenationFileTooLarge& e) {
        result.trials.push_back(format_unfit(w, c, t.entries, e.what()));
        say(options, result.trials.back());
        return false;
      }
      const HyphenationAgreement a = measure_agreement(file, source, checking);
      result.trials.push_back(format_trial(w, c, t.entries, a));
      say(options, result.trials.back());
      if (score(a) > *bestScore) {
        *bestScore = score(a);
        *bestWindow = w;
        *bestCost = c;
      }
      return true;
    };
    double bestScore = -std::numeric_limits<double>::infinity();
    int bestWindow = window != 0 ? window : 8;
    double bestCost = cost != 0 ? cost : 0.5;
    bool fitted = false;
    // The dearest cost tried at a window whose entries did not fit.
    std::map<int, double> unfitAt;
    if (window == 0) {
      const double base = bestCost;
      const double dearest = cost == 0 ? 8 * base : base;
      for (int w = 4; w <= 14; w += 2) {
        // A wider context needs more entries: where they do not fit, dearer
        // ones are tried (up to 8 times the cost, unless it is given); a
        // window that fits only so and scores no better than the best, or
        // fits not at all, ends the search.
        bool fits = false;
        const double before = bestScore;
        for (double c = base; !fits && c <= dearest; c *= 2) {
          fits = trial(w, c, &bestScore, &bestWindow, &bestCost);
          if (!fits) unfitAt[w] = c;
        }
        fitted |= fits;
        if (!fits || (unfitAt.count(w) != 0 && bestScore <= before)) break;
      }
      // None fits: the narrowest context needs the fewest entries.
      if (!fitted) bestWindow = 4;
    }
    if (cost == 0) {
      const int w = bestWindow;
      const double unfit = unfitAt.count(w) != 0 ? unfitAt[w] : 0.0;
      bestScore = -std::numeric_limits<double>::infinity();
      fitted = false;
      for (double c : {0.25, 0.5, 1.0, 2.0})
        if (c > unfit) fitted |= trial(w, c, &bestScore, &bestWindow, &bestCost);
      // Dearer entries until they fit (a large list of long compounds).
      for (double c = 4.0; !fitted && c <= 64.0; c *= 2)
        if (c > unfit) fitted |= trial(w, c, &bestScore, &bestWindow, &bestCost);
    }
    window = bestWindow;
    cost = bestCost;
  }
  result.window = window;
  result.entryCost = cost;
  if (window < 2 || window > 40) throw std::runtime_error("the context width must lie in 2..40");

  // The final patterns, from every word. Every word brings a few more entries
  // than the trials' nine tenths: when they no longer fit, each entry costs
  // twice as much, as often as needed (a cost given explicitly is kept and
  // the file refused).
  const std::vector<bool> all(words.size(), true);
  Trained trained;
  for (;;) {
    trained = train(words, breaks, all, window, cost, leftMargin, rightMargin);
    HyphenationFileSpec spec = file_spec(source, window, options);
    spec.blocks = trained.blocks;
    try {
      write_hyphenation_file(spec);
      break;
    } catch (const HyphenationFileTooLarge& e) {
      if (options.entryCost != 0 || cost >= 64.0)
        throw HyphenationFileTooLarge(std::string("the split patterns do not fit the file at window ") +
                                      std::to_string(window) + ": " + e.what());
      say(options, format_unfit(window, cost, trained.entries, e.what()));
      cost *= 2;
    }
  }
  result.entryCost = cost;
  result.splitEntries = trained.entries;
  HyphenationFileSpec spec = file_spec(source, window, options);
  spec.blocks = std::move(trained.blocks);
  const std::map<uint32_t, std::vector<HyphenationEntry>> splitOnly = spec.blocks;

  // Whole-word entries where the patterns, with the engine's vowel rule, give
  // a list word other breaks than TeX. The entry replaces the vowel rule, so
  // its mask is what turns the split patterns' mask into TeX's. It is found
  // under the word's first three letters (in lower case) with the rest as
  // written, for each form of the list and for the form with a capital first
  // letter that begins a sentence.
  if (options.corrections) {
    for (std::size_t i = 0; i < words.size(); ++i) {
      const std::string& word = words[i];
      uint64_t cleaned = trained.predicted[i];
      LINGU_INSTANCE_NS::IHclean(reinterpret_cast<const unsigned char*>(word.data()), static_cast<int>(word.size()),
              &cleaned, attributes);
      if (cleaned == breaks[i] || word.size() < 4) continue;
      const uint64_t difference = breaks[i] ^ trained.predicted[i];
      if ((difference & 0xFFFFFFFFu) != 0) {
        ++result.uncorrectable;
        continue;
      }
      std::set<std::string> written = forms[word];
      std::string capitalised = word;
      if ((attributes[static_cast<unsigned char>(word[0])] & kAttrSmall) != 0)
        capitalised[0] = static_cast<char>(static_cast<unsigned char>(word[0]) - 32);
      written.insert(capitalised);
      for (const std::string& form : written) {
        HyphenationEntry entry;
        entry.kind = kHyphWholeWord;
        entry.text = form.substr(3);
        entry.capital = (attributes[static_cast<unsigned char>(form[0])] & kAttrCapital) != 0;
        entry.payload = static_cast<uint32_t>(difference >> 32);
        spec.blocks[hyphenation_key(static_cast<unsigned char>(word[0]),
                                    static_cast<unsigned char>(word[1]),
                                    static_cast<unsigned char>(word[2]))]
            .push_back(entry);
        ++result.corrections;
      }
    }
  }
  const auto add_extra = [&source](HyphenationFileSpec& s) {
    for (const auto& [key, entries] : source.extraEntries)
      for (const HyphenationEntry& e : entries) s.blocks[key].push_back(e);
    if (source.layoutEntries) source.layoutEntries(s, s.blocks);
  };
  add_extra(spec);
  try {
    result.file = write_hyphenation_file(spec, &result.stats);
  } catch (const HyphenationFileTooLarge& e) {
    // Whole-word entries that do not fit are left out: the split patterns
    // alone still hyphenate every word.
    if (result.corrections == 0) throw;
    say(options, std::string("whole-word entries left out: ") + e.what());
    result.correctionsLeftOut = result.corrections;
    result.corrections = 0;
    spec.blocks = splitOnly;
    add_extra(spec);
    result.file = write_hyphenation_file(spec, &result.stats);
  }

  std::vector<std::string> listed;
  for (const auto& [word, written] : forms)
    for (const std::string& form : written) listed.push_back(form);
  result.listAgreement = measure_agreement(result.file, source, listed);
  return result;
}

}  // namespace lingu::build
