// Mark attachment: settles, group by group, which marks belong to their
// words (the period of an abbreviation or an initial, brackets inside a word,
// an apostrophe before or after a word, the inner mark that joins two words)
// and so gives each group its final parts, one token per part.
#include <cstring>

#include "engine/grammar/sentence_scan.h"
#include "engine/proof/database.h"

namespace lingu::LINGU_INSTANCE_NS {
namespace {

constexpr uint8_t kGerman = 6;
constexpr uint8_t kFrench = 5;
constexpr uint8_t kDutch = 11;
constexpr uint8_t kSwedish = 7;
// Each opening bracket stands at an even index with its closing partner right after it. R4 and R5
// rely on this: "(" is at 4 and ")" at 5, so at[1] and at[-1] give the partner.
constexpr const char kBrackets[] = "{}[]()<>";

// Parts hold lengths, not positions, so a start is the group's begin plus the lengths before it.
// With begin 10 and parts 1, 4, 1, part 2 starts at 15.
uint16_t part_start(const WordGroup& g, uint16_t part) {
  uint32_t at = g.begin;
  for (uint16_t p = 0; p < part && p < kGroupParts; ++p) at += g.parts[p];
  return static_cast<uint16_t>(at);
}

// Shifts the later lengths down one slot and drops the count. The caller must first add the
// removed length to a neighbouring part, or the parts after it would appear to start too early. It
// leaves wordPart, bodyParts and trailCount alone, so the caller adjusts those as well.
void remove_part(WordGroup& g, uint16_t at, uint16_t intoPrevious) {
  (void)intoPrevious;
  for (uint16_t p = at; p + 1 < g.partCount; ++p) g.parts[p] = g.parts[p + 1];
  --g.partCount;
}

// Decisions gathered by the rules and carried out together at the end of the loop body. j1 joins
// the part before the word to it, j2 joins word, inner mark and second word, and j3 joins the
// first trailing part to the body; classes collects the character classes these joins add.
struct Joins {
  bool j1 = false, j2 = false, j3 = false;
  uint32_t classes = 0;
};

// An empty range gives false here but true in no_letter.
bool all_letters(const uint32_t* classes, const unsigned char* t, uint16_t n) {
  if (n == 0) return false;
  for (uint16_t k = 0; k < n; ++k)
    if ((classes[t[k]] & (kCcCapital | kCcSmall)) == 0) return false;
  return true;
}
bool no_letter(const uint32_t* classes, const unsigned char* t, uint16_t n) {
  for (uint16_t k = 0; k < n; ++k)
    if (classes[t[k]] & (kCcCapital | kCcSmall)) return false;
  return true;
}

}  // namespace

// Returns 0, or the first nonzero code from PRssAbbrev, in which case the current group's pending
// joins are not applied and later groups stay untouched. Within a group the rules only read part
// lengths, and the joins come last, so the offsets measured up front hold for all the rules.
int32_t PRssAttach(PrAppElem* app, PrDbElem* db, SentenceScan& s) {
  const uint32_t* classes = char_classes(db);
  const uint8_t language = db->language;
  const size_t last = s.groups.empty() ? 0 : s.groups.size() - 1;
  for (size_t gi = 0; gi < s.groups.size(); ++gi) {
    WordGroup& g = s.groups[gi];
    if (g.flags == kGfTooManyParts) continue;
    // A list item's first group becomes one part that covers its whole text, and none of the rules
    // below run on it.
    if (gi == 0 && s.listItem) {
      uint32_t total = 0;
      for (uint16_t p = 0; p < g.partCount && p < kGroupParts; ++p) total += g.parts[p];
      g.parts[0] = static_cast<uint16_t>(total);
      g.wordClass |= g.word2Class;
      g.wordPart = g.bodyParts = g.partCount = 1;
      g.trailCount = 0;
      continue;
    }
    // The mask covers bits 22 to 27; a group with none of them set keeps its parts as they are.
    if ((g.flags & 0xFC00000u) == 0 || g.wordPart >= g.partCount) continue;
    // The word, the inner mark and the second word must all lie inside the body. With wordPart 1,
    // bodyParts has to be at least 4 so that part 3 exists there.
    const bool second = (g.flags & kGfSecondSeparate) != 0 && g.wordPart + 2 < g.bodyParts;
    const unsigned char* copy = s.copy.data();
    const uint16_t wordAt = part_start(g, g.wordPart);
    const uint16_t wordLen = g.parts[g.wordPart];
    const uint16_t innerAt = second ? part_start(g, g.wordPart + 1) : 0;
    const uint16_t innerLen = second ? g.parts[g.wordPart + 1] : 0;
    const uint16_t secondAt = second ? part_start(g, g.wordPart + 2) : 0;
    const uint16_t secondLen = second ? g.parts[g.wordPart + 2] : 0;
    const uint16_t trailAt = part_start(g, g.bodyParts);
    const bool hasTrail = g.bodyParts < g.partCount;
    Joins j;
    // While a second word is separate, new classes go to its own field. A j2 join later folds that
    // field into wordClass, so they are not lost.
    uint32_t& targetClass = second ? g.word2Class : g.wordClass;

    // R1: an apostrophe-like mark before the word.
    if (g.flags & kGfAposBefore) {
      uint8_t special = second ? special_flags(db, copy + wordAt, wordLen) : g.special;
      // Exactly two leading digits count like special bit 16: "98" and "90s" qualify, while
      // "1990s" fails because its third character is a digit.
      if (wordLen >= 2 && (g.wordClass & kCcDigit) && (classes[copy[wordAt]] & kCcDigit) &&
          (classes[copy[wordAt + 1]] & kCcDigit) &&
          (wordLen == 2 || !(classes[copy[wordAt + 2]] & kCcDigit)))
        special |= 16;
      if (special & 16) {
        j.j1 = true;
        j.classes |= class_a(db);
        // Here the apostrophe, the word, a one-character inner mark and a capitalised second word
        // become one part, as in 's-Gravenhage when the "s" has bit 16.
        if (language == kDutch && second && innerLen == 1 && copy[wordAt - 1 + 0] != 0 &&
            secondLen > 0 && (classes[copy[secondAt]] & kCcCapital))
          j.j2 = true;
      }
    }
    // R2: an apostrophe-like mark after the word.
    if ((g.flags & kGfAposAfter) && hasTrail) {
      // The trailing mark touches the second word when there is one, so that word's flags decide,
      // not the first word's.
      const uint8_t special = second ? special_flags(db, copy + secondAt, secondLen) : g.special;
      if (special & 8) {
        j.j3 = true;
        j.classes |= class_a(db);
      }
    }
    // R3: a single period after the word.
    if ((g.flags & kGfPeriodAfter) && hasTrail) {
      const bool isLast = gi == last;
      bool j3 = false;
      // Bit 128 settles the matter without a lookup: the period joins the word even in the last
      // group.
      if (g.special & 128) {
        j3 = true;
        g.flags |= kGfPeriodBelongs;
        if (second) j.j2 = true;
      } else if (language != kGerman && (g.special & 32)) {
        // The period may also end the sentence, so it joins the word except in the last group,
        // where it stays a separate part.
        g.flags |= kGfPeriodMayEnd;
        if (!isLast) j3 = true;
        if (second) j.j2 = true;
      } else if (!second && wordLen == 1 && (classes[copy[wordAt]] & (kCcCapital | kCcSmall))) {
        const unsigned char c = copy[wordAt];
        // These three letters keep the period apart. Other single letters take it, except "a" in
        // French.
        if (c == 'l' || c == 'm' || c == 'g') {
        } else if (c == 'a') {
          j3 = language != kFrench;
        } else {
          j3 = true;
        }
      } else if (classes[copy[trailAt - 1]] & kCcDigit) {
        j.j3 = false;
      } else {
        uint16_t accepted = 0;
        bool keeps = false;
        // The end offset is exclusive and the extra 1 takes in the period: for "etc." at 0,
        // trailAt is 3 and the range is 0 to 4.
        const int32_t rc = PRssAbbrev(app, db, s, second ? wordAt : wordAt,
                                      static_cast<uint16_t>(trailAt + 1), 1, &accepted, &keeps);
        if (rc != 0) return rc;
        if (accepted == 0) {
          g.flags |= kGfPeriodMayEnd;
          // A German ordinal in roman numerals keeps its period apart.
          const bool roman = language == kGerman && PRssRoman(copy + wordAt, trailAt + 1u - wordAt);
          // An unaccepted word still takes its period in the middle of the text; in the last group
          // the period stays apart.
          if (!isLast && !roman) j3 = true;
        } else {
          if (second) j.j2 = true;
          if (!keeps) {
            // Accepted without keeping the period: the local j3 stays false, so this rule leaves
            // the period as its own part.
            g.flags |= kGfKnownNoPeriod;
          } else if (language == kGerman && (g.special & 32)) {
            g.flags |= kGfPeriodMayEnd;
            if (!isLast) j3 = true;
          } else {
            j3 = true;
            g.flags |= kGfPeriodBelongs;
          }
        }
      }
      if (j3) {
        j.j3 = true;
        j.classes |= class_b(db);
      }
    }
    // R4 and R5: brackets around or inside the word.
    if ((g.wordClass & kCcBracket) || second) {
      if ((g.flags & kGfBracketBefore) && g.wordPart > 0) {
        const unsigned char open = copy[wordAt - 1];
        const char* at = std::strchr(kBrackets, open);
        // The zero test matters because strchr also finds the string's terminator. An even index
        // means an opening bracket. In "(s)he" the closing partner is found inside the word or as
        // the inner mark, so the leading bracket is joined.
        if (open != 0 && at != nullptr && (at - kBrackets) % 2 == 0) {
          const unsigned char close = static_cast<unsigned char>(at[1]);
          if (!second ? std::memchr(copy + wordAt, close, wordLen) != nullptr
                      : (innerLen == 1 && copy[innerAt] == close)) {
            j.j1 = true;
            if (second) j.j2 = true;
            j.classes |= classes[open];
          }
        }
      }
      // The mirror case, as in "word(s)": the trailing closing bracket joins when its opening
      // partner is in the word or is the inner mark.
      if ((g.flags & kGfBracketAfter) && hasTrail) {
        const unsigned char close = copy[trailAt];
        const char* at = std::strchr(kBrackets, close);
        if (close != 0 && at != nullptr && (at - kBrackets) % 2 == 1) {
          const unsigned char open = static_cast<unsigned char>(at[-1]);
          if (!second ? std::memchr(copy + wordAt, open, wordLen) != nullptr
                      : (innerLen == 1 && copy[innerAt] == open)) {
            j.j3 = true;
            if (second) j.j2 = true;
            j.classes |= classes[close];
          }
        }
      }
    }
    // R6: a second word still separate.
    if (second && !j.j2) {
      const unsigned char m = copy[innerAt];
      // Two of these byte values, and runs of more than one hyphen or period, keep the two words
      // apart whatever the lookups would say.
      const bool noJoin = m == 151 || m == 133 || ((m == '-' || m == '.') && innerLen > 1);
      if (!noJoin) {
        bool join = false;
        // Initials such as "U.S.": with U at 0, the letters are at 0 and 2 and the second period
        // at 3. Both letters and both periods end up in one part, and the period no longer counts
        // as a possible sentence end.
        if (m == '.' && wordLen == 1 && secondLen == 1 && g.partCount > 3 &&
            size_t{wordAt} + 3 < s.copy.size() && copy[wordAt + 3] == '.' &&
            all_letters(classes, copy + wordAt, 1) && all_letters(classes, copy + secondAt, 1)) {
          join = true;
          g.flags &= ~kGfPeriodMayEnd;
          g.flags |= kGfPeriodBelongs;
          if ((g.flags & kGfPeriodAfter) && !j.j3 && hasTrail) {
            j.j3 = true;
            j.classes |= class_b(db);
          }
        } else if (m == '.' && no_letter(classes, copy + wordAt, wordLen) && secondLen == 1 &&
                   (all_letters(classes, copy + secondAt, 1) || copy[secondAt] == 186)) {
          join = true;
        } else if (language == kSwedish && m == ':' && no_letter(classes, copy + wordAt, wordLen) &&
                   secondLen == 1 && std::strchr("AaEe", copy[secondAt]) != nullptr) {
          join = true;
        } else {
          uint16_t accepted = 0;
          bool keeps = false;
          // The words join when a lookup does not accept one of them. The second is looked up only
          // if the first did not already decide, and one-letter words or words with other
          // characters are skipped.
          if (wordLen > 1 && all_letters(classes, copy + wordAt, wordLen)) {
            const int32_t rc = PRssAbbrev(app, db, s, wordAt, static_cast<uint16_t>(wordAt + wordLen),
                                          0, &accepted, &keeps);
            if (rc != 0) return rc;
            if (accepted == 0) join = true;
          }
          if (!join && secondLen > 1 && all_letters(classes, copy + secondAt, secondLen)) {
            const int32_t rc = PRssAbbrev(app, db, s, secondAt,
                                          static_cast<uint16_t>(secondAt + secondLen), 0, &accepted,
                                          &keeps);
            if (rc != 0) return rc;
            if (accepted == 0) join = true;
          }
        }
        if (join) j.j2 = true;
      }
    }
    // The joins, in order.
    targetClass |= j.classes;
    // The mark and the word merge in the mark's slot, so wordPart and bodyParts both drop by one
    // to keep pointing at the same text for the joins below. For 's-Gravenhage, parts 1, 1, 1, 10
    // with wordPart 1 become 2, 1, 10 with wordPart 0.
    if (j.j1 && g.wordPart > 0) {
      g.parts[g.wordPart - 1] = static_cast<uint16_t>(g.parts[g.wordPart - 1] + g.parts[g.wordPart]);
      remove_part(g, g.wordPart, 1);
      --g.wordPart;
      --g.bodyParts;
    }
    // Continuing that example, 2, 1, 10 become a single part of 13 and bodyParts falls from 3 to
    // 1.
    if (j.j2 && g.wordPart + 2 < g.bodyParts) {
      g.parts[g.wordPart] = static_cast<uint16_t>(g.parts[g.wordPart] + g.parts[g.wordPart + 1] +
                                                  g.parts[g.wordPart + 2]);
      g.wordClass |= g.word2Class | classes[copy[innerAt]];
      g.word2Class = 0;
      remove_part(g, g.wordPart + 1, 1);
      // The same index again, because the first removal moved the second word into that slot.
      remove_part(g, g.wordPart + 1, 1);
      g.bodyParts = static_cast<uint16_t>(g.bodyParts - 2);
      g.flags &= ~kGfSecondSeparate;
    }
    // After the joins above, bodyParts is the index of the first trailing part. For "etc.," parts
    // 3, 1, 1 become 4, 1, so the comma stays separate.
    if (j.j3 && g.bodyParts > 0 && g.bodyParts < g.partCount) {
      g.parts[g.bodyParts - 1] = static_cast<uint16_t>(g.parts[g.bodyParts - 1] + g.parts[g.bodyParts]);
      remove_part(g, g.bodyParts, 1);
      if (g.trailCount > 0) --g.trailCount;
    }
  }
  return 0;
}

}  // namespace lingu::LINGU_INSTANCE_NS
