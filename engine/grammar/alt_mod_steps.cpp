// The steps of the alternative modification: the scan of an alternative's
// first words with their lexicon features, the probe of the modification
// table, the rebuilt text of a rewritten alternative and the widened spans.
#include <cstdlib>
#include <cstring>

#include "engine/grammar/alt_mod.h"
#include "engine/proof/app_table.h"
#include "engine/proof/data_file.h"
#include "engine/proof/database.h"
#include "engine/proof/error_record.h"
#include "engine/proof/status.h"
#include "engine/proof/string_list.h"
#include "engine/proof/token_node.h"
#include "engine/proof/word_call.h"
#include "engine/proof/word_request.h"
#include "engine/support/byte_order.h"
#include "engine/support/charset.h"

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

namespace {

constexpr uint8_t kSpanish = 8, kItalian = 9, kPortuguese = 12;
constexpr uint32_t kLetterStart = 0x60000040u;
constexpr uint16_t kCheckNumber = 160, kCheckFid = 900;
constexpr uint16_t kProbeFid = 920;
constexpr size_t kRecordRead = 128;
constexpr size_t kMaxCheckedWord = 64;

bool letter(const uint32_t* a, unsigned char c) { return (a[c] & kLetterStart) != 0; }

// One word of the alternative from `at`: its length up to the stop, and
// where the next word begins (0 when none).
struct WordScan {
  uint16_t length = 0;
  uint16_t next = 0;
  bool lettersOnly = true;
};

// Only a stop at a blank sets next, after the whole run of blanks is skipped: "de  la" from 0
// gives length 2 and next 4. Blanks at the very end leave next at 0, which cannot be mistaken for
// a position because a next word never begins at 0.
WordScan scan_word(const unsigned char* t, uint16_t at, const uint32_t* a) {
  WordScan w;
  uint16_t i = at;
  bool blankStop = false;
  for (;; ++i) {
    const unsigned char c = t[i];
    if (c == 0) break;
    if (c == ' ' && i > at) {
      blankStop = true;
      break;
    }
    if (c == '\t' || c == ',' || c == 0x97 || c == 0x85) {
      w.lettersOnly = false;
      break;
    }
    // The period belongs to the word, so "Sr." has length 3, whereas the tab, comma and dash stops
    // above are left out of it.
    if (c == '.') {
      ++i;
      w.lettersOnly = false;
      break;
    }
    // A double hyphen is noticed at its second hyphen, so the length has to go back over the
    // first: "si--no" stops at index 3 and gives length 2.
    if (c == '-' && i > at && t[i - 1] == '-') {
      w.length = static_cast<uint16_t>(i - 1 - at);
      w.next = 0;
      return w;
    }
    if (!letter(a, c)) w.lettersOnly = false;
  }
  w.length = static_cast<uint16_t>(i - at);
  if (blankStop) {
    while (t[i] == ' ') ++i;
    if (t[i] != 0) w.next = i;
  }
  return w;
}

// Checks one word with the word layer; its lexicon attribute word and the
// length of a changed form (0 when none).
int32_t check(PrAppElem* app, PrDbElem* db, const unsigned char* text, uint16_t length, bool* found,
              uint16_t* attributes, uint16_t* changedLength) {
  *found = false;
  *attributes = 0;
  *changedLength = 0;
  IcRequest* r = db->request;
  if (r == nullptr) return pr_fail(app, kCheckNumber, kPrResourceFailure, kCheckFid);
  unsigned char word[kMaxCheckedWord + 1];
  // A longer word is checked by its first 64 bytes, which leaves room for the terminator in the
  // local buffer.
  const uint16_t n = length > kMaxCheckedWord ? kMaxCheckedWord : length;
  std::memcpy(word, text, n);
  word[n] = 0;
  TokenNode scratch{};
  scratch.text = scratch.normText = word;
  scratch.length = n;
  // Cleared before the call, so that a non-empty changedWord afterwards can only come from this
  // word and not from an earlier check on the shared request.
  r->changedWord[0] = 0;
  const int32_t result = PRLum(app, db, 0, 0, 0, word, &scratch, r, 3, 0);
  // The scratch token lives on the stack, but the pieces the word layer hangs on it are on the
  // heap. They are freed before the result is looked at, so the failure and not-found returns need
  // no cleanup of their own.
  std::free(scratch.firstPart);
  std::free(scratch.secondPart);
  std::free(scratch.changedText);
  if (result == 8 || result == 16 || result == 220)
    return pr_fail(app, kCheckNumber, kPrResourceFailure, kCheckFid);
  // These two results count as an unknown word, not as a failure: found stays false and the scan
  // decides what that means for the alternative.
  if (result == 11 || result == 4) return 0;
  *found = true;
  *attributes = scratch.spellerState;
  if (r->changedWord[0] != 0)
    *changedLength = static_cast<uint16_t>(std::strlen(reinterpret_cast<const char*>(r->changedWord)));
  return 0;
}

// The Italian initial-letter bits of a feature word.
uint16_t italian_initials(const unsigned char* w, uint16_t features, const uint32_t* a) {
  if (w == nullptr || w[0] == 0) return features;
  auto low = [&](unsigned char c) {
    return (a[c] & kAttrCapital) != 0 ? static_cast<unsigned char>(c + 32) : c;
  };
  const unsigned char c0 = low(w[0]);
  const unsigned char c1 = w[1] != 0 ? low(w[1]) : 0;
  // These are the beginnings before which Italian uses forms such as "lo" and "uno": x, z, gn, ps,
  // and s before a consonant. Bit 0x100 is added only when bit 0x10 is present, so for "studente"
  // features 0x10 become 0x110, while 0x20 stays as it is.
  const bool impure = c0 == 'x' || c0 == 'z' || (c0 == 'g' && c1 == 'n') || (c0 == 'p' && c1 == 's') ||
                      (c0 == 's' && c1 != 0 && letter(a, c1) && (a[c1] & kAttrVowel) == 0);
  if (impure && (features & 0x10) != 0) features |= 0x100;
  if (c0 == 'e') features |= 0x200;
  if (c0 == 'i') features |= 0x400;
  return features;
}

}  // namespace

