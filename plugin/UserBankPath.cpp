// The user bank path from the environment.
#include "plugin/UserBankPath.h"

#include <cstdio>
#include <cstdlib>

namespace vortan {

namespace {

bool joinPath(char* path, const char* folder, const char* tail) {
    const int written = std::snprintf(path, kUserBankPathSize, "%s%s/%s", folder, tail, kUserBankFileName);
    if (written < 0 || static_cast<size_t>(written) >= kUserBankPathSize) {
        path[0] = 0;
        return false;
    }
    return true;
}

bool isSet(const char* value) { return value != nullptr && value[0] != 0; }

}  // namespace

bool buildUserBankPath(char* path) {
    path[0] = 0;
    if (const char* appData = std::getenv("APPDATA"); isSet(appData)) return joinPath(path, appData, "");
    // Relative values of XDG_DATA_HOME are invalid by the base-directory rules.
    if (const char* dataHome = std::getenv("XDG_DATA_HOME"); isSet(dataHome) && dataHome[0] == '/')
        return joinPath(path, dataHome, "");
    if (const char* home = std::getenv("HOME"); isSet(home)) return joinPath(path, home, "/.local/share");
    return false;
}

}  // namespace vortan
