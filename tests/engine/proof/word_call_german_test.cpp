// The word call end to end on the German data (the traditional spelling)
// that tools/build-data --lang de-DE makes: every word of the list
// verifies, compounds the list does not hold verify when their parts and
// their join do, and wrongly joined ones get the right join proposed.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "tests/engine/proof/word_call_data_fixture.h"

namespace {

using namespace word_call_data;

std::string german_list() { return cached_list("de-DE"); }

class German : public WordCallData {
 protected:
  void open(const char* file, int16_t options, const char* hyphenation = nullptr) {
    open_language(file, options, 6, hyphenation);
  }
};


TEST_F(German, EveryWordOfTheListVerifies) {
  LINGU_OPEN_OR_SKIP("49-ospell.dat", 128);
  if (!std::ifstream(german_list()).good()) GTEST_SKIP() << "no list at " << german_list();
  EXPECT_EQ(failures(german_list().c_str()), std::vector<std::string>{});
}

// The Swiss list (the German one with ß written ss) in the second dialect.
TEST_F(German, EveryWordOfTheSwissListVerifies) {
  LINGU_OPEN_OR_SKIP("49-ospell.dat", 64);
  std::string swiss = german_list();
  swiss.replace(swiss.size() - std::string("words.txt").size(), std::string::npos, "words2.txt");
  if (!std::ifstream(swiss).good()) GTEST_SKIP() << "no list at " << swiss;
  EXPECT_EQ(failures(swiss.c_str()), std::vector<std::string>{});
}

struct GermanCase {
  const char* token;
  int32_t answer;        // 0 correct, 210 an error list
  const char* proposal;  // null: not checked
};

TEST_F(German, Compounds) {
  LINGU_OPEN_OR_SKIP("49-ospell.dat", 128);
  const GermanCase cases[] = {
      {"Donaudampfschiff", 0, nullptr},
      {"Stoffetzen", 0, nullptr},
      {"Baumhaus", 0, nullptr},
      {"Bahnhofsvorsteher", 0, nullptr},
      {"Glaswasser", 0, nullptr},
      {"donaudampfschiff", 210, "Donaudampfschiff"},
      {"Arbeitmarkt", 210, "Arbeitsmarkt"},
      {"Donaudampfschif", 210, nullptr},
      // Words that never begin a compound join nothing.
      {"Fetzenstoff", 210, nullptr},
      {"Undhaus", 210, nullptr},
      {"Obwohlzeit", 210, nullptr},
      // Listed words joined by a hyphen, each in its own capitals, verify
      // part by part; a hyphen the compound does not need is proposed away.
      {"Baden-W\xFCrttemberg", 0, nullptr},
      {"Schleswig-Holstein", 0, nullptr},
      {"Rheinland-Pfalz", 0, nullptr},
      {"Schleswig/Holstein", 0, nullptr},
      {"UNO-Geb\xE4ude", 0, nullptr},
      {"Arbeits-zeit", 210, "Arbeitszeit"},
      {"Baden-w\xFCrttemberg", 210, nullptr},
  };
  // The compounds verified here are not words of the list.
  std::vector<std::string> list;
  if (std::ifstream(german_list()).good()) list = list_words(german_list().c_str());
  for (const GermanCase& c : cases) {
    EXPECT_EQ(std::find(list.begin(), list.end(), c.token), list.end()) << c.token;
    EXPECT_EQ(verify(c.token), c.answer) << c.token;
    if (c.proposal == nullptr) continue;
    // The first error's alternatives, then the proposals.
    std::vector<std::string> p;
    if (io_.errorList != nullptr && io_.errorList->alternatives != nullptr) {
      const PrStringList* list = io_.errorList->alternatives;
      for (uint16_t k = 0; k < list->slotCount; ++k) {
        const unsigned char* t = lingu::instance_proof::string_list_text(list, k);
        if (t != nullptr) p.emplace_back(reinterpret_cast<const char*>(t));
      }
    }
    for (const std::string& more : proposals(c.token)) p.push_back(more);
    EXPECT_NE(std::find(p.begin(), p.end(), c.proposal), p.end()) << c.token;
  }
}

// One file holds both dialects: de-DE (option 128) writes ß, de-CH (64)
// writes ss; words without either belong to both.
struct DialectCase {
  const char* token;
  int32_t german, swiss;  // 0 correct, 210 an error list
};
const DialectCase kDialectCases[] = {
    {"Stra\xDF" "e", 0, 210}, {"Strasse", 210, 0}, {"Fu\xDF" "ball", 0, 210},
    {"Fussballspiel", 210, 0}, {"Haus", 0, 0},       {"Donaudampfschiff", 0, 0},
    {"STRASSE", 0, 0},
};

TEST_F(German, GermanWordsAreTheFirstDialect) {
  LINGU_OPEN_OR_SKIP("49-ospell.dat", 128);
  for (const DialectCase& c : kDialectCases) EXPECT_EQ(verify(c.token), c.german) << c.token;
}

TEST_F(German, SwissWordsAreTheSecondDialect) {
  LINGU_OPEN_OR_SKIP("49-ospell.dat", 64);
  for (const DialectCase& c : kDialectCases) EXPECT_EQ(verify(c.token), c.swiss) << c.token;
}

TEST_F(German, OddTokensGetAnAnswer) {
  LINGU_OPEN_OR_SKIP("49-ospell.dat", 128);
  std::string parts;
  while (parts.size() + 4 <= 64) parts += "Haus";
  for (const std::string& token :
       {parts, std::string("Donau-"), std::string("-Donau"), std::string("3fach"),
        std::string("a-/-/b"), std::string("Haus-Haus-Haus-Haus-Haus-Haus-Haus-Haus"),
        std::string(64, 'a'), std::string("STRA\xDF") + "ENBAHNHALTESTELLENSCHILDERWALDSTRA\xDF" + "E",
        std::string(32, '\xDF'), std::string("Stofffetzen")}) {
    const int32_t rc = verify(token);
    EXPECT_TRUE(rc == 0 || rc == 210) << token << " " << rc;
    proposals(token);
  }
}

// The word with a '-' at each break of the mask.
std::string with_breaks(const std::string& word, const HyphenMask& mask) {
  std::string out;
  for (size_t k = 0; k < word.size(); ++k) {
    out += word[k];
    const bool set = k < 64 && (mask.bits[k / 32] & (0x80000000u >> (k % 32))) != 0;
    if (set && k + 1 < word.size()) out += '-';
  }
  return out;
}

// Listed words whose "ck" is broken as "k-k", also before the word's last
// letter, and listed compounds that write two of three equal consonants
// taking the third at the break.
TEST_F(German, CkBreaksAsKK) {
  LINGU_OPEN_OR_SKIP("49-ospell.dat", 128, "49-ohyph.dat");
  struct Case {
    const char* word;
    const char* changed;  // the spelling at the break with its breaks, or null
  };
  const Case cases[] = {{"Zucker", "Zuk-ker"},         {"B\xE4" "cker", "B\xE4k-ker"},
                        {"Glocke", "Glok-ke"},         {"Ecke", "Ek-ke"},
                        {"Br\xFC" "cke", "Br\xFCk-ke"},  {"Schiffahrt", "Schiff-fahrt"},
                        {"Bettuch", "Bett-tuch"},      {"Stock", nullptr},
                        {"Ballast", nullptr},          {"Griffels", nullptr},
                        // A compound whose first part ends in "ck" is broken
                        // at its seam, its spelling kept (Back-ofen).
                        {"Backofen", nullptr},         {"Back\xF6" "fen", nullptr},
                        {"Druckabfall", nullptr},      {"Blockanfang", nullptr}};
  for (const Case& c : cases) {
    text_ = c.word;
    io_.word = reinterpret_cast<unsigned char*>(text_.data());
    const int32_t rc = PRword(&io_, 103, 0);
    EXPECT_TRUE(rc == 0 || rc == 4) << c.word << " " << rc;
    const std::string changed(reinterpret_cast<const char*>(io_.changedSpelling),
                              strnlen(reinterpret_cast<const char*>(io_.changedSpelling),
                                      sizeof io_.changedSpelling));
    if (c.changed != nullptr)
      EXPECT_EQ(with_breaks(changed, io_.changedMask), c.changed) << c.word;
    else
      EXPECT_TRUE(changed.empty() || changed == c.word) << c.word << ": " << changed;
  }
}

// Verified while hyphenated, compounds the list does not hold break at their
// seams and at their parts' breaks; two letters written for three take the
// third at the break.
TEST_F(German, CompoundsBreakAtTheirSeams) {
  LINGU_OPEN_OR_SKIP("49-ospell.dat", 128, "49-ohyph.dat");
  struct Case {
    const char* word;
    const char* broken;   // the word's breaks
    const char* changed;  // the spelling at the seam with its breaks, or null
  };
  const Case cases[] = {
      {"Donaudampfschiff", "Do-nau-dampf-schiff", nullptr},
      {"Baumhaus", "Baum-haus", nullptr},
      {"Bahnhofsvorsteher", "Bahn-hofs-vor-ste-her", nullptr},
      {"Stoffetzen", nullptr, "Stoff-fet-zen"},
      // A part's "ck" is broken as "k-k" in the whole compound.
      {"B\xE4" "ckerauto", nullptr, "B\xE4k-ker-au-to"},
      {"Dampfb\xE4" "cker", nullptr, "Dampf-b\xE4k-ker"},
  };
  std::vector<std::string> list;
  if (std::ifstream(german_list()).good()) list = list_words(german_list().c_str());
  for (const Case& c : cases) {
    EXPECT_EQ(std::find(list.begin(), list.end(), c.word), list.end()) << c.word;
    text_ = c.word;
    io_.word = reinterpret_cast<unsigned char*>(text_.data());
    const int32_t rc = PRword(&io_, 103, 0);
    EXPECT_TRUE(rc == 0 || rc == 4) << c.word << " " << rc;
    const std::string changed(reinterpret_cast<const char*>(io_.changedSpelling),
                              strnlen(reinterpret_cast<const char*>(io_.changedSpelling),
                                      sizeof io_.changedSpelling));
    if (c.broken != nullptr) {
      EXPECT_EQ(with_breaks(c.word, io_.hyphenMask), c.broken);
    }
    if (c.changed != nullptr) {
      EXPECT_EQ(with_breaks(changed, io_.changedMask), c.changed) << c.word;
    } else {
      EXPECT_TRUE(changed.empty() || changed == c.word) << c.word << ": " << changed;
    }
  }
}

}  // namespace

