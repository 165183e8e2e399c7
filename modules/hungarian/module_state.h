// The module's per-request state, kept in the block the word layer allocates
// in the request's working context.
#pragma once

#include <cstdint>

namespace lingu::hungarian {
struct speller;
struct charset;
struct WordBlock;
struct suggester;
struct hyphenator;
}  // namespace lingu::hungarian

struct HUstate {
  lingu::hungarian::speller* speller;
  lingu::hungarian::charset* set;
  lingu::hungarian::WordBlock* block;
  lingu::hungarian::suggester* suggest;
  intptr_t nextLevel;
  lingu::hungarian::hyphenator* hyphen;
};
