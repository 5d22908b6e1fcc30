// Points the plug-in's user data folder into the build tree before any test
// runs, so tests never read or write the user bank of the person running them.
#include <cstdlib>

namespace {
const bool kUserDataSet = [] {
    setenv("APPDATA", VORTAN_TEST_USER_DATA, 1);
    return true;
}();
}  // namespace
