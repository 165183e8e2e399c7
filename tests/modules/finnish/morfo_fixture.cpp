/*
 * Builds Finnish data files from readable text, opens the engine on them and runs words through
 * it. The constructor writes the files to the fixture's own directory, fills one request and opens
 * with op 1; `analyse()` reuses that request with op 3, and the destructor closes it with op 2. As
 * request and context live on between words, `analyse()` sets the input fields anew each time and
 * copies the results into an Answer before the next call can overwrite them.
 */
#include "tests/modules/finnish/morfo_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/support/charset.h"
#include "engine/support/text.h"
#include "tools/lingu-build/morph_finnish_hyphenation.h"
#include "tools/lingu-build/morph_finnish_model.h"
#include "tools/lingu-build/morph_finnish_source.h"
#include "tools/lingu-build/output_file.h"

namespace lingu::test {

// The last change in numbers: katossa without ssa leaves KATO; dropping one letter gives KAT, and
// adding TO gives the listed KATTO. Its condition leaves out 20, the nominative, so kato alone
// finds nothing.
const char* const kSmallFinnishSource = R"(
feature nom 20
feature gen 21
feature ine 17
feature ela 18
set word 1
record noun - 00 01 00
record abbr - 80 31 00
stems noun talo tie koira katto kissa
stems abbr esim
ending - if=word features=nom
ending n if=word features=gen
ending ssa if=word features=ine
ending sta if=word features=ela
change A
change E
change I
change O
change U
change Y
change Ä
change Ö
change M
change TO drop=1 replace=TO if=0-19,21-111  # weak grade: not in the nominative
)";

std::string write_morph_file(const std::string& source, const std::string& path) {
  build::FinnishMorphData data;
  std::string error;
  std::vector<unsigned char> bytes;
  // The steps run in this order and stop at the first failure, so the message is that step's own.
  if (!build::parse_finnish_source(source, "source", data, error) || !build::write_finnish_morph(data, bytes, error) ||
      !build::write_file_atomically(path, bytes, error))
    return error.empty() ? "failed" : error;
  return "";
}

std::string latin1(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    // A lead byte 0xC3 covers U+00C0 to U+00FF: ä is C3 A4, and A4 + 40 gives E4. Other bytes pass
    // unchanged, as does a C3 at the very end.
    if (c == 0xc3 && i + 1 < utf8.size()) out += static_cast<char>(static_cast<unsigned char>(utf8[++i]) + 0x40);
    else out += static_cast<char>(c);
  }
  return out;
}

FinnishModule::FinnishModule(const std::string& source, const std::string& patterns, int32_t budget)
    : request_(std::make_unique<MorfoRequest>()), contextBytes_(kMorfoContextBytes, 0) {
  std::memset(request_.get(), 0, sizeof(MorfoRequest));
  const std::string error = write_morph_file(source, dir_.file("35-morph.dat"));
  EXPECT_EQ(error, "");
  MorfoRequest& q = *request_;
  q.op = 1;
  q.budget = budget;
  q.context = reinterpret_cast<MorfoContext*>(contextBytes_.data());
  q.attrTable = SLLngToA(14);
  std::strcpy(q.morphDir, dir_.path().c_str());
  std::strcpy(q.morphName, "35-morph.dat");
  {
    std::vector<unsigned char> bytes;
    std::string e;
    // A failure here does not fail the fixture: `hyphenate` stays 0 from the memset and the module
    // is opened without a hyphenation file.
    if (build::write_finnish_hyphenation(patterns, "patterns", bytes, e)) {
      build::write_file_atomically(dir_.file("35-hyph.dat"), bytes, e);
      std::strcpy(q.hyphDir, dir_.path().c_str());
      std::strcpy(q.hyphName, "35-hyph.dat");
      q.hyphenate = 1;
    }
  }
  opened_ = Morfo(&q) != 0 && q.result == 0;
}

// The members are destroyed after this body, so the request, its context and the directory still
// exist during the close.
FinnishModule::~FinnishModule() {
  request_->op = 2;
  Morfo(request_.get());
}

Answer FinnishModule::analyse(const std::string& text, bool retry) {
  MorfoRequest& q = *request_;
  q.op = 3;
  std::memset(q.word, 0, sizeof q.word);
  // The copy stops one byte short of the field, which keeps a NUL at the end, while `wordLen` gets
  // the full length, so an overlong text still shows as such.
  std::memcpy(q.word, text.data(), std::min(text.size(), sizeof q.word - 1));
  q.wordLen = static_cast<uint16_t>(text.size());
  q.result = 11;
  q.caseCode = static_cast<uint8_t>(SLcap(q.word, 0, static_cast<int16_t>(text.size() - 1), q.capMap, q.attrTable));
  q.retryAllowed = retry ? 1 : 0;
  Answer a{};
  a.returned = Morfo(&q);
  a.result = q.result;
  a.flags = q.morfoFlags;
  size_t at = 0;
  // The alternatives lie one after another, each closed by a NUL: after talossa the next starts 8
  // bytes on.
  for (int k = 0; k < q.altCount && at < sizeof q.alts; ++k) {
    const std::string alt(reinterpret_cast<const char*>(q.alts + at));
    a.alternatives.push_back(alt);
    at += alt.size() + 1;
  }
  // Widened before the shift, since shifting a 32-bit value by 32 is undefined. The first mask
  // word becomes the upper half.
  a.mask = (uint64_t{q.hyphMask[0]} << 32) | q.hyphMask[1];
  return a;
}

}  // namespace lingu::test
