// The program text format: the 148-line form in which programs are kept in the
// user bank file, in patch files and in the built-in factory lines.
#pragma once

#include <cstdio>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/ProgramRecord.h"

namespace vortan {

constexpr int kProgramTextLines = 148;  // lines the writer produces for one program
// The reader has always taken a line in pieces of at most this many characters
// (a 100-character buffer); every piece is read as a line of its own.
constexpr int kLinePieceLength = 99;

// The text the reader reads, handed out piece by piece. A line ends at a line
// feed or at a carriage return and line feed pair; the line end is not part of
// the piece. Used by one thread at a time; never on the audio thread.
class LineSource {
public:
    virtual ~LineSource() = default;

    // The next piece of at most kLinePieceLength characters, valid until the
    // next call; nothing at the end of the text.
    std::optional<std::string_view> nextPiece();
    // The line (from 1) that the last piece came from.
    int line() const { return line_; }

protected:
    static constexpr int kEnd = -1;
    // The next character as an unsigned char value, or kEnd.
    virtual int get() = 0;
    // The character that get() would return next, without taking it.
    virtual int peek() = 0;

private:
    char piece_[kLinePieceLength] = {};
    int line_ = 0;
    bool atLineStart_ = true;
};

// An open C stream; reading starts where the stream stands.
class FileLineSource final : public LineSource {
public:
    explicit FileLineSource(std::FILE* file) : file_(file) {}

private:
    int get() override;
    int peek() override;
    std::FILE* file_;
};

// Text in memory; it must outlive the source.
class TextLineSource final : public LineSource {
public:
    explicit TextLineSource(std::string_view text) : text_(text) {}

private:
    int get() override;
    int peek() override;
    std::string_view text_;
    std::size_t position_ = 0;
};

// A table of lines, one line per entry (an entry may hold line feeds of its
// own; a null entry is an empty line). The table must outlive the source.
class LineTableSource final : public LineSource {
public:
    explicit LineTableSource(std::span<const char* const> lines) : lines_(lines) {}

private:
    int get() override;
    int peek() override;
    std::span<const char* const> lines_;
    std::size_t entry_ = 0;
    std::size_t position_ = 0;
};

// Where the writer's lines go; each call is one line without its line end.
// Used by one thread at a time; never on the audio thread.
class LineSink {
public:
    virtual ~LineSink() = default;
    virtual void putLine(std::string_view line) = 0;
};

class StreamLineSink final : public LineSink {
public:
    explicit StreamLineSink(std::ostream& out) : out_(out) {}
    void putLine(std::string_view line) override;

private:
    std::ostream& out_;
};

// Appends every line and a line feed to a string.
class StringLineSink final : public LineSink {
public:
    explicit StringLineSink(std::string& text) : text_(text) {}
    void putLine(std::string_view line) override;

private:
    std::string& text_;
};

// How reals are written: with the six decimals that every file holds, or in
// the shortest decimal form that reads back as exactly the same double (for
// state that must come back unchanged; the reader takes either).
enum class RealDigits { Six, Exact };

// Writes exactly kProgramTextLines lines for the record. Numbers are written
// the same in every locale. Line ends inside the name are written as blanks, so
// a name can never add lines of its own.
void writeProgram(const ProgramRecord& record, LineSink& sink, RealDigits digits = RealDigits::Six);

// Writes count consecutive records, starting at first, one block after another.
void writeProgramFile(LineSink& sink, const ProgramRecord* first, int count);

// Reads programs into the run of count records that starts at base: every
// "NAME" line opens the next record of the run, every other line sets one field
// of the record opened last. Fields without a line keep their values; lines
// before the first "NAME", and everything from a "NAME" beyond the run on,
// change nothing. Nothing outside the run is ever written. Returns how many
// records of the run were opened. The records are written without telling their
// owners; the caller hands them to the audio thread as it must.
int readProgramFile(LineSource& source, ProgramRecord* base, int count);

// What a read found beyond the records: enough to tell a whole program or
// bank from one that was cut short or damaged.
struct ProgramReadCounts {
    int programs = 0;            // records of the run opened
    int incompletePrograms = 0;  // of those, how many lacked some of the format's lines
    int linesIgnored = 0;        // non-empty lines that set nothing (text before the first NAME,
                                 // unknown keys, values that do not parse)
    bool moreThanRun = false;    // the text goes on with programs beyond the run
    // The first program: how many host parameters its lines set, and the
    // line (from 1) on which it ends (0 when there is none).
    int firstProgramParameters = 0;
    int firstProgramLastLine = 0;
};
int readProgramFile(LineSource& source, ProgramRecord* base, int count, ProgramReadCounts& counts);

// How many host parameters a program's lines can set.
int parametersInProgramText();

// Writes the records to a file at path: to a temporary file beside it first,
// then renamed over it, so a failed write leaves the old file as it was.
// Returns false when anything could not be written.
bool writeProgramFile(const std::filesystem::path& path, const ProgramRecord* first, int count);

// Reads the file at path as readProgramFile does; nothing when it cannot be
// opened (the records are then untouched).
std::optional<int> readProgramFile(const std::filesystem::path& path, ProgramRecord* base, int count);
std::optional<int> readProgramFile(const std::filesystem::path& path, ProgramRecord* base, int count,
                                   ProgramReadCounts& counts);

}  // namespace vortan
