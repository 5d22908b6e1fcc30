// Reading WAV data chunks and comparing them sample for sample.
#include "tools/render/WavCompare.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>

namespace vortan::render {

namespace {

// Compares WAV files by the stored bytes of their samples and reports where two files first part.
// compareFolders pairs the files of two folder trees by relative path and hands each pair to
// compareFiles. That reads both with readWav, requires the same format and then lets
// firstDifference search the data. What goes wrong with one pair becomes a line of text in the
// result, so the other pairs are still compared, whereas a folder that cannot be used throws.
constexpr int kFormatPcm = 1;
constexpr int kFormatFloat = 3;
constexpr int kFormatExtensible = 0xFFFE;
constexpr std::size_t kFmtMinSize = 16;
constexpr std::size_t kFmtExtensibleSize = 26;  // up to the sub-format's first two bytes
constexpr std::size_t kRiffHeaderSize = 12;
constexpr std::size_t kChunkHeaderSize = 8;

// WAV numbers are stored low byte first, and building them by shifts works on any machine: 44 AC
// 00 00 gives 0xAC44, or 44100. The casts come before the shifts because a top byte of 0x80 or
// more would not fit a signed int.
uint32_t little32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
uint16_t little16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

std::string formatText(const WavData& wav) {
    const char* kind = wav.formatTag == kFormatFloat ? "float" : wav.formatTag == kFormatPcm ? "integer" : "unknown";
    return std::to_string(wav.channels) + " channels, " + std::to_string(wav.sampleRate) + " Hz, " +
           std::to_string(wav.bitsPerSample) + "-bit " + kind;
}

// firstDifference needs this to hold, since it applies one sample width and one channel count to
// both files. readWav has already replaced the extensible tag by its sub-format, so a plain float
// file and an extensible float file can match.
bool sameFormat(const WavData& a, const WavData& b) {
    return a.formatTag == b.formatTag && a.channels == b.channels && a.sampleRate == b.sampleRate &&
           a.bitsPerSample == b.bitsPerSample;
}

// Gives paths relative to the folder, so "old/a/x.wav" and "new/a/x.wav" both become "a/x.wav" and
// can be paired. The set keeps them in order, which makes the report's order repeatable. The
// extension must be exactly ".wav".
std::set<std::filesystem::path> wavFilesUnder(const std::filesystem::path& folder) {
    std::set<std::filesystem::path> files;
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) throw std::runtime_error(folder.string() + " is not a folder");
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_regular_file(error) && it->path().extension() == ".wav")
            files.insert(std::filesystem::relative(it->path(), folder, error));
    }
    if (error) throw std::runtime_error("cannot list " + folder.string() + ": " + error.message());
    return files;
}

// An empty string means the two files hold the same samples in the same format. Anything else is
// the text of the problem.
std::string compareFiles(const std::filesystem::path& reference, const std::filesystem::path& other) {
    WavData a, b;
    try {
        a = readWav(reference);
        b = readWav(other);
    } catch (const std::runtime_error& why) {
        return why.what();
    }
    if (!sameFormat(a, b)) return "format differs: reference " + formatText(a) + ", new " + formatText(b);
    const std::optional<SampleDifference> difference = firstDifference(a, b);
    if (!difference) return {};
    char seconds[32];
    // The frame is also given as a time, so that the spot can be found in an audio editor: frame
    // 22050 at 44100 Hz reads "0.500000".
    std::snprintf(seconds, sizeof seconds, "%.6f", static_cast<double>(difference->frame) / a.sampleRate);
    std::string text = "first difference at frame " + std::to_string(difference->frame) + " (" + seconds +
                       " s), channel " + std::to_string(difference->channel) + ": reference " +
                       difference->reference + ", new " + difference->other + "; " +
                       std::to_string(difference->differingSamples) + " of " +
                       std::to_string(std::min(a.sampleCount(), b.sampleCount())) + " samples differ";
    // Needed because the counts above cover only the part both files have. When one file merely
    // continues after the other, they say that 0 samples differ, and this gives the real reason.
    if (a.frameCount() != b.frameCount())
        text += "; reference " + std::to_string(a.frameCount()) + " frames, new " + std::to_string(b.frameCount());
    return text;
}

}  // namespace

// Counts the samples of all channels together. A WavData not yet filled in gives 0 here instead of
// a division by zero.
int64_t WavData::sampleCount() const {
    return bytesPerSample() > 0 ? static_cast<int64_t>(data.size()) / bytesPerSample() : 0;
}

