// The sentence splitter: copies the text from the call's offset into a
// sentence text, splits it into word groups with a small machine, has the end
// decision judge every group as it closes and the mark attachment settle the
// marks of each word, and hands the groups to the token builder.
#include <cstdlib>
#include <new>

#include "engine/grammar/grammar_api.h"
#include "engine/grammar/sentence_scan.h"
#include "engine/proof/app_table.h"
#include "engine/proof/database.h"
#include "engine/proof/status.h"
#include "engine/support/charset.h"

namespace lingu::LINGU_INSTANCE_NS {
namespace {

constexpr uint16_t kSplitFid = 1000;
constexpr uint16_t kTextFid = 940;
constexpr uint8_t kGerman = 6;
constexpr uint8_t kDanish = 10;
// The sentence text is addressed with u16 positions.
constexpr size_t kMaxCopy = 0xFFF0;

// One step of input: a single character, or a whole run of marks taken as one. At the end of the
// text c and len are 0 and k has the blank class added, so an open word or mark run closes as it
// would before a space.
struct Unit {
  unsigned char c = 0;
  uint32_t k = 0;
  uint16_t len = 0;
  uint16_t at = 0;  // copy position of its first character
};

// Open, Inner and GroupEnd read nothing and work on the unit read by the state before them. After
// a word the blank states tell what stood last: W the word itself, E an end mark, C a closing mark
// after an end mark, O another mark. BlankM follows marks without a word.
enum class State { Start, Lead, Open, Marks, Punct, Word, EndMarks, Closing, OtherMarks,
                   BlankW, BlankE, BlankC, BlankO, BlankM, Inner, GroupEnd };

class Machine {
 public:
  Machine(PrAppElem* app, PrDbElem* db, SentenceScan& scan)
      : app_(app), db_(db), s_(scan), classes_(char_classes(db)) {
    convert_ = app != nullptr && app->conversionOn ? SLLngToC(1, db->language) : nullptr;
  }

  // 0 when the sentence ended, 200 when the text ended first, 220 on failure.
  int32_t run();

 private:
  // Positions past srcEnd give 0, so lookahead such as raw(p + n) needs no bounds test. The
  // conversion table covers the upper half only: byte 128 uses entry 0, byte 255 entry 127.
  unsigned char raw(size_t at) const {
    if (at >= s_.srcEnd) return 0;
    unsigned char c = s_.src[at];
    if (c >= 128 && convert_ != nullptr) c = convert_[c - 128];
    return c;
  }
  uint32_t cls(unsigned char c) const { return classes_[c]; }
  void skip_markup();
  uint16_t run_length(unsigned char c) const;
  void append(size_t from, uint16_t len);
  Unit read();
  void file(WordGroup& g, uint16_t len);
  void begin_group(const Unit& u);
  void count_blank(WordGroup& g, const Unit& prev);

