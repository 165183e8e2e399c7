// The verification order of a pre-parsed token: which analyses a word goes
// through (compound verification, plain verification or clitic splitting),
// and how its surroundings (a final period, apostrophes, hyphens and
// slashes, quotation marks) may turn a word that was not found into an
// accepted or corrected one: abbreviations, English ordinals, acronyms with
// periods, apostrophe forms, tokens joined at their hyphens and the forms of
// the punctuation rules.
#include <cstring>

#include "engine/proof/compound_state.h"
#include "engine/proof/word_context.h"
#include "engine/support/byte_order.h"
#include "engine/support/charset.h"
#include "engine/support/text.h"
#include "engine/support/word_shape.h"

using namespace lingu;

namespace lingu::LINGU_INSTANCE_NS {
namespace {

// Gates the rule for a leading apostrophe in ICprever. The rule for a trailing apostrophe does its
// own test, for English and Greek alone.
bool apostrophe_language(uint8_t language) {
  return language == kLangGerman || language == kLangDutch || language == kLangGreek ||
         language == kLangEnglish;
}

// Clamps the length to 0..kIcMaxWord, so the closing zero lands at index kIcMaxWord at the latest.
// The text may lie inside r->word itself, as when ICprever drops a leading "ne" by passing r->word
// + 2, so the copy must tolerate overlap.
void set_word(IcRequest* r, const unsigned char* text, int16_t length) {
  if (length > kIcMaxWord) length = kIcMaxWord;
  if (length < 0) length = 0;
  std::memmove(r->word, text, static_cast<size_t>(length));
  r->word[length] = 0;
  r->wordLen = length;
}

// What step 6 of the order kept of a word found with a capitalisation error
// or a flagged elision, for the period and apostrophe rules to decide.
struct Saved {
  bool capitalisation = false;  // kept for the period rule
  bool apostrophe = false;      // kept for the apostrophe rules
  bool german = false;          // a flagged German word before a period
  bool checked = false;         // the checks after the plain hit ran
  // The word flags as they stood before the capitalisation and pre-clitic bits were cleared. They
  // are ORed back when the form with the period is not found.
  uint32_t flags = 0;
  // The value of s->entryFlags for the plain hit, put back together with the flags because the
  // lookup with the period may change it.
  int16_t mismatch = 0;
  // Written before any rule reads them (the flags above say which); only
  // their first bytes are cleared, not the whole texts for every word.
  unsigned char suggestion[kIcWorkSize];
  unsigned char word[kIcWorkSize];
  Saved() { suggestion[0] = word[0] = 0; }
};

// Moves the first suggestion out of the request and empties the list, so the next lookup does not
// mix its suggestions with this one. The rule that fails puts the saved text back, unless it is
// empty.
void save_first_suggestion(IcRequest* r, Saved& saved) {
  const unsigned char* first = suggestion_at(r, 0);
  text_copy(saved.suggestion, first, kIcWordSize);
  suggestions_clear(r);
}

// The punctuation rules' bare form verified for a word still unknown.
int32_t punctuation_form(IcRequest* r) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  unsigned char bare[kIcWorkSize];
  unsigned char marked[kIcWorkSize];
  // A nonzero answer, or a bare form equal to the word, leaves nothing new to look up.
  if (ICpar(bare, marked, r) != 0) return 11;
  if (SLstrcmp(bare, r->word) == 0) return 11;
  unsigned char old[kIcWorkSize];
  text_copy(old, r->word, kIcWordSize);
  const int16_t oldLength = r->wordLen;
  set_word(r, bare, text_length(bare, kIcMaxWord));
  // An empty bare form counts as not found without a lookup. The old word goes back in place
  // because numeral_word reads it next.
  if (r->wordLen == 0 || ICverify(r->word, r->wordLen, r) == 11) {
    set_word(r, old, oldLength);
    return 11;
  }
  const bool hyphenMask = r->hyphenate != 0 && r->language != kLangEnglish &&
                          r->language != kLangCatalan && r->language != kLangFrench &&
                          r->language != kLangSpanish && r->language != kLangItalian &&
                          r->language != kLangPortuguese;
  // The slot maps were filled for the bare form, so a 0 bit is inserted for each character of the
  // old word that the bare form lacks. With old "a-b" and bare "ab", position 1 does not match,
  // and the bits 11 become 101, which puts the second bit back over the b.
  for (int i = 0, j = 0; i < oldLength; ++i) {
    if (bare[j] != 0 && old[i] == bare[j]) {
      ++j;
      continue;
    }
    ICaddbit(s->slotCapitalMaps[0], i, 0);
    if (hyphenMask) ICaddbit(s->hyphenMask.bits, i, 0);
  }
  set_word(r, marked, text_length(marked, kIcMaxWord));
  const int32_t check = ICfndchk(r);
  // A marked form that differs from what was written becomes a suggestion with answer 2. If they
  // are equal, the word already had the right punctuation and the result of the check stands.
  if (SLstrcmp(marked, old) != 0) {
    suggestion_add(r, marked, r->wordLen);
    r->wordFlags |= kWfPunctuationForm;
    c->wordState = static_cast<int16_t>(c->wordState | kWsReplaced);
    return 2;
  }
  return check != 10 ? check : 10;
}

// A word made only of roman-numeral letters (or an empty word) stands as
// a word of its own.
int32_t numeral_word(IcRequest* r) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  const uint32_t* attributes = attributes_of(r);
  for (int i = 0; i < r->wordLen; ++i)
    if ((attributes[r->word[i]] & kAttrRoman) == 0) return 11;
  // Nothing was looked up, so one slot without capitals is built by hand for ICfndchk to compare
  // the word with. An empty word gets here too, since the loop has nothing to reject.
  s->slotCount = 1;
  s->slotCaseCodes[0] = 0;
  s->slotCapitalMaps[0][0] = s->slotCapitalMaps[0][1] = 0;
  return ICfndchk(r);
}

