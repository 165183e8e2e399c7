// Corrections beyond one word: the repeated-word test run after every
// verification, proposals for a word written with hyphens, slashes or blanks
// in which one part is wrong, and proposals that split a run-together word
// into two.
#include <cstring>

#include "engine/proof/language_modules.h"
#include "engine/proof/word_context.h"
#include "engine/spell/accept_word.h"
#include "engine/support/byte_order.h"
#include "engine/support/charset.h"
#include "engine/spell/correction_driver.h"
#include "engine/support/suggestions.h"
#include "engine/support/text.h"

using namespace lingu;

namespace lingu::LINGU_INSTANCE_NS {
namespace {

// The repeated-word test joins a word with its clitics in lower case, compares it with the stored
// previous word and then stores it as the new one. Both kinds of proposal go through ICcorucf,
// which cuts a text at hyphens, slashes and blanks, verifies the parts one by one and rebuilds the
// text from them. ICcorspl feeds it the same word with a blank set at one place after another.
// ICcorucf borrows the request's suggestion list, the previous word and the spell state's case
// class and capital map, so it saves them before the first part is verified. A text that fills all
// the kMaxParts parts gets no corrections.
constexpr int kMaxParts = 7;

struct Part {
  // Holds the part without ignore characters, with its capitals put back; an accepted replacement
  // spelling later overwrites it, so the rebuilt text shows the replacement.
  unsigned char text[kIcWordSize];
  uint8_t caseClass;
  // Counted from the part's own first letter, unlike the capital map of the whole text, so it can
  // be handed to the spell state when the part is verified alone.
  uint32_t capMap[2];
  // Offset in the uncut text, where ignore characters still count; it leads from a letter of the
  // part to its bit in the text's capital map.
  int16_t first;
  int16_t end;
  unsigned char separator;  // '-', '/', ' ' or 0
};

// A copy of the request's suggestion list.
struct SavedList {
  unsigned char buffer[240];
  uint16_t index[20];
  int16_t count;
  int16_t bytes;
};

// The texts and offsets live in the request but their counts in the spell state, so both must be
// saved together for the list to be usable again.
void save_list(IcRequest* r, SavedList* saved) {
  SfState* s = spell_state(r);
  std::memcpy(saved->buffer, r->sugBuf, sizeof saved->buffer);
  std::memcpy(saved->index, r->sugIndex, sizeof saved->index);
  saved->count = s->listWords;
  saved->bytes = s->listUsed;
}

// Binds the spell state's list to the request's own buffers before clearing, so that the clearing
// and later additions act on those buffers, with room for 20 entries.
void reset_list(IcRequest* r) {
  SfState* s = spell_state(r);
  s->listText = r->sugBuf;
  s->listOffsets = r->sugIndex;
  s->listSize = sizeof r->sugBuf;
  s->listMax = 20;
  suggestions_clear(r);
}

void restore_list(IcRequest* r, const SavedList* saved) {
  SfState* s = spell_state(r);
  reset_list(r);
  // With no saved entries the emptied list is already right, and the old buffer bytes need not be
  // copied.
  if (saved->count > 0) {
    std::memcpy(r->sugBuf, saved->buffer, sizeof r->sugBuf);
    std::memcpy(r->sugIndex, saved->index, sizeof r->sugIndex);
    s->listWords = saved->count;
    s->listUsed = saved->bytes;
  }
  // The request carries its own copy of the counts, which must follow the spell state's or its
  // reader would see the list of the last part.
  r->sugCount = s->listWords;
  r->sugBytes = s->listUsed;
}

// Puts the caller's list back and, after operation 102, its request code.
void ICcorucfDup(IcRequest* r, const SavedList* saved) {
  restore_list(r, saved);
  if (r->op == 102) spell_state(r)->requestCode = 102;
}

bool accented_capital(const unsigned char* text, const uint32_t* attributes) {
  for (; *text != 0; ++text) {
    const uint32_t a = attributes[*text];
    // Both properties must belong to the same letter: a plain capital beside an accented small
    // letter does not count.
    if ((a & kAttrCapital) != 0 &&
        (a & (kAttrAcute | kAttrGrave | kAttrCircumflex | kAttrDiaeresis)) != 0)
      return true;
  }
  return false;
}

}  // namespace

int16_t buildfullword(unsigned char* dest, IcRequest* r) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  const uint32_t* attributes = attributes_of(r);
  const CltState* clt = s->cliticSplit;
  // Czech keeps its clitics in the request, the other languages in the clitic split; without a
  // split the word is built alone.
  const unsigned char* pre = r->language == kLangCzech ? r->preClitic
                             : clt != nullptr         ? clt->procliticText
                                                      : nullptr;
  const unsigned char* post = r->language == kLangCzech ? r->postClitic
                              : clt != nullptr         ? clt->encliticText
                                                       : nullptr;
  int n = 0;
  // The limit of 64 letters holds for the three pieces together: after a proclitic of 2 and a word
  // of 60 letters, only 2 letters of the enclitic are still taken. This leaves room for the NUL.
  auto append = [&](const unsigned char* text, int limit) {
    if (text == nullptr || text[0] == 0) return;
    // The count is kept in a local: the stores through `dest` may alias it.
    int k = n;
    for (int i = 0; i < limit && text[i] != 0 && k < kIcMaxWord; ++i) dest[k++] = lower_of(text[i], attributes);
    n = k;
  };
  append(pre, 9);
  append(r->word, r->wordLen);
  append(post, 15);
  dest[n] = 0;
  return static_cast<int16_t>(n);
}

