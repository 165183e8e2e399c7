// GNU Aspell as a benchmark peer: one speller for the process, on the
// master dictionary the bench build makes from the US word list
// (LINGU_ASPELL_MASTER), UTF-8 words. Only where LINGU_HAVE_ASPELL is set.
#pragma once

#if LINGU_HAVE_ASPELL
#include <aspell.h>

#include <cstdio>

namespace lingu::bench {

// The process's speller, or null (with a message) when Aspell cannot open
// the dictionary.
inline AspellSpeller* aspell() {
  static AspellSpeller* speller = [] {
    AspellConfig* config = new_aspell_config();
    aspell_config_replace(config, "lang", "en");
    aspell_config_replace(config, "master", LINGU_ASPELL_MASTER);
    aspell_config_replace(config, "encoding", "utf-8");
    AspellCanHaveError* made = new_aspell_speller(config);
    delete_aspell_config(config);
    if (aspell_error_number(made) != 0) {
      std::fprintf(stderr, "aspell: %s\n", aspell_error_message(made));
      delete_aspell_can_have_error(made);
      return static_cast<AspellSpeller*>(nullptr);
    }
    return to_aspell_speller(made);
  }();
  return speller;
}

}  // namespace lingu::bench
#endif
