// The inflection model's reader over any file and any word: the input is
// either a whole "inflect.dat" (first byte even) or bytes written over a
// real one, followed by a word after the last NUL.
#define LINGU_REFERENCE 1

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "reference/services/search/inflection_model.h"
#include "tests/fuzz/input_directory.h"
#include "tools/lingu-build/thesaurus_inflections.h"

namespace c = lingu::reference::concept_query;

namespace {

// Builds the real model once, from four small exception lists, and returns a reference that stays
// valid for later inputs. Each temporary stream closes at the end of its statement, so the lists
// are on disk before write_inflections reads them.
const std::vector<unsigned char>& clean() {
  static std::vector<unsigned char> bytes = [] {
    const lingu::fuzz::InputDirectory& where = lingu::fuzz::input_directory("inflection", "noun.exc");
    const std::string dir = where.path;
    std::ofstream(dir + "noun.exc") << "axes axis\nmice mouse\ngeese goose\n";
    std::ofstream(dir + "verb.exc") << "went go\nran run\n";
    std::ofstream(dir + "adj.exc") << "better good well\n";
    std::ofstream(dir + "adv.exc") << "";
    return lingu::build::write_inflections(dir, nullptr);
  }();
  return bytes;
}

}  // namespace

extern "C" void LinguFuzzSeeds(std::vector<std::string>* seeds) {
  std::string file(clean().begin(), clean().end());
  // The odd first byte selects overwriting. Of the 20 zeros, two form offset 0 and the other 18
  // replace the model's first 18 bytes; "went" follows the separating NUL.
  seeds->push_back(std::string("\x01") + std::string(20, '\0') + std::string(1, '\0') + "went");
  seeds->push_back("\x00" + file.substr(0, 600) + std::string(1, '\0') + "ponies");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 200000) return 0;
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  // Searching from the end lets the payload contain NULs of its own, while the word cannot.
  // Without a NUL the whole input is payload and the word is "went".
  const std::size_t nul = input.rfind('\0');
  const std::string word = nul == std::string::npos ? "went" : input.substr(nul + 1, 80);
  const std::string payload = nul == std::string::npos ? input : input.substr(0, nul);
  std::vector<unsigned char> file;
  if (data[0] % 2 == 0) {
    file.assign(payload.begin(), payload.end());
  } else {
    file = clean();
    std::size_t at = payload.size() >= 2 ? (static_cast<unsigned char>(payload[0]) << 8 |
                                            static_cast<unsigned char>(payload[1])) % file.size()
                                         : 0;
    // Writing stops at the end of the file, so its size never changes. A payload under two bytes
    // writes nothing and leaves the model intact.
    for (std::size_t i = 2; i < payload.size() && at < file.size(); ++i, ++at)
      file[at] = static_cast<unsigned char>(payload[i]);
  }
  c::InflectionModel m;
  if (c::inflection_from_bytes(&m, file.data(), file.size()) != 0) return 0;
  m.mode = 1;
  // An answer of 0 promises at least one result; the checks below hold the count and each text to
  // their limits.
  if (c::REInfBas(word, &m) == 0 && m.results.empty()) std::abort();
  if (m.results.size() > c::kInflectionResults) std::abort();
  for (const auto& r : m.results)
    if (r.text.size() > c::kInflectionTextLength) std::abort();
  c::REInTerm(&m);
  return 0;
}