int32_t icwrdlist(const unsigned char* word, const unsigned char* list) {
  // An empty word must be refused here, because two separators in a row, such as a carriage return
  // and line feed, form an empty entry that it would match.
  if (word == nullptr || word[0] == 0 || list == nullptr) return 0;
  const size_t length = std::strlen(reinterpret_cast<const char*>(word));
  const unsigned char* p = list;
  for (;;) {
    const unsigned char* start = p;
    while (*p != 0 && *p != ' ' && *p != 13 && *p != 10) ++p;
    // Length and bytes must both agree, so "the" is not found in an entry "then". The comparison
    // is exact in case, and callers must pass the word as the list spells it.
    if (static_cast<size_t>(p - start) == length && std::memcmp(start, word, length) == 0) return 1;
    if (*p == 0) return 0;
    ++p;
  }
}

int32_t ICdblchk(IcRequest* r) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  IcPrevWord* prev = c->prevBlock;
  unsigned char full[kIcWordSize];
  const int16_t fullLength = buildfullword(full, r);
  // Punctuation between the two words, whether after the first or before the second, means that
  // the repetition is not flagged. An empty built word is never a repetition.
  if (full[0] != 0 && r->leadPunct[0] == 0 && prev->trailPunct[0] == 0 &&
      SLstrcmp(full, r->prevWord) == 0) {
    r->wordFlags |= kWfRepeated;
    // A repetition is excused when the lexicon's exception list holds the word, or in German when
    // the two words differ in case class, since the comparison itself runs on lower-cased text.
    const unsigned char* list = c->lexicon.section[kSectionExceptions];
    if ((list != nullptr && icwrdlist(full, list) == 1) ||
        (r->language == kLangGerman && prev->caseClass != s->wordCaseClass))
      r->wordFlags &= ~static_cast<uint32_t>(kWfRepeated);
  }
  // The previous word's record may be overwritten only now, after the test above has read its
  // punctuation and case class. It is updated whether or not a repetition was found.
  text_copy(prev->trailPunct, r->trailPunct, kIcWordSize);
  // The built word has at most kIcMaxWord bytes: it and its NUL fit both.
  static_assert(kIcMaxWord < kIcWordSize);
  std::memcpy(r->prevWord, full, static_cast<size_t>(fullLength) + 1);
  std::memcpy(prev->word, full, static_cast<size_t>(fullLength) + 1);
  prev->caseClass = s->wordCaseClass;
  prev->mismatchFlags = s->entryFlags;
  return 0;
}

