// The correction machinery over damaged correction data: a word-beginning
// table, a fragment table, a pass table and a fixed-correction list taken
// from the input run through every key-listing method, the accent variants,
// both comparisons and the driver. Nothing may be read outside the tables,
// the key list must stay within its 500 keys, and every call must return.
//
// Input: byte 0 the word's length (mod 16), the word (folded onto a small
// alphabet so that tables and word meet), then four parts, each a big-endian
// u16 length and its bytes: beginnings, fragment records, passes, fixed
// corrections. The rest picks budgets.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/spell/accent_variants.h"
#include "engine/spell/brute_compare.h"
#include "engine/support/charset.h"
#include "engine/spell/correction_driver.h"
#include "engine/spell/correction_methods.h"
#include "engine/spell/key_compare.h"
#include "engine/spell/ranking.h"
#include "tests/engine/spell/lexicon_fixture.h"

namespace {

using lingu::test::SpellRecords;

void check(bool condition) {
  if (!condition) std::abort();
}

struct Input {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t byte() { return at < size ? data[at++] : 0; }
  std::vector<unsigned char> part() {
    size_t n = (size_t{byte()} << 8) | byte();
    if (n > size - at) n = size - at;
    std::vector<unsigned char> out(data + at, data + at + n);
    at += n;
    return out;
  }
};

unsigned char letter(uint8_t b) { return static_cast<unsigned char>(b < 0xC0 ? "abcde.\xE9x"[b & 7] : b); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  std::string word;
  for (int n = in.byte() % 16; n > 0; --n) word.push_back(static_cast<char>(letter(in.byte())));
  std::vector<unsigned char> quads = in.part();
  std::vector<unsigned char> fragments = in.part();
  std::vector<unsigned char> passes = in.part();
  std::vector<unsigned char> fixed = in.part();

  SpellRecords r;
  SfContext& ctx = r.context;
  SfState& st = r.state;
  int16_t scores[20] = {};
  st.scores = scores;
  ctx.attributeTable = SLLngToA(16);
  ctx.language = in.byte() % 2 == 0 ? 16 : 1;
  ctx.indexKeyLength = 4;
  if (quads.size() >= 6) {
    ctx.quadTable = quads.data();
    ctx.quadTableSize = static_cast<uint16_t>(quads.size());
    st.quadBase = static_cast<uint16_t>(((quads[0] << 8) | quads[1]) - 1);
    st.quadCount = static_cast<uint16_t>((quads[2] << 8) | quads[3]);
    st.quadPairBase = static_cast<uint16_t>(((quads[4] << 8) | quads[5]) - 1);
    st.quadOffsetBase = static_cast<uint16_t>(st.quadBase + 2 * st.quadCount);
  }
  // Fragment records with the pointers and letter counts the loader makes.
  const size_t records = fragments.size() / 8;
  std::vector<const unsigned char*> fragmentText(records), replacementText(records);
  std::vector<uint8_t> fragmentLengths(records), replacementLengths(records);
  for (size_t k = 0; k < records; ++k) {
    fragmentText[k] = fragments.data() + 8 * k;
    replacementText[k] = fragments.data() + 8 * k + 4;
    uint8_t f = 0, p = 0;
    while (f < 4 && fragmentText[k][f] != ' ' && fragmentText[k][f] != 0) ++f;
    while (p < 4 && replacementText[k][p] != ' ' && replacementText[k][p] != 0) ++p;
    fragmentLengths[k] = f;
    replacementLengths[k] = p;
  }
  if (records > 0) {
    ctx.fragmentBlockSize = static_cast<uint16_t>(fragments.size());
    ctx.fragmentTable = fragments.data();
    ctx.fragmentText = fragmentText.data();
    ctx.replacementText = replacementText.data();
    ctx.fragmentLengths = fragmentLengths.data();
    ctx.replacementLengths = replacementLengths.data();
    st.fragmentCount = static_cast<int16_t>(records);
  }
  std::memset(ctx.fragmentPlaces, in.byte() & 7, sizeof ctx.fragmentPlaces);
  ctx.passTable = passes.empty() ? nullptr : passes.data();
  ctx.passTableSize = static_cast<uint16_t>(passes.size());
  ctx.passCount = static_cast<uint8_t>(passes.size() / 13);
  ctx.fixedCorrections = fixed.empty() ? nullptr : fixed.data();
  ctx.fixedCorrectionsSize = static_cast<uint16_t>(fixed.size());

  const auto* w = reinterpret_cast<const unsigned char*>(word.c_str());
  const int16_t length = static_cast<int16_t>(word.size());
  std::memset(st.fragmentMatches, 0xFF, 2);

  // The driver first: it builds the fragment matches in its pass 2.
  st.listMax = 20;
  st.passNumber = -1;
  st.lastPass = -1;
  st.requestCode = 100;
  for (int call = 0; call < 200 && SFcorrec(w, in.byte() & 3, &ctx, &st) != 0; ++call) st.requestCode = 101;
  check(st.listWords <= st.listMax);
  check(st.neStripped == 0);

  // Every key-listing method over the same state.
  st.wordLength = length;
  int32_t (*methods[])(const unsigned char*, SfContext*, SfState*) = {SFcor1qd, SFcor2qd, SFcor3qd,
                                                                     SFcor6qd, SFcor8qd};
  for (auto method : methods) {
    for (int level = 0; level <= 4; ++level) {
      st.endingLevel = static_cast<int16_t>(level);
      for (int k = 0; k < 4; ++k) st.keyBudgets[k] = static_cast<int16_t>(in.byte() % 4 - (k == 1));
      for (int k = 0; k < 5; ++k) st.bruteLimits[k] = static_cast<int16_t>(in.byte() % 4);
      st.methodKeyCount = 0;
      check(method(w, &ctx, &st) == 10);
      check(st.methodKeyCount >= 0 && st.methodKeyCount <= 500);
    }
  }
  st.requestCode = 3;
  SFaccent(w, length, &ctx, &st);
  check(st.requestCode == 3);
  check(st.methodKeyCount >= 0 && st.methodKeyCount <= 500);

  // The comparisons between the word and a second word of the input.
  std::string other;
  for (int n = in.byte() % 16; n > 0; --n) other.push_back(static_cast<char>(letter(in.byte())));
  const auto* o = reinterpret_cast<const unsigned char*>(other.c_str());
  st.candidateLength = static_cast<int16_t>(other.size());
  st.method = static_cast<int16_t>(in.byte() % 9);
  int16_t e = in.byte(), v = static_cast<int16_t>(in.byte() - 128), c = in.byte(), f = in.byte(), d = in.byte();
  int32_t brute = SFcorbru(&ctx, &st, o, st.candidateLength, w, length, e, v, c, f, d);
  check(brute == 0 || brute == 1);
  int32_t shortWord = SFcorbr8(&ctx, &st, o, st.candidateLength, w, length);
  check(shortWord == 0 || shortWord == 1);
  unsigned char key[5] = {' ', ' ', ' ', ' ', 0};
  for (size_t k = 0; k < 4 && k < other.size(); ++k) key[k] = o[k];
  int16_t kl = static_cast<int16_t>(other.size() < 4 ? other.size() : 4);
  int32_t answer = SFcorqbr(&ctx, &st, key, kl, w, length, e, v, c, f);
  check(answer == 10 || answer == 11);
  SFcorsrt(w, 0, static_cast<int16_t>(st.listWords - 1), &ctx, &st);
  return 0;
}

extern "C" void LinguFuzzSeeds(std::vector<std::string>* seeds) {
  // A well-formed table of a few beginnings, one fragment, two passes and a
  // fixed correction, for the mutations to start from.
  std::vector<unsigned char> q = lingu::test::make_quad_table({"abc", "abd", "bad", "cab", "dab", "a.b"});
  std::string s;
  s.push_back(4);
  s.append("\x00\x01\x03\x02", 4);
  auto part = [&](const std::string& bytes) {
    s.push_back(static_cast<char>(bytes.size() >> 8));
    s.push_back(static_cast<char>(bytes.size() & 0xFF));
    s += bytes;
  };
  part(std::string(q.begin(), q.end()));
  part(std::string("        ab  b   ", 16));
  std::string passes(26, '\0');
  passes[2] = 1;  // row 1 (method): pass 0 typing, pass 1 kept
  passes[3] = 2;
  for (int row = 2; row <= 10; ++row) passes[row * 2] = passes[row * 2 + 1] = 1;
  passes[22] = passes[23] = 1;
  part(passes);
  part(std::string("abcd\0abc\0", 9));
  s += std::string(64, '\x01');
  seeds->push_back(s);
}
