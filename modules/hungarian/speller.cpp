/*
 * Decides whether one word in host bytes is acceptable and records a reason when it is not.
 * spell_init builds the analyser and a sorted list of frequent words, which spell_check consults
 * first when the flags ask for it. spell_check then feeds the word byte by byte through a state
 * machine driven by the charset attributes, which picks the bytes that form the token. The token
 * goes in internal codes to the word check or the numeral check, and a Roman numeral test may
 * follow if the answer is still 0. A positive answer means accepted, 0 refused and a negative one
 * an error.
 */
#include "modules/hungarian/speller.h"

#include <cstdlib>
#include <cstring>

#include "modules/hungarian/internal_text.h"
#include "modules/hungarian/module_state.h"

namespace lingu::hungarian {
namespace {

// A null pointer ends each list. The order of the words is free because freq_init sorts them after
// conversion, but case counts: the Polish list holds both "nie" and "Nie".
const char* const kHungarianFrequent[] = {
    "a", "az", "azt", "csak", "de", "egy", "ez", "ezt", "ha", "hogy", "is", "még", "már", "mert",
    "mint", "nem", "sem", "van", "volt", "én", "és", "úgy", nullptr};
const char* const kPolishFrequent[] = {
    "w", "W", "i", "się", "nie", "Nie", "z", "na", "do", "to", "że", "jest", "o", "a", "jak", "od", "po",
    "co", "ale", "za", "dla", "przez", "tym", "tak", "tylko", "są", "czy", "już", "tego", "ma", "może",
    "ich", "być", "jego", "ze", "które", "był", "też", "bo", "jednak", "było", "jako", "ten", "będzie",
    "przy", "który", "jeszcze", "można", "roku", "by", "mnie", "tej", "ja", "pod", "pan", "tu", "więc",
    "tych", "bardzo", "nawet", "go", "przed", "jej", "dnia", "sobie", "oraz", "także", "lub", "mi",
    "kiedy", "gdy", "bez", "te", "lat", "nr", "nas", "np.", "on", "niż", "nad", "trzeba", "jeśli", "tam",
    "była", "również", "pracy", "których", "wszystko", "którzy", "mu", "mają", "teraz", "która", "ani",
    "nich", "żeby", "między", "dziś", "u", "Polsce", "gdzie", "ludzi", "wszystkich", "we", "coś", "nic",
    "polski", "właśnie", "lecz", "sposób", "dwa", "wtedy", "przecież", "takie", "ci", "ta", "jeden",
    "będą", "sam", "były", "innych", "je", "nim", "więcej", "zawsze", "dlatego", "aby", nullptr};

int text_compare(const unsigned char* a, const unsigned char* b) {
  return std::strcmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b));
}

}  // namespace

// Builds the list in a single allocation (header, then the pointers, then the word text), so one
// free releases it. Returns -614 for a language without a list and -601 when memory runs out, with
// *out left null in both cases.
int32_t freq_init(FrequentList** out, const charset* set) {
  *out = nullptr;
  const char* const* words = set->language == kModuleHungarian ? kHungarianFrequent
                             : set->language == kModulePolish  ? kPolishFrequent
                                                               : nullptr;
  if (words == nullptr) return -614;
  uint32_t count = 0;
  size_t bytes = 0;
  // The text area is sized by the UTF-8 lengths plus a terminator per word, so "még" counts 4 + 1
  // = 5 bytes.
  for (const char* const* w = words; *w != nullptr; ++w, ++count) bytes += std::strlen(*w) + 1;
  auto* list = static_cast<FrequentList*>(std::calloc(1, sizeof(FrequentList) + count * sizeof(unsigned char*) + bytes));
  if (list == nullptr) return -601;
  list->words = reinterpret_cast<unsigned char**>(list + 1);
  auto* text = reinterpret_cast<unsigned char*>(list->words + count);
  for (const char* const* w = words; *w != nullptr; ++w) {
    unsigned char internal[65];
    const int n = utf8_to_internal(set->language, *w, internal, sizeof internal);
    unsigned char* word = text;
    // One host byte is written per internal code. The copy stops at a code whose host byte is 0,
    // since a 0 would end the stored word anyway.
    for (int k = 0; k < n && set->reverse[internal[k]] != 0; ++k) *text++ = set->reverse[internal[k]];
    *text++ = 0;
    uint32_t at = list->count;
    // Insertion sort on the pointers only; the text stays where it was written. The order must
    // come from text_compare because is_frequent_word searches by the same comparison.
    while (at > 0 && text_compare(list->words[at - 1], word) > 0) {
      list->words[at] = list->words[at - 1];
      --at;
    }
    list->words[at] = word;
    ++list->count;
  }
  *out = list;
  return 0;
}

