// The outside German engine stand-in: the engine's calls over the tables of
// its two files. All state is the engine's one set of results and
// settings; the callers serialise every call.
#include "host/dm-engine/dm_engine.h"

#include <algorithm>
#include <cstring>

#include "host/dm-engine/dm_files.h"

namespace {

using dm::Verdict;

// The text that the spell test's error codes are read from.
constexpr char kErrorTypes[] = {'S', kDmCodeCase, kDmCodeRemark, kDmCodeSpelling, 'X', kDmCodeListed, '\0'};
// Break positions count from this offset.
constexpr int kFirstCharacter = 1;
// The spell test is given the word after this context, so that the word
// does not stand at the beginning of a sentence.
constexpr char kContext[] = "A, ";

// Tables and settings last until their setter runs again. The spell results and the break results
// are separate groups, each wiped at the start of its own call, so a hyphenation leaves the last
// spell test readable.
struct Engine {
  dm::SpellData spelling;
  dm::BreakData breaks;
  dm::SynonymData synonyms;
  bool hasSpelling = false, hasBreaks = false, hasSynonyms = false;

  // With these defaults a break needs two characters on each side, and neither line length nor
  // word length restricts a word from the file, as those have at most 39 characters.
  int maxLeading = 32767, minWordLength = 0, minTrailing = 2, minLeading = 2;

  int errm = 0;
  char charr[8] = {};
  std::string scriptedCharr, scriptedErrtp;
  bool scriptedTexts = false;
  char block[kDmProposalRecords * kDmProposalRecordSize] = {};

  int radr[kDmBreakCapacity] = {};
  int cap = 0, afc = kFirstCharacter, had = kFirstCharacter, hpw = 0, ic = 0;
  bool scriptedNs = false;
  int nsAnswer = 0;
};

Engine& engine() {
  // Built on the first call and kept to the end of the program, so the pointers that the getters
  // hand out stay inside living storage.
  static Engine e;
  return e;
}

// A directory the engine may read from: absolute, ending with '/'.
bool UsableDirectory(const String& directory) {
  // "/" alone passes, being both first and last character. An embedded NUL is refused because
  // fopen takes a C string and would open the path cut off at that point.
  return directory.size() >= 1 && directory.front() == '/' && directory.back() == '/' &&
         directory.find('\0') == String::npos;
}

// Runs before any early return of DT_DTECT, so a refused call shows no errors or proposals of the
// previous one. The zeroed block also supplies the end marks: PutProposal and RunScript write no
// NUL and no closing record themselves.
void ClearSpellResults(Engine& e) {
  e.errm = 0;
  std::memset(e.charr, 0, sizeof e.charr);
  std::memset(e.block, 0, sizeof e.block);
  e.scriptedTexts = false;
}

void ClearBreakResults(Engine& e) {
  std::memset(e.radr, 0, sizeof e.radr);
  // The leading pair that is no break counts as used even when no word was looked up, hence 2 and
  // not 0.
  e.cap = 2;
  e.afc = kFirstCharacter;
  e.had = kFirstCharacter;
  e.hpw = 0;
  e.ic = 0;
  e.scriptedNs = false;
}

// Relies on a block already zeroed. Byte 0 marks the record as used and at most 48 bytes of text
// follow, so byte 49 stays 0 and ends even the longest proposal.
void PutProposal(Engine& e, int index, const std::string& text) {
  char* record = e.block + index * kDmProposalRecordSize;
  record[0] = 1;
  std::memcpy(record + 1, text.data(), std::min<size_t>(text.size(), kDmProposalRecordSize - 2));
}

// The form of a word with its first letter's case changed (Windows-1252
// letters of the Latin-1 range), or empty when it has none.
std::string FlipFirst(const std::string& word) {
  if (word.empty()) return {};
  std::string other = word;
  auto c = static_cast<unsigned char>(other[0]);
  // Upper and lower case lie 32 apart in both ranges: 0xE4 becomes 0xC4. The exceptions are the
  // division sign 0xF7, the multiplication sign 0xD7 below, and 0xFF, whose capital is not 32
  // lower.
  if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c != 0xF7 && c != 0xFF && c != 0xDF))
    c = static_cast<unsigned char>(c - 32);
  else if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
    c = static_cast<unsigned char>(c + 32);
  else
    return {};
  other[0] = static_cast<char>(c);
  return other;
}

