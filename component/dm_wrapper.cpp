/*
 * Runs the outside German engine and turns its raw answers into the component's result objects.
 * The engine keeps its settings and results in state of its own: a method sets values, makes one
 * run and then reads the results through the Get calls, so each public method that runs it holds
 * the DM mutex from the first setting to the last read. RunSpellTest and RunHyphenation take no
 * lock and rely on their callers for it. Hyphenation answers pass through ReadBreaks and
 * BuildAltSpelling, synonym answers through SynonymEntries and Cleaned.
 */
#include "component/dm_wrapper.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "component/helpers.h"
#include "component/lingu_mutex.h"
#include "component/meaning.h"
#include "component/options.h"
#include "component/results.h"
#include "host/dm-engine/dm_engine.h"
#include "host/framework/application.h"
#include "host/tools/international.h"

namespace {

constexpr int kDataPathKey = 0x54;
constexpr char kSpellFile[] = "dt40.bin";
constexpr char kHyphenationFile[] = "dhco40";
// The spell test's context before the word, and its mode.
constexpr char kContext[] = "A, ";
constexpr int kSpellMode = 3;
constexpr char kSpellSwitch = 2;
// The hyphenation settings are kept in this range wherever they are used.
constexpr int kMaxHyphSetting = 64;

// A text the engine takes fits its buffer with the NUL after it.
bool FitsTheBuffer(const String& text) { return text.size() < static_cast<size_t>(DM_Wrapper::kBufferSize); }

int Clamp(long value, long low, long high) { return static_cast<int>(std::clamp(value, low, high)); }

// The character at index in an engine text, or 0 when the text is shorter
// (or absent).
char CodeAt(const char* text, size_t index) {
  // strnlen looks at no more than index + 1 bytes, so a text without a NUL is not followed
  // further. With "abc", index 2 gives 'c', while index 3 finds a length of 3 and gives 0.
  if (text == nullptr || strnlen(text, index + 1) <= index) return 0;
  return text[index];
}

// The word with its first letter's case changed by the host's case mapping:
// an upper-case letter (one that the mapping lowers) is lowered, a letter
// that is the lower case of another is raised. Unchanged otherwise.
String ChangeFirstCase(const String& word) {
  if (word.empty()) return word;
  const International& international = Application::GetAppInternational();
  String first(1, word[0]);
  const String lower = international.Lower(first);
  if (lower != first) {
    first = lower;
  } else {
    // Raising is done by searching for the lowest byte whose lower case is this letter: for "haus"
    // the loop stops at 'H' and the answer is "Haus". Byte 0 is left out, and the letter itself is
    // no candidate.
    for (int byte = 1; byte < 256; ++byte) {
      const String candidate(1, static_cast<char>(byte));
      if (candidate != first && international.Lower(candidate) == first) {
        first = candidate;
        break;
      }
    }
  }
  return first + word.substr(1);
}

// One break record of the engine, its position counted from the word's
// first character.
struct BreakRecord {
  // Index, from 0, of the character just before the break.
  int position;
  int type;
  char character;
};

// The break records of the last hyphenation that lie inside a word of this
// length (at least one character after the break), with a kind, in
// strictly ascending order; the first pair of the array is no record. At
// most the array's capacity is read, whatever count the engine claims.
std::vector<BreakRecord> ReadBreaks(size_t wordLength) {
  std::vector<BreakRecord> breaks;
  const int* values = GetDH_radr();
  if (values == nullptr) return breaks;
  const int count = Clamp(GetDH_cap(), 0, kDmBreakCapacity);
  const long first = GetDH_afc();
  // Starts behind the first pair and needs both halves of a record inside the count: with a count
  // of 7 the records at 2 and 4 are read and the lone value at 6 is not.
  for (int k = 2; k + 1 < count; k += 2) {
    const long position = static_cast<long>(values[k]) - first;
    const int flags = values[k + 1];
    if (((flags >> 8) & 0xF) == 0) continue;
    if (position < 0 || position + 1 >= static_cast<long>(wordLength)) continue;
    // Compares with the last record kept, so of two records at one position the first stays.
    // GetPossibleHyphens needs this order, since it edits the word from the back.
    if (!breaks.empty() && position <= breaks.back().position) continue;
    // Bits 8 to 11 hold the kind tested above, bits 12 to 14 the type and the low byte the
    // character: 0x2173 is kind 1, type 2 and the character 's'.
    breaks.push_back({static_cast<int>(position), (flags >> 12) & 7, static_cast<char>(flags & 0xFF)});
  }
  return breaks;
}

// The entries of a synonym answer: the ','-separated texts after its first
// ':'; none without one.
std::vector<String> SynonymEntries(const String& text) {
  std::vector<String> entries;
  const size_t colon = text.find(':');
  if (colon == String::npos) return entries;
  size_t start = colon + 1;
  for (;;) {
    const size_t comma = text.find(',', start);
    // Empty pieces are kept: "x:a," gives "a" and an empty entry, and "x:" gives one empty entry.
    // Callers must cope with them.
    entries.push_back(text.substr(start, comma == String::npos ? String::npos : comma - start));
    if (comma == String::npos) return entries;
    start = comma + 1;
  }
}

// The '!' marks go first and the blanks second, so that blanks behind a leading mark are trimmed
// as well: "! a b " becomes "a b". A text of blanks and marks alone becomes empty.
String Cleaned(String text) {
  text.erase(std::remove(text.begin(), text.end(), '!'), text.end());
  const size_t begin = text.find_first_not_of(' ');
  if (begin == String::npos) return {};
  return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

// Must be given the raw entry, because Cleaned removes the mark it looks for.
bool IsDefaultEntry(const String& entry) {
  const size_t first = entry.find_first_not_of(' ');
  return first != String::npos && entry[first] == '!';
}

}  // namespace

// Takes the lingu mutex before the DM mutex; a thread that came here holding only the DM mutex
// would reverse that order and could deadlock. The object is never deleted, so the reference stays
// good until the process ends.
DM_Wrapper& DM_Wrapper::GetOrCreate() {
  HqGuard lingu(GetLinguMutex());
  HqGuard dm(GetDmMutex());
  static DM_Wrapper* wrapper = new DM_Wrapper();
  return *wrapper;
}

DM_Wrapper::DM_Wrapper() {
  LinguOptions::GetOrCreate();
  const String spellDirectory = GetPathToKeyModule(kSpellFile, true, kDataPathKey);
  const String hyphenationDirectory = GetPathToKeyModule(kHyphenationFile, true, kDataPathKey);
  SetDH_dhpath(hyphenationDirectory);
  SetDS_dhpath(hyphenationDirectory);
  SetDT_dtpath(spellDirectory);
  // An empty directory means the file was not found. Only with both present does the wrapper
  // register itself as the thesaurus source.
  installed_ = !spellDirectory.empty() && !hyphenationDirectory.empty();
  if (installed_) SetOutsideGermanThesaurus(this);
}

const HqString& DM_Wrapper::GetSuppLangIdentifier(int16_t) {
  HqGuard dm(GetDmMutex());
  return identifier_;
}

// Answers -1 both for a word with nothing to report and for a test without a result;
// lastCheckFailed_, reset on each run, tells the two apart. The caller holds the DM mutex.
int16_t DM_Wrapper::RunSpellTest(const String& word, bool proposals) {
  lastCheckFailed_ = false;
  const String text = kContext + word;
  // The context takes 3 of the 39 characters that fit before the NUL, so a word may have at most
  // 36. A NUL inside the word would end the text early.
  if (!FitsTheBuffer(text) || word.find('\0') != String::npos) {
    lastCheckFailed_ = true;
    return -1;
  }
  SetDT_mexsw(kSpellSwitch);
  if (DT_DTECT(kBufferSize, text, kSpellMode, proposals ? 1 : 0) != 0) {
    lastCheckFailed_ = true;
    return -1;
  }
  if (GetDT_errm() <= 0) return -1;
  const char code = CodeAt(GetDT_charr(), 5);
  const char* types = GetDT_errtp();
  // Has to come before the comparisons: CodeAt also gives 0 for a missing type table, and 0 would
  // then equal 0 and be answered as 2.
  if (code == 0) return 4;
  if (code == CodeAt(types, 5)) return 2;
  // This code counts as correct although the engine reported an error, and lastCheckFailed_ stays
  // false.
  if (code == CodeAt(types, 2)) return -1;
  if (code == CodeAt(types, 1)) return 3;
  return 4;
}

int16_t DM_Wrapper::GetSpellFailure(const String& word, int16_t) {
  HqGuard dm(GetDmMutex());
  return RunSpellTest(word, false);
}

// Null also when the test gave no result, which LastCheckFailed then shows. The last parameter has
// no influence.
XSpellAlternativesRef DM_Wrapper::GetProposals(const String& word, int16_t language, bool) {
  HqGuard dm(GetDmMutex());
  const int16_t failure = RunSpellTest(word, true);
  if (failure == -1) return nullptr;
  Ref<SpellAlternatives> answer(new SpellAlternatives());
  answer->setWordLanguage(StringToHqString(word), language);
  answer->setFailureType(failure);
  Sequence<HqString> proposals;
  if (const char* block = GetDT_prbuf()) {
    for (int i = 0; i < kDmProposalRecords; ++i) {
      // A record is one mark byte, where 0 ends the list, followed by the proposal's text and its
      // NUL.
      const char* record = block + i * kDmProposalRecordSize;
      if (record[0] == 0) break;
      // A proposal is ended inside its record; one that is not is dropped.
      const size_t length = strnlen(record + 1, kDmProposalRecordSize - 1);
      if (length == kDmProposalRecordSize - 1) continue;
      String proposal(record + 1, length);
      while (!proposal.empty() && proposal.back() == '*') proposal.pop_back();
      if (!proposal.empty()) proposals.push_back(StringToHqString(proposal));
    }
  }
  // When the engine offers nothing for a capitalisation error, the word with its first letter's
  // case changed is the one proposal.
  if (proposals.empty() && failure == 3) {
    const String changed = ChangeFirstCase(word);
    if (changed != word) proposals.push_back(StringToHqString(changed));
  }
  answer->setAlternatives(proposals, language);
  return XSpellAlternativesRef(answer);
}

// Builds the changed word and two positions in it: where the change lies and the character before
// the hyphen. Type 6 at position 2 with 'k' turns "Zucker" into "Zukker", both positions 2. Type 4
// at position 2 turns "abcd" into "abd", with the change at 2 and the hyphen after 1. The new
// object is returned bare, so the caller must put it into a reference at once.
AlternativeSpelling* DM_Wrapper::BuildAltSpelling(const String& word, int position, int type, char character) {
  if (type != 2 && type != 3 && type != 4 && type != 6) return nullptr;
  const long length = static_cast<long>(word.size());
  // The break lies inside the word, with a character on each side; type 4
  // drops the letter at the break, so it needs one before that letter.
  if (position < 0 || static_cast<long>(position) + 1 >= length || length > INT16_MAX - 2) return nullptr;
  if (type == 4 && position < 1) return nullptr;
  // A zero character would put a NUL into the word.
  if (type != 4 && character == 0) return nullptr;
  const String replacement = type == 4 ? String() : String(1, character);
  String changed = word;
  int changedPosition = position, hyphenPosition = position;
  switch (type) {
    case 2:
    case 3:
      changed.insert(static_cast<size_t>(position) + 1, replacement);
      changedPosition = hyphenPosition = position + 1;
      break;
    case 4:
      changed.erase(static_cast<size_t>(position), 1);
      hyphenPosition = position - 1;
      break;
    default:
      changed[static_cast<size_t>(position)] = character;
      break;
  }
  return new AlternativeSpelling(StringToHqString(word), static_cast<int16_t>(changedPosition), 1,
                                 StringToHqString(replacement), StringToHqString(changed),
                                 static_cast<int16_t>(hyphenPosition));
}

XHyphenatedWordRef DM_Wrapper::Hyphenate(const String& word, int16_t language, int16_t maxLeading) {
  HqGuard dm(GetDmMutex());
  if (word.empty() || !FitsTheBuffer(word)) return nullptr;
  const LinguOptions& options = LinguOptions::GetOrCreate();
  SetDH_vs(Clamp(options.HyphMinLeading, 0, kMaxHyphSetting));
  SetDH_ns(Clamp(options.HyphMinTrailing, 0, kMaxHyphSetting));
  SetDH_minwl(Clamp(options.HyphMinWordLength, 0, kMaxHyphSetting));
  const long length = static_cast<long>(word.size());
  // The break may lie no further than maxLeading and must leave the minimum of trailing
  // characters: with 10 characters, maxLeading 8 and a minimum of 3, the limit is 7.
  SetDH_eol(Clamp(std::min<long>(maxLeading, length - GetDH_ns()), 0, INT16_MAX));
  if (DH_DHYPH(kBufferSize, word) != 0) return nullptr;
  // Here the engine names the character after the break, so p is the number of characters before
  // it: with the first character at 1 and a break at 4, p is 3 and position becomes 2.
  const long p = static_cast<long>(GetDH_had()) - GetDH_afc();
  // The chosen break leaves a character on each side and at most
  // maxLeading before it.
  if (p <= 0 || p >= length || p > maxLeading) return nullptr;
  const auto position = static_cast<int16_t>(p - 1);
  const int type = GetDH_hpw() & 7;
  const HqString word16 = StringToHqString(word);
  if (type == 2 || type == 3 || type == 4 || type == 6) {
    XAlternativeSpellingRef alternative(
        BuildAltSpelling(word, position, type, static_cast<char>(GetDH_ic() & 0xFF)));
    // A break whose changed spelling cannot be built gives no hyphenation at all, because a plain
    // hyphen there would misspell the word.
    if (!alternative.is()) return nullptr;
    return XHyphenatedWordRef(new HyphenatedWord(word16, language, position, alternative->getHyphenatedWord(),
                                                 alternative->getHyphenPos(), alternative));
  }
  return XHyphenatedWordRef(new HyphenatedWord(word16, language, position, word16, position, nullptr));
}

bool DM_Wrapper::RunHyphenation(const String& word) {
  if (word.empty() || !FitsTheBuffer(word)) return false;
  // The largest limit, so that breaks up to the word's end count. The caller holds the DM mutex
  // and reads the breaks before another run replaces them.
  SetDH_eol(INT16_MAX);
  return DH_DHYPH(kBufferSize, word) == 0;
}

XAlternativeSpellingRef DM_Wrapper::QueryAlternativeSpelling(const String& word, int16_t, int16_t index) {
  HqGuard dm(GetDmMutex());
  if (!RunHyphenation(word)) return nullptr;
  const std::vector<BreakRecord> breaks = ReadBreaks(word.size());
  // Positions are unique, so at most one record matches. A plain break gives null too, as
  // BuildAltSpelling refuses its type.
  for (auto it = breaks.rbegin(); it != breaks.rend(); ++it)
    if (it->position == index) return XAlternativeSpellingRef(BuildAltSpelling(word, it->position, it->type, it->character));
  return nullptr;
}

// The positions refer to the word as given, not to the marked text. Plain breaks at 0 and 2 in
// "abcd" give first "abc=d", then "a=bc=d", with positions 0 and 2.
XPossibleHyphensRef DM_Wrapper::GetPossibleHyphens(const String& word, int16_t) {
  HqGuard dm(GetDmMutex());
  if (!RunHyphenation(word)) return nullptr;
  const std::vector<BreakRecord> breaks = ReadBreaks(word.size());
  String marked = word;
  Sequence<int16_t> positions;
  // From the last break to the first, so that the changes keep the earlier
  // positions where they were.
  for (auto it = breaks.rbegin(); it != breaks.rend(); ++it) {
    const auto p = static_cast<size_t>(it->position);
    const String c(1, it->character);
    // Without its character the change cannot be shown, so the break is left out of the positions
    // as well.
    if ((it->type == 2 || it->type == 3 || it->type == 6) && it->character == 0) continue;
    positions.push_back(static_cast<int16_t>(it->position));
    switch (it->type) {
      case 0: marked.insert(p + 1, "="); break;
      case 2: marked.insert(p + 1, c + "="); break;
      case 3: marked.insert(p + 1, c); break;
      case 4: marked.erase(p, 1); break;
      case 6:
        marked[p] = it->character;
        marked.insert(p + 1, "=");
        break;
      default: break;
    }
  }
  std::reverse(positions.begin(), positions.end());
  return XPossibleHyphensRef(new PossibleHyphens(StringToHqString(word), StringToHqString(marked), positions));
}

// An entry without '=' is a meaning as a whole, since substr then takes everything.
String DM_Wrapper::GetMeaningPart(const String& entry) { return Cleaned(entry.substr(0, entry.find('='))); }

String DM_Wrapper::GetSynonymPart(const String& entry) {
  const size_t equals = entry.find('=');
  return equals == String::npos ? String() : Cleaned(entry.substr(equals + 1));
}

Sequence<HqString> DM_Wrapper::GetDefSynonyms(const String& text) {
  Sequence<HqString> synonyms;
  for (const String& entry : SynonymEntries(text))
    if (IsDefaultEntry(entry)) synonyms.push_back(StringToHqString(Cleaned(entry)));
  return synonyms;
}

Sequence<XMeaningRef> DM_Wrapper::GetMeanings(const String& word, short language) {
  HqGuard dm(GetDmMutex());
  Sequence<XMeaningRef> meanings;
  if (word.empty() || !FitsTheBuffer(word) || word.find('\0') != String::npos)
    return meanings;
  for (const String& entry : SynonymEntries(DS_DSYNO(kBufferSize, word))) {
    if (IsDefaultEntry(entry)) continue;
    // GetSynonyms finds the entry again by comparing this cleaned text, so both must go on using
    // GetMeaningPart.
    const String meaning = GetMeaningPart(entry);
    if (!meaning.empty()) meanings.push_back(XMeaningRef(new Meaning(StringToHqString(meaning), word, language)));
  }
  return meanings;
}

// The first entry with this meaning decides: its synonyms come back as one unsplit string, or, if
// it has none, the entries marked '!' do. Without a match the answer is one empty string, not an
// empty sequence.
Sequence<HqString> DM_Wrapper::GetSynonyms(const String& word, short, const String& meaning) {
  HqGuard dm(GetDmMutex());
  Sequence<HqString> answer{HqString()};
  if (word.empty() || !FitsTheBuffer(word) || word.find('\0') != String::npos)
    return answer;
  const String text = DS_DSYNO(kBufferSize, word);
  for (const String& entry : SynonymEntries(text)) {
    if (GetMeaningPart(entry) != meaning) continue;
    const String synonyms = GetSynonymPart(entry);
    if (!synonyms.empty()) return {StringToHqString(synonyms)};
    return GetDefSynonyms(text);
  }
  return answer;
}

// The language and the option are tested first, so the wrapper is not created for a request that
// cannot use it.
bool UsesOutsideGermanEngine(int16_t language, bool germanPreReform) {
  if (language != 0x0407 && language != 0x0807) return false;
  return !germanPreReform && DM_Wrapper::GetOrCreate().IsInstalled();
}
