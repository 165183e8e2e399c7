// The spell-only pass: reads the buffer word by word straight from the text,
// has each word verified by the word layer and returns as soon as one word
// draws errors, after the database's number of words per call, or at the end
// of the buffer. No sentence is cut and no other check runs.
#include <cstdlib>
#include <cstring>

#include "engine/grammar/buffer_call.h"
#include "engine/grammar/grammar_api.h"
#include "engine/proof/app_table.h"
#include "engine/proof/database.h"
#include "engine/proof/error_record.h"
#include "engine/proof/message_texts.h"
#include "engine/proof/pass_words.h"
#include "engine/proof/status.h"
#include "engine/proof/string_list.h"
#include "engine/proof/token_node.h"
#include "engine/proof/word_call.h"
#include "engine/proof/word_context.h"
#include "engine/proof/word_request.h"
#include "engine/support/charset.h"
#include "engine/support/text.h"
#include "engine/userdict/change_count.h"

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

namespace {

constexpr uint16_t kFastFid = 1020;
constexpr uint8_t kEnglish = 16;
constexpr uint8_t kGreek = 15;
constexpr int kWordMax = 64;

struct FastWord {
  unsigned char text[kWordMax + 1] = {};
  uint16_t stored = 0;
  uint16_t lead = 0;
  uint16_t trail = 0;
  uint8_t hyphenSeen = 0;
  uint8_t caseClass = 0;
  bool ascii = true;  // every stored byte is below 128
};

// The buffer's bytes are read through local copies of the block's fields:
// the word's letters are stored as unsigned char, which may alias anything,
// and would otherwise make every field be read again after each letter.
class Reader {
 public:
  Reader(const _PR_BUF_IO* io, const PrDbElem* db, const uint32_t* a)
      : text_(io->text), length_(io->length), a_(a), opener_(db->hostSpecial[1]),
        closer_(db->hostSpecial[2]), ignorable_(db->hostSpecial[3]),
        mark_(db->hostSpecial[4] != 0 ? db->hostSpecial[4] : '='), lines_(io->layout[1] == 0 ? 1 : io->layout[1]),
        tabs_(io->layout[3]), spaces_(io->layout[2]) {
    // A letter that is none of the special bytes is taken at once.
    plainLetters_ = true;
    for (const unsigned char c : {opener_, closer_, ignorable_, mark_})
      if (c != 0 && (a_[c] & kAttrLetter) != 0) plainLetters_ = false;
  }
  unsigned char at(size_t p) const { return p < length_ ? text_[p] : 0; }
  bool blank(unsigned char c) const {
    return (a_[c] & kAttrWhiteSpace) != 0 || c == ' ' || c == '\t' || c == '\n' || c == '\r';
  }
  // A special byte of 0 is never met: every caller has stopped at a NUL.
  bool opener(unsigned char c) const { return c == opener_; }
  bool closer(unsigned char c) const { return c == closer_; }
  bool ignorable(unsigned char c) const { return c == ignorable_; }

  // Passes a span from its opener through its closer (or to the end).
  size_t span(size_t p) const {
    ++p;
    while (at(p) != 0 && !closer(at(p))) ++p;
    if (at(p) != 0) ++p;
    return p;
  }
  size_t run(size_t p) const {
    for (;;) {
      const unsigned char c = at(p);
      if (c == 0) return p;
      if (opener(c)) p = span(p);
      else if (blank(c) || closer(c) || ignorable(c)) ++p;
      else return p;
    }
  }

