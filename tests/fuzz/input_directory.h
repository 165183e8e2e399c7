// A directory of its own for a harness's input file, memory-backed when the
// machine has it (the harness writes a file per input). It is made on the
// first call and removed, with the file, at exit.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace lingu::fuzz {

struct InputDirectory {
  char path[64];  // the directory, ending in '/'
  char file[96];  // the input file in it
};

// "lingu-fuzz-<tag>-XXXXXX" under /dev/shm (or /tmp), with `fileName` in it.
// One harness is one program, so it asks with the same names every time.
inline const InputDirectory& input_directory(const char* tag, const char* fileName) {
  static InputDirectory made{};
  if (made.path[0] == 0) {
    std::snprintf(made.path, sizeof made.path, "%s/lingu-fuzz-%s-XXXXXX",
                  access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp", tag);
    if (mkdtemp(made.path) == nullptr) std::abort();
    std::snprintf(made.file, sizeof made.file, "%s/%s", made.path, fileName);
    std::strcat(made.path, "/");
    std::atexit([] {
      std::remove(made.file);
      rmdir(made.path);
    });
  }
  return made;
}

}  // namespace lingu::fuzz