  PrAppElem* app_;
  PrDbElem* db_;
  SentenceScan& s_;
  const uint32_t* classes_;
  const unsigned char* convert_ = nullptr;
  // Also set when the copy reaches kMaxCopy, so a full copy is handled like the end of the text.
  // Once set it stays, and further reads return the same empty unit.
  bool sawNul_ = false;
  bool skipAfterJoiner_ = false;
  // The word being read.
  uint16_t wordLen_ = 0;
  bool wordFresh_ = true;
  bool readingSecond_ = false;
  uint32_t trailClass_ = 0;
  uint32_t savedTrail_ = 0;
  // First mark after the word last filed. It decides whether text behind the marks joins the word,
  // and which after-flag the group gets.
  Unit firstMark_;
};

// Passes markup: characters with the markup class, and skipped regions.
void Machine::skip_markup() {
  // A zero open character switches region skipping off. A region that is never closed ends at the
  // NUL or at srcEnd.
  const unsigned char open = db_->special[1];
  const unsigned char close = db_->special[2];
  while (s_.pos < s_.srcEnd) {
    const unsigned char c = raw(s_.pos);
    if (c == 0) return;
    if (open != 0 && c == open) {
      ++s_.pos;
      while (s_.pos < s_.srcEnd && raw(s_.pos) != 0 && raw(s_.pos) != close) ++s_.pos;
      if (s_.pos < s_.srcEnd && raw(s_.pos) == close) ++s_.pos;
      continue;
    }
    if ((cls(c) & kCcMarkup) == 0) return;
    ++s_.pos;
  }
}

// The length of the run of marks that begins at the read position (1 when the
// character forms no run).
uint16_t Machine::run_length(unsigned char c) const {
  const size_t p = s_.pos;
  if (c == '-' || c == '<' || c == '>') {
    size_t n = 1;
    while (n < 0xFFFF && raw(p + n) == c) ++n;
    // A German double hyphen becomes two units of one character each; three or more hyphens stay
    // one run.
    if (c == '-' && db_->language == kGerman && n == 2) return 1;
    return static_cast<uint16_t>(n);
  }
  if (c != '.') return 1;
  // Dots with single spaces between them form a run from three dots up: '. . .' gives 3 * 2 - 1 =
  // 5 characters. Of four dots only the first three are taken, again 5, and the last is read
  // later.
  if (raw(p + 1) == ' ' && raw(p + 2) == '.') {
    size_t dots = 1;
    while (raw(p + 2 * dots - 1) == ' ' && raw(p + 2 * dots) == '.') ++dots;
    if (dots < 3) return 1;
    const size_t fixed = dots == 4 ? 3 : dots;
    return static_cast<uint16_t>(fixed * 2 - 1 > 0xFFFF ? 0xFFFF : fixed * 2 - 1);
  }
  size_t n = 1;
  while (n < 0xFFFF && raw(p + n) == '.') ++n;
  // Five or more unspaced dots are one run, while three or four give 3, so '....' is read as 3 and
  // then 1. Two dots are one unit in Danish only.
  if (n >= 5) return static_cast<uint16_t>(n);
  if (n >= 3) return 3;
  if (n == 2 && db_->language == kDanish) return 2;
  return 1;
}

void Machine::append(size_t from, uint16_t len) {
  for (uint16_t i = 0; i < len; ++i) {
    const size_t at = s_.copy.size();
    // Entry n holds the source offset of copy position 16 * n. Skipped markup and blanks make the
    // two positions drift apart, so one cannot be computed from the other.
    if (s_.useMap && at % 16 == 0) s_.map.push_back(static_cast<uint16_t>(from + i));
    s_.copy.push_back(raw(from + i));
  }
}

Unit Machine::read() {
  Unit u;
  if (sawNul_) {
    u.at = static_cast<uint16_t>(s_.copy.size());
    u.k = cls(0) | kCcBlank;
    return u;
  }
  if (skipAfterJoiner_) {
    skipAfterJoiner_ = false;
    // Markup and blanks may alternate after a joiner, so markup is passed before each blank test.
    // Nothing is copied here, which puts the next kept character directly behind the joiner.
    for (;;) {
      skip_markup();
      const unsigned char c = raw(s_.pos);
      if (c == 0 || (cls(c) & kCcBlank) == 0) break;
      ++s_.pos;
    }
  }
  skip_markup();
  const unsigned char c = raw(s_.pos);
  u.at = static_cast<uint16_t>(s_.copy.size());
  if (c == 0 || s_.copy.size() >= kMaxCopy) {
    sawNul_ = true;
    u.k = cls(0) | kCcBlank;
    return u;
  }
  u.c = c;
  u.k = cls(c);
  u.len = (u.k & kCcRun) != 0 ? run_length(c) : 1;
  if (s_.copy.size() + u.len > kMaxCopy) u.len = static_cast<uint16_t>(kMaxCopy - s_.copy.size());
  append(s_.pos, u.len);
  s_.pos += u.len;
  if (u.k & kCcJoiner) skipAfterJoiner_ = true;
  return u;
}

void Machine::file(WordGroup& g, uint16_t len) {
  // With the table full partCount stays put: the length is added to parts[0], and kGfTooManyParts
  // replaces the flags gathered so far.
  if (g.partCount >= kGroupParts) {
    g.flags = kGfTooManyParts;
    g.parts[0] = static_cast<uint16_t>(g.parts[0] + len);
    return;
  }
  g.parts[g.partCount++] = len;
}

void Machine::begin_group(const Unit& u) {
  s_.groups.emplace_back();
  WordGroup& g = s_.groups.back();
  g.begin = u.at;
  // These fields describe the latest group only; without the reset an end mark or paragraph sign
  // of the group before would be credited to this one.
  s_.lastEnd = EndMark{};
  readingSecond_ = false;
  s_.paragraph = 0;
  s_.properEnd = 0;
}

void Machine::count_blank(WordGroup& g, const Unit& prev) {
  const unsigned char c = prev.c;
  // CR LF is one line end: the LF adds only to trailBlanks. Spaces and tabs restart at a line end,
  // so they finish as the indent of the last line. CR LF and two spaces give lineEnds 1, spaces 2,
  // trailBlanks 4.
  if (c == '\r' || (c == '\n' && !(prev.at > 0 && s_.copy[prev.at - 1] == '\r'))) {
    ++g.lineEnds;
    g.spaces = g.tabs = 0;
  } else if (c == '\t') {
    ++g.tabs;
  } else if (c == ' ') {
    ++g.spaces;
  }
  if (c != 0) ++g.trailBlanks;
}

bool paragraph_gap(const uint8_t* layout, const WordGroup& g) {
  if (layout == nullptr || layout[1] == 0) return false;
  // layout[1] is the number of line ends allowed within a paragraph: at 1, two line ends make a
  // gap. A value of 0 switches the whole test off.
  if (g.lineEnds > layout[1]) return true;
  // With all four indent values zero, the test below would accept a single line end, so it is not
  // reached.
  if (layout[2] == 0 && layout[3] == 0 && layout[4] == 0 && layout[5] == 0) return false;
  return g.lineEnds > 0 && g.spaces >= layout[2] + layout[4] && g.tabs >= layout[3] + layout[5];
}

int32_t Machine::run() {
  State state = State::Start;
  Unit u;
  Unit prev;
  for (;;) {
    if (state != State::Open && state != State::GroupEnd && state != State::Inner) {
      prev = u;
      u = read();
      // Stops at once, even in the middle of a group, when the caller does not accept the end of
      // the text as a sentence end.
      if (sawNul_ && u.c == 0 && !s_.endIsSentence) return 200;
      if (sawNul_ && u.c == 0) s_.textEnded = 1;
    }
    WordGroup* g = s_.groups.empty() ? nullptr : &s_.groups.back();
    switch (state) {
      case State::Start:
        if (u.k & kCcBlank) {
          s_.leadFrom = u.at;
          state = State::Lead;
          if (u.c == 0) {
            s_.leadLen = 0;
            s_.paragraph = 1;
            return 0;
          }
        } else {
          state = State::Open;
        }
        break;
      case State::Lead:
        if (u.k & kCcBlank) {
          if (u.c == 0) {
            s_.leadLen = static_cast<uint16_t>(u.at - s_.leadFrom);
            s_.paragraph = 1;
            return 0;
          }
        } else {
          s_.leadLen = static_cast<uint16_t>(u.at - s_.leadFrom);
          state = State::Open;
        }
        break;
      case State::Open:
        begin_group(u);
        // begin_group has added an element, so the pointer taken above is null or belongs to the
        // group before.
        g = &s_.groups.back();
        if (u.k & kCcOpening) {
          g->flags |= kGfLeadMark | kGfLeadOpening;
          state = State::Marks;
        } else if (u.k & kCcPunct) {
          g->flags |= kGfLeadMark;
          state = State::Punct;
        } else {
          if (u.k & kCcCapital) g->flags |= kGfCapital;
          wordFresh_ = true;
          state = State::Word;
        }
        break;
      case State::Marks:
        file(*g, prev.len);
        if (u.k & kCcOpening) {
        } else if (u.k & kCcPunct) {
          g->flags &= ~kGfLeadOpening;
          state = State::Punct;
        } else if (u.k & kCcBlank) {
          state = State::BlankM;
        } else {
          if (u.k & kCcCapital) g->flags |= kGfCapital;
          if (prev.k & kCcApostrophe) g->flags |= kGfAposBefore;
          else if (prev.k & kCcBracket) g->flags |= kGfBracketBefore;
          wordFresh_ = true;
          state = State::Word;
        }
        break;
      case State::Punct:
        file(*g, prev.len);
        if (prev.k & kCcEnd) {
          g->flags |= kGfEndMark;
          s_.lastEnd = EndMark{prev.c, prev.at, prev.len, prev.k};
        }
        if (u.k & kCcBlank) {
          state = State::BlankM;
        } else if (u.k & kCcPunct) {
          g->flags &= ~kGfLeadOpening;
          // An end mark counts here only while nothing but closing marks follow: '.)' keeps the
          // flag, '.,' loses it. A word after the marks clears it as well.
          if ((u.k & kCcClosing) == 0) g->flags &= ~kGfEndMark;
        } else {
          if (prev.k & kCcApostrophe) g->flags |= kGfAposBefore;
          else if (prev.k & kCcBracket) g->flags |= kGfBracketBefore;
          g->flags &= ~kGfEndMark;
          wordFresh_ = true;
          state = State::Word;
        }
        break;
      case State::Word:
        // prev holds the word's first unit here, so length and class start from it. A second word
        // gets its own class field and leaves wordPart pointing at the first.
        if (wordFresh_) {
          wordFresh_ = false;
          wordLen_ = prev.len;
          g->trailCount = 0;
          trailClass_ = 0;
          if (readingSecond_) {
            g->word2Class = prev.k;
          } else {
            g->wordPart = g->partCount;
            g->wordClass = prev.k;
          }
        }
        if ((u.k & kCcWord) && !(u.k & kCcBlank)) {
          wordLen_ = static_cast<uint16_t>(wordLen_ + u.len);
          (readingSecond_ ? g->word2Class : g->wordClass) |= u.k;
        } else {
          file(*g, wordLen_);
          if (u.k & kCcBlank) {
            state = State::BlankW;
          } else {
            firstMark_ = u;
            state = (u.k & kCcEnd) ? State::EndMarks : State::OtherMarks;
          }
        }
        break;
      case State::EndMarks:
      case State::Closing:
      case State::OtherMarks: {
        file(*g, prev.len);
        ++g->trailCount;
        trailClass_ |= prev.k;
        // Recorded as the run of end marks stops, so lastEnd is the last of them: '!' for '?!'.
        if (state == State::EndMarks && !(u.k & kCcEnd))
          s_.lastEnd = EndMark{prev.c, prev.at, prev.len, prev.k};
        const State here = state;
        if (u.k & kCcBlank) {
          state = here == State::EndMarks ? State::BlankE
                  : here == State::Closing ? State::BlankC : State::BlankO;
        } else if (u.k & kCcEnd) {
          state = State::EndMarks;
        } else if ((u.k & kCcClosing) && here != State::OtherMarks) {
          // A closing mark counts as closing only behind end marks or other closing marks. In
          // 'word,)' it stays with OtherMarks, and the group gets no kGfEndMark.
          state = State::Closing;
        } else if (u.k & kCcPunct) {
          state = State::OtherMarks;
        } else {
          state = State::Inner;
        }
        break;
      }
      // Word text follows the marks without a blank. A lone apostrophe, hyphen, or mark between
      // digits joins the word; several marks, or a group that already has a second word, merge
      // everything; another single mark starts a second word.
      case State::Inner: {
        const bool single = g->trailCount == 1 && firstMark_.len == 1;
        const uint32_t markClass = firstMark_.k;
        const unsigned char m = firstMark_.c;
        const bool digitBefore =
            firstMark_.at > 0 && (cls(s_.copy[firstMark_.at - 1]) & kCcDigit) != 0;
        uint32_t& wordClass = readingSecond_ ? g->word2Class : g->wordClass;
        if (single && ((markClass & (kCcApostrophe | kCcHyphen)) ||
                       ((m == '.' || m == ',' || m == '/' || m == ':') && digitBefore &&
                        (u.k & kCcDigit)))) {
          // Takes back the filed word and mark so that they are filed again as one part. For
          // '3.14' the parts 1 and 1 go, wordLen_ becomes 1 + 1 + 1 = 3 with the digit in u, and
          // the Word state adds the 4.
          g->partCount = static_cast<uint16_t>(g->partCount - 2);
          wordLen_ = static_cast<uint16_t>(wordLen_ + firstMark_.len + u.len);
          wordClass |= trailClass_ | u.k;
        } else if (g->trailCount > 1 || (g->flags & kGfSecondWord)) {
          // For 'a,,b' the filed parts 1 + 1 + 1 and u give a word of 4. Summing from wordPart
          // leaves marks before the word in parts of their own.
          uint32_t sum = 0;
          for (uint16_t p = g->wordPart; p < g->partCount && p < kGroupParts; ++p) sum += g->parts[p];
          g->partCount = g->wordPart;
          wordLen_ = static_cast<uint16_t>(sum + u.len);
          g->flags |= kGfSecondWord;
          g->flags &= ~kGfSecondSeparate;
          g->wordClass |= g->word2Class | savedTrail_ | trailClass_ | u.k;
          g->word2Class = 0;
          readingSecond_ = false;
        } else {
          // Here 'and/or' ends with parts 3, 1 and 2. The Word state starts afresh from u, by then
          // in prev, and resets the trail itself, so the break passes over the resets below.
          g->flags |= kGfSecondWord | kGfSecondSeparate;
          savedTrail_ = trailClass_;
          readingSecond_ = true;
          wordFresh_ = true;
          state = State::Word;
          break;
        }
        g->trailCount = 0;
        trailClass_ = 0;
        state = State::Word;
        break;
      }
      case State::BlankW:
      case State::BlankE:
      case State::BlankC:
      case State::BlankO:
      case State::BlankM:
        if (state == State::BlankM) {
          g->flags |= kGfMarksOnly;
        } else if (state != State::BlankW) {
          if (firstMark_.len == 1) {
            if (firstMark_.k & kCcBracket) g->flags |= kGfBracketAfter;
            else if (firstMark_.k & kCcApostrophe) g->flags |= kGfAposAfter;
            else if (firstMark_.c == '.') g->flags |= kGfPeriodAfter;
          }
          g->flags |= state == State::BlankE   ? (kGfMarksThenBlank | kGfEndMark)
                      : state == State::BlankC ? (kGfMarksThenBlank | kGfClosingAfterEnd | kGfEndMark)
                                               : kGfMarksThenBlank;
        }
        // Counts the blank before the unit just read, so the unit that ends the run is left out.
        count_blank(*g, prev);
        if (u.c == 0 && sawNul_) {
          // GroupEnd needs this to return; otherwise it would open another group from the empty
          // end unit.
          s_.paragraph = 1;
          state = State::GroupEnd;
        } else if (!(u.k & kCcBlank)) {
          state = State::GroupEnd;
        }
        break;
      case State::GroupEnd: {
        // A wordPart equal to partCount means no word. bodyParts leaves out the marks behind the
        // word: '(word).' has parts 1, 4, 1, 1 and trailCount 2, so bodyParts is 2.
        if (g->wordClass == 0) g->wordPart = g->partCount;
        g->bodyParts = static_cast<uint16_t>(g->partCount - g->trailCount);
        if (g->lineEnds > 0) {
          g->flags |= kGfLineEnd;
          if (db_->special[0] == 0 && paragraph_gap(s_.layout, *g)) s_.paragraph = 1;
        }
        bool ended = false;
        const int32_t rc = PRssGroupEnd(app_, db_, s_, ended);
        if (rc != 0) return rc;
        // If the text ran out undecided, every group is kept. Closing a group took one read beyond
        // it, so the copy may already hold the first unit of the next group, which Open then uses.
        if (ended || (sawNul_ && s_.paragraph)) {
          if (!ended) s_.keep = static_cast<uint16_t>(s_.groups.size());
          return 0;
        }
        state = State::Open;
        break;
      }
    }
  }
}

}  // namespace

}  // namespace lingu::LINGU_INSTANCE_NS

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