void freq_finish(FrequentList* list) { std::free(list); }

int is_frequent_word(const FrequentList* list, const unsigned char* word) {
  // Signed bounds let an empty list start with high = -1, so the loop is skipped and the answer is
  // 0.
  int32_t low = 0, high = static_cast<int32_t>(list->count) - 1;
  while (low <= high) {
    const int32_t middle = (low + high) / 2;
    const int c = text_compare(word, list->words[middle]);
    if (c == 0) return 1;
    if (c < 0) high = middle - 1;
    else low = middle + 1;
  }
  return 0;
}

int32_t spell_init(::HUstate* state, const charset* set, const char* path, const int32_t cache[6]) {
  auto* sp = static_cast<speller*>(std::calloc(1, sizeof(speller)));
  if (sp == nullptr) return -801;
  // Stored before the parts are built, so after a failure below the partly built speller is still
  // reachable from state. The zeroed allocation lets spell_finish tell by null which parts exist.
  state->speller = sp;
  sp->set = set;
  int32_t rc = an_init(&sp->an, path, cache, get_he_language(set));
  if (rc < 0) return rc;
  rc = freq_init(&sp->frequent, set);
  return rc < 0 ? rc : 0;
}

int32_t spell_finish(speller* sp) {
  if (sp == nullptr) return 0;
  if (sp->an != nullptr) an_finish(sp->an);
  if (sp->frequent != nullptr) freq_finish(sp->frequent);
  std::free(sp);
  return 0;
}

