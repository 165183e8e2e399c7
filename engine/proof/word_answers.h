// The answers the word call gave for tokens, kept per database so that a
// token met again in running text is answered at once. An entry holds
// everything the verification wrote into the caller's block (masks, changed
// spelling, the work block's maps, texts and bytes) and, for a wrong or
// flagged token, a copy of the error records it handed out; it is only made
// for a plain verification (function 3, punctuation split off) that ended
// with a clear status. Every entry is dropped when anything that could
// change an answer moves: the user dictionaries (any edit, open, close or
// listing), the application's conversion setting, or a change to the
// database itself.
#pragma once

#include <cstdint>

#include "engine/proof/call_blocks.h"
#include "engine/support/instance.h"

struct WordAnswers;

namespace lingu::LINGU_INSTANCE_NS {

// What an answer depends on besides the token.
struct AnswerSetting {
  uint8_t conversionOn;
};

// Tokens of this many bytes or more are never kept.
inline constexpr int kAnswerTokenLimit = 32;

// The room a token handed to answer_recall takes: its bytes, then zeros up
// to at least this many bytes (twice the longest kept token), so that it and
// its pieces are read as whole slots.
inline constexpr int kAnswerTokenRoom = 2 * kAnswerTokenLimit;

// Fills the caller's block with the kept answer of the token (length 1 to
// 64 bytes, as the caller gave it, zero-padded to kAnswerTokenRoom bytes)
// and answers true, or answers false. The block's error list must be empty:
// a kept answer with error records puts a copy of them there, and
// `errorsMade` gets the number of errors the first answer made. When memory
// for the copy runs out the block is left alone and the answer is false.
bool answer_recall(WordAnswers* answers, const unsigned char* paddedToken, int length,
                   AnswerSetting setting, _PR_WORD_IO* io, uint16_t* errorsMade);

// Keeps the answer just written into the caller's block, with a copy of its
// error records (errorsMade: the errors the call made). Makes the store on
// first use; a token or answer too large for an entry is not kept.
void answer_keep(WordAnswers** answers, const unsigned char* token, int length,
                 AnswerSetting setting, const _PR_WORD_IO* io, uint16_t errorsMade);

// Drops every kept answer.
void answers_forget(WordAnswers* answers);
void answers_free(WordAnswers* answers);

// Recall statistics: calls that asked and calls answered, the bytes the
// store holds (the sets of its table in use and extra records; the error
// copies apart) and the sets in use.
struct AnswerCounts {
  uint64_t asked;
  uint64_t recalled;
  uint64_t bytes;
  uint64_t sets;
};
AnswerCounts answer_counts(const WordAnswers* answers);

}  // namespace lingu::LINGU_INSTANCE_NS