// The lexicon holds the spellings words take at a break ("Zukker" for
// Zucker broken as Zuk-ker), each with its break. Written with a soft hyphen
// ('=' here) at that break such a spelling is right and gives the word's
// ordinary spelling back; written without one, or broken elsewhere, it is
// wrong, with the ordinary spelling proposed first.
TEST_F(German, SpellingsAtABreak) {
  ignore_ = '=';
  LINGU_OPEN_OR_SKIP("49-ospell.dat", 128);
  struct Case {
    const char* token;
    int32_t answer;        // 0 right, 210 an error list
    const char* ordinary;  // the changed spelling it gives, or its first alternative
  };
  const Case cases[] = {
      {"Zuk=ker", 0, "Zucker"},
      {"B\xE4k=kerei", 0, "B\xE4" "ckerei"},
      {"Glok=ke", 0, "Glocke"},
      {"Schiff=fahrt", 0, "Schiffahrt"},
      {"Zuk=kerdose", 0, "Zuckerdose"},
      {"Zukker", 210, "Zucker"},
      {"Zu=kker", 210, "Zucker"},
      {"Schifffahrt", 210, "Schiffahrt"},
      // In the traditional spelling "ck" is no break of its own.
      {"Zu=cker", 210, "Zucker"},
      // A "ck" at a seam keeps its spelling (Stock-ente), and so does one
      // before a consonant (Ruck-sack).
      {"Stok=kente", 210, nullptr},
      {"Ruk=ksack", 210, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(verify(c.token), c.answer) << c.token;
    const std::string changed(reinterpret_cast<const char*>(io_.changedSpelling),
                              strnlen(reinterpret_cast<const char*>(io_.changedSpelling),
                                      sizeof io_.changedSpelling));
    std::vector<std::string> alternatives;
    if (io_.errorList != nullptr) alternatives = list_texts(io_.errorList->alternatives);
    if (c.ordinary == nullptr) {
      EXPECT_TRUE(changed.empty()) << c.token << ": " << changed;
    } else if (c.answer == 0) {
      EXPECT_EQ(changed, c.ordinary) << c.token;
    } else {
      ASSERT_FALSE(alternatives.empty()) << c.token;
      EXPECT_EQ(alternatives[0], c.ordinary) << c.token;
    }
  }
}

// Without a soft hyphen character the spelling at a break is still wrong and
// its one alternative is the ordinary spelling, whole.
TEST_F(German, SpellingAtABreakWithoutSoftHyphen) {
  LINGU_OPEN_OR_SKIP("49-ospell.dat", 128);
  for (const char* token : {"Zukker", "Schifffahrt"}) {
    EXPECT_EQ(verify(token), 210) << token;
    ASSERT_NE(io_.errorList, nullptr) << token;
    const std::vector<std::string> alternatives = list_texts(io_.errorList->alternatives);
    ASSERT_EQ(alternatives.size(), 1u) << token;
    EXPECT_EQ(alternatives[0], std::string(token) == "Zukker" ? "Zucker" : "Schiffahrt") << token;
  }
}
