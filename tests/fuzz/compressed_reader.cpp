// The opener and the block decoder of compressed dictionaries over arbitrary
// bytes: an open either fails cleanly or gives a dictionary whose lookups,
// listing, searches, corrections and replacement texts answer without
// reading outside what the file holds. Inputs that begin with 0xB1 keep a
// well-formed dictionary and replace only its coded blocks, so the block
// decoder meets damaged code on every such run.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/support/byte_order.h"
#include "engine/userdict/applications.h"
#include "engine/userdict/compiler.h"
#include "engine/userdict/compressed_format.h"
#include "engine/userdict/dictionaries.h"
#include "engine/userdict/records.h"
#include "engine/userdict/replacements.h"
#include "tests/fuzz/userdict_session.h"

namespace {

// Turns each input into one dictionary file, opens it read-only and, if the open succeeds, runs a
// series of queries on it before closing it. The session is built on first use: it compiles a
// small text dictionary into sample, which later runs share and must leave unchanged. The did
// returned by the open carries through exercise to the close. A refused open is an accepted
// outcome, while a failing start or end of the listing, or a failing close, aborts.
struct Session : lingu::fuzz::UserdictSession {
  std::string sample;  // a well-formed compressed dictionary

  Session() {
    // Entries whose second field is 1, such as teh, carry a replacement text in a fourth field;
    // the others stop after the third.
    sample = compile(
        "#HEADER START#2#16#0#0#=#0#0#0#3#1#HEADER END#\r\n"
        "#able#0#01\r\n#Abel#0#02\r\n#ba=na=na#0#03\r\n#bandana#1#04#banana\r\n"
        "#cab#0#05\r\n#NaCl#0#06\r\n#spell#0#07\r\n#spelt#1#08#spelled\r\n"
        "#teh#1#09#the\r\n#the#0#0A\r\n#zebra#0#0B\r\n",
        24);
  }
  std::string read(const std::string& name) const {
    std::ifstream in(dir + name, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(dir + name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  std::string compile(const std::string& text, uint16_t blockSize) const {
    write("in.dic", text);
    // With the earlier output gone, the read at the end can only return what this call produced.
    std::filesystem::remove(dir + "seed.sd");
    PdCompRequest r{};
    std::strcpy(r.firstInput.name, "in.dic");
    std::strcpy(r.firstInput.dir, dir.c_str());
    r.firstInput.type = 4;
    std::strcpy(r.outName, "seed.sd");
    std::strcpy(r.outDir, dir.c_str());
    r.outType = 5;
    r.language = 16;
    r.hyphenChar = '=';
    r.blockSize = blockSize;
    r.application = application;
    if (PDcomp(&r) != 0) std::abort();
    return read("seed.sd");
  }
};

Session& session() {
  static Session s;
  return s;
}

void exercise(const Session& s, uint16_t did) {
  std::vector<PdWordEntry> records(20);
  // batch holds the addresses of the elements of records, so records must not grow from here on.
  std::vector<PdWordEntry*> batch;
  for (auto& r : records) batch.push_back(&r);
  // request.word points at this buffer, so copying new text into it is enough to change the next
  // query.
  unsigned char word[65] = "spell";
  std::vector<unsigned char> passes(13 * 2, 1);
  passes[2] = 2;  // methods 1 and 2
  PdWordRequest request{};
  request.did = did;
  request.application = s.application;
  request.word = word;
  request.languageMask = 0xFFFF;
  request.capacity = 20;
  request.batch = batch.data();
  request.passes = passes.data();
  request.passSize = static_cast<uint16_t>(passes.size());
  request.anagramMin = 2;
  for (const char* w : {"spell", "teh", "banana", "a", "zzzz"}) {
    std::strcpy(reinterpret_cast<char*>(word), w);
    PDword(&request, kPdKindLookup, kPdOpBegin);
    request.selection = 1;
    PDword(&request, kPdKindLookup, kPdOpBegin);
    request.selection = 0;
  }
  std::strcpy(reinterpret_cast<char*>(word), "sp*");
  PDword(&request, kPdKindWildcard, kPdOpBegin);
  std::strcpy(reinterpret_cast<char*>(word), "abc");
  PDword(&request, kPdKindAnagrams, kPdOpBegin);
  std::strcpy(reinterpret_cast<char*>(word), "spel");
  PDword(&request, kPdKindCorrections, kPdOpBegin);
  if (PDword(&request, kPdKindSortedListing, kPdOpBegin) != 0) std::abort();
  unsigned char text[kPdReplacementLength + 1];
  // A batch of 20 means more may follow and a shorter one ends the listing. The guard gives up
  // after 500 batches, 10000 records, should damaged blocks keep the batches full.
  for (int guard = 0; guard < 500; ++guard) {
    PDword(&request, kPdKindSortedListing, kPdOpNext);
    for (int k = 0; k < request.count; ++k) {
      const PdWordEntry* e = batch[static_cast<size_t>(k)];
      PdAltRequest alt{};
      alt.did = did;
      alt.application = s.application;
      alt.altOffset = e->altOffset;
      // The length comes from the listed record, which damaged blocks may have spoiled, so it is
      // cut to what text can hold.
      alt.altLength = e->altLength > kPdReplacementLength ? kPdReplacementLength : e->altLength;
      alt.buffer = text;
      PDalt(&alt);
    }
    if (request.count < 20) break;
  }
  if (PDword(&request, kPdKindSortedListing, kPdOpEnd) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Session& s = session();
  std::string bytes(reinterpret_cast<const char*>(data), size);
  int8_t type = kPdTypeCompressed;
  if (!bytes.empty() && static_cast<unsigned char>(bytes[0]) == 0xB1) {
    // The sample with its blocks replaced by the input.
    std::string file = s.sample;
    const uint32_t a = lingu::read_be32(reinterpret_cast<const unsigned char*>(file.data()) + 700);
    const uint32_t b = lingu::read_be32(reinterpret_cast<const unsigned char*>(file.data()) + 708);
    // An input of 0xB1 and three more bytes changes file[a] to file[a + 2] and leaves the rest of
    // the sample as it was. Bytes beyond b - a are ignored, so the file keeps its size.
    for (uint32_t k = 0; k < b - a && k + 1 < bytes.size(); ++k) file[a + k] = bytes[k + 1];
    // This is also the first byte written into the blocks, so an odd value there both changes the
    // block and selects the old type.
    if (size > 1 && (data[1] & 1)) type = kPdTypeOldCompressed;
    bytes = file;
  }
  s.write("f.sd", bytes);
  PdDbRequest request{};
  std::strcpy(request.name, "f.sd");
  std::strcpy(request.dir, s.dir.c_str());
  std::strcpy(request.tempDir, s.dir.c_str());
  request.type = type;
  request.application = s.application;
  request.language = 16;
  request.hyphenChar = '=';
  if (PDdb(&request, kPdDbOpenReadOnly) != 0) return 0;
  exercise(s, request.did);
  PdDbRequest close = request;
  close.status = {};
  if (PDdb(&close, kPdDbClose) != 0) std::abort();
  return 0;
}

extern "C" void LinguFuzzSeeds(std::vector<std::string>* seeds) {
  Session& s = session();
  seeds->push_back(s.sample);
  // The marker followed by the sample's own blocks: a run on it writes the same bytes back, so
  // mutations start from intact code.
  std::string blocks = "\xB1";
  const uint32_t a = lingu::read_be32(reinterpret_cast<const unsigned char*>(s.sample.data()) + 700);
  const uint32_t b = lingu::read_be32(reinterpret_cast<const unsigned char*>(s.sample.data()) + 708);
  blocks += s.sample.substr(a, b - a);
  seeds->push_back(blocks);
  blocks[0] = '\xB1';
  seeds->push_back(blocks + "\x01");
}
