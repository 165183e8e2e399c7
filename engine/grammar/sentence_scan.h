// The sentence splitter's working records: the scan of one buffer call, the
// word groups it finds and the pending sentence end. They live for one call
// of the splitter only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/support/instance.h"

struct PrAppElem;
struct PrDbElem;

namespace lingu::LINGU_INSTANCE_NS {

inline constexpr int kGroupParts = 8;

// One run of non-blank characters of the sentence text.
struct WordGroup {
  uint16_t begin = 0;             // copy position of the first character
  uint16_t parts[kGroupParts] = {};
  uint16_t partCount = 0;
  uint32_t flags = 0;
  uint32_t wordClass = 0;
  uint32_t word2Class = 0;
  uint16_t wordPart = 0;          // index of the word part (partCount: none)
  uint16_t bodyParts = 0;         // parts before the trailing marks
  uint16_t trailBlanks = 0;       // blanks that follow the group
  uint8_t special = 0;            // special-word flags of the word
  uint16_t trailCount = 0;        // trailing marks
  uint16_t lineEnds = 0;
  uint16_t spaces = 0;
  uint16_t tabs = 0;
};

// Group flags.
enum : uint32_t {
  kGfLeadMark = 0x80000000u,
  kGfLeadOpening = 0x40000000u,
  kGfSecondWord = 0x20000000u,
  kGfTooManyParts = 0x10000000u,
  kGfAposBefore = 0x8000000u,
  kGfBracketBefore = 0x4000000u,
  kGfSecondSeparate = 0x2000000u,
  kGfAposAfter = 0x1000000u,
  kGfBracketAfter = 0x800000u,
  kGfPeriodAfter = 0x400000u,
  kGfKnownNoPeriod = 0x200000u,
  kGfPeriodMayEnd = 0x100000u,
  kGfPeriodBelongs = 0x80000u,
  kGfMarksThenBlank = 0x40000u,
  kGfClosingAfterEnd = 0x20000u,
  kGfMarksOnly = 0x10000u,
  kGfCapital = 0x8000u,
  kGfEndMark = 0x4000u,
  kGfLineEnd = 0x1000u,
};

// Character class bits.
enum : uint32_t {
  kCcCapital = 0x40000000u,
  kCcSmall = 0x20000000u,
  kCcWord = 0x10000000u,
  kCcDigit = 0x8000000u,
  kCcBlank = 0x2000000u,
  kCcPunct = 0x1000000u,
  kCcEnd = 0x800000u,
  kCcApostrophe = 0x8000u,
  kCcHyphen = 0x4000u,
  kCcRun = 0x1000u,
  kCcMarkup = 0x800u,
  kCcJoiner = 0x400u,
  kCcOpening = 0x4u,
  kCcClosing = 0x2u,
  kCcBracket = 0x1u,
};

// The last end mark seen, and a possible sentence end at an earlier group.
struct EndMark {
  unsigned char ch = 0;
  uint16_t pos = 0;
  uint16_t len = 0;
  uint32_t cls = 0;
};
struct Candidate {
  bool pending = false;
  unsigned char ch = 0;
  uint16_t pos = 0;
  uint16_t len = 0;
  uint16_t group = 0;       // index of the group it was registered at
  uint16_t cutPoint = 0;    // groups to keep when the end is confirmed
};

struct SentenceScan {
  const unsigned char* src = nullptr;
  size_t srcEnd = 0;                 // the buffer ends here (or at a NUL)
  size_t pos = 0;                    // read position in the buffer
  std::vector<unsigned char> copy;   // the sentence text
  std::vector<uint16_t> map;         // buffer offset of every 16th character
  bool useMap = false;
  std::vector<WordGroup> groups;
  uint8_t endIsSentence = 0;
  uint16_t leadFrom = 0;
  uint16_t leadLen = 0;
  uint8_t cut = 0;
  uint8_t textEnded = 0;
  uint8_t atBegin = 0;
  uint8_t listKind = 0;
  uint8_t listItem = 0;
  uint8_t properEnd = 0;
  uint8_t paragraph = 0;
  const uint8_t* layout = nullptr;
  // The end decision's running state.
  Candidate candidate;
  EndMark lastEnd;
  uint32_t tokenCount = 0;
  uint16_t tokenLimit = 30;
  bool itemLineEnded = false;        // a line of the list item ended
  bool itemOpen = false;             // the item is open to ordinary ends
  uint16_t keep = 0;                 // groups kept when the sentence ended
};

// Class words of the database's character class section (a built-in set
// derived from the attribute table when the data file has none).
const uint32_t* char_classes(const PrDbElem* db);
uint32_t class_a(const PrDbElem* db);
uint32_t class_b(const PrDbElem* db);

// The splitter's steps (sentence_end.cpp, mark_attach.cpp, tokens.cpp).
int32_t PRssGroupEnd(PrAppElem* app, PrDbElem* db, SentenceScan& scan, bool& ended);
int32_t PRssAttach(PrAppElem* app, PrDbElem* db, SentenceScan& scan);
int32_t PRssBuildTokens(PrAppElem* app, PrDbElem* db, SentenceScan& scan);
uint8_t PRssListMark(const WordGroup& g, const SentenceScan& scan, const PrDbElem* db);
// Checks copy[from, to) as one word (with its period when asked); answers 0
// or 220 and the length of the accepted form and whether it keeps the period.
int32_t PRssAbbrev(PrAppElem* app, PrDbElem* db, SentenceScan& scan, uint16_t from, uint16_t to,
                   uint8_t withPeriod, uint16_t* acceptedLength, bool* keepsPeriod);
// The language confirmations of an end (sentence_end_confirm.cpp): whether
// the German candidate ends before the capitalised group g; whether text
// read up to its "." is a roman numeral; whether a Dutch group begins with
// 's- and a capital; whether copy[from, to) is known to the word check only
// with another capitalisation. The checks answer 0 or 220.
int32_t PRssGermanEnd(PrAppElem* app, PrDbElem* db, SentenceScan& scan, const WordGroup& g,
                      bool* ends);
bool PRssRoman(const unsigned char* text, size_t length);
bool PRssDutchPrefix(const WordGroup& g, const SentenceScan& scan, const uint32_t* classes);
int32_t PRssLowerKnown(PrAppElem* app, PrDbElem* db, SentenceScan& scan, uint16_t from, uint16_t to,
                       bool* onlyWithCapital);
// The special-word flags of copy[from, to) for the case class of the text.
uint8_t special_flags(const PrDbElem* db, const unsigned char* text, uint16_t length);

}  // namespace lingu::LINGU_INSTANCE_NS
