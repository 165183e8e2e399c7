// Any bytes as the outside German engine's answers: they become the
// engine stand-in's scripted results for every word (the spell test's
// numbers, codes and proposal records, the break array with its offsets and
// counts, the synonym text) and go through every operation of the
// engine's wrapper, which answers bounded results: at most 20 proposals of
// at most 48 characters, breaks and hyphen positions inside the words.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "component/dm_wrapper.h"
#include "host/dm-engine/dm_engine.h"
#include "host/framework/application.h"

namespace {

char directoryPath[64];
std::string directory;

void removeDirectory() { std::filesystem::remove_all(directoryPath); }

void check(bool ok) {
  if (!ok) std::abort();
}

void writeFile(const std::string& name, const std::string& bytes) {
  std::FILE* f = std::fopen((directory + name).c_str(), "wb");
  check(f != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fclose(f) == 0);
}

DM_Wrapper& wrapper() {
  static DM_Wrapper* w = [] {
    std::snprintf(directoryPath, sizeof directoryPath, "%s/lingu-fuzz-dm-XXXXXX",
                  access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
    if (mkdtemp(directoryPath) == nullptr) std::abort();
    std::atexit(removeDirectory);
    directory = std::string(directoryPath) + "/";
    writeFile("dt40.bin", "dt40 1\n");
    writeFile("dhco40", "dhco40 1\n");
    WmqApplication::GetOrCreate()->ResetIniManager(true);
    WmqIniManager::Get()->SetPath(0x54, directory);
    DM_Wrapper* made = &DM_Wrapper::GetOrCreate();
    check(made->IsInstalled());
    return made;
  }();
  return *w;
}

// Takes the input piece by piece; past its end every piece is zero.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  int number() {
    static const int kSpecial[] = {0, 1, -1, 2, 3, 5, 6, 40, 64, 129, 130, 131, 32767, -32768, 2147483647,
                                   -2147483647 - 1};
    const uint8_t kind = byte();
    if (kind < 128)
      return static_cast<int>(static_cast<int64_t>(kSpecial[kind % (sizeof kSpecial / sizeof kSpecial[0])]) +
                              (kind >> 4) % 3);
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | byte();
    return static_cast<int>(v);
  }
  // Up to max bytes, as a script field (every byte escaped).
  std::string field(size_t max) {
    const size_t length = byte() % (max + 1);
    std::string out;
    char hex[8];
    for (size_t i = 0; i < length; ++i) {
      std::snprintf(hex, sizeof hex, "\\x%02x", byte());
      out += hex;
    }
    return out;
  }
  // Up to max characters of Windows-1252 that a synonym text may hold, as UTF-8.
  std::string text(size_t max) {
    const size_t length = byte() % (max + 1);
    std::string out;
    for (size_t i = 0; i < length; ++i) {
      static const char kPieces[] = " ,:=!abZ";
      const uint8_t b = byte();
      if (b < 0xC0) {
        out.push_back(kPieces[b % 8]);
      } else {
        out.push_back(static_cast<char>(0xC3));  // U+00C0 to U+00FF
        out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
      }
    }
    return out;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

}  // namespace

extern "C" void LinguFuzzSeeds(std::vector<std::string>* seeds) {
  static const char kCapitalisation[] = "\x00\x01\x06     N\x06SGHRXN\x02\x05\x01Zukker\x03\x01" "ab";
  *seeds = {
      std::string("Zucker\0", 7) + std::string(kCapitalisation, sizeof kCapitalisation - 1),
      std::string("Wortteil\0", 9) + std::string(40, '\x03') + std::string("\x90\x00\x00\x01\x00", 5),
      std::string("x\0", 2) + std::string(200, '\xff'),
  };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DM_Wrapper& dm = wrapper();
  // The word: the bytes up to the first NUL, at most 45 (some past the
  // engine's buffer), never empty.
  size_t wordLength = 0;
  while (wordLength < size && wordLength < 45 && data[wordLength] != 0) ++wordLength;
  std::string word(reinterpret_cast<const char*>(data), wordLength);
  if (word.empty()) word = "Wort";
  Reader in(data + wordLength, size - wordLength);

  std::string spell = "dt40 1\nscript\t*\t" + std::to_string(in.byte() % 3) + "\t" + std::to_string(in.number());
  spell += "\t" + in.field(8) + "\t" + in.field(8);
  const int records = in.byte() % 22;
  for (int i = 0; i < records; ++i) spell += "\t" + in.field(50);
  writeFile("dt40.bin", spell + "\n");

  std::string breaks = "dhco40 1\nscript\t*\t" + std::to_string(in.byte() % 2);
  for (int i = 0; i < 6; ++i) breaks += "\t" + std::to_string(in.number());
  breaks += "\t";
  const int values = in.byte() % (kDmBreakCapacity + 1);
  for (int i = 0; i < values; ++i) breaks += (i > 0 ? "," : "") + std::to_string(in.number());
  breaks += "\nsynonyms\tWort\t" + in.text(200) + "\n";
  writeFile("dhco40", breaks);
  SetDT_dtpath(directory);
  SetDH_dhpath(directory);
  SetDS_dhpath(directory);

  const int16_t language = (in.byte() & 1) != 0 ? int16_t{0x0807} : int16_t{0x0407};
  const auto maxLeading = static_cast<int16_t>(in.number());
  const auto index = static_cast<int16_t>(in.number());
  const int16_t failure = dm.GetSpellFailure(word, language);
  check(failure == -1 || failure == 2 || failure == 3 || failure == 4);
  XSpellAlternativesRef a = dm.GetProposals(word, language, true);
  if (a.is()) {
    check(a->getAlternatives().size() <= 20);
    for (const HqString& p : a->getAlternatives()) check(!p.empty() && p.size() <= 48);
  }
  XHyphenatedWordRef h = dm.Hyphenate(word, language, maxLeading);
  if (h.is()) {
    check(h->getHyphenationPos() >= 0 && static_cast<size_t>(h->getHyphenationPos()) + 1 < word.size());
    check(h->getHyphenationPos() < maxLeading);
    check(h->getHyphenPos() >= 0 && static_cast<size_t>(h->getHyphenPos()) < h->getHyphenatedWord().size());
  }
  XAlternativeSpellingRef alt = dm.QueryAlternativeSpelling(word, language, index);
  if (alt.is()) check(alt->getHyphenPos() >= 0 && static_cast<size_t>(alt->getHyphenPos()) < alt->getHyphenatedWord().size());
  XPossibleHyphensRef p = dm.GetPossibleHyphens(word, language);
  if (p.is()) {
    int16_t previous = -1;
    for (int16_t position : p->getOrigHyphensPositions()) {
      check(position > previous && static_cast<size_t>(position) + 1 < word.size());
      previous = position;
    }
  }
  Sequence<XMeaningRef> meanings = dm.GetMeanings("Wort", language);
  const String meaning = meanings.empty() ? String() : HqStringToString(meanings[0]->getMeaning());
  for (const HqString& synonyms : dm.GetSynonyms("Wort", language, meaning)) check(synonyms.size() <= 400);
  return 0;
}
