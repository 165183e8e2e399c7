// The sound codes of the driver's sound-alike step: spellings that sound
// the same share a code, others do not, the code of a word's first letters
// leaves a letter open to the one after it, and no input overruns.
#include <gtest/gtest.h>

#include <string>

#include "engine/spell/sound_alike.h"
#include "tests/engine/spell/correction_fixture.h"

namespace lingu::test {
namespace {

using lingu::LINGU_INSTANCE_NS::kSoundCodeMax;
using lingu::LINGU_INSTANCE_NS::sound_code;

std::string code_of(const char* word, bool whole = true) {
  unsigned char out[kSoundCodeMax];
  const int n = sound_code(u(word), len(word), whole, SLLngToA(16), out);
  return n < 0 ? std::string("<none>") : std::string(reinterpret_cast<const char*>(out), static_cast<std::size_t>(n));
}

struct SoundPair {
  const char* a;
  const char* b;
  bool same;
};

class SoundCodes : public testing::TestWithParam<SoundPair> {};

TEST_P(SoundCodes, SameSoundSameCode) {
  const SoundPair& c = GetParam();
  if (c.same)
    EXPECT_EQ(code_of(c.a), code_of(c.b)) << c.a << " / " << c.b;
  else
    EXPECT_NE(code_of(c.a), code_of(c.b)) << c.a << " / " << c.b;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SoundCodes,
    testing::Values(SoundPair{"fizics", "physics", true}, SoundPair{"sikology", "psychology", true},
                    SoundPair{"filosofy", "philosophy", true}, SoundPair{"fotograf", "photograph", true},
                    SoundPair{"fone", "phone", true}, SoundPair{"rythm", "rhythm", true},
                    SoundPair{"ocasion", "occasion", true}, SoundPair{"nife", "knife", true},
                    SoundPair{"rong", "wrong", true}, SoundPair{"sertain", "certain", true},
                    SoundPair{"Fizics", "physics", true},       // without case
                    SoundPair{"fizzes", "physics", false},      // another sound
                    SoundPair{"folios", "philosophy", false},
                    SoundPair{"cat", "sat", false},             // a hard c is k
                    SoundPair{"thin", "tin", false}, SoundPair{"ship", "sip", false},
                    SoundPair{"ghost", "host", false}));        // a first g is heard

TEST(SoundCode, FirstLettersLeaveAnOpenLastLetterOut) {
  EXPECT_EQ(code_of("phys", false), "fi");   // s or sh
  EXPECT_EQ(code_of("phil", false), "fil");
  EXPECT_EQ(code_of("psyc", false), "si");   // c, ch or ce
  EXPECT_EQ(code_of("ps", false), "");
  EXPECT_EQ(code_of("phys", true), "fis");
  // The word's final silent e only.
  EXPECT_EQ(code_of("fone", true), "fon");
  EXPECT_EQ(code_of("fone", false), "fone");
}

TEST(SoundCode, LimitsAndEveryByteValue) {
  unsigned char out[kSoundCodeMax];
  const std::string longest(64, 'x');  // x sounds ks: the most symbols a word gives
  EXPECT_EQ(sound_code(u(longest.c_str()), 64, true, SLLngToA(16), out), 1 + 2 * 63);  // s, then ks
  const std::string tooLong(65, 'a');
  EXPECT_EQ(sound_code(u(tooLong.c_str()), 65, true, SLLngToA(16), out), -1);
  EXPECT_EQ(sound_code(u(""), 0, true, SLLngToA(16), out), 0);
  EXPECT_EQ(sound_code(nullptr, 3, true, SLLngToA(16), out), -1);
  unsigned char bytes[64];
  for (int start = 0; start < 256; start += 64) {
    for (int k = 0; k < 64; ++k) bytes[k] = static_cast<unsigned char>(start + k);
    const int n = sound_code(bytes, 64, true, nullptr, out);
    EXPECT_GE(n, 0);
    EXPECT_LE(n, kSoundCodeMax);
  }
}

}  // namespace
}  // namespace lingu::test
