// The word call over a small English data file (the test lexicon with the
// rule part of data/rules/english.rules): verification answers and error
// records, proposals, hyphenation refusals and bad calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/proof/app_table.h"
#include "engine/proof/database.h"
#include "engine/proof/error_copy.h"
#include "engine/proof/error_record.h"
#include "engine/proof/message_texts.h"
#include "engine/proof/string_list.h"
#include "engine/proof/word_answers.h"
#include "engine/proof/word_call.h"
#include "engine/support/byte_order.h"
#include "engine/userdict/command_facade.h"
#include "engine/userdict/dictionaries.h"
#include "tests/engine/proof/rule_data_fixture.h"
#include "tests/engine/proof/word_layer_fixture.h"
#include "tests/support/temp_dir.h"
#include "engine/support/charset.h"
#include "tools/lingu-build/lexicon_entries.h"
#include "tools/lingu-build/lexicon_file.h"
#include "tools/lingu-build/rule_source.h"
#include "tools/lingu-build/rule_tables.h"

namespace lingu::test {
namespace {

Bytes word_data(const std::string& rules) {
  build::RuleSource source;
  std::string error;
  if (!build::parse_rule_source(rules, &source, &error)) throw std::runtime_error(error);
  return build::merge_rule_sections(english_lexicon(test_words()), source);
}

class WordCall : public ::testing::Test {
 protected:
  void SetUp() override { open(english_rules()); }
  void TearDown() override {
    PRword(&io_, 17, 0);
    if (opened_) engine_.close(db_);
  }
  void open(const std::string& rules) {
    ASSERT_EQ(engine_.open(db_, word_data(rules)) & ~4, 0);
    opened_ = true;
    io_ = _PR_WORD_IO{};
    io_.appId = engine_.app();
    io_.dbId = db_.dbId;
    io_.splitPunctuation = 1;
    io_.workBlock = work_;
  }
  int32_t call(const std::string& word, uint16_t function, uint16_t sub = 0) {
    text_ = word;
    io_.word = reinterpret_cast<unsigned char*>(text_.data());
    return PRword(&io_, function, sub);
  }
  std::vector<std::string> results() const {
    std::vector<std::string> out;
    if (io_.resultList == nullptr) return out;
    for (uint16_t k = 0; k < io_.resultList->slotCount; ++k) {
      const unsigned char* t = lingu::instance_proof::string_list_text(io_.resultList, k);
      if (t != nullptr) out.emplace_back(reinterpret_cast<const char*>(t));
    }
    return out;
  }
  static std::string alternative(const _PR_ERROR* e, uint16_t slot) {
    const unsigned char* t = e != nullptr ? lingu::instance_proof::string_list_text(e->alternatives, slot) : nullptr;
    return t != nullptr ? reinterpret_cast<const char*>(t) : "";
  }

