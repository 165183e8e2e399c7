// The words the spell-only pass found correct, kept per database so that a
// plain word met again is answered without the word layer. Only what the
// pass and the next word's checks read is kept: the verification's answer
// and what it left in the previous-word block. An answer is only kept and
// only used where the previous word cannot have changed it (see
// pass_context_neutral); every answer is dropped when the user
// dictionaries, the conversion setting, the options, the dialect or the
// database move.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"

struct PassWords;
struct IcRequest;

namespace lingu::LINGU_INSTANCE_NS {

// What the kept answers depend on besides the token.
struct PassSetting {
  uint32_t dictionaryChanges;
  int32_t optionsAsked;
  int32_t dialectAsked;
  uint8_t conversionOn;
  uint8_t ignoreChar;
  uint8_t language;
  bool operator==(const PassSetting&) const = default;
};

struct PassAnswer {
  int32_t result;
  int16_t entryFlags;
  int16_t caseClass;      // of the previous-word block after the word
  int16_t mismatchFlags;  // likewise
};

// Tokens up to this many bytes are kept.
inline constexpr int kPassWordBytes = 23;

// The length of the word part of a token the store may hold: two or more
// small letters, then nothing or one of , . ; : (0 for any other token).
int pass_word_part(const unsigned char* token, int length, const uint32_t* attributes);

// Whether the previous word cannot bear on the verification of `word`: it is
// neither the same word nor an English article, and the previous token
// ended no sentence.
bool pass_context_neutral(const IcRequest* r, const unsigned char* word, int length,
                          const uint32_t* attributes);

bool pass_recall(PassWords* words, const unsigned char* token, int length, const PassSetting& setting,
                 PassAnswer* answer);
// Makes the store on first use; a failed allocation only keeps nothing.
void pass_keep(PassWords** words, const unsigned char* token, int length, const PassSetting& setting,
               const PassAnswer& answer);
void pass_words_forget(PassWords* words);
void pass_words_free(PassWords* words);

}  // namespace lingu::LINGU_INSTANCE_NS
