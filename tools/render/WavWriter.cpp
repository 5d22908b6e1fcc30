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

WavWriter::WavWriter(const std::string& path, int sampleRate, int channels) : path_(path) {
    std::vector<char> name(path_.begin(), path_.end());
    const char kSuffix[] = ".partial-XXXXXX";
    name.insert(name.end(), kSuffix, kSuffix + sizeof kSuffix);  // with its terminator
    const int fd = mkstemp(name.data());
    if (fd < 0) throw WavError(systemError("cannot create a file beside " + path_));
    temporaryPath_ = name.data();
    // mkstemp creates the file readable by its owner only; give it the mode a plain create would.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, kFileMode & ~mask);

    SF_INFO format{};
    format.samplerate = sampleRate;
    format.channels = channels;
    format.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    file_ = sf_open_fd(fd, SFM_WRITE, &format, SF_TRUE);
    if (file_ == nullptr) {
        const std::string why = sf_strerror(nullptr);
        close(fd);
        std::remove(temporaryPath_.c_str());
        throw WavError("cannot write " + path_ + ": " + why);
    }
}

WavWriter::~WavWriter() { discard(); }

void WavWriter::discard() {
    if (file_ != nullptr) {
        sf_close(file_);
        file_ = nullptr;
    }
    if (!temporaryPath_.empty()) {
        std::remove(temporaryPath_.c_str());
        temporaryPath_.clear();
    }
}

void WavWriter::write(const float* interleaved, int64_t frames) {
    if (file_ == nullptr) throw WavError(path_ + ": write after the file was finished");
    if (sf_writef_float(file_, interleaved, frames) != frames) {
        const std::string why = sf_strerror(file_);
        discard();
        throw WavError("cannot write " + path_ + ": " + why);
    }
    written_ += frames;
}

void WavWriter::commit() {
    if (file_ == nullptr) throw WavError(path_ + ": the file was already finished");
    // sf_close writes the final header sizes; a failure there means a damaged file.
    const int closed = sf_close(file_);
    file_ = nullptr;
    if (closed != 0) {
        const std::string why = sf_error_number(closed);
        discard();
        throw WavError("cannot finish " + path_ + ": " + why);
    }
    if (std::rename(temporaryPath_.c_str(), path_.c_str()) != 0) {
        const std::string why = systemError("cannot rename the finished file to " + path_);
        discard();
        throw WavError(why);
    }
    temporaryPath_.clear();
}

}  // namespace vortan::render
