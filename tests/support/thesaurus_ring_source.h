// Ring thesaurus sources for tests: each ring is an entry without a meaning
// text whose words are its members, all of one part of speech.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "tools/lingu-build/thesaurus_data.h"

namespace lingu::test {

// Adds a ring of `words` with the part-of-speech bits `usage`.
inline void add_ring(lingu::build::ThesaurusData& data, std::initializer_list<const char*> words,
                     uint8_t usage) {
  data.entries.push_back("<DS>x\n");
  for (const char* w : words) {
    lingu::build::ThesaurusIndexEntry e;
    e.word = w;
    e.entry = static_cast<uint32_t>(data.entries.size());
    e.usage = usage;
    data.index.push_back(e);
  }
}

}  // namespace lingu::test