// The cases of the clitics the split found and of the stem between them, read
// from the word as written (copy) between savedFirst and savedLast.
__attribute__((noinline)) void note_clitic_cases(const unsigned char* copy, int16_t savedFirst,
                                                 int16_t savedLast, IcRequest* r) {
  const IcContext* c = r->context;
  CltState* w = c->sfState->cliticSplit;
  const uint32_t* attributes = attributes_of(r);
  // Receives the capital maps of the clitics, which are not kept. Of the clitics just the case
  // class is stored, while the stem keeps its map as well.
  uint32_t scratch[2];
  const int16_t pre = text_length(w->procliticText, 9);
  const int16_t post = text_length(w->encliticText, 13);
  // The proclitic sits at the front of the saved range and the enclitic at its end. With a range
  // of 0..9, a proclitic of 2 covers 0..1 and an enclitic of 3 covers 7..9.
  if (pre > 0) w->procliticCase = static_cast<uint8_t>(SLcap(copy, savedFirst, static_cast<int16_t>(savedFirst + pre - 1), scratch, attributes));
  if (post > 0) w->encliticCase = static_cast<uint8_t>(SLcap(copy, static_cast<int16_t>(savedLast - post + 1), savedLast, scratch, attributes));
  w->stemCaseClass = static_cast<uint8_t>(SLcap(copy, c->first, c->last, w->stemCapitalMap, attributes));
  // For case class 2 all 64 positions are marked as capitals, whatever SLcap put in the map.
  if (w->stemCaseClass == 2) w->stemCapitalMap[0] = w->stemCapitalMap[1] = 0xFFFFFFFFu;
}

// The word verified through the clitic split; the word's bounds, flags and
// the clitics' cases are set from what the split found. Kept out of ICprever,
// which languages without clitics run too.
__attribute__((noinline)) int32_t verify_split_clitics(const unsigned char* token,
                                                       const unsigned char* copy, IcRequest* r) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  const int16_t savedFirst = c->first;
  const int16_t savedLast = c->last;
  // ICclt works on r->word, so the bounds are made relative to it here and moved back by
  // savedFirst afterwards. If the split leaves first at 2 and the word began at 3 in the token,
  // first becomes 5.
  c->first = 0;
  c->last = static_cast<int16_t>(r->wordLen - 1);
  const int32_t answer = ICclt(r->word, r);
  if (answer == 3) c->wordState = static_cast<int16_t>(c->wordState | kWsFlagged);
  const CltState* clt = s->cliticSplit;
  c->first = static_cast<int16_t>(c->first + savedFirst);
  if (r->leadHyphen != 0 && (r->wordFlags & kWfFlagged) != 0) --c->first;
  // With an enclitic on an unflagged word the end is counted back from the saved end, not taken
  // from the split. With savedLast 9 and an enclitic of 3 the stem ends at 6, or at 5 when a
  // trailing apostrophe is set. Bit 0x80000 selects the old enclitic, whose length may differ from
  // the new one.
  if (clt->encliticText[0] != 0 && (r->wordFlags & kWfFlagged) == 0) {
    const unsigned char* post = (r->wordFlags & 0x80000) != 0 ? clt->oldEnclitic : clt->encliticText;
    c->last = static_cast<int16_t>(savedLast - text_length(post, 13));
    if (r->trailApos != 0) --c->last;
  } else {
    c->last = static_cast<int16_t>(c->last + savedFirst);
  }
  if ((r->wordFlags & kWfFlagged) != 0) s->slotCount = 1;
  if ((r->wordFlags & 0x2000) != 0 && r->wordLen < kIcMaxWord) ++r->wordLen;
  // Reads the token and not the copy, because the copy has lost the ignore characters after the
  // word's first character. Since first was moved above, it now points at the stem behind the
  // proclitic.
  if (answer == 10 && r->hyphenate != 0 && clt->procliticText[0] != 0 && c->first >= 0 &&
      token[c->first] == r->ignoreChar)
    r->wordFlags |= kWfHyphenPoints;
  if (clt->procliticText[0] != 0 || clt->encliticText[0] != 0)
    note_clitic_cases(copy, savedFirst, savedLast, r);
  return answer;
}

}  // namespace

