// Threads on the English data: some applications check words against the
// lexicon and their own user dictionary while other threads keep opening,
// checking with and closing applications of their own. Every answer equals
// the one a single thread gets. Built in every build; the ThreadSanitizer
// build (./test thread) runs it to find data races.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/proof/app_table.h"
#include "engine/proof/database.h"
#include "engine/proof/word_call.h"
#include "engine/support/files.h"
#include "engine/userdict/dictionaries.h"
#include "engine/userdict/edit_requests.h"
#include "tests/support/temp_dir.h"

namespace {

// A word of the user dictionaries only; the others are lexicon words and
// misspellings.
constexpr const char* kOwnWord = "lingux";
const std::vector<std::string> kWords = {"has", "two", "errors", "sentense", "hyphenation",
                                         "recieve", "world", "Thiss", kOwnWord, "colour"};

// One engine application with the US database open and, when asked, a user
// dictionary that holds kOwnWord.
class Checker {
 public:
  bool open(const std::string& data, const lingu::test::TempDir* dictionaryDir) {
    app_.flags = 0;
    if (PRapp(&app_, 1, 0) != 0) return false;
    appOpen_ = true;
    name_ = "01-spell.dat";
    spec_.name = name_.data();
    std::strcpy(spec_.path, data.c_str());
    db_.appId = app_.appId;
    db_.special[3] = 255;
    db_.extraByte = 1;
    db_.extraWord = 30;
    db_.numberFormat = 6;
    db_.language = 16;
    db_.optionsAsked = 128;
    db_.dialectAsked = 128;
    db_.cacheBytes = 8192;
    db_.lexicon = &spec_;
    if ((PRdb(&db_, 1, 0) & ~4) != 0) return false;
    dbOpen_ = true;
    io_.appId = app_.appId;
    io_.dbId = db_.dbId;
    io_.splitPunctuation = 1;
    io_.workBlock = work_;
    return dictionaryDir == nullptr || open_dictionary(*dictionaryDir);
  }
  void close() {
    if (dbOpen_) PRword(&io_, 17, 0);
    if (did_ != 0) {
      PdDbRequest request{};
      request.did = did_;
      request.application = userApp();
      PDdb(&request, kPdDbCloseDrop);
      did_ = 0;
    }
    if (dbOpen_) PRdb(&db_, 2, 0);
    if (appOpen_) PRapp(&app_, 2, 0);
    dbOpen_ = appOpen_ = false;
  }
  ~Checker() { close(); }

  std::vector<int32_t> answers() {
    std::vector<int32_t> out;
    for (const std::string& w : kWords) {
      text_ = w;
      io_.word = reinterpret_cast<unsigned char*>(text_.data());
      out.push_back(PRword(&io_, 3, 0));
    }
    return out;
  }

 private:
  uint16_t userApp() const { return PRGetAppElem(app_.appId)->userDictApp; }
  bool open_dictionary(const lingu::test::TempDir& dir) {
    PdDbRequest request{};
    const std::string name = "user" + std::to_string(app_.appId) + ".dic";
    std::strcpy(request.name, name.c_str());
    std::strcpy(request.dir, dir.path().c_str());
    std::strcpy(request.tempDir, dir.path().c_str());
    request.type = kPdTypeNew;
    request.saveForm = kPdTypeText;
    request.application = userApp();
    request.language = 16;
    request.hyphenChar = '=';
    if (PDdb(&request, kPdDbOpenEdit) != 0) return false;
    did_ = request.did;
    std::string word = kOwnWord;
    PdEditRequest add{};
    add.did = did_;
    add.application = userApp();
    add.word = reinterpret_cast<unsigned char*>(word.data());
    return PDedit(&add, kPdEditAdd) == 0;
  }

  _PR_APP_IO app_{};
  _PR_DB_IO db_{};
  _SLFSPEC spec_{};
  std::string name_;
  _PR_WORD_IO io_{};
  unsigned char work_[kPrWorkBlockSize] = {};
  std::string text_;
  uint16_t did_ = 0;
  bool appOpen_ = false;
  bool dbOpen_ = false;
};

TEST(WordCallThreads, ApplicationsComingAndGoingLeaveOthersAnswersAlone) {
  const std::string data = std::string(LINGU_TEST_DATA) + "/";
  if (!std::ifstream(data + "01-spell.dat").good()) GTEST_SKIP() << "no data in " << data;
  lingu::test::TempDir dir;

  std::vector<int32_t> withDictionary;
  std::vector<int32_t> plain;
  {
    Checker one;
    ASSERT_TRUE(one.open(data, &dir));
    withDictionary = one.answers();
    Checker two;
    ASSERT_TRUE(two.open(data, nullptr));
    plain = two.answers();
  }
  ASSERT_NE(withDictionary, plain);  // the own word is known only with the dictionary

  // Two checkers hold their applications throughout; three threads come and
  // go. Five applications at most: the user-dictionary registry's limit.
  constexpr int kCheckers = 2;
  constexpr int kVisitors = 3;
  constexpr int kRounds = 12;
  Checker checkers[kCheckers];
  for (Checker& c : checkers) ASSERT_TRUE(c.open(data, &dir));

  std::atomic<int> visitorsLeft{kVisitors};
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (Checker& c : checkers)
    threads.emplace_back([&] {
      do {
        if (c.answers() != withDictionary) ++wrong;
      } while (visitorsLeft.load() > 0);
    });
  for (int v = 0; v < kVisitors; ++v)
    threads.emplace_back([&] {
      for (int round = 0; round < kRounds; ++round) {
        Checker visitor;
        if (!visitor.open(data, nullptr) || visitor.answers() != plain) ++wrong;
      }
      --visitorsLeft;
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
