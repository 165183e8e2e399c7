// Runs a shell command and collects what it prints, for the tests that
// drive the command-line programs as a user would.
#pragma once

#include <string>

namespace lingu::test {

struct CommandOutcome {
  std::string out;  // standard output (and whatever the command redirects there)
  int status = -1;  // exit status, -1 when it did not exit normally or could not run
};

CommandOutcome RunCommand(const std::string& command);

}  // namespace lingu::test
