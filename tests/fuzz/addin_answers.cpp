// Any bytes as the scripted answers of the test add-in "full": its texts
// and numbers go through every word operation of the add-in wrapper, which
// answers bounded results (25 proposals, 100 meanings and synonyms,
// positions inside the word) and never reads past what the add-in gave.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "component/o_wrapper.h"
#include "host/framework/application.h"
#include "tests/addins/addin_folder.h"

namespace {

// Filled by mkdtemp, which replaces the X characters in place. It is global because the exit
// handler takes no argument.
char directoryPath[64];
std::string scriptPath;

void removeDirectory() { std::filesystem::remove_all(directoryPath); }

O_Wrapper& wrapper() {
  // Set up once per process; later inputs change only the script file. The folder, the environment
  // and the path are in place before the wrapper is constructed, which must then find exactly one
  // add-in.
  static O_Wrapper* w = [] {
    // The script is rewritten for each input, so the memory-backed directory is preferred and /tmp
    // used only if that one is not writable.
    std::snprintf(directoryPath, sizeof directoryPath, "%s/lingu-fuzz-addin-XXXXXX",
                  access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
    if (mkdtemp(directoryPath) == nullptr) std::abort();
    std::atexit(removeDirectory);
    const std::string base = std::string(directoryPath) + "/";
    lingu::test::InstallAddin(LINGU_TEST_ADDINS, "full.so", lingu::test::MakeAddinFolder(base));
    scriptPath = base + "script";
    ::setenv("LINGU_TEST_ADDIN_SCRIPT", scriptPath.c_str(), 1);
    ::unsetenv("LINGU_TEST_ADDIN_LOG");
    WmqIniManager::Get()->SetPath(kPathData, base);
    auto* made = new O_Wrapper();
    if (made->GetCount() != 1 || !made->SetActive(0)) std::abort();
    return made;
  }();
  return *w;
}

void check(bool ok) {
  // Aborting makes the fuzzer report the input, and unlike assert it also works in builds with
  // NDEBUG.
  if (!ok) std::abort();
}

}  // namespace

extern "C" void LinguFuzzSeeds(std::vector<std::string>* seeds) {
  *seeds = {
      "Zucker\ncorrect Zucker|hello\nproposals a|b|%30\nlookup 1 house|home\nsynonyms 1 a|b\n"
      "lasthyph 4 Zuk-ker\nallhyph 1 Zu=cker\n",
      "hyphen\nproposals |x\nlookup 1 %1000\nsynonyms 1 %%300|a\nlasthyph 65535 null\n"
      "allhyph 1 ===\n",
      "a\nproposals %%256|b\nlookup 0 a\nlasthyph 1 %%1000\nallhyph 1 =a\nsetlanguage 0\n",
      "word\nlookup 1 t1|word\nsynonyms 1 %%255|%%70000\nlasthyph 2 w=\nallhyph 1 %%5000\n",
  };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  O_Wrapper& w = wrapper();
  // The first line is the word; the rest is the add-in's script.
  const std::string input(reinterpret_cast<const char*>(data), size);
  // In "Zucker\ncorrect" the cut is 6 and the script starts at byte 7. Without a line break the
  // whole input is the word and the script is empty.
  const size_t cut = input.find('\n');
  String word = input.substr(0, cut == std::string::npos ? input.size() : cut);
  word = word.substr(0, word.find('\0'));
  // The limit of 300 still lets through words longer than the 255 allowed for a proposal.
  if (word.size() > 300) word.resize(300);
  // Opening with "wb" empties the file, so no answers remain from the previous input. It is closed
  // before the first call so that the add-in can read the complete text.
  FILE* f = std::fopen(scriptPath.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (cut != std::string::npos) std::fwrite(input.data() + cut + 1, 1, input.size() - cut - 1, f);
  std::fclose(f);

  constexpr int16_t language = 0x0409;
  const int16_t failure = w.GetSpellFailure(word, language);
  check(failure == -1 || failure == 4);
  XSpellAlternativesRef proposals = w.GetProposals(word, language, false);
  check(proposals.is() && proposals->getAlternativesCount() <= 25);
  for (const HqString& p : proposals->getAlternatives()) check(!p.empty() && p.size() <= 255);
  const Sequence<HqString> meanings = w.GetMeaningTexts(word, language);
  check(meanings.size() <= 100);
  // The last meaning serves as the query; back() needs a non-empty sequence, so the word itself
  // stands in when there is none.
  const Sequence<HqString> synonyms =
      w.GetSynonyms(word, language, meanings.empty() ? word : HqStringToString(meanings.back()));
  check(synonyms.size() <= 100);
  // 3 is a tight limit, allowing positions 0 to 2, and 0x7FFF is the largest int16_t. No result is
  // a valid answer.
  for (int16_t maxLeading : {int16_t(3), int16_t(0x7FFF)}) {
    XHyphenatedWordRef h = w.Hyphenate(word, language, maxLeading);
    if (!h.is()) continue;
    check(h->getHyphenPos() >= 0 && h->getHyphenPos() < maxLeading);
    // The position is measured against the hyphenated word, since its spelling can differ from the
    // query, as "Zuk-ker" does from "Zucker".
    check(h->getHyphenationPos() >= 0 &&
          static_cast<size_t>(h->getHyphenPos()) < h->getHyphenatedWord().size());
  }
  XAlternativeSpellingRef a = w.QueryAlternativeSpelling(word, language, 1);
  if (a.is()) check(a->getHyphenPos() < static_cast<int>(a->getHyphenatedWord().size()));
  XPossibleHyphensRef p = w.GetPossibleHyphens(word, language);
  if (p.is())
    for (int16_t position : p->getOrigHyphensPositions())
      check(position >= 0 && static_cast<size_t>(position) < word.size());
  // The results of these two calls are not checked; they only have to return.
  w.IsSuppLang(language);
  w.AddWord(0, word, language);
  return 0;
}
