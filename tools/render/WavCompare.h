// Comparing two folders of rendered WAV files sample for sample: the proof
// that a change left the sound alone. Samples are compared as stored bits,
// so -0 differs from +0 and a NaN equals only the same NaN.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vortan::render {

// The sound of a WAV file: its format and the bytes of its data chunk.
struct WavData {
    int formatTag = 0;  // 1 integer PCM, 3 IEEE float (the sub-format of an extensible file)
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    std::vector<unsigned char> data;

    int bytesPerSample() const { return bitsPerSample / 8; }
    int64_t sampleCount() const;
    int64_t frameCount() const;
    // Sample `index` (interleaved) as text: "0.25 (0x3e800000)" for floats.
    std::string sampleText(int64_t index) const;
};

// Reads a RIFF WAVE file; throws std::runtime_error saying why when it is not
// a complete one with a "fmt " and a "data" chunk.
WavData readWav(const std::filesystem::path& path);

// The first sample at which two renders part, and how many samples differ.
struct SampleDifference {
    int64_t frame = 0;
    int channel = 0;
    std::string reference;
    std::string other;
    int64_t differingSamples = 0;  // within the length both have
};

// Empty when the two hold the same format and the same samples. Otherwise the
// first differing sample; when one file is longer and everything both have is
// equal, the first frame past the shorter one (its values "none").
std::optional<SampleDifference> firstDifference(const WavData& reference, const WavData& other);

struct FolderComparison {
    int compared = 0;
    int identical = 0;
    std::vector<std::string> problems;  // one line per file that is not identical
    bool same() const { return problems.empty() && compared > 0; }
};

// Every .wav file under either folder (recursively), matched by relative
// path. A file in only one folder, an unreadable file, a different format or
// any differing sample is a problem. A reference folder without WAV files is
// an error (std::runtime_error): nothing would have been proved.
FolderComparison compareFolders(const std::filesystem::path& reference, const std::filesystem::path& other);

// The problems, one a line, and a summary line.
void printComparison(const FolderComparison& result, std::ostream& out);

}  // namespace vortan::render