// Copies the script's results into the engine and returns its answer. Records go in raw, first
// byte included, where PutProposal would add that byte itself. Setting scriptedTexts switches
// GetDT_charr and GetDT_errtp to the script's strings.
int RunScript(Engine& e, const dm::SpellScript& s) {
  e.errm = s.errm;
  e.scriptedTexts = true;
  e.scriptedCharr = s.charr;
  e.scriptedErrtp = s.errtp;
  for (size_t i = 0; i < s.records.size() && i < static_cast<size_t>(kDmProposalRecords); ++i)
    std::memcpy(e.block + i * kDmProposalRecordSize, s.records[i].data(),
                std::min<size_t>(s.records[i].size(), kDmProposalRecordSize));
  return s.answer;
}

int RunScript(Engine& e, const dm::HyphenationScript& s) {
  // No bound is checked here: ParseInts has already refused lists of more than kDmBreakCapacity
  // values. The script's cap is taken as given and need not match the number of values copied.
  std::copy(s.values.begin(), s.values.end(), e.radr);
  e.cap = s.cap;
  e.afc = s.afc;
  e.had = s.had;
  e.hpw = s.hpw;
  e.ic = s.ic;
  e.scriptedNs = true;
  e.nsAnswer = s.ns;
  return s.answer;
}

// An exact entry wins over the "*" entry, so a file can script one word differently from all the
// rest. Null means no script applies and the ordinary tables decide.
template <typename Scripts>
const typename Scripts::mapped_type* FindScript(const Scripts& scripts, const std::string& word) {
  auto it = scripts.find(word);
  if (it == scripts.end()) it = scripts.find("*");
  return it == scripts.end() ? nullptr : &it->second;
}

}  // namespace

void SetDT_dtpath(const String& directory) {
  Engine& e = engine();
  std::string error;
  e.hasSpelling = UsableDirectory(directory) && dm::ReadSpellFile(directory + "dt40.bin", e.spelling, error);
  // Needed when the directory itself is refused: the reader, which empties the table, has then not
  // run, and the old words would remain.
  if (!e.hasSpelling) e.spelling = dm::SpellData();
}

void SetDH_dhpath(const String& directory) {
  Engine& e = engine();
  std::string error;
  e.hasBreaks = UsableDirectory(directory) && dm::ReadBreakFile(directory + "dhco40", e.breaks, error);
  if (!e.hasBreaks) e.breaks = dm::BreakData();
}

void SetDS_dhpath(const String& directory) {
  Engine& e = engine();
  std::string error;
  // Reads the same file name as SetDH_dhpath but fills only the synonym table, so each part can
  // come from its own directory and fail without the other.
  e.hasSynonyms = UsableDirectory(directory) && dm::ReadSynonymFile(directory + "dhco40", e.synonyms, error);
  if (!e.hasSynonyms) e.synonyms = dm::SynonymData();
}

void SetDT_mexsw(char) {}
void SetDH_eol(int maxLeading) { engine().maxLeading = maxLeading; }
void SetDH_minwl(int minWordLength) { engine().minWordLength = minWordLength; }
void SetDH_ns(int minTrailing) { engine().minTrailing = minTrailing; }
void SetDH_vs(int minLeading) { engine().minLeading = minLeading; }

int DT_DTECT(int bufferSize, const String& text, int, unsigned char proposals) {
  Engine& e = engine();
  ClearSpellResults(e);
  if (!e.hasSpelling) return 1;
  // The size test covers the whole text, context included, and leaves room for the NUL: "A, Haus"
  // has 7 characters and needs a bufferSize of at least 8.
  if (bufferSize <= 0 || text.size() >= static_cast<size_t>(bufferSize)) return 2;
  const size_t contextLength = std::strlen(kContext);
  const std::string word = text.compare(0, contextLength, kContext) == 0 ? text.substr(contextLength) : text;
  // Scripts come before the empty-word test and the word table, so a "*" script answers for an
  // empty word too.
  if (const dm::SpellScript* s = FindScript(e.spelling.scripts, word)) return RunScript(e, *s);
  if (word.empty()) return 0;
  auto it = e.spelling.words.find(word);
  Verdict verdict = Verdict::Spelling;
  const std::vector<std::string>* found = nullptr;
  // A listed word keeps its own verdict; the changed first letter is tried only for words not in
  // the table. With "Haus" stored as correct, "haus" gets the case code and no proposals, since
  // found stays null.
  if (it != e.spelling.words.end()) {
    verdict = it->second.verdict;
    found = &it->second.proposals;
  } else {
    // A correct word written with its first letter's case changed is a
    // capitalisation error.
    auto other = e.spelling.words.find(FlipFirst(word));
    if (other != e.spelling.words.end() && other->second.verdict == Verdict::Correct) verdict = Verdict::Case;
  }
  if (verdict == Verdict::Correct) return 0;
  e.errm = 1;
  // Five blanks and the code at index 5. Bytes 6 and 7 are still 0 from ClearSpellResults, which
  // ends the text for GetDT_charr.
  std::memset(e.charr, ' ', 6);
  e.charr[5] = verdict == Verdict::Case      ? kDmCodeCase
               : verdict == Verdict::Listed  ? kDmCodeListed
               : verdict == Verdict::Remark  ? kDmCodeRemark
                                             : kDmCodeSpelling;
  if (proposals && found != nullptr)
    for (size_t i = 0; i < found->size() && i < static_cast<size_t>(kDmProposalRecords); ++i)
      PutProposal(e, static_cast<int>(i), (*found)[i]);
  return 0;
}

