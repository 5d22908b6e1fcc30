// The editor command: opens a plug-in's editor offscreen, replays scripted
// mouse and keyboard input through the plug-in's private requests, and
// writes the window's picture as a PNG file.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/render/PluginHost.h"

namespace vortan::render {

enum class EditorStepKind { Click, RightClick, Drag, Type, Key, Answer };

// One scripted input, in window pixels.
struct EditorStep {
    EditorStepKind kind = EditorStepKind::Click;
    int x = 0;
    int y = 0;
    int toX = 0;  // the end of a drag
    int toY = 0;
    std::string text;  // typed text, or a key name ("Return", "Escape", "Down", ...)
    bool ok = false;   // the answer to the next question
};

struct EditorShotSummary {
    int width = 0;
    int height = 0;
    std::size_t steps = 0;
};

// Opens the editor with no parent window, replays steps (idling the editor
// after each), writes the picture to pngPath and closes the editor. Throws
// RenderError when the plug-in has no editor, does not take scripted input
// (only The Vortan does) or the file cannot be written.
EditorShotSummary runEditorShot(PluginHost& host, const std::vector<EditorStep>& steps, const std::string& pngPath);

}  // namespace vortan::render
