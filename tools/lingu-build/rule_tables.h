// Writing the rule part of a language data file: the rule section directory
// (at 512 times the block number that byte 1000 of the file holds) and the
// language tables with their message texts, names and explanation entries.
// Sections this builder has no data for (contractions, affixes, character
// classes, punctuation, expressions, endings, the further hashed table and the
// grammar engine's rule tables) are written with size 0.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/lingu-build/grammar_source.h"
#include "tools/lingu-build/rule_source.h"
#include "tools/lingu-build/trigger_rules.h"

namespace lingu::build {

// The language tables block: a 512-byte header and every table, offsets
// counted from the block's start. Throws std::runtime_error when the source
// does not fit the format.
std::vector<unsigned char> build_language_tables(const RuleSource& source,
                                                const GrammarSource* grammar = nullptr,
                                                const TriggerSections* triggers = nullptr);

// Appends the directory and the language tables to a main-lexicon file and
// sets its block number at byte 1000. A rule part that the file already
// carries is replaced. Throws std::runtime_error when the file is not a main
// lexicon or the source does not fit.
// With a grammar source the character class section, the contraction table,
// the rule-suppression list and the ignorable classes are written too.
std::vector<unsigned char> merge_rule_sections(std::vector<unsigned char> lexicon,
                                               const RuleSource& source,
                                               const GrammarSource* grammar = nullptr,
                                               const TriggerSections* triggers = nullptr);

// The number of rule positions of the source: one per class and subtype.
uint32_t rule_position_count(const RuleSource& source);

}  // namespace lingu::build
