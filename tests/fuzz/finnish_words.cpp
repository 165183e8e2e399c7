// Morfo operation 3 on arbitrary words (any bytes, 0 to 70 of them) over the
// morph file built from the project's own Finnish sources (data/morph/finnish)
// with hyphenation on: an answer for every word, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/proof/language_modules.h"
#include "engine/support/charset.h"
#include "tests/fuzz/input_directory.h"
#include "tools/lingu-build/morph_finnish_hyphenation.h"
#include "tools/lingu-build/morph_finnish_model.h"
#include "tools/lingu-build/morph_finnish_source.h"

namespace {

// Keeps one request open for the whole run. q.context points into the context vector, so that
// vector must not be resized or moved while the request is open; as a member it outlives the
// destructor's body, where operation 2 still needs it.
struct Opened {
  std::vector<unsigned char> context = std::vector<unsigned char>(kMorfoContextBytes, 0);
  MorfoRequest q{};
  Opened() {
    const lingu::fuzz::InputDirectory& dir = lingu::fuzz::input_directory("fiwords", "35-morph.dat");
    lingu::build::FinnishMorphData data;
    std::string error;
    std::vector<unsigned char> bytes, hyph;
    // The three steps run in order and stop at the first failure: the sources fill data, the
    // writer turns data into bytes, and a small pattern text becomes the hyphenation file.
    if (!lingu::build::read_finnish_sources(LINGU_SOURCE_DIR "/data/morph/finnish", data, error) ||
        !lingu::build::write_finnish_morph(data, bytes, error) ||
        !lingu::build::write_finnish_hyphenation("1ta\n1ko\n1st2r\n", "patterns", hyph, error))
      std::abort();
    FILE* f = std::fopen(dir.file, "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    // The name is appended with no separator, so dir.path has to end in a slash.
    const std::string hyphFile = std::string(dir.path) + "35-hyph.dat";
    f = std::fopen(hyphFile.c_str(), "wb");
    std::fwrite(hyph.data(), 1, hyph.size(), f);
    std::fclose(f);
    q.op = 1;
    q.context = reinterpret_cast<MorfoContext*>(context.data());
    q.attrTable = SLLngToA(14);
    q.hyphenate = 1;
    std::snprintf(q.morphDir, sizeof q.morphDir, "%s", dir.path);
    std::snprintf(q.morphName, sizeof q.morphName, "35-morph.dat");
    std::snprintf(q.hyphDir, sizeof q.hyphDir, "%s", dir.path);
    std::snprintf(q.hyphName, sizeof q.hyphName, "35-hyph.dat");
    // Operation 1 answers 0 when it fails. Going on would test words against nothing, so the run
    // stops.
    if (Morfo(&q) == 0) std::abort();
  }
  ~Opened() {
    q.op = 2;
    Morfo(&q);
    const lingu::fuzz::InputDirectory& dir = lingu::fuzz::input_directory("fiwords", "35-morph.dat");
    // input_directory was told only of 35-morph.dat, so the second file is removed here by hand.
    std::remove((std::string(dir.path) + "35-hyph.dat").c_str());
  }
};

}  // namespace

extern "C" void LinguFuzzSeeds(std::vector<std::string>* seeds) {
  for (const char* w : {"talossa", "tiedostoissa", "käytetään", "esim:ssä", "komentotulkkitiedosto", "vaa'an",
                        "12:ssa", "-ja-", "TIEDOSTOA", "hakemistojen"})
    seeds->push_back(w);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built on the first input and then reused, so the Finnish sources are compiled once and the
  // request carries its state from one word to the next.
  static Opened opened;
  MorfoRequest& q = opened.q;
  const size_t n = size > 70 ? 70 : size;
  q.op = 3;
  std::memset(q.word, 0, sizeof q.word);
  // The copy stops one byte short of the field, so its last byte stays zero from the memset.
  std::memcpy(q.word, data, n < sizeof q.word - 1 ? n : sizeof q.word - 1);
  q.wordLen = static_cast<uint16_t>(n);
  // The first byte is both the word's first letter and the switch: 'a' (0x61) allows the retry,
  // 'b' (0x62) does not. An empty input has no byte to read and gets 0.
  q.retryAllowed = n > 0 ? data[0] & 1 : 0;
  Morfo(&q);
  return 0;
}
