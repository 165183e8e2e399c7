/*
 * Gives fixed answers without consulting any engine: no language is supported, every word gets
 * failure code 4, and proposals and hyphenation return null. SetActive only stores its index,
 * which none of these answers read.
 */
#include "component/o_wrapper.h"

#include "component/lingu_mutex.h"

O_Wrapper& O_Wrapper::GetOrCreate() {
  HqGuard lingu(GetLinguMutex());
  // Never deleted, so the reference stays valid even during static destruction at exit.
  static O_Wrapper* wrapper = new O_Wrapper();
  return *wrapper;
}

bool O_Wrapper::HasSpellChecker(int16_t) const { return false; }
bool O_Wrapper::HasHyphenator(int16_t) const { return false; }
bool O_Wrapper::IsSuppLang(int16_t) const { return false; }
void O_Wrapper::SetActive(int16_t index) { active_ = index; }
int16_t O_Wrapper::GetSpellFailure(const String&, int16_t) { return 4; }
XSpellAlternativesRef O_Wrapper::GetProposals(const String&, int16_t, bool) { return nullptr; }
XHyphenatedWordRef O_Wrapper::Hyphenate(const String&, int16_t, int16_t) { return nullptr; }
XAlternativeSpellingRef O_Wrapper::QueryAlternativeSpelling(const String&, int16_t, int16_t) { return nullptr; }
XPossibleHyphensRef O_Wrapper::GetPossibleHyphens(const String&, int16_t) { return nullptr; }
