// The file selector: asks the user for a file to load or a name to save to,
// through the platform layer's file chooser.
#pragma once

#include <string>
#include <vector>

namespace vortan {

enum class FileSelectCommand { Load = 0, Save = 1 };

struct FileType {
    std::string name;       // shown to the user, e.g. "Vortan Program"
    std::string extension;  // without the dot, e.g. "ppp"
};

struct FileSelectRequest {
    FileSelectCommand command = FileSelectCommand::Load;
    std::string title;
    // Save: the proposed file name. Only its last path component is used, so
    // a name cannot point the chooser at another folder.
    std::string initialFileName;
    std::vector<FileType> types;
};

enum class FileSelectStatus {
    Chosen,       // path holds the file the user confirmed
    Cancelled,
    Unavailable,  // no file chooser could be run (the user has been told)
};

struct FileSelectResult {
    FileSelectStatus status = FileSelectStatus::Cancelled;
    std::string path;
};

// User-interface thread; modal: returns when the user has answered.
class CFileSelector {
public:
    FileSelectResult run(const FileSelectRequest& request);
};

// The bare file name that a save request proposes: the last path component of
// name, or nothing when that is empty, "." or "..".
std::string proposedFileName(const std::string& name);

}  // namespace vortan
