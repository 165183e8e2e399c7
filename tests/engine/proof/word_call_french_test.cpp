// The word call end to end on the French data that tools/build-data --lang
// fr-FR makes: every word of the list verifies, clitics split off words
// verify when they fit the word, and an elision written without its
// apostrophe is proposed with it.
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
std::string french_list() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  std::string dir = cache != nullptr && cache[0] != 0 ? cache
                    : home != nullptr                  ? std::string(home) + "/.cache"
                                                       : std::string();
  return dir + "/lingu/sources/fr-FR/words.txt";
}

std::vector<std::string> list_words(const char* path) {
  std::vector<std::string> words;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) words.push_back(host(line));
  return words;
}

class French : public ::testing::Test {
 protected:
  void open(const char* file, int16_t options) {
    const std::string dir = std::string(LINGU_TEST_DATA) + "/";
    if (!std::ifstream(dir + file).good()) GTEST_SKIP() << "no data in " << dir;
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
    db_.language = 5;
    db_.optionsAsked = options;
    db_.dialectAsked = 128;
    db_.cacheBytes = 8192;
    db_.lexicon = &spec_;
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
  // Verifies every word of the list the builder kept; answers the words that
  // failed.
  std::vector<std::string> failures(const char* list) {
    std::vector<std::string> bad;
    for (const std::string& w : list_words(list)) {
      // The builder leaves out the pieces that end in an apostrophe or a hyphen.
      if (w.empty() || w.back() == '\'' || w.back() == '-') continue;
      if (verify(w) != 0 && bad.size() < 50) bad.push_back(w);
    }
    return bad;
  }

  _PR_APP_IO app_{};
  _PR_DB_IO db_{};
  _SLFSPEC spec_{};
  std::string name_;
  _PR_WORD_IO io_{};
  unsigned char work_[kPrWorkBlockSize] = {};
  std::string text_;
  bool open_ = false;
};


TEST_F(French, EveryWordOfTheListVerifies) {
  open("33-spell.dat", 128);
  if (!std::ifstream(french_list()).good()) GTEST_SKIP() << "no list at " << french_list();
  EXPECT_EQ(failures(french_list().c_str()), std::vector<std::string>{});
}

struct FrenchCase {
  const char* token;
  int32_t answer;  // 0 correct, 210 an error list
};

TEST_F(French, CliticsSplitOffWords) {
  open("33-spell.dat", 128);
  const FrenchCase cases[] = {
      {"l'homme", 0},     {"qu'il", 0},      {"jusqu'\xE0", 0},   {"L'HOMME", 0},
      {"parle-t-il", 0},  {"vas-y", 0},      {"parlent-ils", 0}, {"donne-le-moi", 0},
      {"est-ce", 0},      {"celui-ci", 0},   {"d'abord", 0},     {"aujourd'hui", 0},
      {"parle-il", 210},  {"parle-ils", 210}, {"l'haricot", 210}, {"l'maison", 210},
      {"lhomme", 210},    {"maisonn", 210},
  };
  for (const FrenchCase& c : cases) EXPECT_EQ(verify(c.token), c.answer) << c.token;
}

TEST_F(French, ElisionWithoutApostropheIsProposed) {
  open("33-spell.dat", 128);
  const std::vector<std::string> p = proposals("lhomme");
  EXPECT_NE(std::find(p.begin(), p.end(), "l'homme"), p.end());
}

TEST_F(French, OddTokensGetAnAnswer) {
  open("33-spell.dat", 128);
  std::string many;
  while (many.size() + 2 <= 64) many += "l'";
  for (const std::string& token :
       {many, std::string("l'"), std::string("-t-il"), std::string("'l'homme"),
        std::string("l'homme'"), std::string("\xABl'homme"), std::string(64, 'a'),
        std::string("l'") + std::string(62, 'e'), std::string(58, 'e') + "-t-il"}) {
    const int32_t rc = verify(token);
    EXPECT_TRUE(rc == 0 || rc == 210) << token << " " << rc;
  }
}

}  // namespace
