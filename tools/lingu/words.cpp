#include "tools/lingu/words.h"

#include <cstdint>
#include <cstring>
#include <optional>

#include "tools/lingu/encoding.h"

namespace lingu::host {
namespace {

bool letter(unsigned char b) {
  if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z')) return true;
  if (code_page_4250_active()) return letter_4250(b);
  if (code_page_8859_7_active()) return letter_8859_7(b);
  if (code_page_8859_2_active()) return letter_8859_2(b);
  if (code_page_8859_5_active()) return letter_8859_5(b);
  switch (b) {
    case 0x83: case 0x8A: case 0x8C: case 0x8E: case 0x9A: case 0x9C: case 0x9E: case 0x9F:
    case 0xAA: case 0xB5: case 0xBA:
      return true;
    default:
      return b >= 0xC0 && b != 0xD7 && b != 0xF7;
  }
}

// Characters that join letters into one token: rock-n-roll, input/output,
// l'homme.
bool joiner(unsigned char b) { return b == '-' || b == '/' || b == '\''; }

// One character of the line: its host byte (0 when it has none), where its
// bytes are and how many.
struct Char {
  unsigned char byte;
  size_t at;
  size_t size;
};

Char char_at(std::string_view line, size_t at) {
  const auto b = static_cast<unsigned char>(line[at]);
  if (b < 0x80) return {b, at, 1};
  const Decoded d = decode_one(line, at);
  return {d.byte == 0x92 ? static_cast<unsigned char>('\'') : d.byte, at, static_cast<size_t>(d.size)};
}

// The host bytes of the extra word characters that have one.
std::string extra_bytes(std::string_view extra) {
  std::string out;
  for (size_t at = 0; at < extra.size();) {
    const Decoded d = decode_one(extra, at);
    if (d.byte != 0) out += static_cast<char>(d.byte);
    at += static_cast<size_t>(d.size);
  }
  return out;
}

// Catalan's l·l, also typed l.l: the dot between two l stays in the word.
bool ell_dot(unsigned char byte, unsigned char before, std::string_view line, size_t next) {
  const auto ell = [](unsigned char b) { return b == 'l' || b == 'L'; };
  if ((byte != 0xB7 && byte != '.') || !ell(before) || next >= line.size()) return false;
  return ell(char_at(line, next).byte);
}

}  // namespace

std::vector<Word> split_words(std::string_view line, std::string_view extra, bool digitsSeparate,
                              bool colonJoins, bool ellJoins) {
  std::vector<Word> words;
  split_words_into(words, line, extra, digitsSeparate, colonJoins, ellJoins);
  return words;
}

namespace {

// Words kept as `Word`s, in storage used again from line to line.
class WordList : public WordSink {
 public:
  explicit WordList(std::vector<Word>& words) : words_(words) {}
  void take(const WordView& word) override {
    Word& w = words_.emplace_back();
    w.host.assign(word.host.data(), word.host.size());
    w.utf8.assign(word.utf8.data(), word.utf8.size());
    w.offset = word.offset;
  }

