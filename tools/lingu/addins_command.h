// lingu addins: the add-in libraries found in the add-in folders.
#pragma once

namespace lingu::host {

// True when the command of the command line is "addins".
bool IsAddinsCommand(int argc, char** argv);
// lingu addins [--data DIR] [--dict-dir DIR], from the whole command line.
int RunAddinsCommand(int argc, char** argv, const char* defaultData);

}  // namespace lingu::host