namespace {

// State 1 is the start; state 0 is a refusal that no later byte leaves. letterSeen is never reset,
// hyphenSeen notes a hyphen that follows earlier content, and periodSeen notes a period that came
// straight after a digit.
struct Tokeniser {
  int state = 1;
  bool letterSeen = false;
  bool hyphenSeen = false;
  bool periodSeen = false;
};

// One step of the tokeniser; `restart` is set when a letter after a
// hyphenated digit prefix begins the token again.
int next_state(Tokeniser& t, const charset* set, uint32_t a, bool& restart, bool& dropQuote) {
  const bool letter = (a & kAtLetter) != 0;
  restart = dropQuote = false;
  auto letter_mark = [&] { if (letter) t.letterSeen = true; };
  const uint32_t hyphenOfCode = set->attributes[set->reverse[static_cast<uint8_t>('-')]];
  const uint32_t periodOfCode = set->attributes[set->reverse[static_cast<uint8_t>('.')]];
  switch (t.state) {
    case 0:
      // A refused word still records its letters, because spell_check gives a word without letters
      // result 1 and accepts it, but a refused word with letters result 2.
      letter_mark();
      return 0;
    case 1:
      if (letter) { letter_mark(); return 2; }
      if ((a & kAtHyphen) != 0) return (hyphenOfCode & kAtMainHyphen) == 0 ? 4 : 7;
      if ((a & (kAtMainHyphen | kAtPlus)) != 0) return 8;
      if ((a & kAtDigit) != 0) return 5;
      if ((a & kAtApostrophe) != 0) return 4;
      if ((a & (kAtSymbol | kAtNumberSymbol)) != 0) return 3;
      if ((a & kAtDecimal) != 0) return 6;
      if ((a & (kAtAbbrevPeriod | kAtSlash)) != 0) return 7;
      return 0;
    case 2:
      if (letter) { letter_mark(); return 2; }
      if ((a & kAtDigit) != 0) return 5;
      // One byte can carry several attributes, so the order of the tests decides: a period has to
      // reach state 6 before the general punctuation test would send it to state 11.
      if ((a & kAtPeriod) != 0) return 6;
      if ((a & kAtEllipsis) != 0) return 12;
      if ((a & kAtPunctuation) != 0) return 11;
      if ((a & kAtHyphen) != 0) { t.hyphenSeen = true; return 4; }
      if ((a & (kAtApostrophe | kAtJoin20000 | kAtJoin8000 | kAtSlash)) != 0) return 4;
      if ((a & (kAtDoubleQuote | kAtApostrophe)) != 0 && (a & kAtClosing) != 0) return 10;
      return 0;
    case 3:
      if ((a & kAtHyphen) != 0) { t.hyphenSeen = true; return 4; }
      if ((a & kAtPunctuation) != 0) return 11;
      letter_mark();
      return 0;
    case 4:
      if (letter) {
        // Only digits or symbols came before the hyphen here. In "5-ös" the states run 5, 4, and
        // the letter "ö" then restarts the token, leaving "5-" as the prefix.
        if (t.hyphenSeen && !t.letterSeen) restart = true;
        letter_mark();
        return 2;
      }
      if ((a & kAtPunctuation) != 0) return 11;
      if ((a & kAtDigit) != 0) return 5;
      return 0;
    case 5:
      if ((a & kAtDigit) != 0) return 5;
      if ((a & kAtHyphen) != 0) { t.hyphenSeen = true; return 4; }
      if ((a & kAtPeriod) != 0) { t.periodSeen = true; return 6; }
      if ((a & (kAtDecimal | kAtAbbrevPeriod | kAtSlash)) != 0) return 7;
      if ((a & kAtPunctuation) != 0) return 11;
      if ((a & kAtNumberSymbol) != 0) return 3;
      if (letter) { letter_mark(); return 2; }
      if ((a & kAtApostrophe) != 0) return 4;
      return 0;
    case 6:
      // Periods are counted by state: "abc." ends in 6 and "abc..." in 12, which both go on to the
      // word check, while "abc.." ends in 9, which spell_check refuses.
      if ((a & kAtPeriod) != 0) return 9;
      if ((a & kAtPunctuation) != 0) return 11;
      if ((a & kAtHyphen) != 0) {
        // Lets an ordinal such as "12.-én" restart like "5-ös" does: the hyphen counts as
        // following the digits although a period stands between them.
        if (t.periodSeen) {
          t.periodSeen = false;
          t.hyphenSeen = true;
        }
        return 4;
      }
      if (letter) { letter_mark(); return 2; }
      if ((a & kAtDigit) != 0 && (periodOfCode & (kAtDecimal | kAtAbbrevPeriod)) != 0) return 5;
      return 0;
    case 7:
      if ((a & kAtDigit) != 0) return 5;
      if (letter) { letter_mark(); return 2; }
      return 0;
    case 8:
      if ((a & kAtDigit) != 0) return 5;
      letter_mark();
      return 0;
    case 9:
      if ((a & kAtPeriod) != 0) return 12;
      letter_mark();
      return 0;
    case 10:
      // Asks the caller to take the closing quote and this hyphen out of the token, so that the
      // stem and its suffix are checked as one word.
      if ((a & kAtHyphen) != 0) { dropQuote = true; return 4; }
      if ((a & kAtPunctuation) != 0) return 11;
      letter_mark();
      return 0;
    case 11:
      if (letter) { letter_mark(); return 0; }
      if ((a & kAtSentenceEnd) != 0 && (a & kAtPeriod) == 0) return 11;
      return 0;
    default:  // 12
      if ((a & kAtPunctuation) != 0 && (a & kAtPeriod) == 0) return 11;
      if ((a & (kAtDoubleQuote | kAtApostrophe)) != 0 && (a & kAtClosing) != 0) return 10;
      letter_mark();
      return 0;
  }
}

bool is_roman_split(unsigned char c) { return c == '-' || c == 17 || c == 18 || c == 196; }

}  // namespace