  // Reads the word at p; answers the characters the scan took.
  size_t word(size_t p, FastWord& w) const {
    const uint32_t* const a = a_;
    const bool plain = plainLetters_;
    const size_t from = p;
    p = run(p);
    const auto lead = static_cast<uint16_t>(p - from);
    unsigned char* const out = w.text;
    int stored = 0;
    uint8_t caseClass = 0;
    uint8_t hyphenSeen = 0;
    bool lowerSeen = false;
    bool letterSeen = false;
    unsigned char high = 0;
    for (;;) {
      const unsigned char c = at(p);
      const uint32_t k = a[c];
      if (c == 0) break;
      // A plain letter is neither blank nor special: the tests are passed over.
      const bool letter = plain && c > ' ' && (k & kAttrLetter) != 0 && (k & kAttrWhiteSpace) == 0;
      if (!letter) {
        if (blank(c)) break;
        if (ignorable(c)) {
          ++p;
          continue;
        }
        if (opener(c)) {
          p = span(p);
          continue;
        }
      }
      ++p;
      // An over-long word is read whole and judged by its first letters.
      if (stored < kWordMax) {
        out[stored++] = c;
        high |= c;
      }
      if (k & kAttrLetter) {
        if (!letterSeen) {
          letterSeen = true;
          if (k & kAttrCapital) caseClass = 1;
        } else if (caseClass == 1) {
          if (k & kAttrSmall) lowerSeen = true;
          else if (!lowerSeen) caseClass = 2;
        } else if (caseClass == 2 && (k & kAttrSmall)) {
          caseClass = 0;
        }
        if (letter) {
          // Once the case class is 0 later letters leave it alone: the plain
          // ones that follow are only stored.
          if (caseClass == 0) {
            for (;;) {
              const unsigned char c2 = at(p);
              const uint32_t k2 = a[c2];
              if (c2 <= ' ' || (k2 & kAttrLetter) == 0 || (k2 & kAttrWhiteSpace) != 0) break;
              ++p;
              if (stored < kWordMax) {
                out[stored++] = c2;
                high |= c2;
              }
            }
          }
          continue;
        }
      }
      if (c == mark_) {
        hyphenSeen = 1;
        for (int n = 0; n <= lines_ && at(p) == '\n'; ++n) ++p;
        if (tabs_ != 0) {
          bool all = true;
          for (uint8_t k2 = 0; k2 < tabs_; ++k2) all = all && at(p + k2) == '\t';
          if (all) p += tabs_;
        }
        if (spaces_ != 0) {
          bool all = true;
          for (uint8_t k2 = 0; k2 < spaces_; ++k2) all = all && blank(at(p + k2));
          if (all) p += spaces_;
        }
      }
    }
    const size_t end = p;
    p = run(p);
    out[stored] = 0;
    w.stored = static_cast<uint16_t>(stored);
    w.lead = lead;
    w.trail = static_cast<uint16_t>(p - end);
    w.hyphenSeen = hyphenSeen;
    w.caseClass = caseClass;
    w.ascii = high < 128;
    return p - from;
  }

