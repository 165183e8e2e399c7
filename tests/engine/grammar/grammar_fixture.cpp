#include "tests/engine/grammar/grammar_fixture.h"

#include <cstring>
#include <fstream>
#include <ostream>

#include "engine/proof/string_list.h"

namespace lingu::test {

std::ostream& operator<<(std::ostream& out, const Finding& f) {
  return out << f.ruleClass << "." << f.subtype << "@" << f.offset << "+" << f.length << " '"
             << f.alternative << "'";
}

void GrammarEnglish::open(const unsigned char special[5], uint16_t tokenLimit,
                          const std::string& where, const std::string& file, uint8_t language) {
  const std::string dir = (where.empty() ? std::string(LINGU_TEST_DATA) : where) + "/";
  if (!std::ifstream(dir + file).good()) GTEST_SKIP() << "no " << file << " in " << dir;
  app_.flags = 0;
  ASSERT_EQ(PRapp(&app_, 1, 0), 0);
  open_ = true;
  name_ = file;
  spec_.name = name_.data();
  std::snprintf(spec_.path, sizeof spec_.path, "%s", dir.c_str());
  db_.appId = app_.appId;
  if (special != nullptr) std::memcpy(db_.special, special, 5);
  else db_.special[3] = 255;
  db_.extraByte = 1;
  db_.extraWord = tokenLimit;
  db_.numberFormat = 6;
  db_.language = language;
  db_.optionsAsked = 128;
  db_.dialectAsked = 128;
  db_.cacheBytes = 8192;
  db_.lexicon = &spec_;
  const int32_t rc = PRdb(&db_, 1, 0);
  ASSERT_TRUE(rc == 0 || rc == 4) << db_.status.errorNumber;
  element_ = PRGetAppElem(app_.appId);
  dbElement_ = PRGetDbElem(app_.appId, db_.dbId);
  io_.appId = app_.appId;
  io_.dbId = db_.dbId;
  io_.limits = limits_;
  io_.layout = layout_;
  io_.hostLanguage = 16;
}

void GrammarEnglish::TearDown() {
  PRbuf(&io_, 17, 0);
  if (open_) {
    PRdb(&db_, 2, 0);
    PRapp(&app_, 2, 0);
  }
}

void GrammarEnglish::set_text(const std::string& text, uint16_t options) {
  PRbuf(&io_, 17, 0);
  text_ = text;
  io_.text = reinterpret_cast<unsigned char*>(text_.data());
  io_.length = static_cast<uint16_t>(text_.size());
  io_.pos = 0;
  io_.options = options;
}

std::vector<Finding> GrammarEnglish::findings() const {
  std::vector<Finding> out;
  for (const _PR_ERROR* e = io_.errors; e != nullptr; e = e->next) {
    Finding f{e->ruleClass, e->ruleSubtype, e->offset, e->length, ""};
    const unsigned char* a =
        e->alternatives != nullptr ? instance_proof::string_list_text(e->alternatives, 0) : nullptr;
    if (a != nullptr) f.alternative = reinterpret_cast<const char*>(a);
    out.push_back(f);
  }
  return out;
}

std::vector<int> GrammarEnglish::walk(int16_t function, std::vector<Finding>* all) {
  std::vector<int> consumed;
  for (int guard = 0; guard < 100000; ++guard) {
    const int32_t rc = PRbuf(&io_, function, 0);
    if (rc == 200) break;
    EXPECT_EQ(rc, 0) << io_.status.errorNumber;
    if (rc != 0) break;
    EXPECT_GT(io_.consumed, 0);
    if (io_.consumed == 0) break;
    if (all != nullptr)
      for (Finding f : findings()) {
        f.offset += io_.pos;
        all->push_back(f);
      }
    consumed.push_back(io_.consumed);
    io_.pos = static_cast<uint16_t>(io_.pos + io_.consumed);
  }
  return consumed;
}

}  // namespace lingu::test