int32_t icisint(uint8_t language, const unsigned char* text, const uint32_t* attributes) {
  unsigned char copy[kIcWorkSize];
  text_copy(copy, text, kIcWordSize);
  const int16_t n = text_length(copy, kIcMaxWord);
  // In these languages one final period is dropped before the number test, so "3." is tested as
  // "3". The work is done on a copy and the caller's text keeps its period.
  if ((language == kLangGerman || language == kLangSwedish || language == kLangDanish ||
       language == kLangNorwegian || language == kLangAfrikaans) &&
      n > 0 && copy[n - 1] == '.')
    copy[n - 1] = 0;
  return SLisint(copy, attributes);
}

int32_t icisupperletter(const unsigned char* text, const uint32_t* attributes) {
  if (text[0] == 0 || (attributes[text[0]] & kAttrCapital) == 0) return 0;
  // Accepts "A" and "A." but neither "AB" nor "A.B".
  return text[1] == 0 || (text[1] == '.' && text[2] == 0) ? 1 : 0;
}

int32_t ICcorucf(const unsigned char* text, IcRequest* r) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  const uint32_t* attributes = attributes_of(r);
  const uint8_t language = r->language;
  // Read once at the start, because the operation code in the request is changed below for the
  // morphology languages.
  const bool split = r->op == 102;

  SavedList saved;
  save_list(r, &saved);
  const uint8_t savedClass = s->wordCaseClass;
  const uint32_t savedMap[2] = {s->wordCapitalMap[0], s->wordCapitalMap[1]};
  // The checks of the parts must not see the text's previous word as theirs:
  // the previous word is set aside and put back when the parts are done, so
  // that the repeated-word test and the a/an rule of the next word keep it.
  unsigned char savedPrev[kIcWordSize];
  text_copy(savedPrev, r->prevWord, kIcWordSize);
  // Every return after this point must go through here, or the parts' case data and previous word
  // would stay behind in the shared state. The suggestion list is not covered and is handled by
  // each path itself.
  auto finish = [&](int32_t answer) {
    text_copy(r->prevWord, savedPrev, kIcWordSize);
    s->wordCaseClass = savedClass;
    s->wordCapitalMap[0] = savedMap[0];
    s->wordCapitalMap[1] = savedMap[1];
    return answer;
  };
  reset_list(r);

  const CltState* clt = s->cliticSplit;
  const int16_t preLength = clt != nullptr ? text_length(clt->procliticText, 9) : 0;
  Part parts[kMaxParts];
  int partCount = 0;
  const int16_t length = text_length(text, kIcMaxWord);
  // "well-known" gives "well" at 0 with separator '-' and "known" at 5 with separator 0. A text
  // that ends in a separator gets one more, empty part, so that the separator is kept when the
  // text is rebuilt.
  for (int i = 0; partCount < kMaxParts;) {
    Part& p = parts[partCount++];
    p.first = static_cast<int16_t>(i);
    int n = 0;
    while (i < length && text[i] != '-' && text[i] != '/' && text[i] != ' ') {
      if (!(r->ignoreChar != 0 && text[i] == r->ignoreChar) && n < kIcMaxWord) p.text[n++] = text[i];
      ++i;
    }
    p.text[n] = 0;
    p.end = static_cast<int16_t>(i);
    if (i >= length) {
      p.separator = 0;
      break;
    }
    p.separator = text[i++];
  }

  int wrong = -1;
  int wrongCount = 0;
  bool previousEmpty = false;
  for (int k = 0; k < partCount; ++k) {
    Part& p = parts[k];
    const bool empty = p.text[0] == 0;
    // One empty part is tolerated, as in "a--b", but two in a row, as in "a---b", end the attempt.
    // For a split word a single empty part is enough.
    if ((empty && previousEmpty) || (split && empty)) {
      ICcorucfDup(r, &saved);
      return finish(11);
    }
    previousEmpty = empty;
    if (empty) continue;
    const int16_t n = text_length(p.text, kIcMaxWord);
    // The text arrives in lower case, so its capitals are restored from the map of the whole text,
    // whose bits also count the proclitic's letters. The saved map is used because the state's map
    // is overwritten for each part.
    for (int i = 0; i < n; ++i)
      if (map_test(savedMap, preLength + p.first + i)) p.text[i] = upper_of(p.text[i], attributes);
    p.caseClass = static_cast<uint8_t>(SLcap(p.text, 0, static_cast<int16_t>(n - 1), p.capMap, attributes));

    bool correct = false;
    // Numbers pass without a look-up, and so do single capital letters, except in French, Catalan
    // and Italian, where such a letter must be verified like a word.
    if (icisint(language, p.text, attributes) == 1) {
      correct = true;
    } else if (language != kLangFrench && language != kLangCatalan && language != kLangItalian &&
               icisupperletter(p.text, attributes) == 1) {
      correct = true;
    } else {
      if (morph_language(language)) r->op = 3;
      unsigned char lower[kIcWorkSize];
      // Running up to and including n copies the NUL along with the letters.
      for (int i = 0; i <= n; ++i) lower[i] = lower_of(p.text[i], attributes);
      // The look-up takes a lower-cased word and reads its capitals from the spell state, so the
      // part's case data must be set before the call.
      s->wordCaseClass = p.caseClass;
      s->wordCapitalMap[0] = p.capMap[0];
      s->wordCapitalMap[1] = p.capMap[1];
      correct = ICverify(lower, n, r) != 11;
      // When bit 64 of the requested dialect is set, a French or Spanish part is refused for an
      // accented capital even though the lexicon has the word.
      if (correct && (language == kLangFrench || language == kLangSpanish) &&
          (r->dialectAsked & 64) != 0 && accented_capital(p.text, attributes))
        correct = false;
    }
    if (correct) {
      s->wordCaseClass = p.caseClass;
      s->wordCapitalMap[0] = p.capMap[0];
      s->wordCapitalMap[1] = p.capMap[1];
      r->result = 11;
      // Changes only the working copy of the previous word; the saved text is put back on the way
      // out.
      r->prevWord[0] = 'E';
      if (!split && s->slotCount > 0) {
        unsigned char lower[kIcWorkSize];
        for (int i = 0; i <= n; ++i) lower[i] = lower_of(p.text[i], attributes);
        suggestions_clear(r);
        // An answer of 2 means wrong as written, with the right form first in the list. The part
        // then counts as correct in that form, or as wrong if no form was given. The list is
        // cleared on both sides, so no older entry is taken for the replacement.
        const int32_t cap = ICcapcod(lower, r);
        if (cap == 2) {
          const unsigned char* replacement = suggestion_at(r, 0);
          if (replacement != nullptr) {
            text_copy(p.text, replacement, kIcWordSize);
            r->wordFlags = 0;
          } else {
            correct = false;
          }
        }
        suggestions_clear(r);
      }
    }
    if (correct && split) {
      // A split must pass stricter tests than a written compound: in English a first result with
      // flag 32 is refused, and so is a part in case class 0 whose entry has case code 1 to 3.
      if (language == kLangEnglish && s->slotCount > 0 && (s->slotFlags[0] & 32) != 0) correct = false;
      if (correct && p.caseClass == 0 && s->slotCount > 0 && s->slotCaseCodes[0] >= 1 &&
          s->slotCaseCodes[0] <= 3)
        correct = false;
      if (correct && s->slotCount > 0) {
        unsigned char lower[kIcWorkSize];
        for (int i = 0; i <= n; ++i) lower[i] = lower_of(p.text[i], attributes);
        s->requestCode = 102;
        suggestions_clear(r);
        ICcapcod(lower, r);
        suggestions_clear(r);
        unsigned char candidate[kIcWorkSize];
        text_copy(candidate, lower, kIcWordSize);
        // The accepted spelling is read from the list, which had to be emptied before the call. It
        // replaces the part, while an 11 rejects the whole split.
        const int32_t checked =
            SFchkwrd(c->sfCtx, s, candidate, n, s->slotCaseCodes[0], s->slotCapitalMaps[0]);
        if (checked == 11) {
          correct = false;
        } else {
          const unsigned char* accepted = suggestion_at(r, 0);
          if (accepted != nullptr) text_copy(p.text, accepted, kIcWordSize);
        }
        suggestions_clear(r);
      }
      if (!correct) {
        ICcorucfDup(r, &saved);
        return finish(11);
      }
    }
    if (!correct) {
      if (split) {
        ICcorucfDup(r, &saved);
        return finish(11);
      }
      ++wrongCount;
      // Corrections are built for one wrong part only, so a second one ends the work with the
      // caller's list unchanged.
      if (wrongCount > 1) {
        ICcorucfDup(r, &saved);
        return finish(21);
      }
      wrong = k;
    }
  }

  int32_t answer = 21;
  if (wrongCount == 1 && partCount <= 6) {
    Part& w = parts[wrong];
    // Code 100 starts the correction search and 101, set after the first round, continues it. The
    // pass counters are reset for the same reason: the search must not resume that of an earlier
    // word.
    s->requestCode = 100;
    if (morph_language(language)) r->op = 100;
    reset_list(r);
    CltState* clitics = s->cliticSplit;
    if (clitics != nullptr) clitics->procliticText[0] = clitics->encliticText[0] = 0;
    s->wordCaseClass = w.caseClass;
    s->wordCapitalMap[0] = w.capMap[0];
    s->wordCapitalMap[1] = w.capMap[1];
    unsigned char lower[kIcWorkSize];
    const int16_t wn = text_length(w.text, kIcMaxWord);
    for (int i = 0; i <= wn; ++i) lower[i] = lower_of(w.text[i], attributes);
    s->passNumber = -1;
    s->lastPass = -1;
    // Each round may add proposals. The loop ends with 22 when the list reaches 20 entries, with
    // 21 when the search has nothing more, and after 64 rounds in any case.
    for (int rounds = 0; rounds < 64; ++rounds) {
      int32_t more;
      if (morph_language(language)) {
        more = IChu(r, lower);
        more = more == 20 ? 1 : 0;
      } else {
        more = SFcorrec(lower, 0, c->sfCtx, s);
      }
      if (s->listWords >= 20) {
        answer = 22;
        break;
      }
      if (more == 0) {
        answer = 21;
        break;
      }
      s->requestCode = 101;
      if (morph_language(language)) r->op = 101;
    }
    // Each correction within the text's other parts.
    unsigned char front[kIcWorkSize];
    int fn = 0;
    if (clt != nullptr) {
      for (int i = 0; i < preLength && fn < kIcMaxWord; ++i) {
        unsigned char ch = clt->procliticText[i];
        if (map_test(savedMap, i)) ch = upper_of(ch, attributes);
        front[fn++] = ch;
      }
    }
    for (int k = 0; k < wrong; ++k) {
      for (int i = 0; parts[k].text[i] != 0 && fn < kIcMaxWord; ++i) front[fn++] = parts[k].text[i];
      if (parts[k].separator != 0 && fn < kIcMaxWord) front[fn++] = parts[k].separator;
    }
    unsigned char back[kIcWorkSize];
    // Each later part is preceded by the separator stored with the part before it, so the text
    // after the wrong part keeps its original signs.
    int bn = 0;
    for (int k = wrong + 1; k < partCount; ++k) {
      if (parts[k - 1].separator != 0 && bn < kIcMaxWord) back[bn++] = parts[k - 1].separator;
      for (int i = 0; parts[k].text[i] != 0 && bn < kIcMaxWord; ++i) back[bn++] = parts[k].text[i];
    }
    // The new list is built aside because the corrections are still being read from the request's
    // buffer, which writing in place would overwrite.
    unsigned char built[240];
    uint16_t builtIndex[20];
    int16_t builtCount = 0, builtBytes = 0;
    SFlstini(&builtCount, &builtBytes, built, builtIndex);
    for (int k = 0; k < s->listWords; ++k) {
      const unsigned char* correction = suggestion_at(r, k);
      if (correction == nullptr) continue;
      const int16_t cn = text_length(correction, kIcMaxWord);
      // A combination longer than 64 letters is left out rather than cut, since a cut proposal
      // would be a wrong word. Shorter corrections after it are still tried.
      if (fn + cn + bn > kIcMaxWord) continue;
      unsigned char whole[kIcWorkSize];
      std::memcpy(whole, front, static_cast<size_t>(fn));
      std::memcpy(whole + fn, correction, static_cast<size_t>(cn));
      std::memcpy(whole + fn + cn, back, static_cast<size_t>(bn));
      const int16_t total = static_cast<int16_t>(fn + cn + bn);
      // An answer of 8 ends the loop and keeps the proposals added so far.
      if (SFadd(whole, total, &builtCount, &builtBytes, 20, sizeof built, built, builtIndex) == 8) break;
    }
    std::memcpy(r->sugBuf, built, sizeof built);
    std::memcpy(r->sugIndex, builtIndex, sizeof builtIndex);
    s->listWords = builtCount;
    s->listUsed = builtBytes;
    s->requestCode = 104;
  } else if (wrongCount == 0) {
    unsigned char whole[kIcWorkSize];
    int n = 0;
    for (int k = 0; k < partCount; ++k) {
      for (int i = 0; parts[k].text[i] != 0 && n < kIcMaxWord; ++i) whole[n++] = parts[k].text[i];
      if (parts[k].separator != 0 && n < kIcMaxWord) whole[n++] = parts[k].separator;
    }
    // The caller's entries must be back before the text is added, so that the new proposal joins
    // them instead of replacing them. Repeated calls can thus collect several proposals.
    restore_list(r, &saved);
    suggestion_add(r, whole, static_cast<int16_t>(n));
    s->requestCode = 104;
    if (morph_language(language)) r->op = 104;
  }
  r->sugCount = s->listWords;
  r->sugBytes = s->listUsed;
  // The 22 for a full list stands only when exactly one part was wrong and the text had fewer than
  // kMaxParts parts.
  if (partCount == kMaxParts || wrongCount != 1) answer = 21;
  return finish(answer);
}

