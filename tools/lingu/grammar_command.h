// lingu grammar and lingu rules: the grammar checker over standard input, and
// the list of the language's rule classes.
#pragma once

namespace lingu::host {
// argv[1] is "grammar" or "rules"; answers the exit status.
int run_grammar_command(int argc, char** argv, const char* defaultData);
}  // namespace lingu::host