// A word accepted with a remark counts as 1 here as well; the code in GetDT_charr tells it from a
// real error.
int GetDT_errm() { return engine().errm; }
const char* GetDT_errtp() {
  Engine& e = engine();
  return e.scriptedTexts ? e.scriptedErrtp.c_str() : kErrorTypes;
}
const char* GetDT_charr() {
  Engine& e = engine();
  return e.scriptedTexts ? e.scriptedCharr.c_str() : e.charr;
}
const char* GetDT_prbuf() { return engine().block; }

int DH_DHYPH(int bufferSize, const String& word) {
  Engine& e = engine();
  ClearBreakResults(e);
  if (!e.hasBreaks) return 1;
  if (bufferSize <= 0 || word.empty() || word.size() >= static_cast<size_t>(bufferSize)) return 2;
  if (const dm::HyphenationScript* s = FindScript(e.breaks.scripts, word)) return RunScript(e, *s);
  auto it = e.breaks.words.find(word);
  if (it == e.breaks.words.end()) return 0;
  const std::vector<dm::Break>& breaks = it->second;
  const int length = static_cast<int>(word.size());
  // Holds the full number of breaks. A word stored without breaks therefore gives the same results
  // as an unknown one: 0 here and a cap of 2.
  e.radr[0] = static_cast<int>(breaks.size());
  int n = 2;
  for (const dm::Break& b : breaks) {
    if (n + 2 > kDmBreakCapacity) break;
    e.radr[n++] = e.afc + b.position;
    // Type 2 with the character 'k' (0x6B) gives 0x2000 + 0x100 + 0x6B = 0x216B.
    e.radr[n++] = (kDmBreakKindMain << 8) | (b.type << 12) | b.character;
  }
  e.cap = n;
  // The chosen break: the last one with enough characters on both sides
  // that leaves at most maxLeading before it.
  if (length < e.minWordLength) return 0;
  // Breaks are stored in ascending order, so the last one that passes is the rightmost. For a word
  // of 10 characters with positions 2, 5 and 7, before is 3, 6 and 8; a maxLeading of 7 rules out
  // the 8, and had becomes 1 + 6 = 7.
  for (const dm::Break& b : breaks) {
    const int before = b.position + 1;
    if (before > e.maxLeading || before < e.minLeading || length - before < e.minTrailing) continue;
    e.had = e.afc + before;
    e.hpw = b.type;
    e.ic = b.character;
  }
  return 0;
}

const int* GetDH_radr() { return engine().radr; }
int GetDH_cap() { return engine().cap; }
int GetDH_afc() { return engine().afc; }
int GetDH_had() { return engine().had; }
int GetDH_hpw() { return engine().hpw; }
int GetDH_ic() { return engine().ic; }
// Without a script this follows SetDH_ns at once, even between hyphenations; after a scripted word
// it keeps the script's value until the next DH_DHYPH.
int GetDH_ns() {
  const Engine& e = engine();
  return e.scriptedNs ? e.nsAnswer : e.minTrailing;
}

// Gives back a copy, so the text outlives a later SetDS_dhpath. Missing data and an unknown word
// look the same to the caller.
String DS_DSYNO(int, const String& word) {
  const Engine& e = engine();
  if (!e.hasSynonyms) return {};
  auto it = e.synonyms.words.find(word);
  return it == e.synonyms.words.end() ? String() : it->second;
}