// Fills the result fields of the block and returns the answer. A length outside 0 to kAnMaxWord
// gives -810 before anything is written.
int32_t spell_check(speller* sp, WordBlock* b) {
  if (b->length > kAnMaxWord || b->length < 0) return -810;
  const charset* set = sp->set;
  b->tokenBegin = 0;
  b->tokenEnd = b->length;
  b->resultCode = 0;
  uint32_t flags = b->flags;
  // Clearing the bit here means the code below can test kWbMarks alone before it writes through
  // boundary.
  if (b->boundary == nullptr) flags &= ~kWbMarks;
  if ((flags & kWbMarks) != 0) std::memset(b->boundary, ' ', static_cast<size_t>(b->length));
  auto* word = reinterpret_cast<unsigned char*>(b->word);
  if ((flags & kWbFrequent) != 0) {
    // The byte after the word is overwritten for the lookup and then put back, so the caller's
    // buffer must be writable at index length.
    const unsigned char saved = word[b->tokenEnd];
    word[b->tokenEnd] = 0;
    const int hit = is_frequent_word(sp->frequent, word);
    word[b->tokenEnd] = saved;
    if (hit != 0) return 1;
  }
  int positions[kAnMaxWord];
  int count = 0;
  int prefix[kAnMaxWord];
  int prefixCount = 0;
  bool prefixSplit = false;
  Tokeniser t;
  for (int i = b->tokenBegin; i < b->tokenEnd; ++i) {
    // positions maps each token index to its place in the word, which is how the marks find their
    // way back after bytes have been dropped.
    positions[count++] = i;
    bool restart = false, dropQuote = false;
    t.state = next_state(t, set, set->attributes[word[i]], restart, dropQuote);
    if (restart && !prefixSplit) {
      prefixSplit = true;
      // Everything before the current letter becomes the prefix. For "5-ös" at i = 2, prefix gets
      // 0 and 1, positions restarts with 2, and tokenBegin moves to 2.
      for (int k = 0; k + 1 < count; ++k) prefix[prefixCount++] = positions[k];
      positions[0] = i;
      count = 1;
      b->tokenBegin = i;
    }
    // Both bytes are already in positions. For ab"-c the entries 0, 1, 2, 3 shrink to 0, 1, and
    // the next letter makes the token "abc".
    if (dropQuote && count >= 2) count -= 2;
  }
  if (!t.letterSeen) {
    b->resultCode = 1;
    return 1;
  }
  int32_t answer = 0;
  if (t.state == 0 || t.state == 9) {
    b->resultCode = 2;
  } else {
    unsigned char buffer[kNumberWordRoom + kAnMaxWord + 1];
    unsigned char* token = buffer + kNumberWordRoom;
    // These counters are set only on this path; the earlier returns leave whatever the block held
    // before.
    b->outside = b->initialCapital = b->capitals = b->smallLetters = 0;
    for (int k = 0; k < count; ++k) {
      const unsigned char host = word[positions[k]];
      unsigned char code = set->code[host];
      if (code == 17 || code == 18) code = '-';
      if (code == 0) ++b->outside;
      const uint32_t a = set->attributes[host];
      if ((a & kAtCapital) != 0) {
        ++b->capitals;
        if (k == 0) b->initialCapital = 1;
      } else if ((a & kAtSmall) != 0) {
        ++b->smallLetters;
      }
      token[k] = code;
    }
    token[count] = 0;
    // A zero code would cut the token short, so a word with such a byte is refused before the word
    // checks, and the Roman test is not reached either.
    if (b->outside > 0) {
      b->resultCode = 16;
      return 0;
    }
    char marks[kAnMaxWord + 1];
    std::memset(marks, ' ', sizeof marks);
    if (count == 0) {
      answer = 0;
    } else if (!prefixSplit) {
      answer = spell_word(sp, set, token, marks, count, flags);
    } else {
      unsigned char hostPrefix[kAnMaxWord + 1];
      for (int k = 0; k < prefixCount; ++k) hostPrefix[k] = word[prefix[k]];
      hostPrefix[prefixCount] = 0;
      answer = spell_numeral(sp, set, token, marks, count, hostPrefix, prefixCount, flags);
    }
    if (answer < 0) return answer;
    if ((flags & kWbMarks) != 0)
      for (int k = 0; k < count; ++k) b->boundary[positions[k]] = marks[k];
  }
  // Also reached by words the tokeniser refused, since their answer is still 0. The test works on
  // host bytes from tokenBegin on, not on the converted token.
  if (answer == 0 && (flags & kWbRoman) != 0) {
    char text[kAnMaxWord + 1];
    const int n = b->tokenEnd - b->tokenBegin;
    std::memcpy(text, word + b->tokenBegin, static_cast<size_t>(n));
    text[n] = 0;
    if (roman2int(text) > 0) {
      ++answer;
    } else {
      // The bounds keep at least one byte on each side of the separator. "XIV-XV" is cut at k = 3
      // and passes only if both "XIV" and "XV" give a positive value.
      for (int k = 1; k <= n - 2; ++k) {
        if (!is_roman_split(static_cast<unsigned char>(text[k]))) continue;
        const char saved = text[k];
        text[k] = 0;
        const bool both = roman2int(text) > 0 && roman2int(text + k + 1) > 0;
        text[k] = saved;
        if (both) ++answer;
      }
    }
  }
  if (answer == 0 && b->resultCode == 0) {
    const uint32_t status = an_get_status(sp->an);
    // The lowest status bit that is set wins, so a status of 3 gives 32; 8 is the result when none
    // of the three bits is set.
    b->resultCode = (status & 1) != 0 ? 32 : (status & 2) != 0 ? 64 : (status & 4) != 0 ? 128 : 8;
  }
  return answer;
}

}  // namespace lingu::hungarian
