// The sentence end decision: each time a word group closes it weighs end
// marks against abbreviations, initials and the capital of the next group,
// keeps list items together line by line, ends sentences at paragraph breaks
// and wide gaps, and cuts sentences that pass the database's token limit.
#include <cstring>

#include "engine/grammar/sentence_scan.h"
#include "engine/proof/app_table.h"
#include "engine/proof/database.h"
#include "engine/proof/word_call.h"
#include "engine/proof/word_request.h"
#include "engine/support/charset.h"
#include "engine/support/word_shape.h"

namespace lingu::LINGU_INSTANCE_NS {
namespace {

constexpr uint8_t kFrench = 5;
constexpr uint8_t kGerman = 6;
constexpr uint8_t kDutch = 11;
constexpr uint8_t kSpecialTakesMark = 16;
constexpr uint8_t kSpecialAbbreviation = 128;

uint16_t part_start(const WordGroup& g, uint16_t part) {
  uint32_t at = g.begin;
  for (uint16_t p = 0; p < part && p < kGroupParts; ++p) at += g.parts[p];
  return static_cast<uint16_t>(at);
}

// The special-word flags of the group's word (from its word part to the end
// of its body parts).
void look_up_special(const PrDbElem* db, const SentenceScan& s, WordGroup& g) {
  if (g.wordPart >= g.partCount || g.bodyParts <= g.wordPart) return;
  const uint16_t from = part_start(g, g.wordPart);
  const uint16_t to = part_start(g, g.bodyParts);
  if (to <= from || to > s.copy.size()) return;
  g.special = special_flags(db, s.copy.data() + from, static_cast<uint16_t>(to - from));
}

// Judges a pending candidate by the group after it: true when the sentence
// ends at the candidate.
bool candidate_ends(const PrDbElem* db, const SentenceScan& s, const WordGroup& g) {
  const Candidate& c = s.candidate;
  const uint32_t* classes = char_classes(db);
  if (g.flags & kGfCapital) {
    if (!(c.ch == '.' && c.len == 1)) return true;
    const WordGroup& cg = s.groups[c.group];
    if (cg.special & kSpecialAbbreviation) return false;
    if (c.pos <= 1) return false;
    const unsigned char before = s.copy[c.pos - 1];
    const unsigned char before2 = s.copy[c.pos - 2];
    if ((classes[before] & kCcCapital) && (classes[before2] & (kCcBlank | kCcPunct))) return false;
    if ((before2 == 'D' && before == 'r') || (before2 == 'S' && before == 't')) {
      if (c.group < 2 || !(s.groups[c.group - 1].flags & kGfCapital)) return false;
    }
    return true;
  }
  return false;
}

}  // namespace

uint8_t PRssListMark(const WordGroup& g, const SentenceScan& s, const PrDbElem* db) {
  (void)db;
  const unsigned char* t = s.copy.data() + g.begin;
  if (g.partCount == 1 && g.parts[0] < 3) {
    if (g.parts[0] == 1) {
      switch (t[0]) {
        case '=': return 1;
        case '+': return 2;
        case 'o': return 3;
        case '*': return 4;
        case '.': return 5;
        case '~': return 6;
        case '-': return 7;
        case 151: return 8;
        case 183: return 9;
        default: break;
      }
    } else if (t[0] == '-') {
      return 8;
    }
  }
  if (g.partCount == 2 && g.parts[0] == 1 && g.parts[1] == 1 && t[0] == '-' && t[1] == '-') return 8;
  if (g.partCount <= 10) {
    uint32_t length = 0;
    for (uint16_t p = 0; p < g.partCount && p < kGroupParts; ++p) length += g.parts[p];
    if (length > 0 && length < 32 && g.begin + length <= s.copy.size()) {
      unsigned char text[33];
      std::memcpy(text, t, length);
      text[length] = 0;
      const int32_t kind = SLlisten(text);
      if (kind == 1) return 10;
      if (kind == 2) return 11;
    }
  }
  return 0;
}

int32_t PRssAbbrev(PrAppElem* app, PrDbElem* db, SentenceScan& s, uint16_t from, uint16_t to,
                   uint8_t withPeriod, uint16_t* acceptedLength, bool* keepsPeriod) {
  *acceptedLength = 0;
  *keepsPeriod = false;
  IcRequest* r = db->request;
  if (r == nullptr || to <= from || to > s.copy.size()) return 0;
  const uint16_t n = static_cast<uint16_t>(to - from);
  if (n > 63) return 0;
  unsigned char word[kIcWordSize + 1];
  std::memcpy(word, s.copy.data() + from, n);
  word[n] = 0;
  r->splitPunct = 0;
  const int32_t result = PRLum(app, db, 0, 0, 0, word, nullptr, r, 3, 0);
  if (result == 8) return 220;
  if (result != 10 && result != 2) return 0;
  // The word layer keeps the final period in the accepted word only when it
  // accepted the form with its period (an abbreviation, or an acronym with
  // periods), so the accepted word itself says what an abbreviation mark
  // would.
  const size_t accepted = std::strlen(reinterpret_cast<const char*>(r->word));
  *acceptedLength = static_cast<uint16_t>(accepted);
  *keepsPeriod = withPeriod != 0 && accepted > 0 && r->word[accepted - 1] == '.';
  return 0;
}

int32_t PRssGroupEnd(PrAppElem* app, PrDbElem* db, SentenceScan& s, bool& ended) {
  ended = false;
  const uint16_t gi = static_cast<uint16_t>(s.groups.size() - 1);
  WordGroup& g = s.groups[gi];
  const uint8_t language = db->language;

  // 1. The special word of the group.
  if ((g.flags & kGfPeriodAfter) ||
      ((g.flags & (kGfAposBefore | kGfAposAfter)) && !(g.flags & kGfSecondWord)) ||
      (language == kGerman && (g.flags & kGfCapital) && s.candidate.pending))
    look_up_special(db, s, g);

  // 2. List items.
  uint8_t kind = 0;
  if (s.atBegin && s.listKind == 0) {
    s.listKind = PRssListMark(g, s, db);
  } else if (s.listKind != 0) {
    s.listItem = 1;
    if (s.itemLineEnded) {
      kind = PRssListMark(g, s, db);
      if (kind != s.listKind) {
        s.itemLineEnded = false;
        s.itemOpen = true;
      } else {
        s.keep = gi;
        s.properEnd = s.candidate.pending ? 1 : 0;
        s.atBegin = 1;
        ended = true;
      }
    }
  }
  s.atBegin = 0;
  if (ended) {
    s.atBegin = 1;
    return 0;
  }

  // 3. Inside a list item.
  if (s.listKind != 0) {
    if (g.flags & kGfLineEnd) {
      s.itemLineEnded = true;
      if (g.flags & kGfEndMark) {
        s.candidate = Candidate{true, s.lastEnd.ch, s.lastEnd.pos, s.lastEnd.len, gi,
                                static_cast<uint16_t>(gi + 1)};
      }
    }
    if (s.candidate.pending && s.candidate.group < gi && s.candidate.ch == ':') {
      if (PRssListMark(g, s, db) != 0) {
        s.keep = s.candidate.cutPoint;
        s.atBegin = 1;
        s.properEnd = 1;
        ended = true;
      } else {
        s.candidate.pending = false;
      }
    }
  }

  const bool closedItem = s.listKind != 0 && !s.itemOpen;
  if (!ended && !closedItem) {
    // 5. A candidate at an earlier group.
    if (s.candidate.pending && s.candidate.group < gi) {
      bool ends = false;
      if ((g.flags & kGfCapital) && language == kGerman) {
        const int32_t rc = PRssGermanEnd(app, db, s, g, &ends);
        if (rc != 0) return rc;
      } else {
        ends = candidate_ends(db, s, g);
      }
      if (!ends && !(g.flags & kGfCapital) && language == kDutch && (g.flags & kGfAposBefore)) {
        if (!(g.special & kSpecialTakesMark)) {
          ends = PRssDutchPrefix(g, s, char_classes(db));
          if (!ends) s.candidate.pending = false;
        } else {
          // A word that takes the mark before it ('s, 't): the end holds when
          // the word before the period is known without it.
          uint16_t accepted = 0;
          bool keeps = false;
          const WordGroup& cg = s.groups[s.candidate.group];
          const int32_t rc = PRssAbbrev(app, db, s, cg.begin, s.candidate.pos, 0, &accepted, &keeps);
          if (rc != 0) return rc;
          ends = accepted > 0;
        }
        if (ends) {
          s.keep = s.candidate.cutPoint;
          ended = true;
        }
      } else if (!ends && !(g.flags & kGfCapital) && language == kFrench && g.partCount == 1) {
        const unsigned char c0 = s.copy[g.begin];
        if (c0 == 171 || (c0 == '<' && g.parts[0] == 2)) {
          // stays pending
        } else if (c0 == 187 || (c0 == '>' && g.parts[0] == 2)) {
          s.candidate.cutPoint = static_cast<uint16_t>(gi + 1);
        } else {
          s.candidate.pending = false;
        }
      } else if (ends) {
        s.keep = s.candidate.cutPoint;
        ended = true;
      } else {
        s.candidate.pending = false;
      }
    }
    // 6. An end mark after this group.
    if (!ended && (g.flags & kGfEndMark)) {
      const uint8_t gap = s.layout != nullptr ? s.layout[0] : 0;
      const uint8_t indent = s.layout != nullptr ? s.layout[2] : 0;
      const EndMark& m = s.lastEnd;
      const bool longDots = m.ch == '.' && (m.len > 5 || (m.len > 4 && size_t{m.pos} + 1 < s.copy.size() &&
                                                           s.copy[m.pos + 1] == '.'));
      if (s.paragraph) {
        s.atBegin = 1;
        s.keep = static_cast<uint16_t>(gi + 1);
        ended = true;
      } else if (gap > 1 && g.lineEnds == 0 && (g.spaces >= gap || g.spaces >= gap + indent)) {
        s.keep = static_cast<uint16_t>(gi + 1);
        ended = true;
      } else if (longDots) {
        s.keep = static_cast<uint16_t>(gi + 1);
        ended = true;
      } else if (m.ch != ':') {
        s.candidate = Candidate{true, m.ch, m.pos, m.len, gi, static_cast<uint16_t>(gi + 1)};
      } else if ((g.flags & kGfLineEnd) && g.trailCount <= 1) {
        s.candidate = Candidate{true, m.ch, m.pos, m.len, gi, static_cast<uint16_t>(gi + 1)};
        s.atBegin = 1;
      }
    }
    // 7.
    if (ended) {
      s.properEnd = 1;
      s.listKind = 0;
    }
  }

  // 8. A paragraph break or the text's end.
  if (!ended && s.paragraph) {
    if (s.candidate.pending && s.candidate.group == gi) s.properEnd = 1;
    if (s.listKind != 0) {
      if (g.flags & kGfEndMark) s.properEnd = 1;
      s.listKind = 0;
    }
    s.atBegin = 1;
    s.keep = static_cast<uint16_t>(gi + 1);
    ended = true;
  }

  // 9. The token limit.
  s.tokenCount += g.partCount;
  if (s.tokenCount >= s.tokenLimit) {
    const bool gLast = !ended || s.keep == gi + 1;
    if (s.tokenCount > s.tokenLimit && gLast && gi > 0) {
      s.keep = gi;
      s.properEnd = 0;
      s.listKind = 0;
    } else if (!ended) {
      s.keep = static_cast<uint16_t>(gi + 1);
    }
    if (!s.properEnd) s.cut = 1;
    if (!ended) s.listKind = 0;
    ended = true;
  }
  return 0;
}

}  // namespace lingu::LINGU_INSTANCE_NS
