/*
 * Keeps one process-wide atomic pointer to the outside engine. A request loads it once and uses
 * that copy for both the null test and the answer, so a concurrent removal cannot null the result.
 */
#include "component/thesaurus_sources.h"

#include <atomic>

#include "component/options.h"

namespace {
std::atomic<OutsideGermanThesaurus*> outsideGerman{nullptr};
}

void SetOutsideGermanThesaurus(OutsideGermanThesaurus* thesaurus) { outsideGerman.store(thesaurus); }

ThesaurusSource ChooseThesaurusSource(short language, OutsideGermanThesaurus*& german) {
  german = nullptr;
  const LinguOptions& options = LinguOptions::GetOrCreate();
  if ((language == 0x0407 || language == 0x0807) && !options.IsGermanPreReform) {
    german = outsideGerman.load();
    if (german != nullptr) return ThesaurusSource::OutsideGerman;
  }
  return ThesaurusSource::BuiltIn;
}