int32_t ICcorspl(const unsigned char* word, SfState* s, IcRequest* r) {
  const uint32_t* attributes = attributes_of(r);
  const int16_t length = text_length(word, kIcMaxWord);
  // The upper limit of 63 leaves room for the inserted blank within the 64 letters that ICcorucf
  // reads.
  if (length < 3 || length > 63) return 11;
  const uint8_t savedClass = s->wordCaseClass;
  const uint32_t savedMap[2] = {s->wordCapitalMap[0], s->wordCapitalMap[1]};
  const bool digit = (attributes[word[0]] & kAttrDigit) != 0;
  // Both halves need at least three letters, so a word of 10 is cut at 3 to 7 and one under 6 not
  // at all. After a leading digit, one character in front and two behind are enough: "5km" becomes
  // "5 km".
  const int from = digit ? 1 : 3;
  const int to = digit ? length - 2 : length - 3;
  if (to < from) return 11;
  int32_t answer = 11;
  for (int at = from; at <= to; ++at) {
    unsigned char text[kIcWorkSize];
    std::memcpy(text, word, static_cast<size_t>(at));
    text[at] = ' ';
    std::memcpy(text + at + 1, word + at, static_cast<size_t>(length - at));
    text[length + 1] = 0;
    if (savedClass != 0) {
      uint32_t moved[2] = {0, 0};
      // Capitals from the cut onward move up by one for the blank: "NewYork" cut at 3 has its bits
      // 0 and 3 moved to 0 and 4. Stopping before 63 keeps the moved bit within the 64 bits of the
      // map.
      for (int p = 0; p < 63; ++p)
        if (map_test(savedMap, p)) map_set(moved, p < at ? p : p + 1);
      s->wordCapitalMap[0] = moved[0];
      s->wordCapitalMap[1] = moved[1];
    }
    const int16_t before = s->listWords;
    answer = ICcorucf(text, r);
    // ICcorucf puts back the map it was given, which is the moved one, so the word's own map has
    // to be restored here.
    s->wordCaseClass = savedClass;
    s->wordCapitalMap[0] = savedMap[0];
    s->wordCapitalMap[1] = savedMap[1];
    if (answer == 11 && r->sugCount > s->listWords) {
      s->listWords = r->sugCount;
      s->listUsed = r->sugBytes;
    }
    (void)before;
  }
  return answer;
}

}  // namespace lingu::LINGU_INSTANCE_NS
