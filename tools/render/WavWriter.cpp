// Float WAV output written to a temporary file and renamed into place.
#include "tools/render/WavWriter.h"

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vortan::render {

namespace {

constexpr mode_t kFileMode = 0666;  // before the user's umask, as for any newly created file

std::string systemError(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

WavWriter::WavWriter(const std::string& path, int sampleRate, int channels) : path(path) {
    std::vector<char> name(path.begin(), path.end());
    const char kSuffix[] = ".partial-XXXXXX";
    name.insert(name.end(), kSuffix, kSuffix + sizeof kSuffix);  // with its terminator
    const int fd = mkstemp(name.data());
    if (fd < 0) throw WavError(systemError("cannot create a file beside " + path));
    temporaryPath = name.data();
    // mkstemp creates the file readable by its owner only; give it the mode a plain create would.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, kFileMode & ~mask);

    SF_INFO format{};
    format.samplerate = sampleRate;
    format.channels = channels;
    format.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    file = sf_open_fd(fd, SFM_WRITE, &format, SF_TRUE);
    if (file == nullptr) {
        const std::string why = sf_strerror(nullptr);
        close(fd);
        std::remove(temporaryPath.c_str());
        throw WavError("cannot write " + path + ": " + why);
    }
}

WavWriter::~WavWriter() { discard(); }

void WavWriter::discard() {
    if (file != nullptr) {
        sf_close(file);
        file = nullptr;
    }
    if (!temporaryPath.empty()) {
        std::remove(temporaryPath.c_str());
        temporaryPath.clear();
    }
}

void WavWriter::write(const float* interleaved, int64_t frames) {
    if (file == nullptr) throw WavError(path + ": write after the file was finished");
    if (sf_writef_float(file, interleaved, frames) != frames) {
        const std::string why = sf_strerror(file);
        discard();
        throw WavError("cannot write " + path + ": " + why);
    }
    written += frames;
}

void WavWriter::commit() {
    if (file == nullptr) throw WavError(path + ": the file was already finished");
    // sf_close writes the final header sizes; a failure there means a damaged file.
    const int closed = sf_close(file);
    file = nullptr;
    if (closed != 0) {
        const std::string why = sf_error_number(closed);
        discard();
        throw WavError("cannot finish " + path + ": " + why);
    }
    if (std::rename(temporaryPath.c_str(), path.c_str()) != 0) {
        const std::string why = systemError("cannot rename the finished file to " + path);
        discard();
        throw WavError(why);
    }
    temporaryPath.clear();
}

}  // namespace vortan::render
