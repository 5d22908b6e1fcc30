// Where the user bank file lives.
#pragma once

#include <filesystem>

namespace vortan {

constexpr const char* kUserBankFileName = "tarvexvstb.dat";

// The user bank file's path: in the folder named by "APPDATA" when it is set
// (read as wide text on Windows, so any user name works), otherwise in the
// per-user data folder of the XDG base-directory rules ($XDG_DATA_HOME when it
// is an absolute path, else $HOME/.local/share). Empty when no folder is
// known: the bank is then simply not found. Never the current directory.
std::filesystem::path userBankPath();

}  // namespace vortan
