// The command language of the personal dictionaries: the scanner over a
// stored command text, the field tags, and the walker that checks one
// command and either keeps the headwords in step with it (mode 1), applies
// it to a parsed entry (mode 2) or only checks it (mode 3).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "reference/core/blocks.h"
#include "reference/services/personal_state.h"

namespace lingu::reference {

// Codes of the scanner.
inline constexpr uint16_t kCmdAddGroup = 1100;
inline constexpr uint16_t kCmdDeleteGroup = 1110;
inline constexpr uint16_t kCmdAddSynonyms = 1120;
inline constexpr uint16_t kCmdDeleteSynonyms = 1130;
inline constexpr uint16_t kCmdModifyGroup = 1140;
inline constexpr uint16_t kCmdHeadword = 1111;
inline constexpr uint16_t kCmdLabel = 1112;
inline constexpr uint16_t kCmdLoneTag = 1113;

// Field tags.
enum : uint16_t {
  kTagGroup = 1, kTagRename = 2, kTagSecond = 4, kTagRelation = 5, kTagRelationCode = 6,
  kTagNote = 7, kTagSynonym = 8, kTagLabel = 9, kTagSynonymCode = 10, kTagReference = 11,
};

// The command tag of a command code ("<H/AG> " ...), or null.
const char* command_tag(uint16_t code);

// The next command of text[0..length): its content (start and length) and
// code; false when there is none.
bool PDMgetCmdBuff(const unsigned char* text, size_t length, size_t* start, uint16_t* contentLength,
                   uint16_t* code);

// Reads the tag at text[*at..length): its number, the cursor past its '>'.
// 0, or 8 with the code recorded.
int32_t get_tag(const unsigned char* text, size_t length, size_t* at, uint16_t* tag,
                RE_err_rec* err);

// What the walker works on: the dictionary and entry of mode 1, the parser
// block of mode 2.
struct WalkTarget {
  PdState* state = nullptr;
  PdRecord* record = nullptr;
  int32_t store = 0;
  uint8_t label = 0;
  RE_etpar_blk* parser = nullptr;
};

// Walks the fields of one command. 0, or 8 (with a code recorded except
// for a delete-group command with more than one field).
int32_t REPDWalkSyntax(const WalkTarget& target, const std::string& fields, uint16_t mode,
                       bool ring, uint16_t command, RE_err_rec* err);

// Removes white space at the end of `text`.
void PDMStripWhite(std::string* text);
// The value of a decimal text; 0 for a text over 20 characters.
int16_t Cfatoi(const char* text);
int32_t Cfatol(const char* text);

}  // namespace lingu::reference
