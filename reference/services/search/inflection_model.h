// The inflection model of the concept query: the base forms of an inflected
// word (went -> go, cats -> cat) from the file "inflect.dat" beside the
// database, through its exception dictionary of irregular forms and its
// table of suffix rules.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lingu::reference::concept_query {

inline constexpr std::size_t kInflectionResults = 300;
inline constexpr std::size_t kInflectionTextLength = 39;
inline constexpr std::size_t kSignatureTable = 8192;

struct InflectionResult {
  std::string text;
  uint16_t first = 0;   // part-of-speech pair
  uint16_t second = 0;
};

struct InflectionModel {
  // Header counts.
  uint16_t A = 0, B = 0, C = 0, D = 0, E = 0, F = 0, H = 0, I = 0, P = 0, J = 0, S = 0;
  int8_t G = 0;
  uint8_t flags = 0;
  std::vector<unsigned char> records1, rules, records3, rows4, pairs, records6, pool, offsets,
      lengths, keys, signatures, buckets;
  bool loaded = false;
  uint16_t mode = 1;  // base forms
  std::vector<InflectionResult> results;
};

// Loads "inflect.dat" from `directory` (ending with the path separator): 0,
// or 8 with nothing kept when the file is missing, short or inconsistent.
int32_t REInInit(InflectionModel* model, const char* directory);
// The same from bytes (the fuzz harness and tests).
int32_t inflection_from_bytes(InflectionModel* model, const unsigned char* bytes, std::size_t size);
// Base forms of `word` into the model's results: 0 found, 4 none, 8 no room.
int32_t REInfBas(const std::string& word, InflectionModel* model);
// 1 when the word may be an irregular form.
int32_t is_exception(const std::string& word, const InflectionModel* model);
// The signature slot and check byte of a word (the builder fills the table
// with the same).
void exception_signature(const std::string& word, uint16_t* slot, uint8_t* check);
// Adds the exception dictionary's base forms of the word: 0, or 8.
int32_t REInDec(const std::string& word, InflectionModel* model);
int32_t REInTerm(InflectionModel* model);

}  // namespace lingu::reference::concept_query
