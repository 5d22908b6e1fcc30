// Scripting an offscreen editor through the plug-in's private requests.
#include "tools/render/EditorShot.h"

#include "core/vst/VendorRequests.h"
#include "tools/render/Renderer.h"

namespace vortan::render {
namespace {

// Replays scripted steps in a plug-in's editor and has the plug-in write the resulting picture.
// runEditorShot checks the editor flag, the window size and the pointer positions first, so a
// script with a point outside the window fails before the editor opens. OpenEditor then keeps the
// editor open for as long as it is in scope and turns the steps into vendor requests, idling after
// each. A refused request throws RenderError, which ends the replay and still closes the editor on
// the way out.
constexpr int kLeftButton = 1;
constexpr int kRightButton = 4;
constexpr int kDragSteps = 10;  // pointer moves between the press and the release of a drag

class OpenEditor {
public:
    explicit OpenEditor(PluginHost& host) : host_(host) {
        // A throw here leaves the object unconstructed, so the destructor does not run and no
        // close is sent for an editor that never opened.
        if (host_.dispatch(vst::effEditOpen, 0, 0, nullptr) == 0) throw RenderError("the plug-in's editor did not open");
        idle();
    }
    ~OpenEditor() { host_.dispatch(vst::effEditClose); }
    OpenEditor(const OpenEditor&) = delete;
    OpenEditor& operator=(const OpenEditor&) = delete;

    void idle() { host_.dispatch(vst::effEditIdle); }

    void request(intptr_t number, void* data, float option = 0.0f,
                 const char* refusal = "the plug-in does not take scripted editor input") {
        // Only an answer of 1 counts as accepted. The idle comes after it, so the editor gets a
        // turn between one input and the next.
        if (host_.dispatch(vst::effVendorSpecific, kUniqueId, number, data, option) != 1) throw RenderError(refusal);
        idle();
    }
    void pointer(intptr_t number, int x, int y, int buttons) {
        EditorPointerInput input{x, y, buttons};
        request(number, &input);
    }
    void click(int x, int y, int buttons) {
        pointer(kVendorEditorPress, x, y, buttons);
        pointer(kVendorEditorRelease, x, y, buttons);
    }

private:
    PluginHost& host_;
};

}  // namespace

EditorShotSummary runEditorShot(PluginHost& host, const std::vector<EditorStep>& steps, const std::string& pngPath) {
    if ((host.effect().flags & vst::effFlagsHasEditor) == 0) throw RenderError("the plug-in has no editor");
    vst::ERect* rect = nullptr;
    if (host.dispatch(vst::effEditGetRect, 0, 0, &rect) == 0 || rect == nullptr)
        throw RenderError("the plug-in does not tell the size of its editor");
    EditorShotSummary summary;
    summary.width = rect->right - rect->left;
    summary.height = rect->bottom - rect->top;
    // Input outside the window reaches no control; it is refused before anything is replayed.
    const auto refuseOutside = [&](int x, int y) {
        // Valid points run from 0 to the size minus 1: in a window 400 wide, x 399 passes and x
        // 400 is refused.
        if (x >= 0 && y >= 0 && x < summary.width && y < summary.height) return;
        throw RenderError("the point " + std::to_string(x) + "," + std::to_string(y) +
                          " lies outside the editor window of " + std::to_string(summary.width) + " x " +
                          std::to_string(summary.height));
    };
    for (const EditorStep& step : steps) {
        if (step.kind != EditorStepKind::Click && step.kind != EditorStepKind::RightClick &&
            step.kind != EditorStepKind::Drag)
            continue;
        refuseOutside(step.x, step.y);
        if (step.kind == EditorStepKind::Drag) refuseOutside(step.toX, step.toY);
    }

    OpenEditor editor(host);
    for (const EditorStep& step : steps) {
        switch (step.kind) {
            case EditorStepKind::Click: editor.click(step.x, step.y, kLeftButton); break;
            case EditorStepKind::RightClick: editor.click(step.x, step.y, kRightButton); break;
            case EditorStepKind::Drag:
                editor.pointer(kVendorEditorPress, step.x, step.y, kLeftButton);
                for (int i = 1; i <= kDragSteps; ++i) {
                    // Multiplying before dividing keeps short drags moving: from x 0 to x 25 the
                    // pointer goes to 2, 5, 7 and so on, and lands exactly on 25 at the tenth
                    // move.
                    editor.pointer(kVendorEditorMove, step.x + (step.toX - step.x) * i / kDragSteps,
                                   step.y + (step.toY - step.y) * i / kDragSteps, kLeftButton);
                }
                editor.pointer(kVendorEditorRelease, step.toX, step.toY, kLeftButton);
                break;
            case EditorStepKind::Type: editor.request(kVendorEditorType, const_cast<char*>(step.text.c_str())); break;
            case EditorStepKind::Key: {
                const std::string refusal = "the editor knows no key named \"" + step.text + "\"";
                editor.request(kVendorEditorKey, const_cast<char*>(step.text.c_str()), 0.0f, refusal.c_str());
                break;
            }
            case EditorStepKind::Answer: editor.request(kVendorEditorAnswer, nullptr, step.ok ? 1.0f : 0.0f); break;
        }
        ++summary.steps;
    }
    // This must happen while editor is in scope, because its destructor closes the window on
    // return.
    if (host.dispatch(vst::effVendorSpecific, kUniqueId, kVendorEditorSnapshot, const_cast<char*>(pngPath.c_str())) != 1)
        throw RenderError("cannot write " + pngPath);
    return summary;
}

}  // namespace vortan::render
