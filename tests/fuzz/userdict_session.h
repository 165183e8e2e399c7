// A user-dictionary harness's session: an application registered with the
// dictionary engine and a folder of its own, removed at exit.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/userdict/applications.h"

namespace lingu::fuzz {

struct UserdictSession {
  uint16_t application = 0;
  std::string dir;  // ends with '/'

  UserdictSession() {
    char pattern[] = "/tmp/lingu-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    dir = std::string(pattern) + "/";
    PdAppRequest request{};
    if (PDapp(&request, kPdAppRegister) != 0) std::abort();
    application = request.application;
  }
  ~UserdictSession() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  UserdictSession(const UserdictSession&) = delete;
  UserdictSession& operator=(const UserdictSession&) = delete;
};

}  // namespace lingu::fuzz