int64_t WavData::frameCount() const { return channels > 0 ? sampleCount() / channels : 0; }

// The index counts samples across channels, as in firstDifference, and is not checked, so it must
// be below sampleCount.
std::string WavData::sampleText(int64_t index) const {
    const unsigned char* p = data.data() + index * bytesPerSample();
    char text[64];
    if (formatTag == kFormatFloat && bitsPerSample == 32) {
        const uint32_t bits = little32(p);
        float value;
        // Copying the bytes is the defined way to read a bit pattern as a float; a pointer cast
        // would break the aliasing rules.
        std::memcpy(&value, &bits, sizeof value);
        // Nine significant digits are enough to tell any two floats apart, and 17 do the same for
        // a double below. The bits are added for values whose text says too little, such as NaNs:
        // 1.0 reads "1 (0x3f800000)".
        std::snprintf(text, sizeof text, "%.9g (0x%08" PRIx32 ")", static_cast<double>(value), bits);
        return text;
    }
    if (formatTag == kFormatFloat && bitsPerSample == 64) {
        // The upper half is widened before the shift, because shifting a 32-bit value by 32 is
        // undefined.
        const uint64_t bits = little32(p) | static_cast<uint64_t>(little32(p + 4)) << 32;
        double value;
        std::memcpy(&value, &bits, sizeof value);
        std::snprintf(text, sizeof text, "%.17g (0x%016" PRIx64 ")", value, bits);
        return text;
    }
    // Integer samples (or anything else): the stored bytes, most significant first.
    std::string hex = "0x";
    // Samples are stored low byte first, so walking backwards gives the usual reading order: the
    // bytes 34 12 become "0x1234".
    for (int i = bytesPerSample() - 1; i >= 0; --i) {
        std::snprintf(text, sizeof text, "%02x", p[i]);
        hex += text;
    }
    return hex;
}

// Loads the whole file, then walks its chunks until the sample data is found. What it returns has
// at least one channel, whole-byte samples and only complete frames, and the comparison code
// divides and indexes on the strength of that.
WavData readWav(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path.string());
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw std::runtime_error("cannot read " + path.string());
    const auto notWav = [&path](const std::string& why) {
        return std::runtime_error(path.string() + " is not a complete WAV file: " + why);
    };
    if (bytes.size() < kRiffHeaderSize || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        throw notWav("no RIFF WAVE header");

    WavData wav;
    bool haveFormat = false;
    bool haveData = false;
    std::size_t at = kRiffHeaderSize;
    // Stops at the first data chunk, so tags or other chunks after it have no part in the
    // comparison. Unknown chunks before it are stepped over.
    while (at + kChunkHeaderSize <= bytes.size() && !haveData) {
        const unsigned char* chunk = bytes.data() + at;
        const std::size_t size = little32(chunk + 4);
        const std::size_t body = at + kChunkHeaderSize;
        // The loop condition ensures that body is not past the end, so the subtraction cannot wrap
        // around. Comparing with what is left also avoids adding an untested size to a position.
        if (size > bytes.size() - body) throw notWav("a chunk runs past the end of the file");
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < kFmtMinSize) throw notWav("the format chunk is too short");
            const unsigned char* f = bytes.data() + body;
            wav.formatTag = little16(f);
            wav.channels = little16(f + 2);
            wav.sampleRate = static_cast<int>(little32(f + 4));
            wav.bitsPerSample = little16(f + 14);
            // The extensible tag only says that the real format stands further on, in the first
            // two bytes of the sub-format at offset 24. Storing that one lets sampleText and
            // sameFormat treat both kinds of header alike.
            if (wav.formatTag == kFormatExtensible) {
                if (size < kFmtExtensibleSize) throw notWav("the extensible format chunk is too short");
                wav.formatTag = little16(f + 24);
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) throw notWav("the data chunk comes before the format chunk");
            wav.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(body),
                            bytes.begin() + static_cast<std::ptrdiff_t>(body + size));
            haveData = true;
        }
        // A chunk of 5 bytes moves the position by 8 + 5 + 1 = 14. If the padding byte is absent
        // at the end of the file, the position lands one past the end and the loop condition stops
        // there.
        at = body + size + (size & 1);  // chunks are padded to an even length
    }
    if (!haveFormat) throw notWav("no format chunk");
    if (!haveData) throw notWav("no data chunk");
    if (wav.channels <= 0 || wav.bitsPerSample <= 0 || wav.bitsPerSample % 8 != 0)
        throw notWav("a sample layout it cannot compare");
    // A 16-bit stereo frame takes 4 bytes, so 4002 bytes of data are refused with 2 left over.
    if (wav.data.size() % (static_cast<std::size_t>(wav.bytesPerSample()) * wav.channels) != 0)
        throw notWav("the data chunk ends inside a frame");
    return wav;
}

