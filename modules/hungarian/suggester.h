// The suggestion generator: candidate spellings by edit operations and
// replacement tables, in graded passes, each verified by the binding's
// callback and handed to its result callback. After the table passes come
// two of plain edits: one letter of the alphabet inserted anywhere (level
// 0x400000, enabled bit 0x80000) and one letter replaced by any other
// (level 0x800000, enabled bit 0x100000), for the typing slips that no
// table pair describes.
#pragma once

#include <cstdint>

#include "modules/hungarian/compact_dict.h"

namespace lingu::hungarian {

using SpellCallback = int32_t (*)(void* context, const char* candidate, int32_t flags);
using ResultCallback = int32_t (*)(void* request, const char* candidate);

struct ReplacementPair {
  unsigned char from[8];
  unsigned char to[8];
};
struct ReplacementTable {
  ReplacementPair* pairs;
  int32_t count;
};

struct suggester {
  const charset* set;
  uint32_t pass_mask;
  int32_t state;
  cdict user;
  char* user_path;
  void* spell_context;
  void* request;
  SpellCallback spell_f;
  ResultCallback result_f;
  int32_t word_result;
  uint32_t enabled;
  int32_t spell_flags;
  int32_t found;
  ReplacementTable tables[9];
  // The small letters of the language's own alphabet (host bytes, most
  // frequent first) that a letter may be inserted or replaced by.
  unsigned char alphabet[40];
  int32_t alphabetCount;
  // Verifications since the block was made (for the benchmarks and the
  // bound on one call's work).
  uint64_t verifications;
};

int32_t suggest_init(suggester** out, const charset* set, const char* userPath, uint32_t enabled);
int32_t suggest_words(suggester* s, void* request, void* spellContext, SpellCallback spell, ResultCallback result,
                      const char* word, int32_t wordResult, int32_t level);
int32_t suggest_finish(suggester* s);
int32_t suggest_parse_user(cdict* d, const char* line);
int suggest_get_entry(const cdict* d, int32_t index, char* line, int32_t size);

}  // namespace lingu::hungarian