// Runs the split, the mark attachment and the token building in that order; a nonzero result ends
// the chain and is returned. length is the end of the text counted from its beginning, not from
// pos.
int32_t PRss(const unsigned char* text, uint16_t pos, PrAppElem* app, PrDbElem* db,
             const uint8_t* layout, int8_t recheck, uint8_t endIsSentence, uint16_t length) {
  if (app == nullptr || db == nullptr) return kPrBadCall;
  SentenceState* state = app->sentence;
  if (state == nullptr) return pr_fail(app, -1004, kPrResourceFailure, kSplitFid);
  // Both pointers must be null: the tokens of the sentence before have to be released before
  // another split.
  if (state->first != nullptr || state->block != nullptr)
    return pr_fail(app, -1005, kPrResourceFailure, kSplitFid);
  if (text == nullptr || pos >= length || text[pos] == 0)
    return pr_fail(app, -101, kPrBadCall, kSplitFid);
  // A recheck leaves the prev fields as the last ordinary call stored them, so the repeated split
  // starts from the same context.
  if (!recheck) {
    state->prevKind = state->kind;
    state->prevParagraph = state->paragraph;
    state->prevListKind = state->listKind;
    state->prevCut = state->cut;
    state->prevAtBegin = state->atBegin;
  }
  try {
    SentenceScan scan;
    scan.src = text;
    scan.srcEnd = length;
    scan.pos = pos;
    scan.endIsSentence = endIsSentence;
    scan.atBegin = state->prevAtBegin;
    scan.listKind = state->prevListKind;
    scan.layout = layout;
    scan.useMap = db->chars != nullptr && db->chars->specialsSet != 0;
    // A token limit below the parts of one group would give sentences
    // without tokens that consume nothing.
    scan.tokenLimit = db->extraWord < 8 ? 8 : db->extraWord;
    scan.copy.reserve(1024);
    scan.groups.reserve(32);
    Machine machine(app, db, scan);
    const int32_t rc = machine.run();
    if (rc == 200) return 200;
    if (rc != 0) return rc;
    if (scan.keep < scan.groups.size()) {
      // Groups left for the next call: the text's end is not this sentence's.
      scan.groups.resize(scan.keep);
      scan.textEnded = 0;
    }
    const int32_t attached = PRssAttach(app, db, scan);
    if (attached != 0) return attached;
    return PRssBuildTokens(app, db, scan);
  } catch (const std::bad_alloc&) {
    return pr_fail(app, kPrErrMemory, kPrResourceFailure, kTextFid);
  }
}
