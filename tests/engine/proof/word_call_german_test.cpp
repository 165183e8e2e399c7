// The word call end to end on the German data (the traditional spelling)
// that tools/build-data --lang de-DE makes: every word of the list
// verifies, compounds the list does not hold verify when their parts and
// their join do, and wrongly joined ones get the right join proposed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/proof/app_table.h"
#include "engine/proof/database.h"
#include "engine/proof/error_record.h"
#include "engine/proof/string_list.h"
#include "engine/proof/word_call.h"
#include "engine/support/files.h"

namespace {

// UTF-8 to Windows-1252 for the list's words (all of their letters have a
// byte there), with the typographic apostrophe written as "'".
std::string host(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
    } else if ((b & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
      out += static_cast<char>(((b & 0x1F) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
    } else if (b == 0xE2 && i + 2 < utf8.size() && utf8.compare(i, 3, "\xE2\x80\x99") == 0) {
      out += '\'';
      i += 2;
    } else if (b == 0xC5 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) == 0x93) {
      out += '\x9C';  // œ
      ++i;
    } else {
      out += '?';
    }
  }
  return out;
}

// The word list the data was built from, in the sources' cache.
std::string german_list() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  std::string dir = cache != nullptr && cache[0] != 0 ? cache
                    : home != nullptr                  ? std::string(home) + "/.cache"
                                                       : std::string();
  return dir + "/lingu/sources/de-DE/words.txt";
}

std::vector<std::string> list_words(const char* path) {
  std::vector<std::string> words;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) words.push_back(host(line));
  return words;
}

class German : public ::testing::Test {
 protected:
  void open(const char* file, int16_t options, const char* hyphenation = nullptr) {
    const std::string dir = std::string(LINGU_TEST_DATA) + "/";
    if (!std::ifstream(dir + file).good()) GTEST_SKIP() << "no data in " << dir;
    if (hyphenation != nullptr && !std::ifstream(dir + hyphenation).good())
      GTEST_SKIP() << "no hyphenation data in " << dir;
    app_.flags = 0;
    ASSERT_EQ(PRapp(&app_, 1, 0), 0);
    name_ = file;
    spec_.name = name_.data();
    std::strcpy(spec_.path, dir.c_str());
    db_.appId = app_.appId;
    db_.special[3] = 255;
    db_.extraByte = 1;
    db_.extraWord = 30;
    db_.numberFormat = 6;
    db_.language = 6;
    db_.optionsAsked = options;
    db_.dialectAsked = 128;
    db_.cacheBytes = 8192;
    db_.lexicon = &spec_;
    if (hyphenation != nullptr) {
      hyphName_ = hyphenation;
      hyphSpec_.name = hyphName_.data();
      std::strcpy(hyphSpec_.path, dir.c_str());
      db_.request = 2;
      db_.hyphenation = &hyphSpec_;
    }
    ASSERT_EQ(PRdb(&db_, 1, 0) & ~4, 0);
    io_.appId = app_.appId;
    io_.dbId = db_.dbId;
    io_.splitPunctuation = 1;
    io_.workBlock = work_;
    open_ = true;
  }
  void TearDown() override {
    if (!open_) return;
    PRword(&io_, 17, 0);
    PRdb(&db_, 2, 0);
    PRapp(&app_, 2, 0);
  }
  int32_t verify(std::string word) {
    text_ = std::move(word);
    io_.word = reinterpret_cast<unsigned char*>(text_.data());
    return PRword(&io_, 3, 0);
  }
  std::vector<std::string> proposals(const std::string& word) {
    text_ = word;
    io_.word = reinterpret_cast<unsigned char*>(text_.data());
    int32_t rc = PRword(&io_, 8, 0);
    while (rc == 240) rc = PRword(&io_, 8, 64);
    std::vector<std::string> out;
    if (io_.resultList == nullptr) return out;
    for (uint16_t k = 0; k < io_.resultList->slotCount; ++k) {
      const unsigned char* t = lingu::instance_proof::string_list_text(io_.resultList, k);
      if (t != nullptr) out.emplace_back(reinterpret_cast<const char*>(t));
    }
    return out;
  }
  // Verifies every word of a list; answers the words that failed.
  std::vector<std::string> failures(const char* list) {
    std::vector<std::string> bad;
    for (const std::string& w : list_words(list)) {
      if (verify(w) != 0 && bad.size() < 50) bad.push_back(w);
    }
    return bad;
  }

  _PR_APP_IO app_{};
  _PR_DB_IO db_{};
  _SLFSPEC spec_{};
  std::string name_;
  _SLFSPEC hyphSpec_{};
  std::string hyphName_;
  _PR_WORD_IO io_{};
  unsigned char work_[kPrWorkBlockSize] = {};
  std::string text_;
  bool open_ = false;
};


TEST_F(German, EveryWordOfTheListVerifies) {
  open("49-ospell.dat", 128);
  if (!std::ifstream(german_list()).good()) GTEST_SKIP() << "no list at " << german_list();
  EXPECT_EQ(failures(german_list().c_str()), std::vector<std::string>{});
}

struct GermanCase {
  const char* token;
  int32_t answer;        // 0 correct, 210 an error list
  const char* proposal;  // null: not checked
};

TEST_F(German, Compounds) {
  open("49-ospell.dat", 128);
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

TEST_F(German, OddTokensGetAnAnswer) {
  open("49-ospell.dat", 128);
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

// Verified while hyphenated, compounds the list does not hold break at their
// seams and at their parts' breaks; two letters written for three take the
// third at the break.
TEST_F(German, CompoundsBreakAtTheirSeams) {
  open("49-ospell.dat", 128, "49-ohyph.dat");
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
