// Writing an output file so that it is either complete or absent: the bytes
// go to a temporary file in the target's directory, which is renamed over the
// target only when everything was written and flushed.
#pragma once

#include <string>
#include <vector>

namespace lingu::build {

// Answers false with a message when the file could not be written; the
// temporary file is then removed and an existing target stays as it was. A
// target that is a symbolic link stays one: the file it names is replaced.
// Temporaries of the same target that a killed run left behind (old, held by
// no one) are removed first.
bool write_file_atomically(const std::string& path, const std::vector<unsigned char>& bytes,
                           std::string& error);

// The file a write to `path` replaces: `path`, or the file its symbolic link
// names; empty when the link leads nowhere.
std::string written_file(const std::string& path);
// True for the temporary names of target file name `base`: base ".tmp-" and
// six letters or digits.
bool is_temporary_of(const std::string& base, const char* name);

}  // namespace lingu::build