 private:
  std::vector<Word>& words_;
};

}  // namespace

namespace {

// The cutter of the rules last asked for, made again only when they
// change: callers of the functions below cut line after line by the same
// rules.
const WordCutter& cutter_for(std::string_view extra, bool digitsSeparate, bool colonJoins,
                             bool ellJoins) {
  thread_local std::optional<WordCutter> cutter;
  if (!cutter || !cutter->made_for(extra, digitsSeparate, colonJoins, ellJoins))
    cutter.emplace(extra, digitsSeparate, colonJoins, ellJoins);
  return *cutter;
}

}  // namespace

void split_words_into(std::vector<Word>& words, std::string_view line, std::string_view extra,
                      bool digitsSeparate, bool colonJoins, bool ellJoins) {
  cutter_for(extra, digitsSeparate, colonJoins, ellJoins).split_into(words, line);
}

void cut_words(WordSink& sink, std::string_view line, std::string_view extra, bool digitsSeparate,
               bool colonJoins, bool ellJoins) {
  cutter_for(extra, digitsSeparate, colonJoins, ellJoins).cut(sink, line);
}

WordCutter::WordCutter(std::string_view extra, bool digitsSeparate, bool colonJoins, bool ellJoins)
    : extra_(extra),
      digitsSeparate_(digitsSeparate),
      colonJoins_(colonJoins),
      ellJoins_(ellJoins),
      codePage_(code_page_in_use()) {
  for (int b = 0; b < 256; ++b) {
    const auto c = static_cast<unsigned char>(b);
    inWord_[b] = letter(c) || (!digitsSeparate && c >= '0' && c <= '9');
  }
  for (char c : extra_bytes(extra)) inWord_[static_cast<unsigned char>(c)] = true;
  inWord_[0] = false;
  for (int b = 0; b < 256; ++b) runs_[b] = b >= 0x80 ? 2 : inWord_[b] ? 1 : 0;
}

bool WordCutter::made_for(std::string_view extra, bool digitsSeparate, bool colonJoins,
                          bool ellJoins) const {
  return digitsSeparate == digitsSeparate_ && colonJoins == colonJoins_ && ellJoins == ellJoins_ &&
         extra == extra_ && code_page_in_use() == codePage_;
}

void WordCutter::split_into(std::vector<Word>& words, std::string_view line) const {
  // At most one word in two bytes: room for all at once, no moves while it
  // grows (pages never written cost nothing). The words of a shorter line
  // use the storage again; the storage of a very long line is not kept.
  const size_t most = line.size() / 2 + 1;
  constexpr size_t kKept = size_t{1} << 12;
  if (words.capacity() > kKept && most <= kKept) std::vector<Word>().swap(words);
  words.clear();
  if (words.capacity() < most) words.reserve(most);
  WordList list(words);
  cut(list, line);
}

void WordCutter::cut(WordSink& sink, std::string_view line) const {
  const unsigned char* runs = runs_;
  const bool* inWord = inWord_;
  const bool colonJoins = colonJoins_;
  const bool ellJoins = ellJoins_;
  const size_t n = line.size();
  size_t at = 0;
  size_t index = 0;                // characters before `at`
  Char previous{0, 0, 0};          // the character before `at`
  unsigned char beforePrevious = 0;  // and the one before it
  std::string hostBuffer;          // the host bytes of a word that is not a plain run
  std::string* host = nullptr;     // the word being read, if any
  const auto take = [&](const Char& c) {
    if (host != nullptr) *host += static_cast<char>(c.byte);
    beforePrevious = previous.byte;
    previous = c;
    at += c.size;
    ++index;
  };
  // Takes a run of ASCII characters that all are (or all are not) word
  // characters at once: most of a line is such runs, and their host bytes
  // are their own.
  const auto take_ascii_run = [&](bool wordChars) {
    const size_t from = at;
    const unsigned char kind = wordChars ? 1 : 0;
    while (at < n && runs[static_cast<unsigned char>(line[at])] == kind) ++at;
    const size_t count = at - from;
    if (count == 0) return;
    if (host != nullptr) host->append(line.data() + from, count);
    beforePrevious = count >= 2 ? static_cast<unsigned char>(line[at - 2]) : previous.byte;
    previous = {static_cast<unsigned char>(line[at - 1]), at - 1, 1};
    index += count;
  };
  while (at < n) {
    take_ascii_run(false);
    if (at >= n) break;
    Char c = char_at(line, at);
    if (!inWord[c.byte]) {
      take(c);
      continue;
    }
    // Most words are a run of ASCII word characters, not after an
    // apostrophe, ended by the line's end or an ASCII character that joins
    // nothing: taken at once, their letters where they are.
    if (c.size == 1 && !(index > 0 && previous.byte == '\'')) {
      // The end of a run of ASCII word characters from `from`, and whether
      // the run is such a word.
      const auto plain_word = [&](size_t from, size_t& end) {
        end = from;
        while (end < n && runs[static_cast<unsigned char>(line[end])] == 1) ++end;
        const auto next = end < n ? static_cast<unsigned char>(line[end]) : 0;
        return end >= n || (runs[next] == 0 && !joiner(next) && !(colonJoins && next == ':') &&
                            !(ellJoins && next == '.'));
      };
      size_t end = at;
      if (plain_word(at, end)) {
        // Such words, and the ASCII between them, follow one another in most
        // of a line: taken one after the other, the state of the cut set
        // once after the last.
        unsigned char before = previous.byte;  // the character before the word
        for (;;) {
          const std::string_view letters = line.substr(at, end - at);
          sink.take(WordView{letters, letters, index});
          index += end - at;
          size_t next = end;
          while (next < n && runs[static_cast<unsigned char>(line[next])] == 0) ++next;
          size_t nextEnd = next;
          if (next >= n || runs[static_cast<unsigned char>(line[next])] != 1 ||
              line[next - 1] == '\'' || !plain_word(next, nextEnd))
            break;
          before = static_cast<unsigned char>(line[next - 1]);
          index += next - end;
          at = next;
          end = nextEnd;
        }
        beforePrevious = end - at >= 2 ? static_cast<unsigned char>(line[end - 2]) : before;
        previous = {static_cast<unsigned char>(line[end - 1]), end - 1, 1};
        at = end;
        continue;
      }
    }
    // An apostrophe right before the letters goes with them (the engine
    // tells an elision from a quotation mark).
    size_t first = at;
    size_t offset = index;
    hostBuffer.clear();
    if (index > 0 && previous.byte == '\'' && (index < 2 || !inWord[beforePrevious])) {
      first = previous.at;
      offset = index - 1;
      hostBuffer += '\'';
    }
    host = &hostBuffer;
    for (;;) {
      if (inWord[c.byte]) {
        if (static_cast<unsigned char>(line[at]) < 0x80)
          take_ascii_run(true);
        else
          take(c);
      } else if ((joiner(c.byte) || (colonJoins && c.byte == ':') ||
                  (ellJoins && ell_dot(c.byte, previous.byte, line, at + c.size))) &&
                 at + c.size < n && inWord[char_at(line, at + c.size).byte]) {
        take(c);
        take(char_at(line, at));
      } else {
        break;
      }
      if (at >= n) break;
      c = char_at(line, at);
    }
    // An apostrophe right after them as well.
    if (at < n && c.byte == '\'') take(c);
    host = nullptr;
    sink.take(WordView{hostBuffer, line.substr(first, at - first), offset});
  }
}

namespace {

// Whether any byte of the text is above 0x7F, eight bytes a step.
bool beyond_ascii(std::string_view text) {
  size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    uint64_t eight;
    std::memcpy(&eight, text.data() + at, 8);
    if ((eight & 0x8080808080808080ull) != 0) return true;
  }
  for (; at < text.size(); ++at)
    if (static_cast<unsigned char>(text[at]) >= 0x80) return true;
  return false;
}

}  // namespace

