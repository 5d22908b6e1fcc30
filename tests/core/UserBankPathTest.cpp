// The user bank file's location from the environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "plugin/UserBankPath.h"

namespace vortan {
namespace {

// Sets or unsets the three variables for one case and restores them after.
class Environment {
public:
    Environment() {
        for (int i = 0; i < 3; ++i) {
            const char* v = std::getenv(kNames[i]);
            // Copied into a string because a later setenv or unsetenv may invalidate getenv's
            // pointer. nullopt keeps an unset variable distinct from an empty one.
            saved_[i] = v != nullptr ? std::optional<std::string>(v) : std::nullopt;
        }
    }
    ~Environment() {
        // A variable that was unset before is unset again, not left empty.
        for (int i = 0; i < 3; ++i) set(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
    }
    static void set(const char* name, const char* value) {
        // Null unsets the variable, while "" sets it to an empty value; the cases below need both.
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    static constexpr const char* kNames[3] = {"APPDATA", "XDG_DATA_HOME", "HOME"};

private:
    // Indexed in step with kNames.
    std::optional<std::string> saved_[3];
};

TEST(UserBankPath, FollowsAppDataThenXdgThenHome) {
    // Must outlive the cases, since one row keeps its c_str() pointer.
    const std::string longFolder = "/" + std::string(300, 'x');
    struct Case {
        const char* appData;
        const char* xdg;
        const char* home;
        bool found;
        std::string path;
    } cases[] = {
        {"/win/appdata", "/xdg", "/home/u", true, "/win/appdata/tarvexvstb.dat"},
        {nullptr, "/xdg/data", "/home/u", true, "/xdg/data/tarvexvstb.dat"},
        {nullptr, nullptr, "/home/u", true, "/home/u/.local/share/tarvexvstb.dat"},
        {"", "", "/home/u", true, "/home/u/.local/share/tarvexvstb.dat"},
        {nullptr, "relative/dir", "/home/u", true, "/home/u/.local/share/tarvexvstb.dat"},
        {nullptr, nullptr, nullptr, false, ""},
        {nullptr, nullptr, "", false, ""},
        // A path is not cut to a fixed length.
        {longFolder.c_str(), nullptr, "/home/u", true, longFolder + "/tarvexvstb.dat"},
    };
    // Has to be constructed before the first set, or it would save a test value as the original.
    Environment restore;
    for (const Case& c : cases) {
        // Every case sets or unsets all three variables, so nothing carries over from the previous
        // row.
        Environment::set("APPDATA", c.appData);
        Environment::set("XDG_DATA_HOME", c.xdg);
        Environment::set("HOME", c.home);
        const std::filesystem::path path = userBankPath();
        // An empty path is how userBankPath reports that no variable gave a usable folder.
        EXPECT_EQ(!path.empty(), c.found);
        EXPECT_EQ(path.string(), c.path);
    }
}

}  // namespace
}  // namespace vortan
