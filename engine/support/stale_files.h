// Temporary files and folders that a process killed in the middle of its work
// leaves behind, recognised by their names and removed by a later run.
//
// A live temporary is held: its creator keeps an advisory lock on it for as
// long as its descriptor is open, and the lock goes with the process. A
// leftover is an entry of the exact name pattern, in the one folder looked at,
// that nobody holds and that was last changed longer ago than any live save
// could take.
#pragma once

#include <functional>

#include "engine/support/instance.h"

namespace lingu::LINGU_INSTANCE_NS {

// How long a temporary must have been left alone before it counts as stale.
inline constexpr long kStaleSeconds = 3600;

// Marks the open file or folder `fd` as live for as long as the descriptor
// stays open. False when the lock cannot be taken.
bool hold_live(int fd);

// Removes from folder `dir` (empty: the current folder) the stale regular
// files whose names `matches` accepts; with `folders`, stale folders too,
// with the regular files in them. Never follows a symbolic link.
void remove_stale(const char* dir, const std::function<bool(const char* name)>& matches,
                  bool folders = false);

// The temporary files of the user-dictionary engine: ".lingu-" six digits
// ".tmp". Makes a new one in dir (created empty and exclusively, so no other
// caller gets the name); `name` (at least kTempNameSize bytes) receives it.
// 0, or 8 when the folder takes no new file.
inline constexpr int kTempNameSize = 18;
int make_engine_temp(const char* dir, char* name);
bool is_engine_temp(const char* name);

}  // namespace lingu::LINGU_INSTANCE_NS
