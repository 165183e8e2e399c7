// Spanish entries that take no pronoun behind them although their last
// letter would let them (the clitic source gives the enclitic kind by the
// last letter):
//   - forms that already carry pronouns: the list holds atorarle, dámelo,
//     atórale beside atorar, da, atora, and every pronoun a verb form takes
//     is written behind it at once (the clitic table's pairs: dá + melo), so
//     atorarle + os, atorárleos, is no form;
//   - forms ending in s other than those in -mos (botas, compras): only the
//     first person plural takes pronouns among them (comámoslo), so
//     botas + se, bótasse, is no form.
#pragma once

#include <string>
#include <vector>

#include "tools/lingu-build/clitic_table.h"

namespace lingu::build {

// `word` is a lower-case spelling in the engine's Western set; `listed`
// holds every entry's lower-case spelling, sorted; `pronouns` are the
// enclitics of the Spanish clitic source (class bit 0x01: the form drops its
// final s before it, 0x02: one syllable).
bool spanish_takes_no_pronoun(const std::string& word, const std::vector<std::string>& listed,
                              const std::vector<Clitic>& pronouns);

}  // namespace lingu::build