 private:
  const unsigned char* text_;
  size_t length_;
  const uint32_t* a_;
  unsigned char opener_;
  unsigned char closer_;
  unsigned char ignorable_;
  unsigned char mark_;
  uint8_t lines_;
  uint8_t tabs_;
  uint8_t spaces_;
  bool plainLetters_;
};

struct Previous {
  uint16_t start = 0;
  uint16_t length = 0;
  uint8_t caseClass = 0;
};

// A Greek agreement with the previous word: the previous word is flagged;
// with rule 2 the suggestion is the previous word joined to the first
// alternative; the alternatives take the previous word's capitals.
int32_t adjust_greek(PrAppElem* app, _PR_ERROR* e, const PrDbElem* db, const IcRequest* r,
                     const Previous& prev, const unsigned char* prevText) {
  e->offset = prev.start;
  e->length = prev.length;
  PrStringList* list = e->alternatives;
  if (r->ruleCode == 2 && list != nullptr && prevText != nullptr) {
    const unsigned char* first = string_list_text(list, 0);
    unsigned char joined[2 * kWordMax + 2];
    size_t n = prev.length < kWordMax ? prev.length : kWordMax;
    std::memcpy(joined, prevText, n);
    if (first != nullptr) {
      const size_t m = std::strlen(reinterpret_cast<const char*>(first));
      const size_t take = m < kWordMax ? m : kWordMax;
      std::memcpy(joined + n, first, take);
      n += take;
    }
    joined[n] = 0;
    PRfreeList(list);
    e->alternatives = nullptr;
    if (PRaddAlts(app, e, joined, nullptr, 1, 1) != 0) return kPrResourceFailure;
    list = e->alternatives;
  }
  // The previous word's capitals, judged on its text in the engine's code.
  const uint32_t* a = db->attributes != nullptr ? db->attributes : SLLngToA(db->language);
  const size_t prevLength = prevText != nullptr ? std::strlen(reinterpret_cast<const char*>(prevText)) : 0;
  if (prevLength == 0 || list == nullptr) return 0;
  uint32_t map[2] = {0, 0};
  const auto caseClass = static_cast<uint8_t>(
      SLcap(prevText, 0, static_cast<int16_t>(prevLength - 1), map, a));
  if (caseClass == 0) return 0;
  for (uint16_t k = 0; k < list->slotCount; ++k) {
    if (list->slots[k] == kPrFreeSlot) continue;
    unsigned char* text = list->buffer + list->slots[k];
    const size_t m = std::strlen(reinterpret_cast<const char*>(text));
    SLrecap(text, static_cast<int16_t>(m > 0x7FFF ? 0x7FFF : m), caseClass, map, 0, a);
  }
  return 0;
}

void adjust(_PR_ERROR* e, const PrDbElem* db, uint16_t scanStart, uint16_t took, uint16_t lead,
            uint16_t s, uint16_t t, const Previous& prev) {
  if (e->ruleClass == 5 && e->ruleSubtype == 2 && e->offset != 0) {
    --e->offset;
    ++e->length;
  } else if (e->ruleClass == 5 && e->ruleSubtype == 3) {
    ++e->length;
  } else if (e->ruleClass == 6 && db->language == kEnglish) {
    e->offset = prev.start;
    e->length = prev.length;
    if (prev.caseClass != 0 && e->alternatives != nullptr && e->alternatives->slotCount > 0 &&
        e->alternatives->slots[0] != kPrFreeSlot)
      e->alternatives->buffer[e->alternatives->slots[0]] = 'A';
  } else if (e->ruleClass == 4) {
    e->offset = e->offset3 = scanStart;
    e->length = e->length3 = static_cast<uint16_t>(took - lead);
  } else if (e->ruleClass == 52 && e->ruleSubtype == 100) {
    e->offset = static_cast<uint16_t>(e->offset - s);
    e->length = static_cast<uint16_t>(e->length + s + t);
  }
}

// Whether the verification of a plain token left the previous-word block as
// a kept answer sets it again: the word part as the previous word, the rest
// of the token as its trailing punctuation.
bool left_as_kept(const IcRequest* r, const unsigned char* token, int part, int length) {
  const IcPrevWord* prev = r->context->prevBlock;
  const auto same = [&](const unsigned char* text, const unsigned char* from, int n) {
    return std::memcmp(text, from, static_cast<size_t>(n)) == 0 && text[n] == 0;
  };
  return prev != nullptr && r->leadPunct[0] == 0 && same(r->prevWord, token, part) &&
         same(prev->word, token, part) && same(prev->trailPunct, token + part, length - part);
}

// A kept answer stands for the verification: the request and the
// previous-word block are left as the word layer would leave them.
void replay(IcRequest* r, const unsigned char* token, int part, int length, const PassAnswer& kept) {
  IcContext* c = r->context;
  IcPrevWord* prev = c->prevBlock;
  r->wordFlags = 0;
  r->ruleCode = 0;
  r->refusals = 0;
  r->wordResult = 0;
  r->result = kept.result;
  r->leadPunct[0] = 0;
  std::memcpy(r->trailPunct, token + part, static_cast<size_t>(length - part));
  r->trailPunct[length - part] = 0;
  std::memcpy(r->prevWord, token, static_cast<size_t>(part));
  r->prevWord[part] = 0;
  std::memcpy(prev->word, token, static_cast<size_t>(part));
  prev->word[part] = 0;
  std::memcpy(prev->trailPunct, r->trailPunct, static_cast<size_t>(length - part) + 1);
  prev->caseClass = kept.caseClass;
  prev->mismatchFlags = kept.mismatchFlags;
  c->sfState->entryFlags = kept.entryFlags;
  // The word layer did not see this word: proposals must verify it anew.
  c->verifiedWord[0] = 0;
}

}  // namespace

