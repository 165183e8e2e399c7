// The triggered rules: token predicates, word forms, condition programs and
// the suggestions built from action templates.
#pragma once

#include <cstdint>
#include <string>

#include "engine/support/instance.h"

struct PrAppElem;
struct PrDbElem;
struct PrLangTables;
struct TokenNode;
struct _PR_ERROR;

inline constexpr int kPrMaxForms = 26;

// The word forms of a token (keys, table hashes, affix flags, lengths,
// alternative indexes and kinds), at most kPrMaxForms.
struct PrForms {
  uint16_t key[kPrMaxForms];
  uint16_t tableHash[kPrMaxForms];
  uint8_t affix[kPrMaxForms];
  uint16_t length[kPrMaxForms];
  uint16_t alternative[kPrMaxForms];
  uint16_t kind[kPrMaxForms];
  uint16_t count;
};

// Span slots and span info of a rule being evaluated.
struct PrSpanSlots {
  uint8_t used[3];
  TokenNode* first[3];
  TokenNode* last[3];
};
struct PrSpanInfo {
  TokenNode* firstSpan;
  TokenNode* lastSpan;
  TokenNode* firstFlagged;
  TokenNode* lastFlagged;
};

// The built-in token predicates: 1 true, 0 false, 220 for a bad number.
LINGU_API int32_t PRevamac(PrAppElem* app, PrDbElem* db, TokenNode** cursor, uint8_t direction,
                           uint16_t predicate, uint16_t operand, uint16_t extra);
// Word forms of a token in mode 10, 20, 50 or 100; 0, or 230 for a bad mode.
LINGU_API int32_t PRDerive(PrAppElem* app, PrDbElem* db, TokenNode* token, uint16_t mode,
                           PrForms* forms);
// A rule's conditions; 1 when they held and the error went on to its
// suggestions.
LINGU_API int32_t PRmevrul(TokenNode* token, int16_t alternative, const PrLangTables* tables,
                           uint16_t classIndex, uint32_t ruleOffset, uint8_t markTrigger,
                           uint8_t currentStretch, uint8_t affix, uint8_t ruleClass, uint8_t option,
                           _PR_ERROR** scratch, PrAppElem* app, PrDbElem* db, uint8_t split);
// Completes a raised error: span codes, references, template suggestions,
// attachment. 1 done, 0 when a reference could not be stored.
LINGU_API int32_t PRmapost(int16_t alternative, const PrLangTables* tables, uint16_t classIndex,
                           uint8_t option, _PR_ERROR** scratch, uint8_t endByte,
                           const unsigned char* endOp, uint32_t endRoom, uint8_t subtype,
                           PrSpanSlots slots, PrSpanInfo info, PrAppElem* app, PrDbElem* db);

namespace lingu {
// The table key of a template: the reader and the builder share it.
inline constexpr unsigned char kPrTemplateKey[7] = {0x39, 0xA4, 0x6D, 0x12, 0xC7, 0x58, 0x8B};
// Number of operand bytes after a predicate item's number.
inline int predicate_operands(uint16_t p) {
  return p == 15 || p == 107 || p == 109 || p == 159 || p == 3 || p == 138 || p == 140 ? 1 : 0;
}
}  // namespace lingu

namespace lingu::LINGU_INSTANCE_NS {
// The alternative that a template piece gives: STEM and POSTCLITIC filled in,
// and the context text (the alternative of the word next to the span that
// matched through its alternatives) placed before or after it.
std::string template_alternative(const std::string& piece, const PrSpanInfo& info,
                                 const _PR_ERROR* err, const PrDbElem* db);
}  // namespace lingu::LINGU_INSTANCE_NS
