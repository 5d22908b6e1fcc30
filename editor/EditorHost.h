// What the editor reaches of the plug-in object: the programs, the parameter
// list, the program choice, the edit mark, MIDI learning and the host's
// display. The plug-in object implements it.
#pragma once

#include <cstdint>

#include "core/ProgramRecord.h"

namespace vortan {

class ParameterX;

// User-interface thread, except where a call says otherwise.
class EditorHost {
public:
    // The current program's number (0..255) and its record in the working bank.
    virtual int32_t currentProgramIndex() const = 0;
    virtual ProgramRecord& currentRecord() = 0;
    // The current program has changes that are not stored.
    virtual bool isProgramEdited() const = 0;
    virtual void markProgramEdited() = 0;
    // The programs as loaded or last stored (the program menu shows their names).
    virtual const ProgramBank& stored() const = 0;
    // The program browser's choice: asks before unstored edits are dropped,
    // then brings back program's stored state and switches to it.
    virtual void selectProgramFromEditor(int32_t program) = 0;
    // Asks the host to read the program name and parameter texts again.
    virtual void refreshHostDisplay() = 0;
    // Around a gesture that changes parameter index several times (a drag),
    // told to the host so that it records the automation as one.
    virtual void beginParameterEdit(int32_t index) = 0;
    virtual void endParameterEdit(int32_t index) = 0;

    // Every parameter descriptor, linked through ParameterX::next.
    virtual ParameterX* firstParameter() = 0;

    // Whether the program browser has something new to show since the last
    // call, which clears it. The audio and host threads raise it.
    virtual bool takeProgramBrowserChange() = 0;

    // MIDI learning: the controller slot (1..4) that learns the next
    // controller moved, or -1. The audio thread ends the learning.
    virtual int32_t learnSlot() const = 0;
    virtual void startLearning(int32_t slot) = 0;
    virtual void stopLearning() = 0;

protected:
    ~EditorHost() = default;
};

}  // namespace vortan
