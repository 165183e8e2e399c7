/*
 * Drains a shell command's output through a pipe, then reads its exit status.
 */
#include "tests/support/command_output.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>

namespace lingu::test {

CommandOutcome RunCommand(const std::string& command) {
  CommandOutcome r;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return r;
  std::array<char, 4096> buffer{};
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), p)) > 0) r.out.append(buffer.data(), n);
  // Closed only once the pipe is drained, so a long output cannot block the command.
  const int status = pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace lingu::test
