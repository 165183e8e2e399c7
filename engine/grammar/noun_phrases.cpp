// Noun-phrase agreement: one walk over the word list groups the words into
// phrases with a small state machine driven by each word's gender, number
// and its determiner, closing and dependent bits; a phrase whose words
// disagree raises 58/52 (gender), 53 (number) or 54 (both).
#include "engine/grammar/noun_phrases.h"

#include <cstring>

#include "engine/proof/app_table.h"
#include "engine/proof/database.h"
#include "engine/proof/error_record.h"
#include "engine/proof/rule_lookup.h"
#include "engine/proof/sentence_state.h"
#include "engine/proof/token_node.h"

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

namespace {

constexpr uint8_t kFrench = 5, kSpanish = 8, kItalian = 9, kPortuguese = 12;
constexpr uint8_t kAgreementClass = 58;

// Word attribute bits of `spellerState`.
constexpr uint16_t kNumberBits = 0x300, kGenderBits = 0xC00;
// A determiner normally starts a new phrase, a closing word ends the phrase it is in, and a
// dependent word is ignored by the grouping unless a suitable determiner precedes it.
constexpr uint16_t kDeterminer = 0x40, kClosing = 0x20, kDependent = 0x10;
// Merged phrase values after a conflict.
constexpr uint8_t kGenderConflict = 16, kNumberConflict = 32;
// Phrase marks of `agree` and speller flags of a conflict.
constexpr uint16_t kOpens = 0x1000, kInPhrase = 0x2000, kLastOfPhrase = 0x100;
constexpr uint32_t kGenderFlag = 0x200, kNumberFlag = 0x400;
// The word layer verified the previous word without its final period.
constexpr uint32_t kVerifiedWithoutPeriod = 0x800000;

// Word lists separated by spaces, in the form PRwordInList reads.
struct Lists {
  const char* quantifiers;
  const char* articles;
  const char* prepositions;
};

// Portuguese has no case of its own and takes the default, as does every language not named here.
Lists lists_of(uint8_t language) {
  switch (language) {
    case kFrench: return {"tout toute tous toutes", "le la les", "de"};
    case kItalian:
      return {"tutto tutta tutte tutti ambo ambedue entrambi entrambe", "lo la gli le",
              "di a da in con su per tra fra"};
    case kSpanish:
      return {"todo toda todos todas", "lo la los las", "de a bajo con contra en entre para por sin"};
    default: return {"todo toda todos todas ambos ambas", "o a os as", "de"};
  }
}

constexpr const char* kItIlLa = "il la le i";
constexpr const char* kItQuale = "quale quali";
constexpr const char* kItI = "i";
constexpr const char* kItGliLe = "gli le";
constexpr const char* kPoOA = "o a";

bool in_list(const unsigned char* word, const char* list) { return PRwordInList(word, list) != 0; }

// The open phrase and what the walk remembers between words.
struct Walk {
  // Gender and number are bit sets: 4 and 8 are the two genders and 12 fits both; 1 and 2 are the
  // two numbers and 3 fits both. That is why 12 and 3 can narrow to a later word's value without a
  // conflict.
  PrAppElem* app;
  PrDbElem* db;
  SentenceState* st;
  bool open = false;
  TokenNode* start = nullptr;
  uint8_t gender = 0, number = 0;
  bool genderExcused = false, numberExcused = false;
  // Values of the phrase closed last, kept so that a word after a preposition may agree with that
  // earlier phrase instead.
  uint8_t savedGender = 0, savedNumber = 0;
  bool pending = false;
  uint8_t pendingGender = 0, pendingNumber = 0;
  // closedBefore survives into the word after a close, while closedHere covers the current word
  // alone; the end of the loop in PRNpBuilder uses the second to decide when to clear the first.
  bool closedBefore = false;
  bool afterPreposition = false;
  bool closedHere = false;

