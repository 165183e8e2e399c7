// The word call over the data tools/build-data makes, as the language tests
// use it: a database opened from LINGU_TEST_DATA (the test skips when the
// file is not built), words verified and proposals read back, and the word
// lists the data came from converted to the host's code page.
#pragma once

#include <gtest/gtest.h>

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

namespace word_call_data {

// UTF-8 to Windows-1252 for the lists' words (all of their letters have a
// byte there), with the typographic apostrophe written as "'".
inline std::string host(const std::string& utf8) {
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

// The word list a language's data was built from, in the sources' cache.
inline std::string cached_list(const char* tag) {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  std::string dir = cache != nullptr && cache[0] != 0 ? cache
                    : home != nullptr                  ? std::string(home) + "/.cache"
                                                       : std::string();
  return dir + "/lingu/sources/" + tag + "/words.txt";
}

inline std::vector<std::string> list_words(const char* path) {
  std::vector<std::string> words;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) words.push_back(host(line));
  return words;
}

inline std::vector<std::string> list_texts(const PrStringList* list) {
  std::vector<std::string> out;
  if (list == nullptr) return out;
  for (uint16_t k = 0; k < list->slotCount; ++k) {
    const unsigned char* t = lingu::instance_proof::string_list_text(list, k);
    if (t != nullptr) out.emplace_back(reinterpret_cast<const char*>(t));
  }
  return out;
}

// Opens a test's data through the fixture's open(...) and ends the test when
// the data is not there: a skip inside the helper would only leave the helper.
#define LINGU_OPEN_OR_SKIP(...) \
  do {                          \
    open(__VA_ARGS__);          \
    if (IsSkipped()) return;    \
  } while (0)

class WordCallData : public ::testing::Test {
 protected:
  // Opens FILE (and the hyphenation file, when one is named) for LANGUAGE.
  void open_language(const char* file, int16_t options, int16_t language,
                     const char* hyphenation = nullptr) {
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
    db_.special[4] = ignore_;
    db_.extraByte = 1;
    db_.extraWord = 30;
    db_.numberFormat = 6;
    db_.language = language;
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
  // The character a user writes at a break (a soft hyphen), 0 for none;
  // set before opening.
  unsigned char ignore_ = 0;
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
    return list_texts(io_.resultList);
  }
  // Verifies every word of a list but those SKIP holds; answers the first 50
  // words that failed.
  template <typename Skip>
  std::vector<std::string> failures(const char* list, Skip skip) {
    std::vector<std::string> bad;
    for (const std::string& w : list_words(list))
      if (!skip(w) && verify(w) != 0 && bad.size() < 50) bad.push_back(w);
    return bad;
  }
  std::vector<std::string> failures(const char* list) {
    return failures(list, [](const std::string&) { return false; });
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

}  // namespace word_call_data
