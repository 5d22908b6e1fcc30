// The single-line text field: focus by click, typing and caret keys, commit
// by Return or a click elsewhere, Escape, and the length limit.
#include "editor/toolkit/CTextEdit.h"

#include <gtest/gtest.h>

#include <string>

#include "toolkit/ToolkitFixture.h"

namespace vortan {
namespace {

using testing::OffscreenFrameTest;

// The frame owns the field and the fixture keeps a plain pointer to it. A test clicks the field,
// sends text and keys through the layer, then looks at the field's text and at what was committed.
class TextEditTest : public OffscreenFrameTest {
protected:
    static constexpr CRect kFieldRect{20, 20, 200, 40};

    void SetUp() override {
        OffscreenFrameTest::SetUp();
        field = frame->addView(std::make_unique<CTextEdit>(kFieldRect, &listener, 0x7000, "formant bass"));
        frame->idle();
        // The text is read at the moment of the report, and from the fixture's field whichever
        // control reports. Tests with another field look at listener.changes instead.
        listener.onChange = [this](CControl*) { committed.push_back(field->text()); };
    }
    void startEditing() { layer.click(*frame, {100, 30}); }

    CTextEdit* field = nullptr;
    std::vector<std::string> committed;
};

TEST_F(TextEditTest, TypingReplacesTheSelectedTextAndReturnCommitsIt) {
    startEditing();
    EXPECT_TRUE(field->isEditing());
    EXPECT_EQ(frame->focusView(), field);
    EXPECT_TRUE(layer.keyboardWanted());
    // The click selected the whole old text, so the first character typed replaces it.
    layer.typeText(*frame, "Pad");
    EXPECT_EQ(field->text(), "Pad");
    EXPECT_TRUE(committed.empty()) << "nothing is reported while typing";
    layer.pressKey(*frame, VirtualKey::Return);
    EXPECT_EQ(committed, (std::vector<std::string>{"Pad"}));
    EXPECT_EQ(listener.changes[0].tag, 0x7000);
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(frame->focusView(), nullptr);
    EXPECT_FALSE(layer.keyboardWanted());
}

TEST_F(TextEditTest, CaretKeysMoveAndEditAtTheCaret) {
    struct Step {
        // The text in typed is used with Character alone; for the other keys it stays empty.
        VirtualKey key;
        const char* typed;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        const char* expected;
    };
    const Case cases[] = {
        {"backspace at the end", {{VirtualKey::End, ""}, {VirtualKey::Backspace, ""}, {VirtualKey::Backspace, ""}}, "formant ba"},
        {"insert at the start", {{VirtualKey::Home, ""}, {VirtualKey::Character, "x"}}, "xformant bass"},
        {"delete after a move", {{VirtualKey::Home, ""}, {VirtualKey::Right, ""}, {VirtualKey::Delete, ""}}, "frmant bass"},
        {"left from the selection goes to the start", {{VirtualKey::Left, ""}, {VirtualKey::Character, "1 "}}, "1 formant bass"},
        {"backspace clears the selection", {{VirtualKey::Backspace, ""}, {VirtualKey::Character, "new"}}, "new"},
        {"backspace at the start does nothing", {{VirtualKey::Home, ""}, {VirtualKey::Backspace, ""}}, "formant bass"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the click, so that the edit starts from the same text in every case, with all
        // of it selected. Home, Right and Delete then remove the "o" at index 1, giving "frmant
        // bass".
        field->setText("formant bass");
        startEditing();
        for (const Step& s : c.steps) {
            if (s.key == VirtualKey::Character) {
                layer.typeText(*frame, s.typed);
            } else {
                layer.pressKey(*frame, s.key);
            }
        }
        EXPECT_EQ(field->text(), c.expected);
        // Ends the edit after the check, since Escape puts the starting text back. The next case
        // needs a field that is not being edited.
        layer.pressKey(*frame, VirtualKey::Escape);
    }
}

TEST_F(TextEditTest, EscapePutsTheTextBackAndAnUnchangedTextIsNotReported) {
    startEditing();
    layer.typeText(*frame, "something else");
    layer.pressKey(*frame, VirtualKey::Escape);
    EXPECT_EQ(field->text(), "formant bass");
    EXPECT_FALSE(field->isEditing());

    startEditing();
    layer.pressKey(*frame, VirtualKey::Return);
    // The list was not cleared in between, so this covers the abandoned edit as well as the
    // unchanged one.
    EXPECT_TRUE(committed.empty());
}

TEST_F(TextEditTest, AClickElsewhereCommits) {
    startEditing();
    layer.typeText(*frame, "Bells");
    // The point is outside the field, so the field loses the focus, which counts as a commit just
    // like Return.
    layer.click(*frame, {250, 150});
    EXPECT_EQ(committed, (std::vector<std::string>{"Bells"}));
    EXPECT_FALSE(field->isEditing());
}

TEST_F(TextEditTest, TheTextIsLimitedAndControlCharactersAreRefused) {
    startEditing();
    // Typing stops at the limit, and setText() further down cuts at the same one.
    layer.typeText(*frame, std::string(300, 'a'));
    EXPECT_EQ(field->text().size(), static_cast<size_t>(CTextEdit::kMaxLength));
    layer.pressKey(*frame, VirtualKey::Escape);
    field->setText(std::string(400, 'b'));
    EXPECT_EQ(field->text().size(), static_cast<size_t>(CTextEdit::kMaxLength));

    startEditing();
    // The literal is split after \x7f because a following c would be read as another hex digit.
    // The length of 7 counts single bytes: the tab, 0x7F and 0x85 are dropped, while 0xE9 stays as
    // a printable character.
    layer.typeText(*frame, std::string("a\tb\x7f" "c\x85\xe9", 7));
    EXPECT_EQ(field->text(), "abc\xe9");
}

TEST_F(TextEditTest, KeysReachNoFieldWithoutTheFocus) {
    // No field has been clicked, so the frame reports the key as not used.
    EXPECT_FALSE(frame->onKeyDown({VirtualKey::Character, 'x', 0}));
    EXPECT_EQ(field->text(), "formant bass");
}

// Like a name field that fills itself in when it takes the focus.
class NameField : public CTextEdit {
public:
    using CTextEdit::CTextEdit;
    void takeFocus(CDrawContext* context) override {
        // Must come before the base call, which begins the edit with the text it finds and later
        // compares against it.
        setText("current name");
        CTextEdit::takeFocus(context);
    }
};

TEST_F(TextEditTest, ASubclassMaySetItsTextBeforeTheEditStarts) {
    auto* name = frame->addView(std::make_unique<NameField>(CRect{20, 60, 200, 80}, &listener, 0x7001, "old"));
    frame->idle();
    layer.click(*frame, {100, 70});
    EXPECT_EQ(name->text(), "current name");
    layer.pressKey(*frame, VirtualKey::Return);
    EXPECT_TRUE(listener.changes.empty()) << "the text it set is the starting point";
    // The second focus sets "current name" again and selects it, so the typed "x" replaces it
    // whole and is a real change to report.
    layer.click(*frame, {100, 70});
    layer.typeText(*frame, "x");
    layer.pressKey(*frame, VirtualKey::Return);
    ASSERT_EQ(listener.changes.size(), 1u);
    EXPECT_EQ(name->text(), "x");
}

}  // namespace
}  // namespace vortan
