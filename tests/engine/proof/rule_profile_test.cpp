/*
 * Checks how rule switches travel between the defaults in the data file, the profile file and the
 * block in memory. A profile is a 16-byte header followed by three switch blocks of equal size, so
 * block b starts at 16 + (b - 1) * n. Opening the database loads block 2, and loading another
 * block or closing first saves a block marked as changed. The tests change the block in memory,
 * set that mark, and then compare the stored bytes with the defaults read straight from the data
 * file.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>

#include <cstring>
#include <string>

#include "engine/proof/database.h"
#include "engine/proof/language_tables.h"
#include "engine/proof/rule_profile.h"
#include "tests/engine/proof/rule_data_fixture.h"

namespace {

using lingu::test::Bytes;

// Rule 4.1 off in block 1, rule 6.2 off in block 3.
std::string rules() {
  std::string r = lingu::test::english_rules();
  r.replace(r.find("rule 4.1 Repeated word"), std::strlen("rule 4.1 Repeated word"),
            "rule 4.1 Repeated word\n  off 1");
  r.replace(r.find("rule 6.2 Article before a consonant sound"),
            std::strlen("rule 6.2 Article before a consonant sound"),
            "rule 6.2 Article before a consonant sound\n  off 3");
  return r;
}

class RuleProfile : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = lingu::test::data_file(rules());
    name_ = "english.prf";
    // The specification points into name_'s buffer, so the pointer has to be taken again whenever
    // name_ changes.
    profile_.name = name_.data();
    std::strcpy(profile_.path, engine_.dir().path().c_str());
  }
  // Each call rewrites the data file and clears io_, but leaves the profile file alone, so a
  // second open sees what the first one saved. db_ is fetched anew because it belongs to the
  // database just opened.
  int32_t open() {
    engine_.prepare(io_, file_);
    io_.request = 1;
    io_.profile = &profile_;
    const int32_t rc = PRdb(&io_, 1, 0);
    db_ = PRGetDbElem(engine_.app(), io_.dbId);
    return rc;
  }
  std::string stored() const { return engine_.dir().read(name_); }
  uint32_t switch_size() const { return db_->tables->switchSize; }
  // Reads the defaults without the engine's help: a 32-bit big-endian offset at 78, counted from
  // the start of the tables, and a 16-bit block size at 82. The three blocks lie one after
  // another.
  Bytes defaults() const {
    const uint32_t tables = lingu::test::tables_offset(file_);
    const uint32_t at = tables + (uint32_t{file_[tables + 78]} << 24 | file_[tables + 79] << 16 |
                                  file_[tables + 80] << 8 | file_[tables + 81]);
    const uint32_t n = uint32_t{file_[tables + 82]} << 8 | file_[tables + 83];
    return Bytes(file_.begin() + at, file_.begin() + at + 3 * n);
  }

  lingu::test::Engine engine_;
  Bytes file_;
  std::string name_;
  _SLFSPEC profile_{};
  _PR_DB_IO io_{};
  PrDbElem* db_ = nullptr;
};

TEST_F(RuleProfile, MissingProfileIsCreatedFromTheDefaultsAndReadBack) {
  // A fixed umask makes the mode of the new file predictable: 0666 less 022 is 0644.
  const mode_t mask = umask(022);
  ASSERT_EQ(open(), 0);
  umask(mask);
  const std::string bytes = stored();
  const uint32_t n = switch_size();
  ASSERT_EQ(bytes.size(), 16 + 3 * n);
  EXPECT_EQ(bytes.substr(0, 15), "PRMDBPRF0000001");
  EXPECT_EQ(static_cast<unsigned char>(bytes[15]), 16);
  const Bytes blocks = defaults();
  EXPECT_EQ(Bytes(bytes.begin() + 16, bytes.end()), blocks);
  // The block in memory is the second of the three, which matches the 2 in the low bits of
  // profileState below.
  EXPECT_EQ(Bytes(db_->tables->currentSwitch, db_->tables->currentSwitch + n),
            Bytes(blocks.begin() + n, blocks.begin() + 2 * n));
  EXPECT_EQ(db_->tables->profileState & 3, 2);
  struct stat info {};
  ASSERT_EQ(stat(engine_.dir().file(name_).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);  // 0666 less the umask
  EXPECT_EQ(engine_.close(io_), 0);
}

TEST_F(RuleProfile, ProfileOfAnotherLanguageIsRefused) {
  std::string other = "PRMDBPRF0000001";
  // The header is well formed except for its language byte, 6 where the database has 16. Text
  // without the signature is refused with the same error number.
  other.push_back(6);
  other.append(3 * 64, '\0');
  engine_.dir().write(name_, other);
  EXPECT_EQ(open(), 220);
  EXPECT_EQ(io_.status.errorNumber, 116);
  EXPECT_EQ(io_.status.functionId, 724);
  engine_.dir().write(name_, "not a profile at all, not at all");
  EXPECT_EQ(open(), 220);
  EXPECT_EQ(io_.status.errorNumber, 116);
}

TEST_F(RuleProfile, DefaultsOfABlockAreWrittenBack) {
  ASSERT_EQ(open(), 0);
  PrAppElem* app = engine_.element();
  const uint32_t n = switch_size();
  // The user switches a rule off in block 2; loading block 3 saves it first.
  db_->tables->profile->block[0] |= 0x01;
  db_->tables->profileState |= kPrProfileChanged;
  ASSERT_EQ(PRloadProfile(app, db_, 0, 3, 1), 0);
  std::string bytes = stored();
  EXPECT_EQ(static_cast<unsigned char>(bytes[16 + n]) & 0x01, 0x01);
  // Block 3 came from the defaults and waits to be written back.
  EXPECT_EQ(db_->tables->profileState & 3, 3);
  EXPECT_NE(db_->tables->profileState & kPrProfileChanged, 0);
  const Bytes blocks = defaults();
  EXPECT_EQ(Bytes(db_->tables->currentSwitch, db_->tables->currentSwitch + n),
            Bytes(blocks.begin() + 2 * n, blocks.end()));
  db_->tables->profile->block[0] ^= 0x02;
  // Afterwards the low bits and the mark are both 0: no block is loaded and nothing waits to be
  // saved.
  ASSERT_EQ(PRloadProfile(app, db_, 0, 0, 0), 0);  // block 0 only saves
  bytes = stored();
  EXPECT_EQ(static_cast<unsigned char>(bytes[16 + 2 * n]), blocks[2 * n] ^ 0x02);
  EXPECT_EQ(db_->tables->profileState & (3 | kPrProfileChanged), 0);
  EXPECT_EQ(PRloadProfile(app, db_, 1, 1, 0), 230);
  EXPECT_EQ(io_.status.errorNumber, -113);
  EXPECT_EQ(engine_.close(io_), 0);
}

TEST_F(RuleProfile, ChangesAreSavedWhenTheDatabaseCloses) {
  ASSERT_EQ(open(), 0);
  // Taken before the close, because switch_size reads through db_.
  const uint32_t n = switch_size();
  db_->tables->profile->block[1] = 0x5A;
  db_->tables->profileState |= kPrProfileChanged;
  EXPECT_EQ(engine_.close(io_), 0);
  // The second byte of block 2 lies after the 16 header bytes and all of block 1.
  EXPECT_EQ(static_cast<unsigned char>(stored()[16 + n + 1]), 0x5A);
  // Opened again, block 2 comes from the profile.
  ASSERT_EQ(open(), 0);
  EXPECT_EQ(db_->tables->currentSwitch[1], 0x5A);
  EXPECT_EQ(engine_.close(io_), 0);
}

// With an empty name no profile is attached, yet block 2 is still loaded, straight from the
// defaults. A direct PRinitProfile call without a file specification is refused.
TEST_F(RuleProfile, WithoutANameTheDefaultsAreUsed) {
  name_.clear();
  profile_.name = name_.data();
  ASSERT_EQ(open(), 0);
  EXPECT_EQ(db_->tables->profile, nullptr);
  EXPECT_EQ(db_->tables->profileState & 3, 2);
  EXPECT_EQ(PRinitProfile(engine_.element(), db_, 1, nullptr, nullptr), 230);
  EXPECT_EQ(io_.status.functionId, 720);
  EXPECT_EQ(engine_.close(io_), 0);
}

}  // namespace