// Both files must have the same format, which compareFiles checks first. Bytes are compared, not
// values: 0.0 and -0.0 differ, while two NaNs with the same bits are equal.
std::optional<SampleDifference> firstDifference(const WavData& reference, const WavData& other) {
    const int width = reference.bytesPerSample();
    const int64_t common = std::min(reference.sampleCount(), other.sampleCount());
    std::optional<SampleDifference> result;
    const unsigned char* a = reference.data.data();
    const unsigned char* b = other.data.data();
    const std::size_t commonBytes = static_cast<std::size_t>(common) * width;
    // Equal stretches are passed over in large pieces; only differing ones are counted sample by sample.
    constexpr std::size_t kPiece = 1 << 16;
    int64_t differing = 0;
    for (std::size_t start = 0; start < commonBytes; start += kPiece) {
        const std::size_t length = std::min(kPiece, commonBytes - start);
        if (std::memcmp(a + start, b + start, length) == 0) continue;
        for (std::size_t at = start; at < start + length; at += width) {
            if (std::memcmp(a + at, b + at, width) == 0) continue;
            ++differing;
            // Only the first difference is described, but the loop goes on so that the others are
            // counted.
            if (result) continue;
            const int64_t index = static_cast<int64_t>(at) / width;
            result = SampleDifference{index / reference.channels, static_cast<int>(index % reference.channels),
                                      reference.sampleText(index), other.sampleText(index), 0};
        }
    }
    // Reached with no result when the shared part is equal and one file is longer. With 1000
    // stereo frames against 900, common is 1800 samples and the difference is placed at frame 900,
    // with "none" as the shorter file's value. Channel 0 is right because readWav accepts only
    // whole frames.
    if (!result && reference.sampleCount() != other.sampleCount()) {
        const int64_t frame = common / reference.channels;
        const WavData& longer = reference.sampleCount() > other.sampleCount() ? reference : other;
        const std::string value = longer.sampleText(common);
        result = SampleDifference{frame, 0, &longer == &reference ? value : "none",
                                  &longer == &other ? value : "none", 0};
    }
    // Filled in last, since the count was still growing when the result was made. It stays 0 when
    // only the lengths differ.
    if (result) result->differingSamples = differing;
    return result;
}

FolderComparison compareFolders(const std::filesystem::path& reference, const std::filesystem::path& other) {
    const std::set<std::filesystem::path> referenceFiles = wavFilesUnder(reference);
    const std::set<std::filesystem::path> otherFiles = wavFilesUnder(other);
    // Without this, an empty or mistyped reference folder could end in a report with no problems
    // in it.
    if (referenceFiles.empty()) throw std::runtime_error("no WAV files under " + reference.string());
    FolderComparison result;
    std::set<std::filesystem::path> all = referenceFiles;
    all.insert(otherFiles.begin(), otherFiles.end());
    for (const std::filesystem::path& file : all) {
        const std::string name = file.generic_string();
        if (!otherFiles.contains(file)) {
            result.problems.push_back(name + ": only in the reference " + reference.string());
            continue;
        }
        if (!referenceFiles.contains(file)) {
            result.problems.push_back(name + ": only in " + other.string());
            continue;
        }
        // Counts only files present on both sides. With a.wav and b.wav against b.wav and c.wav,
        // and both b.wav files equal, the result is 1 compared, 1 identical and 2 problems.
        ++result.compared;
        const std::string problem = compareFiles(reference / file, other / file);
        if (problem.empty()) {
            ++result.identical;
        } else {
            result.problems.push_back(name + ": " + problem);
        }
    }
    return result;
}

void printComparison(const FolderComparison& result, std::ostream& out) {
    for (const std::string& problem : result.problems) out << problem << '\n';
    out << result.compared << " files compared, " << result.identical << " identical, "
        << result.problems.size() << (result.problems.size() == 1 ? " problem" : " problems") << '\n';
}

}  // namespace vortan::render
