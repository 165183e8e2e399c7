// The entry markup tokenizer: a line of entry text cut into tags of a known
// set (each with its code) and text tokens, and runs of text and character
// macros turned into plain strings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lingu::reference {

// Tag codes; every other piece of a line is text (-1).
enum : int8_t {
  kTagText = -1, kTagBB = -3, kTagBBEnd = -4, kTagHR = -6, kTagHY = -7, kTagHYEnd = -8,
  kTagID = -10, kTagIDEnd = -11, kTagIL = -12, kTagSE = -14, kTagSY = -15, kTagSYEnd = -16,
  kTagAL = -18, kTagAN = -19, kTagCR = -21, kTagCT = -22, kTagCX = -23, kTagD1 = -25,
  kTagD2 = -26, kTagDF = -27, kTagDS = -28, kTagFT = -29, kTagGL = -31, kTagGM = -32,
  kTagPS = -33, kTagRW = -34, kTagUG = -36, kTagUN = -37, kTagUP = -38, kTagUS = -39,
  kTagWD = -40, kTagE0 = -42, kTagE0End = -43, kTagTrade = -44, kTagSize = -45,
};

struct EntryToken {
  uint16_t offset;  // in the line
  uint16_t length;
  int8_t code;
};

// The token at the beginning of `text` (length bytes): its length and code.
void REtpatok(const unsigned char* text, size_t length, uint16_t* tokenLength, int8_t* code);
// The tokens of a line, in line order; empty for an empty line.
std::vector<EntryToken> line_tokens(const unsigned char* line, size_t length);

int GetStrCode(int8_t code);      // 1 to 8 for the content macros, else 0
bool IsContentMacro(int8_t code);
bool IsUsageLabel(int8_t code);
bool IsEtChrMac(int8_t code);

// Converts the run that begins at token *current (an optional text token and
// any (character macro, optional text) pairs) and moves *current past it.
// `language` and `mask` choose the size macro's letters.
std::string run_text(const unsigned char* line, const std::vector<EntryToken>& tokens,
                     size_t* current, uint16_t language, uint16_t mask);
// Moves past the current token and the text and character macros after it.
void SkipMacStr(const std::vector<EntryToken>& tokens, size_t* current);

}  // namespace lingu::reference
