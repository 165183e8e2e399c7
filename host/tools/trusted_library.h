// Loading a shared library only from a file that nobody but its owner (the
// user or root) can have changed: a regular file, not a link, not writable
// by group or others, in a directory that passes the same test, reached by
// an absolute path. The file is opened once and loaded through that open
// descriptor, so what was checked is what is loaded.
#pragma once

#include "host/tools/library.h"
#include "host/tools/string.h"

// Checks the directory (absolute path, no link as its last part, a
// directory owned by the user or root, writable by neither group nor
// others); empty when it passes, else the reason.
String CheckTrustedDirectory(const String& directory);

// Loads the file `name` of `directory` into library when both pass the
// checks; answers the empty text on success, else the reason ("writable by
// group", "a symbolic link", "not a loadable library", ...). The name must
// be a plain file name.
String LoadTrustedLibrary(Library& library, const String& directory, const String& name);