namespace lingu::LINGU_INSTANCE_NS {

uint16_t alt_features(uint8_t language, uint16_t attributes, const unsigned char* word,
                      const uint32_t* a) {
  // The word layer hands over no second information word, so bits 0-3 are
  // known only where the attribute word implies them (Spanish).
  uint16_t f = 0;
  if (language == kSpanish && (attributes & 0x10) != 0) f |= 0xF;
  // The two attribute fields change places: bits 10-11 move to feature bits 4-5 and bits 8-9 to
  // bits 6-7. Attributes 0x0600 give 0x90.
  f = static_cast<uint16_t>(f | (((attributes >> 10) & 3) << 4) | (((attributes >> 8) & 3) << 6));
  if (language == kItalian) f = italian_initials(word, f, a);
  return f;
}

int32_t PRAltModScan(const unsigned char* t, PrAppElem* app, PrDbElem* db, const TokenNode* r,
                     PrAltScan* out) {
  *out = PrAltScan{};
  const uint32_t* a = db->attributes != nullptr ? db->attributes : SLLngToA(db->language);
  // Text that does not begin with a letter leaves usable false, and the driver then skips the
  // alternative without treating it as an error.
  if (a == nullptr || t == nullptr || !letter(a, t[0])) return 0;
  out->usable = out->lettersOnly = true;
  const WordScan first = scan_word(t, 0, a);
  if (!first.lettersOnly) out->lettersOnly = false;
  bool found = false;
  uint16_t attributes = 0, changed = 0;
  int32_t rc = check(app, db, t, first.length, &found, &attributes, &changed);
  if (rc != 0) return rc;
  if (!found) {
    out->usable = false;
    return 0;
  }
  const uint16_t f1 = alt_features(db->language, attributes, t, a);
  // The features of a changed form go into secondFeatures because levels 7 and 8, the ones the
  // driver uses for it, take their selector from there. Neither a second nor a third word is
  // looked for.
  if (changed != 0) {
    out->changed = out->lettersOnly = true;
    out->secondFeatures = f1;
    out->firstFeatures = 0;
    out->firstLength = changed;
    return 0;
  }
  out->firstFeatures = f1;
  out->firstLength = first.length;
  uint16_t lastEnd = first.length;
  // An alternative of one word takes its second features from the token after the flagged text,
  // read from what that token already carries and without another lexicon check.
  if (out->lettersOnly && first.next == 0) {
    if (r != nullptr && (r->spellerFlags & 0x20000u) == 0) {
      const uint16_t la = r->spellerState;
      uint16_t f = static_cast<uint16_t>((((la >> 10) & 3) << 4) | (((la >> 8) & 3) << 6));
      if (db->language == kItalian) f = italian_initials(r->normText, f, a);
      out->secondFeatures = f;
    }
  } else if (out->lettersOnly) {
    if (!letter(a, t[first.next])) {
      out->lettersOnly = false;
    } else {
      const WordScan second = scan_word(t, first.next, a);
      rc = check(app, db, t + first.next, second.length, &found, &attributes, &changed);
      if (rc != 0) return rc;
      // An unknown second word does not spoil the alternative. It just clears lettersOnly, which
      // rules out level 3, and second stays false, which rules out level 1.
      if (!found) {
        out->lettersOnly = false;
      } else if (changed != 0) {
        out->secondFeatures = 0;
      } else {
        out->second = true;
        out->secondAt = first.next;
        out->secondLength = second.length;
        out->secondFeatures = alt_features(db->language, attributes, t + first.next, a);
        lastEnd = static_cast<uint16_t>(first.next + second.length);
      }
    }
  }
  // The search goes on behind the last accepted word. The third word is not checked in the
  // lexicon, since it serves to lengthen the level 0 key and the part that key replaces.
  if (db->language == kPortuguese) {
    uint16_t i = lastEnd;
    while (t[i] == ' ') ++i;
    if (t[i] != 0 && letter(a, t[i])) {
      const WordScan third = scan_word(t, i, a);
      out->third = true;
      out->thirdAt = i;
      out->thirdLength = third.length;
    }
  }
  return 0;
}

int32_t PRAltModProbe(uint16_t hash, uint16_t fold, uint16_t keyLength, uint8_t level, PrAppElem* app,
                      PrDbElem* db, unsigned char* payload, uint16_t* size, bool* found) {
  *found = false;
  *size = 0;
  const PrHashedTable* t = db->hashed;
  if (t == nullptr || t->modulus == 0 || t->index == nullptr) return 0;
  uint32_t slot = fold % t->modulus;
  // The step grows by twice the masked hash before each use. With mask 7 and hash 5 it starts at 3
  // - 5, which wraps to 65534, and the moves are then 8, 18 and so on. The wrap is part of the
  // sequence, so the 16-bit type has to stay.
  auto step = static_cast<uint16_t>((t->mask >> 1) - (hash & t->mask));
  unsigned char record[kRecordRead];
  for (uint32_t k = 0; k <= t->probeLimit; ++k) {
    if (uint64_t{slot} * 4 + 4 > t->indexSize) return 0;
    const unsigned char* s = t->index + 4 * slot;
    const uint16_t key = read_be16(s);
    // Key 0 marks a free slot and ends the chain, so the search answers not found without trying
    // the remaining slots.
    if (key == 0) return 0;
    if (key == hash) {
      const uint32_t at = read_be16(s + 2);
      if (at >= t->dataSize) return pr_fail(app, kPrErrSeek, kPrResourceFailure, kProbeFid);
      // Up to 128 bytes of the record: from the inline block when it holds
      // them all, else from the file.
      const size_t n = t->dataSize - at < kRecordRead ? t->dataSize - at : kRecordRead;
      // Fewer than three bytes cannot hold the header of level, key length and fold that is
      // compared below.
      if (n < 3) return pr_fail(app, kPrErrRead, kPrResourceFailure, kProbeFid);
      if (at < t->pageLength && t->page != nullptr && at + n <= t->pageSize) {
        std::memcpy(record, t->page + at, n);
      } else if (data_read(db->file, uint64_t{t->dataOffset} + at, static_cast<uint32_t>(n), record) != 0) {
        return pr_fail(app, kPrErrRead, kPrResourceFailure, kProbeFid);
      }
      // An equal hash is not yet a hit: level code, key length and fold must agree too, the last
      // two by their low bytes, so length 300 compares as 44. On a mismatch the probing goes on,
      // which lets records for several levels share one hash.
      if (record[0] == level && record[1] == (keyLength & 0xFF) && record[2] == (fold & 0xFF)) {
        *size = static_cast<uint16_t>(n - 3);
        // The copy is not cut at the record's end and may run into the bytes after it, so readers
        // of the payload have to stop at the zero byte or at the pair count.
        std::memcpy(payload, record + 3, n - 3);
        *found = true;
        return 0;
      }
    }
    step = static_cast<uint16_t>(step + 2 * (hash & t->mask));
    slot = (slot + step) % t->modulus;
  }
  return 0;
}

int32_t PRAltModBuild(const PrAltScan& scan, const std::string& alt, const std::string& replacement,
                      uint8_t lv, const PrAltNeighbours& nb, const uint32_t* a, PrAltRebuilt* out,
                      uint8_t* largestMode) {
  // The mode says how many previous words the replacement already stands for: two at level 4, none
  // at levels 0, 1 and 8, one at the others. PRAltModSpan relies on it to add the missing words.
  const uint8_t mode = lv == 4 ? 2 : (lv == 0 || lv == 1 || lv == 8) ? 0 : 1;
  if (mode > *largestMode) *largestMode = mode;
  auto text_of = [](const TokenNode* t) {
    return t != nullptr && t->text != nullptr ? std::string(reinterpret_cast<const char*>(t->text))
                                              : std::string();
  };
  const std::string q = text_of(nb.q), p = text_of(nb.p);
  // First capital: of the word the replacement stands for first.
  const std::string& lead = lv == 4 ? q : (lv == 0 || lv == 1 || lv == 8) ? alt : p;
  const bool firstCapital = !lead.empty() && (a[static_cast<unsigned char>(lead[0])] & kAttrCapital) != 0;
  // All capitals: every concerned word written in capitals.
  std::string concerned;
  if (lv == 4) concerned += q;
  if (lv != 0 && lv != 1 && lv != 8) concerned += p;
  if (lv != 4 && lv != 5 && lv != 6) concerned += alt.substr(0, scan.firstLength);
  if ((lv == 0 || lv == 1) && scan.second) concerned += alt.substr(scan.secondAt, scan.secondLength);
  if (lv == 0 && scan.third) concerned += alt.substr(scan.thirdAt, scan.thirdLength);
  int letters = 0;
  bool small = false;
  for (unsigned char c : concerned) {
    if ((a[c] & kAttrLetter) != 0) ++letters;
    if ((a[c] & kAttrSmall) != 0) small = true;
  }
  // Two letters are required so that a lone capital, as in a sentence beginning with "A", does not
  // turn the whole replacement into capitals.
  const bool allCapitals = letters >= 2 && !small;
  const bool apostrophe = !replacement.empty() && replacement.back() == '\'';
  // k counts the bytes of the alternative that the replacement takes the place of. At levels 4, 5
  // and 6 it stays 0, because there the previous words change and the alternative is kept whole.
  size_t k = 0;
  if (lv == 1) k = size_t{scan.secondAt} + scan.secondLength;
  else if (lv == 0) k = size_t{scan.thirdAt} + scan.thirdLength;
  else if (lv != 4 && lv != 5 && lv != 6) {
    k = scan.firstLength;
    // A replacement ending in an apostrophe joins the next word directly, so the blanks after the
    // replaced word are dropped too.
    if (apostrophe)
      while (k < alt.size() && alt[k] == ' ') ++k;
  }
  // firstLength can be the length of a changed form, which may exceed the alternative itself;
  // substr would throw for a start past the end.
  if (k > alt.size()) k = alt.size();
  std::string text = replacement;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if ((allCapitals || (firstCapital && i == 0)) && (a[c] & kAttrSmall) != 0)
      text[i] = static_cast<char>(c - 32);
  }
  const std::string rest = alt.substr(k);
  // A blank between the replacement and the rest, unless the rest begins
  // with one or there is none.
  if (!apostrophe && (lv == 7 || lv == 8 || k == 0) && !rest.empty() && rest[0] != ' ') text += ' ';
  text += rest;
  out->rewritten = true;
  out->text = std::move(text);
  out->mode = mode;
  return 0;
}

