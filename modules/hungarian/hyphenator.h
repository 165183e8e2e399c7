// The Hungarian and Polish hyphenator: refines the analysis' boundary marks
// with segmentation and ending patterns, applies whole-word and prefix
// patterns from the pattern file and places the remaining breaks by each
// language's syllable rules, marking Hungarian breaks that change the
// spelling.
#pragma once

#include <cstdint>

#include "modules/hungarian/compact_dict.h"
#include "modules/hungarian/speller.h"

namespace lingu::hungarian {

enum : uint32_t { kHyphLoadUser = 1, kHyphSaveUser = 2, kHyphUserOptional = 4 };

struct PolishCluster {
  unsigned char letters[8];  // internal codes
  int32_t length;
  int32_t value;
};

struct hyphenator {
  int32_t section;
  uint32_t flags;
  const charset* set;
  char* user_path;     // whole names, however long
  char* pattern_path;
  cdict seg;
  cdict hyp;
  cdict amb;
  cdict fin;
  cdict user;
  bool hasUser;
  PolishCluster* clusters;
  int32_t clusterCount;
};

int32_t hyphen_init(hyphenator** out, const charset* set, const char* patternPath, const char* userPath,
                    uint32_t flags);
int32_t hyphen_ate(hyphenator* h, WordBlock* block);
int32_t hyphen_finish(hyphenator* h);
int hyphen_user(hyphenator* h, WordBlock* block);
int hyphen_find(hyphenator* h, const char* word);
int32_t hyphen_add(hyphenator* h, const char* line);
int hyphen_delete(hyphenator* h, const char* word);
int hyphen_get(hyphenator* h, int32_t index, char* line, int32_t size);
int32_t hyphen_dsize(const hyphenator* h);
// One pattern line, unscrambled and converted, for the current section.
int32_t hyphen_parse_line(hyphenator* h, const unsigned char* line);
// The Polish cluster break for the consonants w[y..t] before a vowel.
int32_t hyphen_cluster(const hyphenator* h, const unsigned char* w, int32_t t, int32_t y);

}  // namespace lingu::hungarian
