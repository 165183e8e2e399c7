// The query language of the Boolean search: the checks and rewrite of a
// query into its internal form (words and phrases joined by '|', '&', '!'
// and '~', each with a blank on both sides, parentheses grouping), the
// expression tree over at most eight terms and its evaluations on an entry
// and on a group of entries, and the two stop-word tests.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "reference/core/error_record.h"

namespace lingu::reference::search {

inline constexpr int kMaxTerms = 8;
inline constexpr int kTreeBytes = 16;
inline constexpr std::size_t kQueryArea = 1024;   // a query holds at most 1023 characters
inline constexpr int kMaxDepth = 10;
inline constexpr uint16_t kModSearchEval = 180;

// Operator nodes of the tree: bit 0x01 the right child is an operator, 0x02
// the left child; the operator in the bits 0x1C.
inline constexpr uint8_t kOpOr = 0;
inline constexpr uint8_t kOpAnd = 4;
inline constexpr uint8_t kOpNot = 8;
inline constexpr uint8_t kOpRoot = 12;
inline constexpr uint8_t kOpNear = 16;
inline constexpr uint8_t kOpMask = 0x1C;
inline constexpr uint8_t kRightIsOperator = 0x01;
inline constexpr uint8_t kLeftIsOperator = 0x02;

// Codes of the query checks (module 180).
inline constexpr int16_t kErrWildcard = -301;
inline constexpr int16_t kErrQueryTooLong = -302;
inline constexpr int16_t kErrQueryEmpty = -303;
inline constexpr int16_t kErrCaseMode = -306;
inline constexpr int16_t kErrUnbalanced = -410;
inline constexpr int16_t kErrTooDeep = -411;
inline constexpr int16_t kErrTooManyOperators = -412;
inline constexpr int16_t kErrNoOperand = -413;
inline constexpr int16_t kErrNearPlacement = -414;
inline constexpr int16_t kErrOperatorAlone = -415;

struct Term {
  std::string text;     // as the query has it (the internal form's bytes)
  uint8_t key = 0;      // the scan looks for it first
  uint16_t found = 0;
  uint8_t near = 0;     // bit j: term j stood within the NEAR window
};

struct TermTable {
  int16_t count = 0;
  std::array<Term, kMaxTerms> terms{};
};

struct Tree {
  std::array<uint8_t, kTreeBytes> bytes{};
  int16_t size = 0;
};

// Checks `query` (NUL-terminated, at most `room` bytes read) and writes its
// internal form into `rewritten`. 0, or 8 with the check's code recorded.
int32_t preparse(const unsigned char* query, std::size_t room, uint8_t caseMode,
                 std::string* rewritten, RE_err_rec* err);

// Parses text[0..length) into the tree at `position` (which advances) and
// the term table: 1 when the node written is an operator, 0 for a leaf, -1
// when the tree or the term table would overflow or a leaf is empty.
int parse(const char* text, std::size_t length, int16_t* position, Tree* tree, TermTable* table);
// The whole query (internal form) into an emptied tree and table, under its
// root node: 0, or the check code that refuses it (-412, -413 or -414).
int16_t parse_query(const std::string& query, Tree* tree, TermTable* table);

// Sets the key flags from the tree at *position (the root: inherited 1).
void key(const Tree& tree, int16_t* position, int16_t inherited, TermTable* table);
// Truth of an entry with the table's found flags and NEAR bytes.
int16_t eval(const Tree& tree, int16_t* position, const TermTable& table);
// Truth of a group: found[i] nonzero when term i may occur in the group.
int16_t sblock_eval(const Tree& tree, int16_t* position, const uint16_t* found);

// 1 when a row of the stop list (32-byte rows, ended by a row beginning with
// 0x1A; `size` bytes) equals the word, looking at most at `rows` rows.
int32_t IsCommonWord(const unsigned char* list, std::size_t size, const unsigned char* word,
                     int16_t rows);
// 1 when the word is one of the 51 built-in English function words.
int32_t is_common(const unsigned char* word);

}  // namespace lingu::reference::search