// Inserts a bit into a 64-position map in which position 0 is the top bit of map[0]. Bits from the
// position onward move one place back and the last one drops out. Inserting 0 at position 1 turns
// 1100... into 1010.... Positions outside 0..63 leave the map as it is.
void ICaddbit(uint32_t map[2], int position, int bit) {
  if (position < 0 || position >= 64) return;
  uint64_t value = (uint64_t{map[0]} << 32) | map[1];
  const int shift = 63 - position;  // bit index of the position
  // Position 0 keeps no bits in front of it. It needs its own case because the shift would be 64,
  // which is undefined for a 64-bit value.
  const uint64_t keep = position == 0 ? 0 : (~uint64_t{0} << (shift + 1));
  const uint64_t moved = (value & ~keep) >> 1;
  value = (value & keep) | moved;
  if (bit != 0) value |= uint64_t{1} << shift;
  map[0] = static_cast<uint32_t>(value >> 32);
  map[1] = static_cast<uint32_t>(value);
}

// Drops the first character in place. The old length equals the number of remaining characters
// plus the closing zero, so the terminator moves along. ICprever calls this when the word takes
// over a period or apostrophe from the trailing punctuation.
void ICadjpost(unsigned char* text) {
  if (text[0] == 0) return;
  std::memmove(text, text + 1, std::strlen(reinterpret_cast<char*>(text)));
}

// Undoes ICadjpost for a period by putting it back in front. The size counts the whole buffer, and
// a text that fills it loses its last character to make room: with size 4, "abc" becomes ".ab".
void ICreadjpo(unsigned char* text, int size) {
  int16_t n = text_length(text, static_cast<int16_t>(size - 1));
  if (n >= size - 1) n = static_cast<int16_t>(size - 2);
  if (n < 0) return;
  std::memmove(text + 1, text, static_cast<size_t>(n));
  text[0] = '.';
  text[n + 1] = 0;
}

// Strips accents in place, one byte for one byte, so the length and all positions stay valid. Mode
// 2 touches the one letter at the last compound part's beginning, mode 3 every letter with an
// acute or grave, and other modes answer 8 and change nothing.
int32_t ICremacc(unsigned char* word, int mode, IcRequest* r) {
  IcContext* c = r->context;
  const uint32_t* attributes = attributes_of(r);
  auto base_of = [](unsigned char ch) -> unsigned char {
    // Small letters from 0xE0 lie 32 above their capitals, so one set of ranges serves both. 0xE9
    // becomes 0xC9, falls in 0xC8..0xCB and yields 'e'. The base comes back in lower case even for
    // a capital, and 0 means there is no replacement.
    unsigned char capital = ch >= 0xE0 ? static_cast<unsigned char>(ch - 32) : ch;
    unsigned char base = 0;
    if (capital >= 0xC0 && capital <= 0xC5) base = 'A';
    else if (capital == 0xC7) base = 'c';
    else if (capital >= 0xC8 && capital <= 0xCB) base = 'E';
    else if (capital >= 0xCC && capital <= 0xCF) base = 'I';
    else if (capital >= 0xD2 && capital <= 0xD6) base = 'O';
    else if (capital >= 0xD9 && capital <= 0xDC) base = 'U';
    if (base >= 'A' && base <= 'Z') base = static_cast<unsigned char>(base + 32);
    return base;
  };
  const int16_t n = text_length(word, kIcMaxWord);
  if (mode == 2) {
    // Without a compound block the position is -1, and the word is left alone with answer 0.
    const int p = c->cmpBlock != nullptr ? c->cmpBlock->lastBegin : -1;
    if (p >= 0 && p < n && (attributes[word[p]] & kAttrDiaeresis) != 0) {
      const unsigned char b = base_of(word[p]);
      if (b != 0) word[p] = b;
    }
    return 0;
  }
  if (mode == 3) {
    for (int i = 0; i < n; ++i) {
      if ((attributes[word[i]] & (kAttrAcute | kAttrGrave)) == 0) continue;
      const unsigned char b = base_of(word[i]);
      if (b != 0) word[i] = b;
    }
    // The bit is set whether or not a letter was changed.
    c->sfState->wordFlags = static_cast<int16_t>(c->sfState->wordFlags | 16);
    return 0;
  }
  return 8;
}

