// The hyphen masks of the proofing engine's word block turned into break
// positions, changed spellings and marked texts.
#include <algorithm>

#include "component/kob_wrapper.h"
#include "component/results.h"

namespace kobmask {
namespace {

// Position 0 is the highest bit of the first u32: 33 is bit 30 of mask[1]. k must lie in 0 to 63,
// the two words of a mask.
bool IsSet(const uint32_t* mask, int k) { return ((mask[k / 32] >> (31 - k % 32)) & 1u) != 0; }

}  // namespace

// The search includes `from` itself; a negative start counts as 0.
int16_t GetNextHyphenPos(int16_t from, const uint32_t* mask) {
  if (from >= 64) return -1;
  for (int k = std::max<int>(from, 0); k < 64; ++k)
    if (IsSet(mask, k)) return static_cast<int16_t>(k);
  return -1;
}

// Also includes `from`. Callers subtract the trailing minimum from a length, so a negative start
// is normal for short words and means no break.
int16_t GetPreviousHyphenPos(int16_t from, const uint32_t* mask) {
  if (from < 0) return -1;
  for (int k = std::min<int>(from, 63); k >= 0; --k)
    if (IsSet(mask, k)) return static_cast<int16_t>(k);
  return -1;
}

// Appends in ascending order without clearing the list. After a break at 63 the next start is 64,
// which ends the loop.
void GetHyphenPositions(Sequence<int16_t>& list, const uint32_t* mask) {
  for (int16_t k = GetNextHyphenPos(0, mask); k >= 0; k = GetNextHyphenPos(static_cast<int16_t>(k + 1), mask))
    list.push_back(k);
}

// Both lists must be ascending. Equal values are all kept: {1, 4} and {1, 3} give {1, 1, 3, 4}.
Sequence<int16_t> SeqMergeSorted(const Sequence<int16_t>& a, const Sequence<int16_t>& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  Sequence<int16_t> out;
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    if (j < b.size() && (i == a.size() || b[j] <= a[i]))
      out.push_back(b[j++]);
    else
      out.push_back(a[i++]);
  }
  return out;
}

// Answers where the changed spelling breaks if the word is broken after letter `position`, or -1
// when its marked break belongs elsewhere. "Schiffahrt" at 4 against "Schifffahrt" marked at 5
// gives 5.
int16_t GetAltSpellingPos(int16_t position, const String& word, const String& changed,
                          const uint32_t* changedMask) {
  if (changed.empty()) return -1;
  // The mark: the last break of the first u32 that has one, counted over the
  // whole mask (a break in the second u32 lies at 32 or beyond).
  int mark = -1;
  for (int half = 0; half < 2 && mark < 0; ++half)
    for (int k = half * 32 + 31; k >= half * 32; --k)
      if (IsSet(changedMask, k)) {
        // Breaks at 3, 7 and 40 give 7; 40 would count only without the other two.
        mark = k;
        break;
      }
  if (mark < 0) return -1;
  const int wordLength = static_cast<int>(word.size());
  const int changedLength = static_cast<int>(changed.size());
  // With equal lengths the letters line up, so both positions must agree.
  if (wordLength == changedLength) return position == mark ? static_cast<int16_t>(mark) : -1;
  // The windows start one letter before and one after each position; without these bounds a start
  // could be negative and wrap to a huge index.
  if (!(position >= 1 && position < wordLength - 1 && mark >= 1 && mark < changedLength - 1)) return -1;
  auto window = [](const String& text, int at) { return text.substr(static_cast<size_t>(at), 2); };
  const bool a = window(word, position - 1) == window(changed, mark - 1);
  const bool b = window(word, position) == window(changed, mark);
  const bool c = window(word, position + 1) == window(changed, mark + 1);
  // Matching letter pairs around both breaks show how far the word is shifted against the changed
  // spelling. In the example only b holds ("ff" on both sides), so the position must be mark - 1.
  if (a) return !c && position == mark + 1 ? static_cast<int16_t>(mark) : -1;
  if (b || c) return position == mark - 1 ? static_cast<int16_t>(mark) : -1;
  return position == mark ? static_cast<int16_t>(mark) : -1;
}

// Describes the change as one replaced stretch between a common beginning and a common end. For
// "Schiffahrt" at 4 and "Schifffahrt", the one letter at 5 is replaced by "ff".
XAlternativeSpellingRef BuildAltSpelling(int16_t position, const String& word, int16_t hyphenPosition,
                                         const String& changed) {
  const int wordLength = static_cast<int>(word.size());
  const int changedLength = static_cast<int>(changed.size());
  int c = 0;
  if (wordLength > 0 && changedLength > 0 && word[0] == changed[0]) {
    // The common beginning stops at the break; otherwise it would run on to "Schiff" and start the
    // change behind it.
    const int limit = std::max(position + 1, 0);
    while (c < wordLength && c < changedLength && c < limit && word[static_cast<size_t>(c)] == changed[static_cast<size_t>(c)])
      ++c;
  }
  int e = wordLength - 1, f = changedLength - 1;
  // Stopping at c keeps the common end from overlapping the beginning when letters repeat.
  while (e > c && f > c && word[static_cast<size_t>(e)] == changed[static_cast<size_t>(f)]) {
    --e;
    --f;
  }
  const int length = std::max(e - c + 1, 0);
  // When the beginning already covers the whole changed spelling, f lies below c and the stretch
  // is simply deleted.
  const String replacement = f >= c ? changed.substr(static_cast<size_t>(c), static_cast<size_t>(f - c + 1)) : String();
  return XAlternativeSpellingRef(new AlternativeSpelling(StringToHqString(word), static_cast<int16_t>(c),
                                                         static_cast<int16_t>(length), StringToHqString(replacement),
                                                         StringToHqString(changed), hyphenPosition));
}

XPossibleHyphensRef BuildPossibleHyphens(const String& word, const uint32_t* mask, const String& changed,
                                         const uint32_t* changedMask) {
  Sequence<int16_t> positions;
  GetHyphenPositions(positions, mask);
  int16_t first = -1;
  if (!changed.empty()) {
    Sequence<int16_t> alt;
    GetHyphenPositions(alt, changedMask);
    if (!alt.empty()) {
      first = alt[0];
      // In a longer spelling the break lies one letter later than in the word, so it is listed one
      // lower: 5 becomes 4.
      if (word.size() < changed.size()) --alt[0];
    }
    positions = SeqMergeSorted(positions, alt);
  }
  // The merge may repeat a position: each is listed and marked once.
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  String text = changed.empty() ? word : changed;
  // A break the engine reports outside the text is no break of it.
  positions.erase(std::remove_if(positions.begin(), positions.end(),
                                 [&](int16_t p) { return p < 0 || static_cast<size_t>(p) + 1 >= text.size(); }),
                  positions.end());
  const bool longer = !changed.empty() && changed.size() > word.size();
  // Going backwards keeps the smaller positions valid while marks are inserted. From the changed
  // break on, a longer spelling needs one letter more: position 4 with first 5 inserts at 6,
  // giving "Schiff=fahrt".
  for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
    const size_t at = static_cast<size_t>(*it) + (longer && *it + 1 >= first ? 2 : 1);
    // The extra letter can move the index to the end of the text, where no mark is set.
    if (at < text.size()) text.insert(at, 1, '=');
  }
  return XPossibleHyphensRef(new PossibleHyphens(StringToHqString(word), StringToHqString(text), positions));
}

}  // namespace kobmask
