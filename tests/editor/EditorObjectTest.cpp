// The editor object: its size and artwork, opening and closing many times,
// idle work (redrawing, the drag of a value control, events from other host
// calls) and the platform services of the program actions.
#include <thread>
#include <vector>

#include "core/vst/VstAbi.h"
#include "editor/ValueControl.h"
#include "editor/EditorFixture.h"
#include "editor/toolkit/BmpDecoder.h"
#include "editor/toolkit/ResourceRegistry.h"

namespace vortan::test {
namespace {

// Drives a real plug-in object's editor on the fixture's offscreen platform layer, which plays the
// mouse, the clock and the answers to dialogs. The tests open the editor, let it idle and then
// look at its views, its picture or the requests the layer recorded. The editor state belongs to
// the plug-in and outlives each window, so much of the checking is about what must be cleared on
// closing and what must survive it. Redrawing and drag polling happen in idle, or in other host
// calls when idle stays away.
TEST_F(EditorTest, SizeIsTheBackgroundsBeforeAndAfterOpening) {
    auto size = [&] {
        vst::EditorRect* rect = nullptr;
        EXPECT_TRUE(editor().getRect(&rect));
        return CRect{rect->left, rect->top, rect->right, rect->bottom};
    };
    const CRect window{0, 0, kWindowWidth, kWindowHeight};
    EXPECT_EQ(size(), window);
    EXPECT_TRUE(editor().open(nullptr));
    EXPECT_EQ(size(), window);
    EXPECT_EQ(frame().rect(), window);
    editor().close();
    EXPECT_EQ(size(), window);
    EXPECT_TRUE(plugin->getAeffect()->flags & vst::effFlagsHasEditor);
}

TEST_F(EditorTest, BackgroundAndSourceIconsComeFromTheEmbeddedArtwork) {
    ASSERT_EQ(editor().background()->resourceId(), kBackgroundBitmapId);
    EXPECT_EQ(editor().background()->width(), kWindowWidth);
    EXPECT_EQ(editor().background()->height(), kWindowHeight);
    for (int source = 0; source < kSourceIconCount; ++source) {
        const CBitmap* icon = editor().sourceIcon(source);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->resourceId(), kSourceIconIds[source]);
        EXPECT_EQ(icon->width(), 25);
        EXPECT_EQ(icon->height(), 25);
        // White is the key colour that is left out when an icon is drawn.
        EXPECT_EQ(icon->transparentColor(), (CColor{255, 255, 255, 255}));
    }
    // One past the last icon gives null instead of reading beyond the table.
    EXPECT_EQ(editor().sourceIcon(kSourceIconCount), nullptr);
    // Every artwork file is embedded and decodes.
    for (int id : {163, 334, 335, 336, 337, 338, 339, 340, 341, 418, 419})
        EXPECT_TRUE(decodeBmp(ResourceRegistry::find(id)).has_value()) << id;

    open();
    EXPECT_EQ(frame().background(), editor().background());
    // Away from every view the window shows the background as it is.
    const PixelImage& art = editor().background()->image();
    for (CPoint p : {CPoint{0, 0}, CPoint{200, 390}, CPoint{944, 649}, CPoint{700, 600}})
        EXPECT_EQ(picture().pixel(p.x, p.y), art.pixel(p.x, p.y)) << p.x << "," << p.y;
}

TEST_F(EditorTest, OpensAndClosesAHundredTimes) {
    // The leak checker of the sanitizer build sees whatever a cycle leaves behind.
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(editor().open(nullptr));
        // 3 browser views, 50 * 3 + 32 = 182 of the value controls and 42 of the panel make 227.
        // Views left over from an earlier cycle would raise the count.
        ASSERT_EQ(frame().viewCount(), kBrowserViewCount + kValueControlViewCount + kPanelViewCount);
        editor().idle();
        if (i % 10 == 0) openProgramMenu();  // closed with the menu open now and then
        editor().close();
        ASSERT_FALSE(editor().isOpen());
        // The browser object stays alive between windows, so its pointers must be cleared on
        // closing, or the next opening would find views that are gone.
        ASSERT_EQ(browser().view, nullptr);
        ASSERT_EQ(browser().menu, nullptr);
        ASSERT_EQ(browser().nameEdit, nullptr);
        ASSERT_EQ(browser().normalBitmap, nullptr);
        ASSERT_FALSE(browser().active);
    }
    // Closing twice, and idling a closed editor, do nothing.
    editor().close();
    editor().idle();
    EXPECT_FALSE(editor().isOpen());
}

