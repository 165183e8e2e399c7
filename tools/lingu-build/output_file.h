// Writing an output file so that it is either complete or absent: the bytes
// go to a temporary file in the target's directory, which is renamed over the
// target only when everything was written and flushed.
#pragma once

#include <string>
#include <vector>

namespace lingu::build {

// Answers false with a message when the file could not be written; the
// temporary file is then removed and an existing target stays as it was.
bool write_file_atomically(const std::string& path, const std::vector<unsigned char>& bytes,
                           std::string& error);

}  // namespace lingu::build