  Engine engine_;
  _PR_DB_IO db_{};
  bool opened_ = false;
  _PR_WORD_IO io_{};
  unsigned char work_[kPrWorkBlockSize] = {};
  std::string text_;
};

TEST_F(WordCall, CorrectWordsAnswerDone) {
  for (const char* word : {"hello", "Hello", "Paris", "USA", "etc.", "21st", "x", "12"}) {
    EXPECT_EQ(call(word, 3), 0) << word;
    EXPECT_EQ(io_.errorList, nullptr) << word;
  }
}

TEST_F(WordCall, AMisspellingHasAnErrorRecord) {
  ASSERT_EQ(call("helo", 3), 210);
  ASSERT_NE(io_.errorList, nullptr);
  EXPECT_EQ(io_.errorList->ruleClass, 1);
  EXPECT_EQ(io_.errorList->ruleSubtype, 1);
  EXPECT_EQ(io_.errorList->length, 4);
  EXPECT_GE(io_.errorList->severity, 1);
}

TEST_F(WordCall, CapitalisationErrorComesFirst) {
  ASSERT_EQ(call("paris", 3), 210);
  ASSERT_NE(io_.errorList, nullptr);
  EXPECT_EQ(io_.errorList->ruleClass, 3);
  EXPECT_EQ(alternative(io_.errorList, 0), "Paris");
  ASSERT_EQ(call("i", 3), 210);
  EXPECT_EQ(io_.errorList->ruleClass, 3);
  EXPECT_EQ(alternative(io_.errorList, 0), "I");
  ASSERT_EQ(call("21th", 3), 210);
  EXPECT_EQ(io_.errorList->ruleClass, 51);
  EXPECT_EQ(alternative(io_.errorList, 0), "21st");
}

TEST_F(WordCall, ResultsReachTheWorkBlock) {
  ASSERT_EQ(call("(hello).", 3), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(work_ + 55), "hello");
  EXPECT_STREQ(reinterpret_cast<const char*>(work_ + 122), "(");
  EXPECT_STREQ(reinterpret_cast<const char*>(work_ + 187), ").");
}

TEST_F(WordCall, ALongWordIsVerifiedAsItsFirst64Bytes) {
  const std::string word = std::string(64, 'q') + std::string(16, 'z');
  ASSERT_EQ(call(word, 3), 210);
  EXPECT_EQ(io_.errorList->length, 64);
  EXPECT_STREQ(reinterpret_cast<const char*>(work_ + 55), std::string(64, 'q').c_str());
}

TEST_F(WordCall, EachWordStandsOnItsOwn) {
  EXPECT_EQ(call("the", 3), 0);
  EXPECT_EQ(call("the", 3), 0);  // no repeated word across two calls
  EXPECT_EQ(call("apple", 3), 0);
}

// What a verification leaves in the caller's block, with the block's
// fields prefilled so that bytes a call does not write are seen too.
struct WordOutputs {
  int32_t answer;
  std::string bytes;
  bool operator==(const WordOutputs&) const = default;
};

class KeptAnswers : public WordCall {
 protected:
  WordOutputs verify(const std::string& word) {
    std::memset(io_.changedSpelling, 'Z', sizeof io_.changedSpelling);
    std::memset(work_, 0xEE, sizeof work_);
    std::memset(&io_.hyphenMask, 0xEE, sizeof io_.hyphenMask);
    std::memset(&io_.changedMask, 0xEE, sizeof io_.changedMask);
    WordOutputs out{call(word, 3), ""};
    auto put = [&](const void* p, size_t n) { out.bytes.append(static_cast<const char*>(p), n); };
    put(io_.changedSpelling, sizeof io_.changedSpelling);
    put(work_, sizeof work_);
    put(&io_.hyphenMask, sizeof io_.hyphenMask);
    put(&io_.changedMask, sizeof io_.changedMask);
    put(&io_.status, sizeof io_.status);
    out.bytes.push_back(io_.errorList != nullptr ? 'E' : '-');
    return out;
  }
  // Every field and list text of the error records the last call handed out.
  std::string error_records() const {
    std::string out;
    auto list = [&](const PrStringList* l) {
      if (l == nullptr) return out += "-|", void();
      out += std::to_string(l->slotCount) + "/" + std::to_string(l->entries) + ":";
      for (uint16_t k = 0; k < l->slotCount; ++k) {
        const unsigned char* t = lingu::instance_proof::string_list_text(l, k);
        out += t != nullptr ? reinterpret_cast<const char*>(t) : "<free>";
        out += ",";
      }
      out += "|";
    };
    for (const _PR_ERROR* e = io_.errorList; e != nullptr; e = e->next) {
      for (int v : {e->offset, e->length, e->offset2, e->length2, e->offset3, e->length3})
        out += std::to_string(v) + " ";
      for (int v : {e->ruleClass, e->ruleSubtype, e->severity, e->ruleGroup, e->altTags[0],
                    e->altTags[1], e->altTags[2], e->altTags[3], e->decision})
        out += std::to_string(v) + " ";
      out += std::to_string(e->tokenNumber) + " ";
      list(e->alternatives);
      list(e->texts != nullptr ? e->texts->fillers : nullptr);
      list(e->texts != nullptr ? e->texts->references : nullptr);
      out += "\n";
    }
    return out;
  }
  uint64_t recalled() {
    const PrDbElem* db = PRGetDbElem(io_.appId, io_.dbId);
    return lingu::instance_proof::answer_counts(db->answers).recalled;
  }
  // A user-dictionary command of the application's dictionary "user.dic".
  int32_t dictionary(uint8_t command, const std::string& word = "", bool negative = false) {
    IcPdRequest c{};
    c.command = command;
    c.application = PRGetAppElem(io_.appId)->userDictApp;
    c.did = did_;
    std::strcpy(c.name, "user.dic");
    std::strcpy(c.dir, dir_.path().c_str());
    std::strcpy(c.outName, "user.dic");
    std::strcpy(c.outDir, dir_.path().c_str());
    std::strcpy(c.tempDir, dir_.path().c_str());
    c.type = kPdTypeNew;
    c.saveForm = kPdSaveText;
    c.language = 16;
    c.hyphenChar = '=';
    std::strcpy(reinterpret_cast<char*>(c.word), word.c_str());
    c.negative = negative ? 1 : 0;
    const int32_t rc = ICpd(PRGetDbElem(io_.appId, io_.dbId)->request, &c);
    if (command == kIcPdOpen && rc == 0) did_ = c.did;
    return rc;
  }
  TempDir dir_;
  uint16_t did_ = 0;
};

TEST_F(KeptAnswers, ATokenMetAgainIsAnsweredAsTheFirstTime) {
  for (const char* token : {"hello", "Hello", "(hello).", "Paris", "USA", "etc.", "21st", "x", "12",
                            "hello-world", "'hello'", "don't"}) {
    const WordOutputs first = verify(token);
    const uint64_t before = recalled();
    EXPECT_EQ(verify(token), first) << token;
    if (first.answer == 0) {
      EXPECT_EQ(recalled(), before + 1) << token;
    }
  }
  // A wrong word is kept with its error records: met again, it gets the
  // same records (a copy of its own) and counts the same errors.
  for (const char* token : {"helo", "helo,", "(helo)", "paris", "i", "21th", "Helo", "HELO"}) {
    const WordOutputs first = verify(token);
    ASSERT_EQ(first.answer, 210) << token;
    const std::string records = error_records();
    const uint16_t errors = PRGetAppElem(io_.appId)->errorCount;
    const uint64_t before = recalled();
    EXPECT_EQ(verify(token), first) << token;
    EXPECT_EQ(recalled(), before + 1) << token;
    EXPECT_EQ(error_records(), records) << token;
    EXPECT_EQ(PRGetAppElem(io_.appId)->errorCount, errors) << token;
  }
}

TEST_F(KeptAnswers, AKeptWrongAnswerIsACopyTheCallerOwns) {
  ASSERT_EQ(verify("helo").answer, 210);
  const std::string records = error_records();
  // The caller may change and free what it was handed; the kept answer
  // stays as it was made.
  ASSERT_EQ(verify("helo").answer, 210);
  ASSERT_NE(io_.errorList, nullptr);
  io_.errorList->ruleClass = 99;
  PRfreeList(io_.errorList->alternatives);
  io_.errorList->alternatives = nullptr;
  ASSERT_EQ(verify("helo").answer, 210);
  EXPECT_EQ(error_records(), records);
}

TEST_F(KeptAnswers, ARefusedWordsFreshRecordTakesMoreTextsAndIsFreedAsTheCallerLikes) {
  ASSERT_EQ(verify("helo").answer, 210);
  const std::string records = error_records();
  _PR_ERROR* e = io_.errorList;
  ASSERT_NE(e, nullptr);
  ASSERT_NE(e->texts, nullptr);
  ASSERT_NE(e->texts->references, nullptr);
  // The caller adds to the record it was handed and frees a list of it on
  // its own; the word call frees the rest with the next word.
  const unsigned char more[] = "one\0two";
  ASSERT_EQ(PRaddFils(nullptr, e, more, 2, 0), 0);
  ASSERT_EQ(PRaddRefs(nullptr, e, more + 4, 1, 0), 0);
  EXPECT_NE(error_records().find("one,two,"), std::string::npos);
  EXPECT_NE(error_records().find("helo,two,"), std::string::npos);
  PRfreeList(e->texts->references);
  e->texts->references = nullptr;
  ASSERT_EQ(verify("helo").answer, 210);
  EXPECT_EQ(error_records(), records);
  // A record the caller frees itself goes whole too.
  _PR_ERROR* recalled = io_.errorList;
  io_.errorList = nullptr;
  lingu::instance_proof::error_chain_free(recalled);
  ASSERT_EQ(verify("helo").answer, 210);
  EXPECT_EQ(error_records(), records);
}

TEST_F(KeptAnswers, WrongAnswersOfManyTokensStayTheirOwn) {
  // More wrong tokens than the store holds: kept records are replaced (and
  // freed) while every answer stays the token's own.
  auto token = [](int n) {
    std::string t = "qz";
    for (; n > 0; n /= 26) t += static_cast<char>('a' + n % 26);
    return t;
  };
  std::vector<std::string> first;
  for (int n = 0; n < 20000; ++n) {
    ASSERT_EQ(verify(token(n)).answer, 210) << token(n);
    first.push_back(error_records());
  }
  for (int n = 0; n < 20000; ++n) {
    ASSERT_EQ(verify(token(n)).answer, 210) << token(n);
    ASSERT_EQ(error_records(), first[n]) << token(n);
  }
}

TEST_F(KeptAnswers, ATokenAnsweredBeforeItsWordPartCarriesNothingOfTheWordBefore) {
  // One-character tokens are answered before a word part is read; the maps
  // and apostrophe bytes of the word before must not reach their answer.
  for (const char* before : {"hello-world", "and/or", "well--known", "hello...", "'tis"}) {
    for (const char* token : {"7", "(", "-", "'"}) {
      ASSERT_EQ(call(before, 3) & ~210, 0) << before;
      verify(token);
      for (int i = 0; i < 32; ++i) ASSERT_EQ(work_[i], 0) << before << " then " << token << " byte " << i;
      EXPECT_EQ(work_[255], 0) << before << " then " << token;
      EXPECT_EQ(work_[256], 0) << before << " then " << token;
    }
  }
}

TEST_F(KeptAnswers, MoreTokensThanEntriesStillGetTheirOwnAnswers) {
  // Numbers are correct tokens: more of them than the store holds, so that
  // entries are replaced; every answer must still be the token's own. Each
  // is asked twice at first, so that recalls pay and the store takes its
  // larger table on the way.
  std::vector<WordOutputs> first;
  for (int n = 0; n < 20000; ++n) {
    first.push_back(verify(std::to_string(n) + ","));
    ASSERT_EQ(verify(std::to_string(n) + ","), first[n]) << n;
  }
  const uint64_t before = recalled();
  for (int n = 0; n < 20000; ++n) ASSERT_EQ(verify(std::to_string(n) + ","), first[n]) << n;
  EXPECT_GT(recalled(), before);
}

TEST_F(KeptAnswers, AnswersWithMapsAndPiecesOfTheTokenComeBackWholeWithinTheStoresBound) {
  // Tokens whose work block holds maps (slash, hyphen, dash, ellipsis) or
  // punctuation and words that are pieces of the token, more of them than
  // the store keeps extra records for: every answer met again is the first
  // one byte for byte, and the store's size stays bounded.
  const auto kinds = [](int n) {
    const std::string d = std::to_string(n);
    return std::vector<std::string>{d + "/" + d, d + "-" + d, d + "--x", d + "...", "(" + d + ")",
                                    "'" + d, d + ",", "\"" + d + "\""};
  };
  std::vector<WordOutputs> first;
  for (int n = 0; n < 1200; ++n)
    for (const std::string& t : kinds(n)) first.push_back(verify(t));
  const uint64_t before = recalled();
  size_t k = 0;
  for (int n = 0; n < 1200; ++n)
    for (const std::string& t : kinds(n)) ASSERT_EQ(verify(t), first[k++]) << t;
  EXPECT_GT(recalled(), before);
  const PrDbElem* db = PRGetDbElem(io_.appId, io_.dbId);
  EXPECT_LE(lingu::instance_proof::answer_counts(db->answers).bytes, 2u * 1024u * 1024u);
}

TEST_F(KeptAnswers, TheStoreTakesItsLargerTableOnlyWhenRecallsPay) {
  // Tokens asked once each (a caller that keeps its own answers): the store
  // stays at its first size however many it keeps.
  const auto sets = [this] {
    return lingu::instance_proof::answer_counts(PRGetDbElem(io_.appId, io_.dbId)->answers).sets;
  };
  const uint64_t before = recalled();
  for (int n = 0; n < 12000; ++n) verify(std::to_string(n) + ",");
  const uint64_t first = sets();
  EXPECT_GT(first, 0u);
  EXPECT_EQ(recalled(), before);
  // Tokens met again and again, as in running text: it grows, and every
  // answer is still the token's own, across the growth.
  std::vector<WordOutputs> answers;
  for (int n = 0; n < 3000; ++n) answers.push_back(verify(std::to_string(100000 + n) + ","));
  for (int round = 0; round < 12; ++round)
    for (int n = 0; n < 3000; ++n)
      ASSERT_EQ(verify(std::to_string(100000 + n) + ","), answers[n]) << n;
  EXPECT_GT(sets(), first);
  EXPECT_LE(lingu::instance_proof::answer_counts(PRGetDbElem(io_.appId, io_.dbId)->answers).bytes,
            2u * 1024u * 1024u);
}

TEST_F(KeptAnswers, TokensAskedOnceStopTheKeepingAndTokensMetAgainBringItBack) {
  // A caller that asks for every token once: after a while most tokens are
  // not kept. Tokens met again, as in running text, are kept and recalled
  // again, each with its own answer.
  for (int n = 0; n < 8000; ++n) verify(std::to_string(n) + ",");
  std::vector<WordOutputs> answers;
  for (int n = 0; n < 500; ++n) answers.push_back(verify(std::to_string(200000 + n) + ","));
  for (int round = 0; round < 40; ++round)
    for (int n = 0; n < 500; ++n)
      ASSERT_EQ(verify(std::to_string(200000 + n) + ","), answers[n]) << n;
  // By now every token is kept again: a round is answered from the store.
  const uint64_t before = recalled();
  for (int n = 0; n < 500; ++n) ASSERT_EQ(verify(std::to_string(200000 + n) + ","), answers[n]) << n;
  EXPECT_EQ(recalled(), before + 500);
}

TEST_F(KeptAnswers, LongTokensAreKeptEachWithItsOwnAnswer) {
  // A word in brackets, padded to the given length.
  const auto padded = [](const std::string& word, size_t length) {
    const size_t open = (length - word.size()) / 2;
    return std::string(open, '(') + word + std::string(length - word.size() - open, ')');
  };
  struct Case {
    std::string token;
    bool kept;
  };
  const std::vector<Case> cases = {
      {padded("sentence", 15), true},
      {padded("sentence", 16), true},
      {padded("sentence", 31), true},
      {padded("sentence", 32), false},
      {padded("sentence", 63), false},
      {padded("helo", 16), true},
      {padded("helo", 31), true},
      {padded("helo", 32), false},
      // The same first 16 bytes (and more), apart only further on.
      {std::string(16, '(') + "hello)", true},
      {std::string(16, '(') + "helo)", true},
      {std::string(16, '(') + "hello))", true},
      {"12345678901234567890,", true},
      {"12345678901234567891,", true},
      {"hello-world-hello-world", true},
      {"hello-world-hello-wrold", true},
  };
  std::vector<WordOutputs> first;
  std::vector<std::string> records;
  for (const Case& c : cases) {
    first.push_back(verify(c.token));
    records.push_back(error_records());
  }
  for (int round = 0; round < 2; ++round)
    for (size_t k = 0; k < cases.size(); ++k) {
      const uint64_t before = recalled();
      EXPECT_EQ(verify(cases[k].token), first[k]) << cases[k].token;
      EXPECT_EQ(error_records(), records[k]) << cases[k].token;
      EXPECT_EQ(recalled(), before + (cases[k].kept ? 1 : 0)) << cases[k].token;
    }
}

TEST_F(KeptAnswers, LongTokensAndOtherFunctionsGoThroughTheWordLayer) {
  const uint64_t before = recalled();
  const std::string token = "((((((((sentence))))))))))))))))";  // 32 bytes or more: not kept
  const WordOutputs first = verify(token);
  EXPECT_EQ(verify(token), first);
  EXPECT_EQ(recalled(), before);
  io_.splitPunctuation = 0;
  EXPECT_EQ(call("hello", 3), 0);
  EXPECT_EQ(recalled(), before);
  io_.splitPunctuation = 1;
  EXPECT_EQ(call("hello", 103), 4);  // hyphenation asked: never from the kept answers
  EXPECT_EQ(recalled(), before);
}

TEST_F(KeptAnswers, ARecalledTokenIsAnsweredAlikeWhateverCallCameBefore) {
  // Each call before leaves something behind: a failure status, a list of
  // proposals, error records, a hyphenation, a token too long to keep.
  struct Before {
    const char* word;
    uint16_t function;
    uint16_t sub;
  };
  const Before befores[] = {{"helo", 99, 0}, {"helo", 8, 0},  {"wrold", 3, 0},   {"hello", 3, 0},
                            {"hello", 7, 0}, {"hello", 3, 1}, {"hello", 103, 0},
                            {"((((((((sentence))))))))))))))))", 3, 0}};
  for (const char* token : {"helo", "hello", "(helo),"}) {
    verify(token);
    const WordOutputs first = verify(token);  // from the kept answers
    const std::string records = error_records();
    const uint16_t errors = PRGetAppElem(io_.appId)->errorCount;
    for (const Before& b : befores) {
      call(b.word, b.function, b.sub);
      const PrDbElem* db = PRGetDbElem(io_.appId, io_.dbId);
      const uint64_t asked = lingu::instance_proof::answer_counts(db->answers).asked;
      const uint64_t before = recalled();
      EXPECT_EQ(verify(token), first) << token << " after " << b.word << " " << b.function;
      EXPECT_EQ(recalled(), before + 1) << token << " after " << b.word << " " << b.function;
      // Looked up once: the kept answers' own counts decide when they pay.
      EXPECT_EQ(lingu::instance_proof::answer_counts(db->answers).asked, asked + 1);
      EXPECT_EQ(error_records(), records) << token;
      EXPECT_EQ(PRGetAppElem(io_.appId)->errorCount, errors) << token;
      EXPECT_TRUE(results().empty()) << token << " after " << b.word << " " << b.function;
    }
  }
}

TEST_F(KeptAnswers, AUserDictionaryChangeIsSeenAtOnce) {
  ASSERT_EQ(verify("hello").answer, 0);
  ASSERT_EQ(verify("hello").answer, 0);
  ASSERT_EQ(dictionary(kIcPdOpen), 0);
  ASSERT_EQ(dictionary(kIcPdAdd, "hello", true), 0);
  EXPECT_EQ(verify("hello").answer, 210);
  ASSERT_EQ(dictionary(kIcPdDelete, "hello"), 0);
  EXPECT_EQ(verify("hello").answer, 0);
  ASSERT_EQ(dictionary(kIcPdAdd, "hello", true), 0);
  EXPECT_EQ(verify("hello").answer, 210);
  ASSERT_EQ(dictionary(kIcPdCloseDrop), 0);
  EXPECT_EQ(verify("hello").answer, 0);
  // A kept wrong answer gives way too.
  ASSERT_EQ(verify("helo").answer, 210);
  ASSERT_EQ(verify("helo").answer, 210);
  ASSERT_EQ(dictionary(kIcPdOpen), 0);
  ASSERT_EQ(dictionary(kIcPdAdd, "helo"), 0);
  EXPECT_EQ(verify("helo").answer, 0);
  EXPECT_EQ(io_.errorList, nullptr);
  ASSERT_EQ(dictionary(kIcPdCloseDrop), 0);
  EXPECT_EQ(verify("helo").answer, 210);
}

TEST_F(KeptAnswers, ChangedSettingsDropTheKeptAnswers) {
  ASSERT_EQ(verify("hello").answer, 0);
  uint64_t before = recalled();
  EXPECT_EQ(verify("hello").answer, 0);
  EXPECT_EQ(recalled(), before + 1);

  db_.appId = io_.appId;
  db_.optionsAsked = static_cast<int16_t>(PRGetDbElem(io_.appId, io_.dbId)->options);
  db_.dialectAsked = static_cast<int16_t>(PRGetDbElem(io_.appId, io_.dbId)->dialects);
  ASSERT_EQ(PRdb(&db_, 4, 128) & ~4, 0);
  before = recalled();
  EXPECT_EQ(verify("hello").answer, 0);
  EXPECT_EQ(recalled(), before);  // answered by the word layer again
  EXPECT_EQ(verify("hello").answer, 0);
  EXPECT_EQ(recalled(), before + 1);

  _PR_APP_IO app{};
  app.appId = io_.appId;
  app.flags = PRGetAppElem(io_.appId)->conversionOn != 0 ? 1 : 0;  // the other setting
  ASSERT_EQ(PRapp(&app, 4, 2048), 0);
  before = recalled();
  EXPECT_EQ(verify("hello").answer, 0);
  EXPECT_EQ(recalled(), before);
}

// The word layer's user-dictionary request is shared by its own lookups and
// by the acceptance of proposals; neither may leave it pointing at a buffer
// of the other.
using SharedDictionaryRequest = KeptAnswers;

TEST_F(SharedDictionaryRequest, ProposalsLeaveTheRequestItsOwnWordBuffer) {
  ASSERT_EQ(dictionary(kIcPdOpen), 0);
  ASSERT_EQ(dictionary(kIcPdAdd, "wrold", true), 0);
  const PdWordRequest* request = PRGetDbElem(io_.appId, io_.dbId)->request->context->pdReq;
  ASSERT_NE(request, nullptr);
  const unsigned char* own = request->word;
  ASSERT_EQ(call("helo", 3), 210);
  int32_t rc = call("helo", 8, 0);
  while (rc == 240) rc = call("helo", 8, 64);
  const std::vector<std::string> proposals = results();
  EXPECT_NE(std::find(proposals.begin(), proposals.end(), "hello"), proposals.end());
  EXPECT_EQ(request->word, own);
  // A later addition goes through the request's own buffer and is found.
  ASSERT_EQ(dictionary(kIcPdAdd, "zyzzyva"), 0);
  EXPECT_EQ(call("zyzzyva", 3), 0);
  EXPECT_EQ(call("wrold", 3), 210);
  ASSERT_EQ(dictionary(kIcPdCloseDrop), 0);
}

TEST_F(WordCall, ProposalsAndTheirListing) {
  ASSERT_EQ(call("helo", 3), 210);
  int32_t rc = call("helo", 8, 0);
  ASSERT_TRUE(rc == 0 || rc == 240) << rc;
  while (rc == 240) rc = call("helo", 8, 64);
  const std::vector<std::string> first = results();
  EXPECT_NE(std::find(first.begin(), first.end(), "hello"), first.end());
  // Proposals for another word start afresh.
  rc = call("wrold", 8, 0);
  while (rc == 240) rc = call("wrold", 8, 64);
  const std::vector<std::string> second = results();
  EXPECT_NE(std::find(second.begin(), second.end(), "world"), second.end());
  EXPECT_EQ(std::find(second.begin(), second.end(), "hello"), second.end());
  // The same again without the verification before it gives the same list.
  rc = call("helo", 8, 0);
  while (rc == 240) rc = call("helo", 8, 64);
  EXPECT_EQ(results(), first);
}

TEST_F(WordCall, NoProposalsIsAWarning) {
  EXPECT_EQ(call("aaaaaaaab", 8, 0), 4);
  EXPECT_EQ(io_.status.errorNumber, 501);
  EXPECT_EQ(call("...", 8, 0), 4);
  EXPECT_EQ(io_.status.errorNumber, 501);
}

TEST_F(WordCall, SplitProposals) {
  ASSERT_EQ(call("thankyou", 3), 210);
  EXPECT_EQ(call("thankyou", 8, 1), 0);
  const std::vector<std::string> r = results();
  EXPECT_NE(std::find(r.begin(), r.end(), "thank you"), r.end());
}

TEST_F(WordCall, HyphenationNeedsAnOpenPatternSet) {
  EXPECT_EQ(call("hello", 7), 230);
  EXPECT_EQ(io_.status.errorNumber, 505);
  EXPECT_EQ(call("hello", 103), 4);
  EXPECT_EQ(io_.status.errorNumber, 505);
  EXPECT_EQ(call("helo", 103), 210);
}

TEST_F(WordCall, BadCalls) {
  EXPECT_EQ(PRword(nullptr, 3, 0), 230);
  EXPECT_EQ(call("hello", 3, 1), 230);
  EXPECT_EQ(io_.status.errorNumber, -108);
  EXPECT_EQ(call("hello", 99), 230);
  EXPECT_EQ(io_.status.errorNumber, -107);
  EXPECT_EQ(call("hello", 8, 5), 230);
  EXPECT_EQ(io_.status.errorNumber, -108);
  EXPECT_EQ(call("hello", 9), 230);
  EXPECT_EQ(io_.status.errorNumber, 704);
  io_.dbId = 200;
  EXPECT_EQ(call("hello", 3), 230);
  EXPECT_EQ(io_.status.errorNumber, -110);
  io_.appId = 250;
  EXPECT_EQ(call("hello", 3), 230);
  EXPECT_EQ(io_.status.errorNumber, -109);
}

TEST_F(WordCall, ExplainsTheError) {
  ASSERT_EQ(call("helo", 3), 210);
  _PR_ERR_IO err{};
  err.appId = io_.appId;
  err.dbId = io_.dbId;
  err.error = io_.errorList;
  err.wanted1 = 16;
  err.language = 16;
  err.variant = 128;
  ASSERT_EQ(PRerr(&err, 16, 1), 0);
  ASSERT_NE(err.texts1[0], nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(err.texts1[0]), "The word is not in the dictionary.");
  PRerr(&err, 17, 0);
}

TEST(WordCallRules, AnErrorThatCannotBeMadeIsAFailure) {
  // Rules without the spelling class: the misspelling's record cannot be
  // made, and the call must say so rather than pass the word.
  std::string rules = english_rules();
  const size_t at = rules.find("class 1 ");
  ASSERT_NE(at, std::string::npos);
  const size_t end = rules.find("class 2 ", at);
  rules.erase(at, end - at);
  Engine engine;
  _PR_DB_IO db{};
  ASSERT_EQ(engine.open(db, word_data(rules)) & ~4, 0);
  _PR_WORD_IO io{};
  io.appId = engine.app();
  io.dbId = db.dbId;
  io.splitPunctuation = 1;
  std::string word = "helo";
  io.word = reinterpret_cast<unsigned char*>(word.data());
  EXPECT_EQ(PRword(&io, 3, 0), 220);
  EXPECT_EQ(io.status.statusClass, 220);
  EXPECT_EQ(io.errorList, nullptr);
  word = "hello";
  EXPECT_EQ(PRword(&io, 3, 0), 0);
  PRword(&io, 17, 0);
  engine.close(db);
}

TEST(WordCallHelpers, NearestBreak) {
  HyphenMask mask{{0, 0}};
  mask.bits[0] = 0x80000000u >> 2 | 0x80000000u >> 6;
  EXPECT_EQ(PRnearestPos(&mask, 4, 10), 2);
  EXPECT_EQ(PRnearestPos(&mask, 5, 10), 6);
  EXPECT_EQ(PRnearestPos(&mask, 6, 10), 6);
  unsigned char text[16] = "hel=lo=wor";
  PRmoveHyphen(text, &mask, '=', 4);
  EXPECT_STREQ(reinterpret_cast<char*>(text), "hel=lowor");
  // Without a break character the text stays whole.
  unsigned char plain[16] = "hellowor";
  PRmoveHyphen(plain, &mask, 0, 4);
  EXPECT_STREQ(reinterpret_cast<char*>(plain), "hellowor");
}

}  // namespace
}  // namespace lingu::test

