// The command line of lingu: its own commands and the ispell/aspell options
// that editors pass (-a, -l, -d, -p, --encoding ...).
#pragma once

#include <string>
#include <vector>

namespace lingu::host {

struct CommandLine {
  std::string command;        // check, list, hyphenate, pipe, version, dicts, config, help
  std::string lang = "en-US";
  std::string data;           // --data; empty: $LINGU_DATA, else the build's data
  bool dataGiven = false;     // --data was on the command line
  std::string personal;       // -p FILE; empty: the default personal dictionary
  std::string encoding = "utf-8";  // utf-8 or iso-8859-1
  bool tex = false;           // -t: TeX mode from the start
  std::string extraChars;     // -w: further characters that belong to words
  int dialect = 0;            // --dialect WORD: the dialect word asked (0: the language's own)
  int maxLeading = 0;         // hyphenate --max N: the one break with at most N letters before it
  bool wordsOnly = false;     // "--" came before the arguments: they are words, not files
  std::vector<std::string> args;  // words or files (check, list, hyphenate), keys (config)
};

// Parses argv. Answers false with a one-line message naming the fault (an
// unknown option, a missing value, an unknown command or encoding).
bool parse_command_line(int argc, char** argv, CommandLine& out, std::string& error);

}  // namespace lingu::host
