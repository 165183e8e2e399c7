#include "component/dm_wrapper.h"

#include "component/lingu_mutex.h"

DM_Wrapper& DM_Wrapper::GetOrCreate() {
  HqGuard lingu(GetLinguMutex());
  HqGuard dm(GetDmMutex());
  static DM_Wrapper* wrapper = new DM_Wrapper();
  return *wrapper;
}

// The engine's libraries are not part of this build: it counts as not
// installed whatever data lie on the path.
DM_Wrapper::DM_Wrapper() = default;

const HqString& DM_Wrapper::GetSuppLangIdentifier(int16_t) { return identifier_; }
int16_t DM_Wrapper::GetSpellFailure(const String&, int16_t) { return -1; }
XSpellAlternativesRef DM_Wrapper::GetProposals(const String&, int16_t, bool) { return nullptr; }
XHyphenatedWordRef DM_Wrapper::Hyphenate(const String&, int16_t, int16_t) { return nullptr; }
XAlternativeSpellingRef DM_Wrapper::QueryAlternativeSpelling(const String&, int16_t, int16_t) { return nullptr; }
XPossibleHyphensRef DM_Wrapper::GetPossibleHyphens(const String&, int16_t) { return nullptr; }

bool UsesOutsideGermanEngine(int16_t language, bool germanPreReform) {
  if (language != 0x0407 && language != 0x0807) return false;
  return !germanPreReform && DM_Wrapper::GetOrCreate().IsInstalled();
}