// Takes a word in which capital letters and periods alternate, with an optional ending "s" or
// "'s", and looks it up without its periods. The capital map decides what is a capital, as the
// text itself may be in lower case. Answers 2 with at least one suggestion, or 11.
int32_t ICacrnym(unsigned char* word, int16_t length, const uint32_t capMap[2], IcRequest* r) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  const uint32_t* attributes = attributes_of(r);
  if (length > 33 || length < 2) return 11;
  int16_t core = length;
  const char* ending = "";
  // Cuts the ending off from the back: "u.s.'s" loses the s, then the apostrophe, and leaves the
  // core "u.s." with the ending "'s".
  if (core > 1 && word[core - 1] == 's') {
    --core;
    ending = "s";
    if (core > 1 && word[core - 1] == '\'') {
      --core;
      ending = "'s";
    }
  }
  // The map still counts the proclitic's letters, so a copy is shifted left by its length. After a
  // proclitic of 2, a capital at position 2 moves to 0, the first letter of the word. The caller's
  // map is not touched.
  uint32_t map[2] = {capMap[0], capMap[1]};
  const CltState* clt = s->cliticSplit;
  const int16_t preLength = clt != nullptr ? text_length(clt->procliticText, 9) : 0;
  for (int i = 0; i < preLength; ++i) {
    map[0] = (map[0] << 1) | (map[1] >> 31);
    map[1] <<= 1;
  }
  // Even positions must hold capital letters and odd ones periods. As the core must also end in a
  // period, its length is even and each letter has its own period.
  if (core < 2 || word[core - 1] != '.') return 11;
  unsigned char joined[kIcWorkSize];
  int n = 0;
  for (int i = 0; i < core; ++i) {
    if ((i & 1) == 0) {
      if ((attributes[word[i]] & kAttrLetter) == 0 || !map_test(map, i)) return 11;
      joined[n++] = word[i];
    } else {
      if (word[i] != '.' || map_test(map, i)) return 11;
    }
  }
  const int letters = n;
  const char* forms[2] = {ending, nullptr};
  int formCount = 1;
  // With this option a word written with "'s" is looked up with both endings, "s" first, and each
  // one accepted adds its own suggestion.
  if ((r->optAsked & 128) != 0 && std::strcmp(ending, "'s") == 0) {
    forms[0] = "s";
    forms[1] = "'s";
    formCount = 2;
  }
  bool accepted = false;
  for (int f = 0; f < formCount; ++f) {
    unsigned char form[kIcWorkSize];
    std::memcpy(form, joined, static_cast<size_t>(letters));
    int m = letters;
    for (const char* e = forms[f]; *e != 0 && m < kIcMaxWord; ++e) form[m++] = static_cast<unsigned char>(*e);
    form[m] = 0;
    if (ICverify(form, static_cast<int16_t>(m), r) == 11) continue;
    if (morph_language(r->language) || (c->wordState & kWsFinnish) != 0) s->hyphenMask = HyphenMask{};
    // Being found is not enough: the entry must itself be written in capitals. Either the first
    // slot's map has every joined letter as a capital, or some slot has case code 2. Without a
    // slot the form is passed over.
    int from = -1;
    bool allCapitals = true;
    for (int i = 0; i < letters; ++i)
      if (!map_test(s->slotCapitalMaps[0], i)) allCapitals = false;
    if (allCapitals && s->slotCount > 0) from = 0;
    for (int i = 0; from < 0 && i < s->slotCount && i < kSfSlots; ++i)
      if (s->slotCaseCodes[i] == 2) from = i;
    if (from < 0) continue;
    // Raises the joined letters but not the ending, so "u.s.a.'s" yields "USA's".
    for (int i = 0; i < letters; ++i) form[i] = upper_of(form[i], attributes);
    suggestion_add(r, form, static_cast<int16_t>(m));
    accepted = true;
  }
  if (!accepted) return 11;
  r->wordResult = static_cast<int16_t>(r->wordResult | kWrAcronym);
  r->wordFlags &= ~static_cast<uint32_t>(kWfCapitalisation);
  c->wordState = static_cast<int16_t>(c->wordState | kWsReplaced);
  // Called for its effect on the request; its answer is dropped, because a found acronym is a
  // replacement in any case.
  ICfndchk(r);
  return 2;
}