  // Marks the phrase through PRnpMark before resetting the excuses, since that call needs them.
  // The saved values may be conflict values, which share no bit with a real gender or number.
  int32_t close(TokenNode* end) {
    const int32_t rc = PRnpMark(start, end, gender, number, app, db, st, genderExcused, numberExcused);
    savedGender = gender;
    savedNumber = number;
    closedBefore = closedHere = true;
    genderExcused = numberExcused = false;
    open = false;
    return rc;
  }
  void open_at(TokenNode* n, uint8_t g, uint8_t num) {
    open = true;
    start = n;
    n->agree = static_cast<uint16_t>(n->agree | kOpens);
    gender = g;
    number = num;
    pending = false;
    // The earlier phrase's values are kept across a preposition and forgotten otherwise, so an
    // unrelated phrase cannot excuse a conflict.
    if (!afterPreposition) savedGender = savedNumber = pendingGender = pendingNumber = 0;
  }
  void compare(uint8_t g, uint8_t n) {
    // A match with the past needs both gender and number: shared bits with the saved phrase, or
    // exact equality with the pending word.
    const bool withPast = ((savedGender & g) != 0 && (savedNumber & n) != 0) ||
                          (g == pendingGender && n == pendingNumber);
    if (gender == 12) {
      gender = g;
    } else if ((gender == 4 && g == 8) || (gender == 8 && g == 4)) {
      // Once set, a conflict stays, since 16 matches none of these tests. If the phrase is 4/1 and
      // the word 8/2, both values conflict; with 8/2 saved from before the preposition, both are
      // excused.
      gender = kGenderConflict;
      if (withPast) genderExcused = true;
    }
    if (number == 3) {
      number = n;
    } else if ((number == 1 && n == 2) || (number == 2 && n == 1)) {
      number = kNumberConflict;
      if (withPast) numberExcused = true;
    }
  }
};

// The text the walk reads for a node: a split node, and a token whose
// expansion put split nodes after it, use their first alternative.
const unsigned char* word_text(const TokenNode* n, bool* throughNorm) {
  const bool split = n->base != nullptr && n->base != n;
  // A gap between next and wordNext shows that other nodes were put in after this token.
  const bool expanded = n->next != n->wordNext;
  *throughNorm = false;
  if ((split || expanded) && n->alts != nullptr && n->alts[0] != nullptr) return n->alts[0];
  *throughNorm = !split;
  // A split node without alternatives also gets its normText, but throughNorm stays false, which
  // keeps it out of the proper name test.
  return n->normText;
}

// Clears the old gender, number and role bits first, then writes the new ones and leaves the rest.
// Gender 4, number 2 and a determiner give 0x400, 0x200 and 0x40, so 0x640.
uint16_t with_values(uint16_t attr, uint8_t g, uint8_t n, bool det, bool closing, bool dep) {
  attr = static_cast<uint16_t>(attr & ~(0x70u | kNumberBits | kGenderBits));
  attr = static_cast<uint16_t>(attr | (uint16_t{g} << 8) | (uint16_t{n} << 8));
  if (det) attr |= kDeterminer;
  if (closing) attr |= kClosing;
  if (dep) attr |= kDependent;
  return attr;
}

}  // namespace

// Returns the word's position counted from 1, or 0 if it is absent, null or empty. Callers use the
// position to pick a gender: in "gli le", "le" gives 2. The comparison is exact, including case.
int32_t PRwordInList(const unsigned char* word, const char* list) {
  if (word == nullptr || list == nullptr || word[0] == 0) return 0;
  const size_t n = std::strlen(reinterpret_cast<const char*>(word));
  int32_t position = 0;
  for (const char* p = list; *p != 0;) {
    while (*p == ' ') ++p;
    if (*p == 0) break;
    const char* q = p;
    while (*q != 0 && *q != ' ') ++q;
    ++position;
    if (static_cast<size_t>(q - p) == n && std::memcmp(p, word, n) == 0) return position;
    p = q;
  }
  return 0;
}

