// The ispell pipe protocol (-a) as editors speak it with Aspell: a banner,
// then one answer per word of every text line ("*" correct, "& word n
// offset: proposals", "# word offset" without proposals) and an empty line
// after each text line; command lines add words (*, &), accept them for
// the run (@), save the personal list (#), switch TeX mode (+, -) and terse
// mode (!, %), and ask or set settings ($$cr, $$cs, $$l, $$ra).
#pragma once

#include <string>

#include "tools/lingu/session.h"

namespace lingu::host {

// `language` as the protocol names it (en_US), `encoding` the run's.
int run_pipe(Session& session, const std::string& language, const std::string& encoding);

}  // namespace lingu::host
