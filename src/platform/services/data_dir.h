#pragma once
// Where the game keeps its files on a desktop.
#include <filesystem>

namespace tg {

// $XDG_DATA_HOME/tagalong when XDG_DATA_HOME is set and absolute, else $HOME/.local/share/tagalong,
// else ./tagalong-data.
std::filesystem::path DefaultDataDirectory();

// Creates the directory and any missing parents with 0700 permissions; an existing directory keeps
// its permissions. True when the directory exists afterwards.
bool EnsureDirectory(const std::filesystem::path& dir);

}  // namespace tg