int32_t PRnpMark(TokenNode* start, TokenNode* end, uint8_t gender, uint8_t number, PrAppElem* app,
                 PrDbElem* db, SentenceState* st, uint8_t genderExcused, uint8_t numberExcused) {
  if (start == nullptr || end == nullptr || db == nullptr || st == nullptr) return 0;
  uint8_t subtype = 0;
  uint32_t flags = 0;
  // An excused conflict turns into the value that fits everything, and a real one into 0 plus a
  // subtype and flag. The conflict values themselves must not reach the marks written below.
  if (gender == kGenderConflict) {
    if (genderExcused != 0) {
      gender = 12;
    } else {
      gender = 0;
      subtype = 52;
      flags |= kGenderFlag;
    }
  }
  if (number == kNumberConflict) {
    if (numberExcused != 0) {
      number = 3;
    } else {
      number = 0;
      flags |= kNumberFlag;
      // Gender was checked first, so a subtype of 52 here means both disagree and becomes 54.
      subtype = subtype == 52 ? 54 : 53;
    }
  }
  const bool italian = db->language == kItalian;
  start->spellerFlags |= flags;
  const auto marks = static_cast<uint16_t>(kInPhrase | gender | number);
  for (TokenNode* n = start; n != nullptr; n = n->wordNext) {
    n->agree = static_cast<uint16_t>(n->agree | marks);
    // In Italian the conflict flags go on all words of the phrase; elsewhere the first word alone
    // has them.
    if (italian) n->spellerFlags |= flags;
    if (n == end) {
      n->agree = static_cast<uint16_t>(n->agree | kLastOfPhrase);
      break;
    }
  }
  // The words are already marked at this point. Agreement, another sentence kind or a start before
  // fragLength suppresses the error, not the marks.
  if (subtype == 0 || st->kind != 2 || start->number < st->fragLength) return 0;
  if (PRliveRule(app, db, 0, kAgreementClass, subtype, 1, 1) != 0) return 0;
  // Split nodes are traced back to their base token, whose offset and length give the error's
  // span.
  TokenNode* first = start->base != nullptr ? start->base : start;
  const TokenNode* last = end->base != nullptr ? end->base : end;
  _PR_ERROR* e = nullptr;
  const int32_t rc = PRmkErr(app, db, &e, first, 0, kAgreementClass, subtype);
  if (rc != 0 || e == nullptr) return rc;
  const int32_t stop = last->offset + last->length;
  e->offset = static_cast<uint16_t>(first->offset);
  // The span runs from the first token's start to the last one's end: offsets 10 and 20 with a
  // last length of 5 give 15. An end that is not past the start gives 0.
  e->length = static_cast<uint16_t>(stop > first->offset ? stop - first->offset : 0);
  return 0;
}