// Looks the word up with its hyphens and slashes removed and, failing that, hands the token to
// ICdblver. A joined hit always answers 2, since the separators have to go; a hit in parts returns
// what ICfndchk says.
int32_t ichhchk(const unsigned char* token, IcRequest* r) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  unsigned char joined[kIcWorkSize];
  int n = 0;
  for (int i = 0; i < r->wordLen; ++i)
    if (r->word[i] != '-' && r->word[i] != '/') joined[n++] = r->word[i];
  joined[n] = 0;
  // A word made up of separators alone leaves nothing to join and counts as not found.
  int32_t answer = n > 0 ? ICverify(joined, static_cast<int16_t>(n), r) : 11;
  const CltState* clt = s->cliticSplit;
  if (clt != nullptr && (clt->procliticText[0] != 0 || clt->encliticText[0] != 0)) answer = 11;
  // A negative replacement for the joined form is not accepted. Its marks are cleared before the
  // parts are tried, or they would stay on the word whatever ICdblver finds.
  if (answer == 2 && (r->wordResult & kWrNegativeReplacement) != 0) {
    r->wordResult = static_cast<int16_t>(r->wordResult & ~kWrNegativeReplacement);
    r->wordFlags &= ~static_cast<uint32_t>(kWfNegative);
    answer = 11;
  }
  if (answer == 11) {
    const int32_t parts = ICdblver(token, r);
    if (parts == 11) return 11;
    return ICfndchk(r);
  }
  // The joined form itself is added when it was found as it stands. For other answers the list
  // stays as ICverify left it.
  if (answer == 10) suggestion_add(r, joined, static_cast<int16_t>(n));
  c->wordState = static_cast<int16_t>(c->wordState | kWsReplaced);
  r->wordFlags |= kWfWithoutSeparators;
  if (r->language == kLangCatalan) puntvolat_to_period_list(r);
  // Capitals behind the last separator move one place forward to match the joined word. In "Ab-Cd"
  // the separator is at 2 and the capitals at 0 and 3 become 0 and 2, as in "AbCd".
  if (s->wordCaseClass == 3 &&
      (s->slotCaseCodes[0] == 3 || (s->slotCount > 1 && s->slotCaseCodes[1] == 3))) {
    int lastSeparator = -1;
    for (int i = 0; i < r->wordLen; ++i)
      if (r->word[i] == '-' || r->word[i] == '/') lastSeparator = i;
    if (lastSeparator >= 0) {
      uint32_t out[2] = {0, 0};
      for (int p = 0; p < 64; ++p) {
        if (!map_test(s->wordCapitalMap, p)) continue;
        map_set(out, p > lastSeparator ? p - 1 : p);
      }
      s->wordCapitalMap[0] = out[0];
      s->wordCapitalMap[1] = out[1];
    }
  }
  ICfndchk(r);
  return 2;
}

