/*
 * Cuts lines into words and finds a verdict for each, asking the checker only for words this run
 * has not yet settled. A line that may hold skipped text has it blanked before it is cut. A check
 * looks in verdicts_, then in memo_, and otherwise judges the word and stores the result in one of
 * the two. The line readers share one getline buffer, so each read overwrites the line before it.
 */
#include "tools/lingu/session.h"

#include <cstdlib>

#include "tools/lingu/encoding.h"
#include "tools/lingu/skipped_text.h"

namespace lingu::host {

bool all_capitals(const std::string& word) {
  int capitals = 0;
  for (char ch : word) {
    const auto b = static_cast<unsigned char>(ch);
    // A small letter of Windows-1252 settles it; 0xF7 is the division sign, not a letter. Digits
    // and hyphens count neither way: "USA-2" passes with three capitals, "A4" fails with one.
    if ((b >= 'a' && b <= 'z') || (b >= 0xDF && b != 0xF7) || b == 0x9A || b == 0x9C || b == 0x9E)
      return false;
    if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7)) ++capitals;
  }
  return capitals >= 2;
}

std::vector<Word> Session::words(std::string_view line) const {
  if (!may_hold_skipped_text(line, tex))
    return split_words(line, extraChars, digitsSeparate, colonJoins, ellJoins);
  return split_words(blank_skipped(line, tex), extraChars, digitsSeparate, colonJoins,
                     ellJoins);
}

const std::vector<Word>& Session::line_words(std::string_view line) {
  if (!may_hold_skipped_text(line, tex))
    split_words_into(lineWords_, line, extraChars, digitsSeparate, colonJoins, ellJoins);
  else
    split_words_into(lineWords_, blank_skipped(line, tex), extraChars, digitsSeparate, colonJoins,
                     ellJoins);
  return lineWords_;
}

void Session::cut_line(std::string_view line, WordSink& sink) {
  // The cutting rules are public fields that can change between lines, so the cutter is compared
  // with them on every call.
  if (!cutter_ || !cutter_->made_for(extraChars, digitsSeparate, colonJoins, ellJoins))
    cutter_.emplace(extraChars, digitsSeparate, colonJoins, ellJoins);
  if (!may_hold_skipped_text(line, tex)) {
    cutter_->cut(sink, line);
    return;
  }
  // Kept in a member because the sink gets the words without a copy, as pieces of this text.
  blanked_ = blank_skipped(line, tex);
  cutter_->cut(sink, blanked_);
}

Speller::Verdict Session::check(const Word& word, bool withProposals) {
  return check(std::string_view(word.host), withProposals);
}

Speller::Verdict Session::check(std::string_view host, bool withProposals) {
  // A verdict with proposals is in the map, one of a kind alone in the
  // memo; a word in both has the map's verdict as its latest.
  if (!verdicts_.empty()) {
    const auto known = verdicts_.find(host);
    // A wrong word first checked without proposals is judged again once proposals are wanted; a
    // correct one has none to give.
    if (known != verdicts_.end() &&
        (!withProposals || known->second.withProposals || known->second.verdict.kind == Speller::Kind::kCorrect))
      return known->second.verdict;
  }
  VerdictMemo::Found found;
  uint32_t hash = 0;
  // The memo's hash is handed on, so that storing the new verdict need not compute it again.
  if (memo_.find(host, found, &hash) &&
      (!withProposals || found.withProposals || found.kind == Speller::Kind::kCorrect)) {
    Speller::Verdict v;
    v.kind = found.kind;
    return v;
  }
  return judge_and_remember(host, withProposals, hash);
}

Speller::Verdict Session::judge_and_remember(std::string_view host, bool withProposals, uint32_t hash) {
  const std::string word(host);
  const Speller::Verdict v = judge(word, withProposals);
  // A failure is not remembered: the next time may succeed.
  if (v.kind == Speller::Kind::kFailure) return v;
  if (v.proposals.empty() && v.failure.empty() && word.size() <= VerdictMemo::kLongestWord) {
    // The map is searched before the memo, so an older entry left there would hide this verdict.
    if (!verdicts_.empty()) verdicts_.erase(word);
    memo_.remember(word, VerdictMemo::Found{v.kind, withProposals}, hash);
    return v;
  }
  constexpr size_t kMostRemembered = 1u << 18;
  // At 262144 entries the whole map is dropped; the words are simply judged anew when they return.
  if (verdicts_.size() >= kMostRemembered) verdicts_.clear();
  verdicts_[word] = Remembered{v, withProposals};
  return v;
}

Speller::Verdict Session::judge(const std::string& host, bool withProposals) {
  if ((!accepted_.empty() && accepted_.count(host) != 0) ||
      (personal_ != nullptr && personal_->listed(host)))
    return Speller::Verdict{};
  Speller::Verdict v = speller_.check(host, withProposals);
  if (v.kind == Speller::Kind::kCorrect || v.kind == Speller::Kind::kFailure) return v;
  // These exceptions only turn a rejection into acceptance. The personal dictionary's wider search
  // needs dictionariesSearched from the checker's verdict, so it cannot run earlier.
  const bool capitals = all_capitals(host);
  if ((v.kind == Speller::Kind::kCapitalisation && capitals) || (acceptAllCapitals && capitals) ||
      (acceptDigits && host.find_first_of("0123456789") != std::string::npos) ||
      (personal_ != nullptr && personal_->contains_beyond_lists(host, v.dictionariesSearched)))
    return Speller::Verdict{};
  return v;
}

Session::~Session() { std::free(lineData_); }

bool Session::read_line(std::FILE* in, std::string& line) {
  const ssize_t n = getline(&lineData_, &lineCapacity_, in);
  if (n < 0) return false;
  line.assign(lineData_, static_cast<size_t>(n));
  if (!line.empty() && line.back() == '\n') line.pop_back();
  // Taken off after the line feed, so "word\r\n" leaves "word"; only one carriage return goes.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (latin1_) line = latin1_to_utf8(line);
  return true;
}

bool Session::read_line(std::FILE* in, std::string_view& line) {
  const ssize_t n = getline(&lineData_, &lineCapacity_, in);
  if (n < 0) return false;
  line = std::string_view(lineData_, static_cast<size_t>(n));
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (latin1_) {
    // The view moves from getline's buffer to converted_, which must outlive this call.
    converted_ = latin1_to_utf8(line);
    line = converted_;
  }
  return true;
}

void Session::write_line(std::string_view utf8) {
  buffer_.assign(latin1_ ? utf8_to_latin1(utf8) : std::string(utf8));
  buffer_ += '\n';
  std::fwrite(buffer_.data(), 1, buffer_.size(), stdout);
}

}  // namespace lingu::host
