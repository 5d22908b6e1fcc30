// What the program actions ask of the platform: a modal OK/Cancel question, a
// notice and a file chooser. The editor's toolkit provides them; tests give scripted answers.
#pragma once

#include <string>

namespace vortan {

// The file type offered by the file chooser for single patches.
struct PatchFileType {
    const char* name = "Vortan Program";
    const char* macType = "PPP";
    const char* extension = "ppp";
};

enum class FileChoiceKind { Load = 0, Save = 1 };

// Host user-interface thread only; calls are modal.
class PlatformServices {
public:
    virtual ~PlatformServices() = default;
    // Shows text with caption and the buttons OK and Cancel; true for OK.
    virtual bool confirm(const char* text, const char* caption) = 0;
    // Tells the user something that went wrong: text with caption and an OK button.
    virtual void inform(const char* text, const char* caption) = 0;
    // Lets the user choose a file; initialName is a bare file name or empty.
    // True, with the path, when the user confirmed one.
    virtual bool chooseFile(FileChoiceKind kind, const char* title, const PatchFileType& type,
                            const std::string& initialName, std::string& path) = 0;
};

}  // namespace vortan
