// How lingu names itself to ispell clients.
#pragma once

namespace lingu::host {

// The first line of the pipe mode and of -v. Clients find the protocol's
// version in it and "(but really lingu ...)" names the program.
inline constexpr const char* kBanner =
    "@(#) International Ispell Version 3.1.20 (but really lingu 0.1)";

// The second line of -v: the clients that speak UTF-8 and list dictionaries
// only with Aspell (Emacs's ispell.el) look for Aspell's own words, and
// lingu takes Aspell's options and answers as Aspell does.
inline constexpr const char* kAspellCompatibility =
    "@(#) options and answers as (but really Aspell 0.60.8)";

}  // namespace lingu::host