std::vector<OutsideLetter> outside_letters(std::string_view line) {
  std::vector<OutsideLetter> found;
  if (!beyond_ascii(line)) return found;
  size_t index = 0;
  for (size_t at = 0; at < line.size(); ++index) {
    if (static_cast<unsigned char>(line[at]) < 0x80) {
      // ASCII is one character a byte: eight at a time while none is beyond.
      size_t to = at + 1;
      while (to + 8 <= line.size()) {
        uint64_t eight;
        std::memcpy(&eight, line.data() + to, 8);
        if ((eight & 0x8080808080808080ull) != 0) break;
        to += 8;
      }
      while (to < line.size() && static_cast<unsigned char>(line[to]) < 0x80) ++to;
      index += to - at - 1;
      at = to;
      continue;
    }
    const Decoded d = decode_one(line, at);
    const auto size = static_cast<size_t>(d.size);
    if (d.byte == 0 && alphabet_letter(d.code)) {
      // Letters next to each other are one run (a word of another script).
      if (!found.empty() && found.back().offset + found.back().letters == index) {
        found.back().utf8.append(line.data() + at, size);
        ++found.back().letters;
      } else {
        found.push_back({std::string(line.substr(at, size)), index, 1});
      }
    }
    at += size;
  }
  return found;
}

}  // namespace lingu::host
