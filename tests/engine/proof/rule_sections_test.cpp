/*
 * Checks the expression sections of rule data at two levels. The separator tests run PRExprSepSet
 * directly on a hand-built automaton and compare the body's bytes, so automaton() and
 * placeholders() rely on the same offsets and must change together. The section tests append
 * variants to a rule file, enter them in its directory and open it through the engine, then look
 * at which variant was loaded and how failures are reported.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/proof/database.h"
#include "engine/proof/rule_sections.h"
#include "engine/support/byte_order.h"
#include "tests/engine/proof/rule_data_fixture.h"

namespace {

using lingu::test::Bytes;

// A Spanish automaton: one state whose character-set transition carries the
// placeholders 14 and 15, a 3-byte transition whose bytes are no characters,
// and a table that points at the literal placeholders 16, 17 and 19.
Bytes automaton() {
  Bytes body(16, 0);
  body[7] = 3;
  // These bytes fill offsets 16 to 27. The set's 14 and 15 land at 21 and 22; the transition's 18
  // and 19 land at 26 and 27 and must survive, although 19 is a placeholder among the literals.
  const Bytes states = {1 + 1, 28, 2, 0, 2, 14, 15, 5, 'q', 23, 18, 19};
  lingu::write_be16(body.data() + 8, 16);
  lingu::write_be16(body.data() + 10, 1);
  body.insert(body.end(), states.begin(), states.end());
  const uint16_t literals = static_cast<uint16_t>(body.size());
  body.insert(body.end(), {16, 17, 19});
  const uint16_t table = static_cast<uint16_t>(body.size());
  for (uint16_t k = 0; k < 3; ++k) {
    body.push_back(0);
    // Entries are big-endian positions from the start of the body, here 28, 29 and 30. The fixed
    // high byte of 0 works only while the literals lie below 256.
    body.push_back(static_cast<unsigned char>(literals + k));
  }
  lingu::write_be16(body.data() + 12, table);
  lingu::write_be16(body.data() + 14, 3);
  return body;
}

std::string placeholders(const Bytes& body) {
  // The set's two characters, the 3-byte transition's bytes, the literals.
  return std::string{static_cast<char>(body[21]), static_cast<char>(body[22]),
                     static_cast<char>(body[26]), static_cast<char>(body[27]),
                     static_cast<char>(body[28]), static_cast<char>(body[29]),
                     static_cast<char>(body[30])};
}

TEST(ExpressionSeparators, FollowTheNumberFormat) {
  Bytes body = automaton();
  ASSERT_TRUE(lingu::LINGU_INSTANCE_NS::PRExprSepSet(body.data(), static_cast<uint32_t>(body.size()), 6));
  EXPECT_EQ(placeholders(body), std::string(",.") + "\x12\x13" + ".,:");
  // The first call has overwritten the placeholders, so the other format needs a fresh body.
  body = automaton();
  ASSERT_TRUE(lingu::LINGU_INSTANCE_NS::PRExprSepSet(body.data(), static_cast<uint32_t>(body.size()), 0));
  EXPECT_EQ(placeholders(body), std::string(".,") + "\x12\x13" + ",..");
}

TEST(ExpressionSeparators, PositionsOutsideTheBodyChangeNothing) {
  Bytes body = automaton();
  // With a body of 37 bytes the table starts at 35: its first entry fits, the second would lie at
  // 37 and 38. The set's placeholders must stay too, although their own positions are valid.
  lingu::write_be16(body.data() + 12, static_cast<uint16_t>(body.size() - 2));
  lingu::write_be16(body.data() + 14, 2);  // the table runs past the body
  const Bytes before = body;
  EXPECT_FALSE(lingu::LINGU_INSTANCE_NS::PRExprSepSet(body.data(), static_cast<uint32_t>(body.size()), 6));
  EXPECT_EQ(body, before);
  body = automaton();
  body[18] = 200;  // a character set of more elements than the body holds
  EXPECT_FALSE(lingu::LINGU_INSTANCE_NS::PRExprSepSet(body.data(), static_cast<uint32_t>(body.size()), 6));
}

// One variant is a 2-byte code, a 4-byte body length and the body. The length must be at least 8,
// since lastNode goes to byte 7 of the body. It is the highest node index, so 3 loads as a
// nodeCount of 4.
Bytes variant(uint16_t code, uint32_t length, uint8_t lastNode) {
  Bytes v(6 + length, 0);
  lingu::write_be16(v.data(), code);
  lingu::write_be32(v.data() + 2, length);
  v[6 + 7] = lastNode;
  return v;
}

Bytes with_expressions(const Bytes& base, uint32_t secondLength, uint8_t secondNodes) {
  Bytes file = base;
  Bytes section = variant(128, 16, 3);
  const Bytes second = variant(64, secondLength, secondNodes);
  section.insert(section.end(), second.begin(), second.end());
  const uint32_t at = lingu::test::append(file, section);
  // Appending can move the vector's storage, so the directory pointer is taken only afterwards.
  unsigned char* dir = file.data() + lingu::test::directory_offset(file);
  lingu::write_be16(dir + 748, 2);
  lingu::write_be32(dir + 750, at);
  return file;
}

TEST(ExpressionSection, VariantsLoadAndReloadWithTheirNodeArrays) {
  const Bytes base = lingu::test::data_file(lingu::test::english_rules());
  lingu::test::Engine engine;
  _PR_DB_IO io{};
  ASSERT_EQ(engine.open(io, with_expressions(base, 20, 9)), 0);
  PrDbElem* db = PRGetDbElem(engine.app(), io.dbId);
  ASSERT_NE(db->expressions, nullptr);
  EXPECT_EQ(db->expressions->bodySize, 16u);
  EXPECT_EQ(db->expressions->nodeCount, 4u);
  io.optionsAsked = 64;
  ASSERT_EQ(PRdb(&io, 4, 128), 0);
  EXPECT_EQ(db->expressions->bodySize, 20u);
  EXPECT_EQ(db->expressions->nodeCount, 10u);
  // The file changes under the open database; reading the section again
  // resizes the body and the node array.
  const Bytes changed = with_expressions(base, 40, 30);
  engine.dir().write("01-spell.dat", std::string(changed.begin(), changed.end()));
  ASSERT_EQ(PRdb(&io, 4, 1024), 0);
  EXPECT_EQ(db->expressions->bodySize, 40u);
  EXPECT_EQ(db->expressions->nodeCount, 31u);
  // A body running past the file cannot be read again.
  Bytes broken = changed;
  // The second variant ends the file, so its header still announces 40 bytes while only 30 remain.
  broken.resize(broken.size() - 10);
  engine.dir().write("01-spell.dat", std::string(broken.begin(), broken.end()));
  EXPECT_EQ(PRdb(&io, 4, 1024), 230);
  EXPECT_EQ(io.status.errorNumber, -125);
  EXPECT_EQ(engine.close(io), 0);
}

TEST(ExpressionSection, NoFittingVariantFailsTheOpen) {
  Bytes file = lingu::test::data_file(lingu::test::english_rules());
  // The same open took the variant coded 128 in the test above; code 32 alone gives it nothing to
  // load.
  Bytes section = variant(32, 16, 3);
  const uint32_t at = lingu::test::append(file, section);
  unsigned char* dir = file.data() + lingu::test::directory_offset(file);
  lingu::write_be16(dir + 748, 1);
  lingu::write_be32(dir + 750, at);
  lingu::test::Engine engine;
  _PR_DB_IO io{};
  EXPECT_EQ(engine.open(io, file), 220);
  EXPECT_EQ(io.status.errorNumber, 112);
  EXPECT_EQ(io.status.functionId, 241);
}

}  // namespace
