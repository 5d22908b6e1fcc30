// The file chooser of desktops without one of their own for us: runs zenity
// or kdialog, whichever is installed, with a fixed argument vector (no shell),
// and reads the chosen path from its output.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "editor/toolkit/CFileSelector.h"

namespace vortan {

enum class FileChooserProgram { Zenity, Kdialog };

// The arguments after the program name. folder is the absolute folder in
// which a save request proposes its file name.
std::vector<std::string> fileChooserArguments(FileChooserProgram program, const FileSelectRequest& request,
                                              const std::string& folder);
// The full path of an executable file name found in the folders of PATH; empty when there is none.
std::string findProgram(std::string_view name);
// Runs program (a full path) with arguments and waits for it: exit status 0
// with a path on its output is Chosen, any other end Cancelled; Unavailable
// when it cannot be started. User-interface thread; blocks until it ends.
FileSelectResult runFileChooser(const std::string& program, const std::vector<std::string>& arguments);
// zenity, else kdialog, else Unavailable.
FileSelectResult chooseFileExternally(const FileSelectRequest& request);

}  // namespace vortan