int32_t PRfastSpell(PrAppElem* app, PrDbElem* db, _PR_BUF_IO* io) {
  io->consumed = 0;
  if (io->hyphenate && (db->flags & kPrDbHyphenation) == 0)
    return pr_fail(app, kPrErrHyphenationUnavailable, kPrBadCall, kFastFid);
  IcRequest* r = db->request;
  if (r == nullptr || r->context == nullptr) return pr_fail(app, kPrErrWordLayer, kPrResourceFailure, kFastFid);
  const uint32_t* a = db->attributes != nullptr ? db->attributes : SLLngToA(db->language);
  r->op = 3;
  r->context->lastMode = kIcModeBuffer;
  r->prevWord[0] = 0;
  r->splitPunct = 1;  // the word layer splits the punctuation around the word
  const int32_t savedHyphenate = r->hyphenate;
  const uint16_t limit = db->extraWord == 0 ? 1 : db->extraWord;
  // English words without clitics are answered from the kept answers where
  // the previous word cannot bear on them.
  const bool keeping = db->language == kEnglish && !has_clitic_table(r) &&
                       r->context->prevBlock != nullptr;
  const PassSetting setting{pd_change_count(), r->optAsked, r->dialectAsked, app->conversionOn,
                            r->ignoreChar, db->language};
  Reader reader(io, db, a);
  FastWord words[2];
  int current = 0;
  Previous prev;
  uint16_t scanStart = 0;
  uint16_t count = 0;
  int32_t answer = 0;
  for (;;) {
    FastWord& w = words[current];
    const size_t took = reader.word(size_t{io->pos} + scanStart, w);
    if (took <= w.lead) {
      if (io->consumed == 0 && w.lead != 0) io->consumed = w.lead;
      // At the text's end (a NUL) with nothing taken there is nothing to check.
      answer = (io->options & kPrBufEndIsSentence) && io->consumed != 0 ? kPrDone : kPrEndOfBuffer;
      break;
    }
    ++count;
    r->hyphenate = io->hyphenate && w.hyphenSeen ? 1 : 0;
    // Bytes below 128 are the same in both codes.
    if (app->conversionOn && !w.ascii) SLchcnv(w.text, static_cast<int16_t>(w.stored), w.text, 1, db->language);
    const int part = keeping && r->hyphenate == 0 ? pass_word_part(w.text, w.stored, a) : 0;
    const bool neutral = part != 0 && pass_context_neutral(r, w.text, part, a);
    PassAnswer kept{};
    int32_t result;
    if (neutral && pass_recall(db->passWords, w.text, w.stored, setting, &kept)) {
      result = kept.result;
      replay(r, w.text, part, w.stored, kept);
    } else {
      result = ICspl(w.text, r);
      if (neutral && result != 8 && result != 11 && r->wordFlags == 0 && r->wordResult == 0 &&
          left_as_kept(r, w.text, part, w.stored)) {
        const IcPrevWord* pb = r->context->prevBlock;
        pass_keep(&db->passWords, w.text, w.stored, setting,
                  PassAnswer{result, r->context->sfState->entryFlags, pb->caseClass, pb->mismatchFlags});
      }
    }
    if (result == 8) {
      answer = pr_fail(app, kPrErrWordLayer, kPrResourceFailure, kFastFid);
      break;
    }
    // A one-letter word ("A", "I") stands before the next word for the word
    // layer's article and repetition checks, as in the sentence walk.
    if (w.stored == 1 && (a[w.text[0]] & kAttrLetter) != 0) {
      r->prevWord[0] = (a[w.text[0]] & kAttrCapital) ? static_cast<unsigned char>(w.text[0] + 32) : w.text[0];
      r->prevWord[1] = 0;
    }
    const bool wrong = result == 11 || (result != 4 && (r->wordFlags != 0 || r->wordResult != 0));
    const uint16_t took16 = static_cast<uint16_t>(took);
    // The errors of this word; a token is made only for a wrong word.
    _PR_ERROR* errors = nullptr;
    if (wrong) {
      TokenNode token{};
      const uint16_t s = static_cast<uint16_t>(std::strlen(reinterpret_cast<char*>(r->leadPunct)));
      const uint16_t t = static_cast<uint16_t>(std::strlen(reinterpret_cast<char*>(r->trailPunct)));
      const uint16_t lead = static_cast<uint16_t>(w.lead + s);
      const uint16_t trail = static_cast<uint16_t>(w.trail + t);
      token.offset = static_cast<int16_t>(scanStart + lead);
      token.length = took16 > lead + trail ? static_cast<uint16_t>(took16 - lead - trail) : 0;
      const size_t textLength = w.stored > s + t ? w.stored - s - t : 0;
      auto* copy = static_cast<unsigned char*>(std::malloc(textLength + 1));
      if (copy == nullptr) {
        answer = pr_fail(app, kPrErrMemory, kPrResourceFailure, kFastFid);
        break;
      }
      std::memcpy(copy, w.text + (w.stored > s ? s : 0), textLength);
      copy[textLength] = 0;
      token.text = token.normText = copy;
      const int32_t filled = PRFillError(app, db, &token, 0);
      std::free(copy);
      token.text = token.normText = nullptr;
      if (filled != 0) {
        PRfreeErrList(token.errors);
        const _PR_STATUS* status = pr_status(app);
        answer = status != nullptr && status->errorNumber != 0
                     ? kPrResourceFailure
                     : pr_fail(app, kPrErrWordLayer, kPrResourceFailure, kFastFid);
        break;
      }
      int32_t greek = 0;
      for (_PR_ERROR* e = token.errors; e != nullptr && greek == 0; e = e->next) {
        if (e->ruleClass == 6 && db->language == kGreek) {
          unsigned char before[kWordMax + 1];
          const uint16_t n = prev.length < kWordMax ? prev.length : kWordMax;
          for (uint16_t k = 0; k < n; ++k) before[k] = reader.at(size_t{io->pos} + prev.start + k);
          before[n] = 0;
          if (app->conversionOn) SLchcnv(before, static_cast<int16_t>(n), before, 1, db->language);
          greek = adjust_greek(app, e, db, r, prev, before);
        } else {
          adjust(e, db, scanStart, took16, w.lead, s, t, prev);
        }
        if (app->conversionOn) ConvertAlts(e->alternatives, 0, db->language);
      }
      if (greek != 0) {
        PRfreeErrList(token.errors);
        answer = greek;
        break;
      }
      io->errors = errors = token.errors;
    }
    const uint16_t p = static_cast<uint16_t>(scanStart + took16);
    if (size_t{io->pos} + p >= io->length || reader.at(size_t{io->pos} + p) == 0) {
      if (io->options & kPrBufEndIsSentence) {
        io->consumed = p;
        answer = kPrDone;
      } else if (errors != nullptr || w.trail == 0) {
        // A wrong word is left for the next call, and so is one that runs to
        // the end of the buffer: it may go on in the caller's next buffer.
        io->consumed = scanStart;
        PRfreeErrList(io->errors);
        io->errors = nullptr;
        answer = kPrEndOfBuffer;
      } else {
        io->consumed = p;
        answer = kPrEndOfBuffer;
      }
      break;
    }
    io->consumed = p;
    if (errors != nullptr || count >= limit) break;
    prev.start = static_cast<uint16_t>(scanStart + w.lead);
    prev.length = static_cast<uint16_t>(took16 - w.lead - w.trail);
    prev.caseClass = w.caseClass;
    current ^= 1;
    scanStart = p;
  }
  r->hyphenate = savedHyphenate;
  return answer;
}