// Walks the words once and returns the first nonzero code from closing a phrase, else 0. For each
// word it settles the values, then opens, extends or closes a phrase, then updates what the next
// word needs to know.
int32_t PRNpBuilder(PrAppElem* app, PrDbElem* db, SentenceState* st) {
  if (st == nullptr || db == nullptr || st->first == nullptr) return 0;
  const uint8_t language = db->language;
  const Lists lists = lists_of(language);
  const bool names = language == kFrench || language == kSpanish || language == kPortuguese;
  Walk w{app, db, st};
  TokenNode* previous = nullptr;
  bool prevQuantifier = false, prevDetNotArticle = false, prevIlLa = false;
  for (TokenNode* n = st->first; n != nullptr; n = n->wordNext) {
    w.closedHere = false;
    bool throughNorm = false;
    const unsigned char* text = word_text(n, &throughNorm);
    const bool sentenceToken = n->base == nullptr || n->base == n;
    uint16_t attr = n->spellerState;
    bool taken = false;
    uint8_t g = 0, num = 0;
    bool det = false, closing = false, dep = false;
    bool quale = false;
    // Proper names: one-word phrases that agree with anything.
    bool name = false;
    if (names && sentenceToken && throughNorm &&
        (n->caseByte == 2 || n->caseByte == 3 || (n->caseByte == 1 && n != st->firstWord))) {
      name = taken = true;
      g = 12;
      num = 3;
      det = closing = true;
    }
    const bool preposition = sentenceToken && !name && in_list(text, lists.prepositions);
    if (language == kItalian) {
      if (prevIlLa && in_list(text, kItQuale)) {
        // Without its determiner bit the word joins the phrase its article opened, as in "il
        // quale", and the phrase is closed right after it.
        attr = static_cast<uint16_t>(attr & ~kDeterminer);
        n->spellerState = attr;
        quale = true;
      }
      if (in_list(text, kItI)) {
        taken = true;
        g = 4;
        num = 2;
        det = true;
        closing = dep = false;
      } else if (const int32_t k = PRwordInList(text, kItGliLe);
                 k != 0 && n->base != nullptr && n->base->next != n->base->wordNext) {
        taken = true;
        g = k == 1 ? 4 : 8;
        num = 2;
        det = true;
        closing = dep = false;
      }
    } else if (language == kPortuguese) {
      if (const int32_t k = PRwordInList(text, kPoOA); k != 0) {
        taken = true;
        g = k == 1 ? 4 : 8;
        num = 1;
        det = true;
        closing = dep = false;
      }
    }
    if (taken) {
      attr = with_values(attr, g, num, det, closing, dep);
      n->spellerState = attr;
    } else {
      // Shifting by 8 brings both fields down to the phrase values: 0x640 gives gender 4 and
      // number 2.
      g = static_cast<uint8_t>((attr & kGenderBits) >> 8);
      num = static_cast<uint8_t>((attr & kNumberBits) >> 8);
      det = (attr & kDeterminer) != 0 && !quale;
      closing = (attr & kClosing) != 0;
      dep = (attr & kDependent) != 0;
    }
    const bool quantifier = in_list(text, lists.quantifiers);
    if ((language == kSpanish || language == kPortuguese) && quantifier) {
      det = true;
      n->spellerState = static_cast<uint16_t>(n->spellerState | kDeterminer);
    }
    // A dependent word counts only after a determiner that is no article.
    const uint8_t ownGender = g;
    // Gender 0 keeps the word out of phrases and ends an open one. The word's own gender is saved
    // first for the pending values.
    if (dep && g != 0 && (!w.open || !prevDetNotArticle)) g = 0;

    int32_t rc = 0;
    bool opened = false, joined = false;
    if (g == 0) {
      // The current word is not part of the phrase, so it ends at the previous one.
      if (w.open && previous != nullptr) rc = w.close(previous);
    } else if (!w.open) {
      w.open_at(n, g, num);
      opened = true;
      if (closing) rc = w.close(n);
    } else {
      // A previous word verified without its period makes this word act as a determiner, so a new
      // phrase starts here unless a quantifier came before.
      if (previous != nullptr && (previous->spellerFlags & kVerifiedWithoutPeriod) != 0) det = true;
      // A determiner after a quantifier extends the phrase: in "todas las", "las" joins "todas"
      // instead of starting anew.
      if (!det || prevQuantifier) {
        joined = true;
        w.compare(g, num);
        if (quale) rc = w.close(n);
      } else {
        if (previous != nullptr) rc = w.close(previous);
        if (rc == 0) {
          w.open_at(n, g, num);
          opened = true;
          if (closing) rc = w.close(n);
        }
      }
    }
    if (rc != 0) return rc;
    if (dep && !opened && !joined) {
      // Pending with the word's own gender, so that a later word of the
      // same gender and number counts as agreeing with it.
      w.pending = true;
      w.pendingGender = ownGender;
      w.pendingNumber = num;
    }
    // Set on the preposition for the next word to read. It needs a phrase closed at this word or
    // the one before, or a pending dependent word.
    w.afterPreposition = preposition && (w.closedBefore || w.pending);
    // Closes at a closing word or at the end of the list. A phrase already closed above has open
    // false, so it is not marked twice.
    if (w.open && (closing || n->wordNext == nullptr) && (rc = w.close(n)) != 0) return rc;
    // Must follow the close above, which sets closedHere; clearing earlier would lose a phrase
    // that ends on this word before a preposition could see it.
    if (!w.closedHere) w.closedBefore = false;
    prevQuantifier = quantifier;
    // Read by the dependent word test for the next word; articles are left out even though they
    // are determiners.
    prevDetNotArticle = det && !in_list(text, lists.articles);
    prevIlLa = language == kItalian && in_list(text, kItIlLa);
    previous = n;
  }
  return 0;
}
