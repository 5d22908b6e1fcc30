// Fuzz target: the program text reader on arbitrary bytes, then the writer on
// what was read. Stops on any sanitizer finding or broken property.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "storage/ProgramText.h"

namespace {

using vortan::ProgramRecord;

constexpr int kRun = 3;

std::string textOf(const ProgramRecord& record) {
    std::string text;
    vortan::StringLineSink sink(text);
    vortan::writeProgram(record, sink);
    return text;
}

bool fitsInPieces(const std::string& text) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end - start > static_cast<std::size_t>(vortan::kLinePieceLength)) return false;
        start = end + 1;
    }
    return true;
}

void check(bool holds) {
    if (!holds) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // A guard record on each side of the run: the reader must never touch them.
    static const std::string kUntouched = textOf(ProgramRecord());
    std::array<ProgramRecord, kRun + 2> records;
    vortan::TextLineSource source(std::string_view(reinterpret_cast<const char*>(data), size));
    const int opened = vortan::readProgramFile(source, &records[1], kRun);
    check(opened >= 0 && opened <= kRun);
    check(textOf(records.front()) == kUntouched && textOf(records.back()) == kUntouched);
    if (opened == 0) check(textOf(records[1]) == kUntouched);

    for (int i = 1; i <= kRun; ++i) {
        // Every record is written as 148 lines, and text the writer produced
        // reads back to the same text whenever its lines fit in one piece.
        const std::string text = textOf(records[i]);
        std::size_t lines = 0;
        for (char c : text) lines += c == '\n';
        check(lines == static_cast<std::size_t>(vortan::kProgramTextLines));
        if (!fitsInPieces(text)) continue;
        ProgramRecord again;
        vortan::TextLineSource written(text);
        check(vortan::readProgramFile(written, &again, 1) == 1);
        check(textOf(again) == text);
    }
    return 0;
}
