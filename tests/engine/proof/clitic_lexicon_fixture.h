// Small lexicons of a language with enclitic pronouns, whose clitic codes the
// data builder derives from the language's clitic source (data/clitics), and
// the checks the clitic tests share.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/support/charset.h"
#include "tests/engine/proof/word_layer_fixture.h"
#include "tools/lingu-build/clitic_sources.h"
#include "tools/lingu-build/clitic_table.h"
#include "tools/lingu-build/correction_tables.h"
#include "tools/lingu-build/lexicon_entries.h"
#include "tools/lingu-build/lexicon_file.h"

namespace lingu::test {

// data/clitics/NAME.clitics as the builder reads it.
inline build::CliticSource clitic_source(const char* name) {
  build::CliticSource source;
  std::string error;
  const bool parsed = build::read_clitic_source(
      std::string(LINGU_SOURCE_DIR) + "/data/clitics/" + name + ".clitics", source, error);
  EXPECT_TRUE(parsed) << error;
  return source;
}

// The lexicon of `entries` (their clitic codes given) with the source's
// clitic table, and the correction sections when given.
inline Bytes clitic_lexicon(int16_t language, const build::CliticSource& source,
                            std::vector<build::LexiconEntry> entries,
                            const build::CorrectionSections* corrections = nullptr) {
  std::vector<build::AttributeRecord> records;
  build::finish_entries(entries, records, language);
  const std::vector<unsigned char> section = build::make_clitic_section(source.clitics);
  build::LexiconOptions options;
  options.language = language;
  options.clitics = &section;
  options.corrections = corrections;
  return build::build_lexicon(entries, records, options).bytes;
}

// The lexicon of `words`, each with the clitic code its spelling gives.
inline Bytes clitic_lexicon(int16_t language, const build::CliticSource& source,
                            std::initializer_list<const char*> words) {
  const uint32_t* attributes = SLLngToA(language);
  std::vector<build::LexiconEntry> entries;
  for (const char* w : words) {
    entries.push_back(build::make_entry(w, attributes));
    entries.back().cliticCode = build::clitic_code(source, w, attributes);
  }
  return clitic_lexicon(language, source, std::move(entries));
}

struct CliticCase {
  const char* token;
  int32_t answer;
  const char* proposal;  // the first suggestion; null: not checked
};

// Each token gets one of the word layer's answers, never a crash.
inline void ExpectSomeAnswer(WordLayer& layer, const std::vector<std::string>& tokens) {
  for (const std::string& token : tokens) {
    const int32_t answer = layer.verify(token);
    EXPECT_TRUE(answer == 10 || answer == 11 || answer == 2 || answer == 3 || answer == 4 ||
                answer == 8)
        << token << " " << answer;
  }
}

}  // namespace lingu::test