namespace lingu::test {
namespace {

TEST(WordLayerEarlyAnswers, ATokenAnsweredEarlyKeepsNoCzechCliticOfTheWordBefore) {
  // The Czech verification sets "ne" and "-li" for the word it verifies; a
  // token answered before verification must not show those of the last one.
  constexpr int16_t kCzech = 1;
  const uint32_t* attributes = SLLngToA(kCzech);
  std::vector<build::LexiconEntry> entries;
  for (const char* w : {"dobry", "hello", "mesto"}) entries.push_back(build::make_entry(w, attributes));
  std::vector<build::AttributeRecord> records;
  build::finish_entries(entries, records, kCzech);
  build::LexiconOptions options;
  options.language = kCzech;
  WordLayer layer(build::build_lexicon(entries, records, options).bytes, 8192, 128, kCzech);
  ASSERT_EQ(layer.opened(), 0);
  IcRequest& r = layer.request();
  for (const char* before : {"nehello", "hello-li", "nehello-li"}) {
    for (const char* token : {"7", "(", "-"}) {
      layer.verify(before);
      ASSERT_TRUE(r.preClitic[0] != 0 || r.postClitic[0] != 0) << before;
      layer.verify(token);
      EXPECT_STREQ(reinterpret_cast<const char*>(r.preClitic), "") << before << " then " << token;
      EXPECT_STREQ(reinterpret_cast<const char*>(r.postClitic), "") << before << " then " << token;
    }
  }
}

}  // namespace
}  // namespace lingu::test
