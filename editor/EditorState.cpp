// Releasing the editor's element records.
#include "editor/EditorState.h"

#include <utility>

namespace vortan {
namespace {

// The head moves to the next element before the old one is deleted, so no freed link is read and
// head ends null.
template <typename Element>
void deleteList(Element*& head) {
    while (head != nullptr) delete std::exchange(head, head->next);
}

}  // namespace

EditorState::~EditorState() {
    // Cleared, not deleted, before the controls go; programBrowser outlives this whole body.
    draggedGraph = nullptr;
    deleteList(modulatedControls);
    deleteList(plainControls);
    deleteList(buttonList);
    deleteList(midiContList);
    deleteList(dropdownList);
    deleteList(helpList);
}

}  // namespace vortan
