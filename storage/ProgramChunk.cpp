// Writing and checking the plug-in's chunk.
//
// Layout (every line ends with a line feed):
//   VORTAN-CHUNK <version> <PROGRAM|BANK> <body bytes> <CRC-32 of the body, 8 hex digits>
//   CURR <current program> <1 when edited, else 0>
//   <the current program's 148 lines>
//   PROG <number>                      (bank form, for each changed program)
//   <its 148 lines>
#include "storage/ProgramChunk.h"

#include <array>
#include <charconv>
#include <cstdio>

#include "core/ParameterTable.h"
#include "storage/ProgramText.h"

namespace vortan {

namespace {

constexpr std::string_view kMagic = "VORTAN-CHUNK";
constexpr std::string_view kProgramForm = "PROGRAM";
constexpr std::string_view kBankForm = "BANK";
constexpr std::string_view kCurrentKey = "CURR";
constexpr std::string_view kProgramKey = "PROG";
// Far longer than any header the writer makes; a longer first line is no header.
constexpr std::size_t kLongestHeader = 80;

// CRC-32 as in zip and PNG (reflected polynomial 0xEDB88320).
constexpr uint32_t kCrcPolynomial = 0xEDB88320u;
constexpr std::array<uint32_t, 256> crcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? kCrcPolynomial ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = crcTable();

std::string_view formName(ChunkForm form) { return form == ChunkForm::Bank ? kBankForm : kProgramForm; }

std::string programText(const ProgramRecord& record) {
    std::string text;
    StringLineSink sink(text);
    writeProgram(record, sink, RealDigits::Exact);
    return text;
}

// Takes the next line (without its line feed) off the front of rest; nothing
// when no line feed ends it.
std::optional<std::string_view> takeLine(std::string_view& rest) {
    const std::size_t end = rest.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    return line;
}

// Splits a line into blank-separated words; false when there are not exactly
// count of them or two blanks meet.
template <std::size_t N>
bool splitWords(std::string_view line, std::array<std::string_view, N>& words) {
    for (std::size_t i = 0; i < N; ++i) {
        const std::size_t end = i + 1 < N ? line.find(' ') : line.size();
        if (end == std::string_view::npos || end == 0) return false;
        words[i] = line.substr(0, end);
        line.remove_prefix(i + 1 < N ? end + 1 : end);
    }
    return line.empty() && words[N - 1].find(' ') == std::string_view::npos;
}

// A number written as the writer writes it: decimal digits without sign or
// leading zeros (in base 16 for the checksum).
template <typename T>
bool canonicalNumber(std::string_view word, T& value, int base = 10) {
    if (word.empty() || (word.size() > 1 && word[0] == '0')) return false;
    const auto [stop, error] = std::from_chars(word.data(), word.data() + word.size(), value, base);
    if (error != std::errc{} || stop != word.data() + word.size()) return false;
    char again[32] = {};
    const auto written = std::to_chars(again, std::end(again), value, base);
    return std::string_view(again, static_cast<std::size_t>(written.ptr - again)) == word;
}

bool programNumber(std::string_view word, int32_t& number) {
    return canonicalNumber(word, number) && number >= 0 && number < kProgramCount;
}

// Reads the 148 program lines at the front of rest into record; false unless
// they are exactly what the writer writes for that record.
bool takeProgram(std::string_view& rest, ProgramRecord& record) {
    std::string_view scan = rest;
    for (int line = 0; line < kProgramTextLines; ++line)
        if (!takeLine(scan)) return false;
    const std::string_view text = rest.substr(0, rest.size() - scan.size());
    TextLineSource source(text);
    if (readProgramFile(source, &record, 1) != 1) return false;
    if (programText(record) != text) return false;
    rest = scan;
    return true;
}

}  // namespace

uint32_t chunkChecksum(std::string_view bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (const char b : bytes) c = kCrcTable[(c ^ static_cast<unsigned char>(b)) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::string writeChunk(ChunkForm form, int32_t currentProgram, bool currentEdited, const ProgramRecord* working,
                       const ProgramRecord* stored) {
    std::string body;
    body.append(kCurrentKey).append(" ").append(std::to_string(currentProgram));
    body.append(currentEdited ? " 1\n" : " 0\n");
    body.append(programText(working[currentProgram]));
    if (form == ChunkForm::Bank) {
        for (int32_t p = 0; p < kProgramCount; ++p) {
            if (p == currentProgram) continue;
            std::string text = programText(working[p]);
            if (text == programText(stored[p])) continue;
            body.append(kProgramKey).append(" ").append(std::to_string(p)).append("\n");
            body.append(text);
        }
    }
    char checksum[16] = {};
    std::snprintf(checksum, sizeof checksum, "%08x", static_cast<unsigned>(chunkChecksum(body)));
    std::string chunk;
    chunk.append(kMagic).append(" ").append(std::to_string(kChunkVersion)).append(" ");
    chunk.append(formName(form)).append(" ").append(std::to_string(body.size())).append(" ");
    chunk.append(checksum).append("\n");
    chunk.append(body);
    return chunk;
}

std::optional<ChunkContents> readChunk(ChunkForm form, std::string_view bytes) {
    std::string_view rest = bytes.substr(0, std::min(bytes.size(), kLongestHeader + 1));
    const std::optional<std::string_view> headerLine = takeLine(rest);
    if (!headerLine) return std::nullopt;
    rest = bytes.substr(headerLine->size() + 1);

    std::array<std::string_view, 5> header;
    if (!splitWords(*headerLine, header) || header[0] != kMagic) return std::nullopt;
    int32_t version = 0;
    uint64_t bodySize = 0;
    uint32_t checksum = 0;
    if (!canonicalNumber(header[1], version) || version < 1 || version > kChunkVersion) return std::nullopt;
    if (header[2] != formName(form)) return std::nullopt;
    if (!canonicalNumber(header[3], bodySize) || bodySize != rest.size()) return std::nullopt;
    // The checksum is written with all eight digits, leading zeros included.
    if (header[4].size() != 8 || std::from_chars(header[4].data(), header[4].data() + 8, checksum, 16).ptr !=
                                     header[4].data() + 8)
        return std::nullopt;
    if (chunkChecksum(rest) != checksum) return std::nullopt;

    ChunkContents contents;
    std::array<std::string_view, 3> current;
    const std::optional<std::string_view> currentLine = takeLine(rest);
    if (!currentLine || !splitWords(*currentLine, current) || current[0] != kCurrentKey) return std::nullopt;
    if (!programNumber(current[1], contents.current.number)) return std::nullopt;
    if (current[2] != "0" && current[2] != "1") return std::nullopt;
    contents.currentEdited = current[2] == "1";
    if (!takeProgram(rest, contents.current.record)) return std::nullopt;

    int32_t previous = -1;
    while (!rest.empty()) {
        if (form != ChunkForm::Bank) return std::nullopt;
        std::array<std::string_view, 2> words;
        const std::optional<std::string_view> line = takeLine(rest);
        if (!line || !splitWords(*line, words) || words[0] != kProgramKey) return std::nullopt;
        ChunkProgram changed;
        if (!programNumber(words[1], changed.number)) return std::nullopt;
        // Each program once, by rising number, and never the current one again.
        if (changed.number <= previous || changed.number == contents.current.number) return std::nullopt;
        previous = changed.number;
        if (!takeProgram(rest, changed.record)) return std::nullopt;
        contents.changed.push_back(std::move(changed));
    }
    return contents;
}

}  // namespace vortan
