// Text of a line that is not prose and is not checked: URLs (scheme://...,
// www....), e-mail addresses and file paths (/..., ~/..., ./..., ../...), and
// in TeX mode control sequences (\name or \ and one character), the optional
// [...] argument right after a name, and comments (% to the end of the line).
#pragma once

#include <string>
#include <string_view>

namespace lingu::host {

// The UTF-8 line with every skipped character replaced by one blank, so that
// the character offsets of the words left are those of the line.
std::string blank_skipped(std::string_view line, bool tex);

// False when the line cannot hold text to skip (no '/', '@', "www." and, in
// TeX mode, no '\\' or '%'): blank_skipped would answer it unchanged.
bool may_hold_skipped_text(std::string_view line, bool tex);

}  // namespace lingu::host
