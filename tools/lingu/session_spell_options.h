// The spell options of a command-line run. An editor's speller flags words
// in capitals and words with digits (Aspell does so by default), while the
// component layer's own defaults, which other hosts keep, accept them. A
// run of lingu's command line therefore turns IsSpellUpperCase and
// IsSpellWithDigits on for itself, unless the user set the option with
// `lingu options`: lingu options marks such a setting in the registry, and
// that value holds. The run's values are never stored; the options are put
// back before the registry is written.
#pragma once

#include <string>
#include <vector>

#include "tools/lingu/component_host.h"

namespace lingu::host {

// Marks the spell options among `lingu options`' NAME=VALUE settings as
// the user's own.
void mark_spell_options_set(ComponentHost& host, const std::vector<std::string>& settings);

class SessionSpellOptions {
 public:
  // Reads the options and the marks and sets the run's values.
  explicit SessionSpellOptions(ComponentHost& host);
  // Puts back the values read (before the options are saved).
  void restore();

  bool upperCase() const { return upperCase_; }
  bool withDigits() const { return withDigits_; }
  // Whether the user turned IsSpellWithDigits on: English words with digits
  // are then checked whole instead of split at the digits.
  bool userWithDigits() const { return userWithDigits_; }

 private:
  ComponentHost& host_;
  bool storedUpperCase_ = false;
  bool storedWithDigits_ = false;
  bool upperCase_ = true;
  bool withDigits_ = true;
  bool userWithDigits_ = false;
  bool changed_ = false;
};

}  // namespace lingu::host
