// Where the user bank file lives.
#pragma once

#include <cstddef>

namespace vortan {

constexpr const char* kUserBankFileName = "tarvexvstb.dat";
constexpr size_t kUserBankPathSize = 256;

// Builds the user bank file's path into path (kUserBankPathSize bytes): the
// folder named by "APPDATA" when it is set, otherwise the per-user data folder
// of the XDG base-directory rules ($XDG_DATA_HOME when it is an absolute path,
// else $HOME/.local/share). Returns false, with an empty path, when no folder
// is known or the path would not fit: the bank is then simply not found. Never
// falls back to the current directory.
bool buildUserBankPath(char* path);

}  // namespace vortan