// Answers 11 for not found, 10 for accepted, 2 for replaced by a suggestion and 3 for flagged. The
// order matters: a later rule runs while the answer is still 11 or while an earlier hit was set
// aside in Saved. A rule that fails must restore the word, bounds and punctuation it changed,
// because the next one reads them.
int32_t ICprever(const unsigned char* token, IcRequest* r) {
  IcContext* c = r->context;
  SfState* s = c->sfState;
  const uint8_t language = r->language;
  const uint32_t* attributes = attributes_of(r);

  // The token without ignore characters after the word's first character.
  unsigned char copy[kIcWorkSize];
  {
    int n = 0;
    const int16_t tokenLength = text_length(token, kIcMaxWord);
    const unsigned char ignore = r->ignoreChar;
    const int firstIndex = c->first;
    // Most tokens hold no ignore character after the first one: copied whole.
    const int from = firstIndex + 1 > 0 ? firstIndex + 1 : 0;
    if (ignore == 0 || from >= tokenLength ||
        std::memchr(token + from, ignore, static_cast<size_t>(tokenLength - from)) == nullptr) {
      std::memcpy(copy, token, static_cast<size_t>(tokenLength));
      n = tokenLength;
    } else {
      for (int i = 0; i < tokenLength; ++i) {
        if (i > firstIndex && token[i] == ignore) continue;
        copy[n++] = token[i];
      }
    }
    copy[n] = 0;
  }
  // Clears what the previous word may have left in the entry and slot fields. With a clitic table
  // these fields are not reset here.
  if (!has_clitic_table(r)) {
    s->entryFlags = 0;
    c->wordState = 0;
    s->slotFlags[0] = s->slotFlags[1] = 0;
    s->slotMarks[0] = s->slotMarks[1] = 0;
    s->slotCount = 0;
  }
  s->listMax = 20;

  bool neRemoved = false;
  if (language == kLangCzech) {
    // Both Czech affixes come off before the lookup, the prefix first: "neznal-li" becomes
    // "znal-li" and then "znal". The minimum lengths leave at least one character each time. The
    // clitic fields are emptied otherwise, since later rules test postClitic.
    if (r->wordLen >= 3 && r->word[0] == 'n' && r->word[1] == 'e') {
      set_word(r, r->word + 2, static_cast<int16_t>(r->wordLen - 2));
      neRemoved = true;
      s->neStripped = 1;
      text_copy(r->preClitic, reinterpret_cast<const unsigned char*>("ne"), sizeof r->preClitic);
    } else {
      r->preClitic[0] = 0;
    }
    if (r->wordLen >= 4 && SLstrcmp(r->word + r->wordLen - 3, reinterpret_cast<const unsigned char*>("-li")) == 0) {
      r->wordLen = static_cast<int16_t>(r->wordLen - 3);
      r->word[r->wordLen] = 0;
      text_copy(r->postClitic, reinterpret_cast<const unsigned char*>("-li"), sizeof r->postClitic);
    } else {
      r->postClitic[0] = 0;
    }
  }

  int32_t answer;
  if (has_compound_filter(r)) {
    if (c->cmpBlock != nullptr) c->cmpBlock->outcome = 0;
    answer = ICcmpver(r);
    // A compound marked as negative is rejected for good, without trying the rules below.
    if ((c->wordState & kWsCompound) != 0 && (r->wordFlags & kWfNegative) != 0) return 11;
  } else if (!has_clitic_table(r)) {
    answer = ICverify(r->word, r->wordLen, r);
  } else {
    // Catalan and Spanish reject a variant before the split; French makes the same test after its
    // lookup.
    if ((language == kLangCatalan || language == kLangSpanish) && (r->wordFlags & kWfVariant) != 0)
      return 11;
    answer = verify_split_clitics(token, copy, r);
  }

  if (c->userHyphMask[0] != 0) r->wordResult = static_cast<int16_t>(r->wordResult | kWrUserPoints);
  if (language == kLangFrench && (r->wordFlags & kWfVariant) != 0) return 11;

  // Puts "ne" back and decides whether the hit on the rest counts. A plain 10 without a mark in
  // the first slot does not, so the whole word is looked up instead. This also serves words that
  // merely begin with these letters: if "be" fails, "nebe" is tried.
  if (neRemoved) {
    unsigned char whole[kIcWorkSize];
    whole[0] = 'n';
    whole[1] = 'e';
    std::memcpy(whole + 2, r->word, static_cast<size_t>(r->wordLen));
    set_word(r, whole, static_cast<int16_t>(r->wordLen + 2));
    s->neStripped = 0;
    if (answer == 10 && s->slotMarks[0] == 0) answer = 11;
    if (answer == 11) answer = ICverify(r->word, r->wordLen, r);
  }

  Saved saved;
  uint32_t remembered200 = 0;
  if (answer != 11) {
    const int32_t check = ICfndchk(r);
    saved.checked = true;
    const bool germanPeriod = language == kLangGerman && r->finalPeriod != 0 &&
                              (r->wordFlags & kWfFlagged) != 0;
    // A capitalisation error before a final period may really be an abbreviation, so the hit is
    // set aside, not returned. The error bits are cleared so that they cannot be taken for a
    // result of the lookup with the period.
    if ((r->wordFlags & (kWfCapitalisation | kWfPreClitic)) != 0 && r->finalPeriod != 0 &&
        r->postClitic[0] == 0 && (r->wordResult & kWrCapSettled) == 0) {
      saved.capitalisation = true;
      saved.flags = r->wordFlags;
      saved.mismatch = s->entryFlags;
      save_first_suggestion(r, saved);
      r->wordFlags &= ~static_cast<uint32_t>(kWfCapitalisation | kWfPreClitic);
      c->wordState = static_cast<int16_t>(c->wordState & ~kWsReplaced);
    } else if (!germanPeriod) {
      // The same postponement for a leading apostrophe, as the form with the apostrophe may have
      // its own capitals.
      if ((r->wordFlags & kWfCapitalisation) != 0 && r->leadApos != 0 &&
          apostrophe_language(language)) {
        // A settled capitalisation is not reopened. The lower code wins, so 2 and 10 give 2.
        if ((r->wordResult & kWrCapSettled) != 0) return answer < check ? answer : check;
        saved.apostrophe = true;
        save_first_suggestion(r, saved);
        r->wordFlags &= ~static_cast<uint32_t>(kWfCapitalisation);
        c->wordState = static_cast<int16_t>(c->wordState & ~kWsReplaced);
      } else {
        // A replacement from either side wins. Otherwise the check overrides the lookup unless it
        // answers 10, so a lookup of 3 with a check of 10 stays 3.
        if (answer == 2 || check == 2) return 2;
        return check == 10 ? answer : check;
      }
    } else {
      // Keeps the German word, in lower case if it had capitals, in case the lookup with the
      // period fails.
      saved.german = true;
      text_copy(saved.word, r->word, kIcWordSize);
      if (s->wordCaseClass != 0)
        for (int i = 0; saved.word[i] != 0; ++i) saved.word[i] = lower_of(saved.word[i], attributes);
    }
  }

  if (answer == 11 && !saved.capitalisation && !saved.apostrophe && !saved.german &&
      language == kLangEnglish) {
    unsigned char corrected[kOrdinalMaxToken + 1] = {};
    if (c->first <= c->last &&
        SLord(copy, corrected, c->first, c->last, attributes) == 1) {
      // An empty correction means that the ordinal is right as written.
      if (corrected[0] == 0) {
        s->wordFlags = static_cast<int16_t>(s->wordFlags | 1);
        return 10;
      }
      suggestions_clear(r);
      suggestion_add(r, corrected, text_length(corrected, kOrdinalMaxToken));
      r->wordFlags |= kWfOrdinal;
      c->wordState = static_cast<int16_t>(c->wordState | kWsReplaced);
      return 2;
    }
  }

  // The period rule: a word known only with its final period.
  if ((answer == 11 || saved.capitalisation || saved.german) && r->finalPeriod != 0 &&
      r->postClitic[0] == 0) {
    // The bit is taken away so that the coming lookup can set it afresh, and it is put back if
    // that lookup finds nothing.
    remembered200 = r->wordFlags & kWfPeriodWord;
    r->wordFlags &= ~static_cast<uint32_t>(kWfPeriodWord);
    int32_t found = 11;
    // Without room for the period the lookup is skipped, and the undo below must be skipped with
    // it. The word, its end bound and the trailing punctuation are changed together and have to be
    // restored together.
    const bool room = r->wordLen < kIcMaxWord;
    if (room) {
      r->word[r->wordLen] = '.';
      ++r->wordLen;
      r->word[r->wordLen] = 0;
      ++c->last;
      ICadjpost(r->trailPunct);
      found = ICverify(r->word, r->wordLen, r);
    }
    if (found == 11) {
      if (remembered200 != 0) {
        r->wordFlags |= kWfPeriodWord;
        c->wordState = static_cast<int16_t>(c->wordState | kWsReplaced);
      }
      if (room) {
        ICreadjpo(r->trailPunct, kIcWordSize);
        --r->wordLen;
        r->word[r->wordLen] = 0;
        --c->last;
      }
      // Brings back the postponed hit after removing whatever the failed lookup suggested. A
      // capitalisation error answers 2 with its suggestion; a hit kept just for its pre-clitic bit
      // answers 3.
      if (saved.capitalisation) {
        suggestions_clear(r);
        if (saved.suggestion[0] != 0) suggestion_add(r, saved.suggestion, text_length(saved.suggestion, kIcMaxWord));
        r->wordFlags |= saved.flags;
        s->entryFlags = saved.mismatch;
        if ((saved.flags & kWfCapitalisation) != 0) {
          c->wordState = static_cast<int16_t>(c->wordState | kWsReplaced);
          return 2;
        }
        return 3;
      }
      // The flagged German word is accepted after all, in the form kept above.
      if (saved.german) {
        set_word(r, saved.word, text_length(saved.word, kIcMaxWord));
        return 10;
      }
      answer = 11;
    } else {
      if (morph_language(language) || (c->wordState & kWsFinnish) != 0) {
        s->entryFlags = static_cast<int16_t>(s->entryFlags | 0x800);
        s->hyphenMask = HyphenMask{};
      }
      int32_t check = ICfndchk(r);
      // When the word was also found without its period, a capitalisation error of the form with
      // the period is dropped and the word gets back the capitals it was written with. If it was
      // found with the period alone, the error stands.
      if ((r->wordFlags & kWfCapitalisation) != 0 && saved.checked) {
        r->wordFlags &= ~static_cast<uint32_t>(kWfCapitalisation);
        c->wordState = static_cast<int16_t>(c->wordState & ~kWsReplaced);
        suggestions_clear(r);
        SLrecap(r->word, r->wordLen, s->wordCaseClass, s->wordCapitalMap, 0, attributes);
        check = 10;
      }
      return check == 10 ? found : check;
    }
  }

  // Apostrophe rules.
  if ((answer == 11 || saved.apostrophe) && r->leadApos != 0 && apostrophe_language(language) &&
      r->wordLen < kIcMaxWord) {
    unsigned char old[kIcWorkSize];
    text_copy(old, r->word, kIcWordSize);
    const int16_t oldLength = r->wordLen;
    unsigned char form[kIcWorkSize];
    form[0] = '\'';
    std::memcpy(form + 1, old, static_cast<size_t>(oldLength));
    form[oldLength + 1] = 0;
    set_word(r, form, static_cast<int16_t>(oldLength + 1));
    const int32_t found = ICverify(r->word, r->wordLen, r);
    // The apostrophe is taken into the word when the punctuation was split off and there is a
    // character in front, so that first cannot fall below 0.
    if (found != 11 && r->splitPunct != 0 && c->first > 0) {
      r->wordFlags &= ~static_cast<uint32_t>(kWfCapitalisation);
      c->wordState = static_cast<int16_t>(c->wordState & ~kWsReplaced);
      suggestions_clear(r);
      r->leadApos = 0;
      --c->first;
      // The word now begins one character earlier, which moves every capital by one position, so
      // class and map must be read again before the check.
      s->wordCaseClass = static_cast<uint8_t>(SLcap(copy, c->first, c->last, s->wordCapitalMap, attributes));
      const int32_t check = ICfndchk(r);
      const int16_t leadLength = text_length(r->leadPunct, kIcMaxWord);
      // The apostrophe now belongs to the word, so it leaves the end of the leading punctuation.
      if (leadLength > 0) r->leadPunct[leadLength - 1] = 0;
      return check;
    }
    set_word(r, old, oldLength);
    // The apostrophe did not help, so the capitalisation error set aside earlier is reported with
    // its suggestion.
    if (found == 11 && saved.apostrophe) {
      if (saved.suggestion[0] != 0) suggestion_add(r, saved.suggestion, text_length(saved.suggestion, kIcMaxWord));
      r->wordFlags |= kWfCapitalisation | remembered200;
      c->wordState = static_cast<int16_t>(c->wordState | kWsReplaced);
      return 2;
    }
    if (answer == 11) answer = found;
  }
  // Mirrors the rule above at the other end of the word: last moves forward and the apostrophe is
  // taken from the front of the trailing punctuation. The capitals are read again here too, over
  // the longer range.
  if (answer == 11 && r->trailApos != 0 && (language == kLangEnglish || language == kLangGreek) &&
      r->wordLen < kIcMaxWord) {
    unsigned char old[kIcWorkSize];
    text_copy(old, r->word, kIcWordSize);
    const int16_t oldLength = r->wordLen;
    r->word[oldLength] = '\'';
    r->word[oldLength + 1] = 0;
    r->wordLen = static_cast<int16_t>(oldLength + 1);
    const int32_t found = ICverify(r->word, r->wordLen, r);
    if (found != 11 && r->splitPunct != 0) {
      r->wordFlags &= ~static_cast<uint32_t>(kWfCapitalisation);
      c->wordState = static_cast<int16_t>(c->wordState & ~kWsReplaced);
      suggestions_clear(r);
      r->trailApos = 0;
      ++c->last;
      s->wordCaseClass = static_cast<uint8_t>(SLcap(copy, c->first, c->last, s->wordCapitalMap, attributes));
      const int32_t check = ICfndchk(r);
      ICadjpost(r->trailPunct);
      return check;
    }
    set_word(r, old, oldLength);
    answer = found;
  }
  if (saved.apostrophe && answer != 11) return answer;

  // Acronyms written with periods.
  if (answer == 11) {
    // The final period was split from the word, but ICacrnym needs one after each letter, so "u.s"
    // is tested as "u.s.". This happens in a copy, and r->word stays as it is for the rules below.
    const bool period = r->finalPeriod != 0 && r->postClitic[0] == 0 && r->wordLen < kIcMaxWord;
    unsigned char test[kIcWorkSize];
    text_copy(test, r->word, kIcWordSize);
    int16_t length = r->wordLen;
    if (period) {
      test[length++] = '.';
      test[length] = 0;
    }
    answer = ICacrnym(test, length, s->wordCapitalMap, r);
  }
  if (answer == 11 && language == kLangGreek) answer = ICgreek(r, 0);
  if (answer == 11 && (r->hyphenMap[0] != 0 || r->slashMap[0] != 0)) {
    const CltState* clt = s->cliticSplit;
    // Portuguese words with an enclitic are left out of the joining.
    if (language != kLangPortuguese || clt == nullptr || clt->encliticText[0] == 0)
      answer = ichhchk(copy, r);
  }
  // A word with a clitic flag skips the punctuation rules but can still pass as a numeral.
  if (answer == 11 && (r->wordFlags & (kWfPreClitic | kWfPostClitic)) == 0)
    answer = punctuation_form(r);
  if (answer == 11) answer = numeral_word(r);
  return answer;
}

}  // namespace lingu::LINGU_INSTANCE_NS
