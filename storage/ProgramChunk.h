// The state a host keeps for the plug-in in its session or preset file: the
// current program and, in the bank form, every working-bank program the user
// changed without storing it. Text in the program text format under a one-line
// header; used by one thread at a time, never on the audio thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ProgramRecord.h"

namespace vortan {

// The host asks for one of two forms: a program (a preset file) or a bank (a
// session). Both start with the current program; a bank also holds every
// other working-bank program that differs from the stored bank.
enum class ChunkForm { Program, Bank };

// Chunks of a later version are refused: a later writer may rely on things
// this reader does not know.
constexpr int32_t kChunkVersion = 1;

struct ChunkProgram {
    int32_t number = 0;  // 0..255
    ProgramRecord record;
};

struct ChunkContents {
    ChunkProgram current;
    bool currentEdited = false;  // the "*" of the current program
    // Bank form only: other programs that differ from the stored bank, by
    // rising number; never the current one.
    std::vector<ChunkProgram> changed;
};

// working and stored are whole banks (kProgramCount records each); stored is
// read only for the bank form. Reals are written exactly, so every value
// comes back as the same double.
std::string writeChunk(ChunkForm form, int32_t currentProgram, bool currentEdited, const ProgramRecord* working,
                       const ProgramRecord* stored);

// The contents of a chunk of the given form, or nothing when it is not one:
// another form, a later version, a size other than the header gives, a
// checksum that does not match, or any line that is not what the writer
// writes. The header's numbers are only compared with what is there, never
// used to reach into the bytes.
std::optional<ChunkContents> readChunk(ChunkForm form, std::string_view bytes);

// The checksum of a chunk's body as its header carries it (CRC-32, as zip
// and PNG compute it).
uint32_t chunkChecksum(std::string_view body);

}  // namespace vortan
