// The user bank path from the environment.
#include "plugin/UserBankPath.h"

#include <cstdlib>

namespace vortan {

namespace {

bool isSet(const char* value) { return value != nullptr && value[0] != 0; }

#if defined(_WIN32)
// The narrow environment holds APPDATA in the system's code page, which
// cannot spell every user name; the wide one holds it whole.
std::filesystem::path appDataFolder() {
    const wchar_t* wide = _wgetenv(L"APPDATA");
    if (wide == nullptr || wide[0] == 0) return {};
    return std::filesystem::path(wide);
}
#else
std::filesystem::path appDataFolder() {
    const char* appData = std::getenv("APPDATA");
    return isSet(appData) ? std::filesystem::path(appData) : std::filesystem::path();
}
#endif

}  // namespace

std::filesystem::path userBankPath() {
    if (const std::filesystem::path appData = appDataFolder(); !appData.empty()) return appData / kUserBankFileName;
    // Relative values of XDG_DATA_HOME are invalid by the base-directory rules.
    if (const char* dataHome = std::getenv("XDG_DATA_HOME"); isSet(dataHome) && dataHome[0] == '/')
        return std::filesystem::path(dataHome) / kUserBankFileName;
    if (const char* home = std::getenv("HOME"); isSet(home))
        return std::filesystem::path(home) / ".local" / "share" / kUserBankFileName;
    return {};
}

}  // namespace vortan
