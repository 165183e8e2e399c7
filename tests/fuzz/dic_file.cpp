// Any bytes as a user dictionary file: the list's header probe and the
// dictionary's reader take them without harm; the entries are sorted, at
// most 2000 and never two equal; storing them and reading the stored file
// gives the same entries.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "component/dic_list.h"
#include "component/dictionary.h"
#include "host/framework/medium.h"
#include "host/tools/url.h"

namespace {

// The harness's directory, in memory when /dev/shm is there; removed at exit.
char directoryPath[64];

// rmdir needs an empty directory. Each completed run deletes copy.dic itself, so only input.dic is
// left to remove here.
void removeDirectory() {
  std::remove((std::string(directoryPath) + "/input.dic").c_str());
  rmdir(directoryPath);
}

// An empty directoryPath marks the first call, which creates the directory; mkdtemp fills in the
// X's in place, and later calls return the same path.
std::string directory() {
  if (directoryPath[0] == 0) {
    std::snprintf(directoryPath, sizeof directoryPath, "%s/lingu-fuzz-dic-XXXXXX",
                  access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
    if (mkdtemp(directoryPath) == nullptr) std::abort();
    WmqMedium::SyncToDisk(false);
    std::atexit(removeDirectory);
  }
  return std::string(directoryPath) + "/";
}

std::string url(const std::string& path) {
  HqUrlObject u;
  u.SetQualifiedURL(path);
  return u.GetMainURL();
}

// Entries are reduced to plain values so that the two dictionaries can be compared; the
// replacement stays empty for entries that are not negative.
struct Seen {
  HqString word, replacement;
  bool negative;
};

std::vector<Seen> entriesOf(DictionaryVek& d) {
  std::vector<Seen> out;
  for (const XDictionaryEntryRef& e : d.getEntries())
    out.push_back({e->getDictionaryWord(), e->isNegative() ? e->getReplacementText() : HqString(),
                   e->isNegative()});
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = directory() + "input.dic";
  const std::string copy = directory() + "copy.dic";
  FILE* f = std::fopen(file.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
  int16_t language = 255;
  uint8_t kind = 0;
  const bool probed = GetDicInfo(file, language, kind);
  // A file the probe refuses is still read, with the type taken from its size: 4 bytes give a
  // positive dictionary, 5 a negative one.
  const DictionaryType type = probed ? static_cast<DictionaryType>(kind)
                                     : (size % 2 == 0 ? DictionaryType_POSITIVE : DictionaryType_NEGATIVE);
  Ref<DictionaryVek> d(new DictionaryVek(u"input", language, type, url(file)));
  const std::vector<Seen> first = entriesOf(*d);
  if (first.size() > 2000) std::abort();
  // Requiring each word to compare below the next rules out both wrong order and equal neighbours.
  for (size_t i = 1; i < first.size(); ++i)
    if (DictionaryVek::cmpDicEntry(first[i - 1].word, first[i].word, false) >= 0) std::abort();
  d->storeToURL(StringToHqString(url(copy)), {});
  // The language starts at 255 here, so when d has another one, the comparison below holds only if
  // the stored file brings it back.
  Ref<DictionaryVek> again(new DictionaryVek(u"copy", 255, d->getDictionaryType(), url(copy)));
  const std::vector<Seen> second = entriesOf(*again);
  if (second.size() != first.size()) std::abort();
  for (size_t i = 0; i < first.size(); ++i)
    if (second[i].word != first[i].word || second[i].negative != first[i].negative ||
        second[i].replacement != first[i].replacement)
      std::abort();
  if (again->getDictionaryType() != d->getDictionaryType() || again->getLanguage() != d->getLanguage())
    std::abort();
  std::remove(copy.c_str());
  return 0;
}

extern "C" void LinguFuzzSeeds(std::vector<std::string>* seeds) {
  // A record is a big-endian two-byte length and its text, so "Haus" becomes 00 04 and four
  // letters.
  auto record = [](const std::string& text) {
    return std::string(1, static_cast<char>(text.size() >> 8)) + static_cast<char>(text.size()) + text;
  };
  // The explicit length of 11 keeps the zero bytes: two for the length, six letters, then three
  // more bytes. The literal is split before the D, which the hex escape would otherwise absorb.
  const std::string header = std::string("\x00\x06" "DKTQN2" "\x04\x07" "\x00", 11);
  const std::string mixed = std::string("\x00\x06" "DKTQN5" "\x00\xff" "\x02", 11);
  seeds->push_back(header + record("Haus") + record("hy=phen") + record("ab===cd"));
  seeds->push_back(mixed + record("teh==the") + record("word") + record("x=="));
  // This seed leaves out the three bytes after the tag, so its records follow the tag directly.
  seeds->push_back(record("DKTQN2") + record("a==b") + record("c"));
}