int32_t PRAltModSpan(const PrAltNeighbours& nb, PrAltRebuilt* alts, int count,
                     const std::string* originals, uint8_t m, _PR_ERROR* err, PrAppElem* app) {
  const TokenNode* t = m == 1 ? nb.p : m == 2 ? nb.q : nullptr;
  if (t != nullptr) {
    // The end is taken before the offset moves, so the span grows to the left and keeps its end:
    // offset 10 and length 4 with the word at 7 become offset 7 and length 7. The test below keeps
    // the new length from going negative.
    const uint32_t end = uint32_t{err->offset} + err->length;
    const auto from = static_cast<uint16_t>(t->offset);
    if (from <= end) {
      // A second span in use is moved to the same start but keeps its own end.
      if (err->length2 != 0) {
        const uint32_t end2 = uint32_t{err->offset2} + err->length2;
        if (from <= end2) {
          err->offset2 = from;
          err->length2 = static_cast<uint16_t>(end2 - from);
        }
      }
      err->offset = from;
      err->length = static_cast<uint16_t>(end - from);
    }
  }
  auto with_trail = [](const TokenNode* n) {
    std::string s = n != nullptr && n->text != nullptr ? reinterpret_cast<const char*>(n->text) : "";
    if (n != nullptr && n->trail != nullptr) s += reinterpret_cast<const char*>(n->trail);
    return s;
  };
  std::string texts[kPrAlternativeSlots];
  for (int i = 0; i < count && i < kPrAlternativeSlots; ++i) {
    std::string s = alts[i].rewritten ? alts[i].text : originals[i];
    const uint8_t mode = alts[i].rewritten ? alts[i].mode : 0;
    // All alternatives must now fill the same widened span, so each gets the previous words it
    // does not yet cover, with their trailing text. P goes on before Q to keep the word order:
    // with m 2, mode 0 gives Q, P and the text, mode 1 gives Q and the text.
    if (m > 0 && mode == 0) s = with_trail(nb.p) + s;
    if (m == 2 && mode < 2) s = with_trail(nb.q) + s;
    texts[i] = std::move(s);
  }
  PRfreeList(err->alternatives);
  err->alternatives = nullptr;
  for (int i = 0; i < count && i < kPrAlternativeSlots; ++i) {
    const int32_t rc = PRaddAlts(app, err, reinterpret_cast<const unsigned char*>(texts[i].c_str()),
                                 nullptr, 1, static_cast<uint16_t>(i + 1));
    // The old list is already gone, so a failure here leaves the error with the alternatives added
    // so far.
    if (rc != 0) return rc;
  }
  return 0;
}

}  // namespace lingu::LINGU_INSTANCE_NS