TEST_F(EditorTest, OpeningAnOpenEditorAgainGivesOneNewWindow) {
    open();
    openProgramMenu();
    ASSERT_TRUE(browser().active);
    // Opened again without a close: the old window, its open menu and the browser's active state
    // must go first, or the count would be 454 instead of 227.
    editor().open(nullptr);
    EXPECT_EQ(frame().viewCount(), kBrowserViewCount + kValueControlViewCount + kPanelViewCount);
    EXPECT_EQ(frame().popup(), nullptr);
    EXPECT_FALSE(browser().active);
    EXPECT_EQ(frame().view(0), browser().view);
}

// Records the drag steps the editor's idle hands over.
struct RecordingGraph : GraphModel {
    struct Step {
        int leftButton;
        CPoint where;
    };
    // Keeps its own copy of the point, so the steps can be compared after the idle call has
    // returned.
    void dragStep(int leftButton, const CPoint& where) override { steps.push_back({leftButton, where}); }
    std::vector<Step> steps;
};

TEST_F(EditorTest, IdleFollowsADragInWindowCoordinates) {
    RecordingGraph graph;
    // Set directly, without a press on a control, so that only the polling of idle is under test.
    plugin->editorState().draggedGraph = &graph;
    editor().idle();
    EXPECT_TRUE(graph.steps.empty()) << "no window, no polling";

    // With the window away from the screen's corner, the point (25,31) inside it lies at (125,81)
    // on the screen. Handing over screen coordinates unchanged would fail the comparison below.
    layer.setWindowScreenOrigin({100, 50});
    open();
    // Opening through the fixture already idles once with the drag set, so that step is thrown
    // away before counting.
    graph.steps.clear();
    layer.press(frame(), {20, 30});
    layer.moveTo(frame(), {25, 31});
    editor().idle();
    ASSERT_EQ(graph.steps.size(), 1u);
    EXPECT_EQ(graph.steps[0].leftButton, 1);
    EXPECT_EQ(graph.steps[0].where, (CPoint{25, 31}));
    EXPECT_EQ(editor().mouseState(), 1);

    // Closed during the drag: it stays set, and the first idle after the next
    // open sees the button up.
    editor().close();
    // The editor's frame no longer exists after closing, but the layer needs one to deliver the
    // release to. A small separate frame lets the button go up without the editor hearing of it.
    CFrame elsewhere({0, 0, 10, 10}, nullptr, nullptr);
    layer.release(elsewhere, {25, 31});
    EXPECT_EQ(plugin->editorState().draggedGraph, &graph);
    open();
    graph.steps.clear();
    editor().idle();
    ASSERT_FALSE(graph.steps.empty());
    EXPECT_EQ(graph.steps.back().leftButton, 0);
    EXPECT_EQ(editor().mouseState(), 0);

    // The graph is local to this test while the plug-in lives until TearDown, so the link has to
    // be gone before the test ends.
    plugin->editorState().draggedGraph = nullptr;
    graph.steps.clear();
    editor().idle();
    EXPECT_TRUE(graph.steps.empty()) << "no drag, no polling";
}

