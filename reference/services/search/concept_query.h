// The concept query: a question in ordinary language answered with the
// entries that match it best. Function 570 prepares the terms (sentences,
// base forms, related words, stop words, query weights) and collects their
// occurrences from the full-text index; function 580 scores the entries by
// how close the terms stand and ranks the best 50.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reference/core/blocks.h"

namespace lingu::reference::concept_query {

inline constexpr uint16_t kModConcept = 910;
inline constexpr uint16_t kModConceptScore = 920;
inline constexpr std::size_t kMaxTerms = 1024;
inline constexpr std::size_t kMaxHits = 99999;
inline constexpr uint16_t kDerived = 0x2000;
inline constexpr int16_t kErrConcept = -475;
inline constexpr int16_t kErrAllStopWords = -910;
inline constexpr int16_t kWarnNoBaseForms = -911;
inline constexpr int16_t kErrRelated = -912;
inline constexpr int16_t kWarnTermsDropped = -913;

struct ConceptTerm {
  std::string text;       // lower case
  uint16_t sentence = 0;  // low 13 bits: the sentence from 1; 0x2000 a derived term
  uint16_t id = 0;
};

struct Hit {
  uint32_t place;         // entry * 16384 + position field (bit 13 a flag)
  uint16_t term;
};

// What a query keeps from function 570 to the end of 580.
struct ConceptState {
  std::vector<ConceptTerm> terms;
  std::vector<float> termWeights;
  std::vector<float> queryWeights;
  std::vector<uint16_t> entryCounts;
  std::vector<Hit> hits;
};

// The state of a block (made by function 570).
ConceptState* concept_state(const RE_concept_blk* block);

// Preparation steps on the state's terms.
std::size_t RemoveStopwords(std::vector<ConceptTerm>* terms, const unsigned char* list,
                            std::size_t listSize, int16_t limit);
void SortQueryWords(std::vector<ConceptTerm>* terms);
void SortQuerySentences(std::vector<ConceptTerm>* terms);
// Query weights by term id.
std::vector<float> ComputeCQT(const std::vector<ConceptTerm>& terms);

// Scores the sorted hits: (entry number, score) of every entry with a score,
// best first, at most `most`.
std::vector<std::pair<uint32_t, float>> score_entries(std::vector<Hit> hits,
                                                     const std::vector<float>& termWeights,
                                                     const std::vector<float>& queryWeights,
                                                     std::size_t most, RE_progress_fn progress,
                                                     bool* stopped);

// Scoring (REconqry): 570 collects, 580 scores and ranks.
int32_t REconqry(RE_concept_blk* block, uint16_t function);

}  // namespace lingu::reference::concept_query

// Function 570 (command 470) prepares the query of the block's search block
// and collects its occurrences; function 580 scores and ranks them into the
// block's results. Answers 0 or 8 (module 910).
LINGU_API int32_t REsrcsmt(RE_concept_blk* block, uint16_t function, uint16_t command);