// A host may idle its editors rarely, so other calls step in once kEventPollMilliseconds have
// passed since the last idle. The program query stands for such a call, and the changed flag shows
// whether the strip was redrawn.
TEST_F(EditorTest, OtherHostCallsDoTheIdleWorkWhenIdleComesSeldom) {
    layer.setTickCount(1000);
    open();
    plugin->setProgram(5);  // as a host does: the strip is only flagged for redrawing
    ASSERT_TRUE(plugin->programBrowserChanged());

    // One millisecond short of the interval.
    layer.setTickCount(1000 + kEventPollMilliseconds - 1);
    plugin->dispatch(vst::effGetProgram, 0, 0, nullptr, 0.0f);
    EXPECT_TRUE(plugin->programBrowserChanged()) << "the last idle was too recent";

    layer.setTickCount(1000 + kEventPollMilliseconds);
    // The interval is now over, so the calling thread is the only thing left that can hold the
    // redraw back. The join comes before the flag is read, so the two threads do not touch the
    // plug-in at the same time.
    std::thread other([&] { plugin->dispatch(vst::effGetProgram, 0, 0, nullptr, 0.0f); });
    other.join();
    EXPECT_TRUE(plugin->programBrowserChanged()) << "only the thread that opened the window draws";

    // The same call at the same tick, now from the thread that opened the window, clears the flag.
    plugin->dispatch(vst::effGetProgram, 0, 0, nullptr, 0.0f);
    EXPECT_FALSE(plugin->programBrowserChanged());
    EXPECT_FALSE(browser().view->isDirty()) << "drawn";

    editor().close();
    plugin->setProgram(6);
    // The interval has passed again, so it is the closed editor and not the clock that prevents
    // drawing.
    layer.advanceTicks(kEventPollMilliseconds);
    plugin->dispatch(vst::effGetProgram, 0, 0, nullptr, 0.0f);
    EXPECT_TRUE(plugin->programBrowserChanged()) << "a closed editor draws nothing";
}

TEST_F(EditorTest, ProgramActionsAskTheirQuestionsThroughTheToolkit) {
    open();
    // No file result is queued yet, so this call is only used to look at the request it makes.
    plugin->savePatchToFile();
    ASSERT_EQ(layer.fileRequests().size(), 1u);
    const FileSelectRequest& save = layer.fileRequests()[0];
    EXPECT_EQ(save.command, FileSelectCommand::Save);
    EXPECT_EQ(save.title, "Save a Single Sound");
    EXPECT_EQ(save.initialFileName, "formant bass.ppp");
    ASSERT_EQ(save.types.size(), 1u);
    EXPECT_EQ(save.types[0].name, "Vortan Program");
    EXPECT_EQ(save.types[0].extension, "ppp");

    const std::string path = ::testing::TempDir() + "editor-services.ppp";
    // Answers are queued before the action because the action asks and uses the answer within the
    // one call.
    layer.queueFileResult({FileSelectStatus::Chosen, path});
    plugin->savePatchToFile();

    // The edit comes after the save, so the file holds the unedited sound and loading it must
    // clear the edited mark.
    plugin->setParameter(Param::Env1Attack, 0.25f);
    ASSERT_TRUE(plugin->isProgramEdited());
    layer.queueConfirmAnswer(true);
    layer.queueFileResult({FileSelectStatus::Chosen, path});
    plugin->loadPatchFromFile();
    // A single question after two saves and a load: saving does not ask, loading over an edit
    // does.
    ASSERT_EQ(layer.questions().size(), 1u);
    EXPECT_EQ(layer.questions()[0].text, "Lose current edit?");
    EXPECT_EQ(layer.questions()[0].caption, "Program Edited");
    // Two saves and one load, so the load is at index 2.
    ASSERT_EQ(layer.fileRequests().size(), 3u);
    EXPECT_EQ(layer.fileRequests()[2].command, FileSelectCommand::Load);
    EXPECT_EQ(layer.fileRequests()[2].title, "Load a Single Patch");
    EXPECT_FALSE(plugin->isProgramEdited()) << "the saved program came back";
}

}  // namespace
}  // namespace vortan::test
