// Writing rendered audio to a 32-bit float WAV file through libsndfile. The
// file appears under its name only when complete: it is written to a
// temporary file beside it and renamed over the target by commit().
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

struct sf_private_tag;  // libsndfile's SNDFILE

namespace vortan::render {

class WavError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class WavWriter {
public:
    WavWriter(const std::string& path, int sampleRate, int channels);  // throws WavError
    ~WavWriter();  // without commit(): the temporary file is removed
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // `frames` frames of `channels` interleaved samples.
    void write(const float* interleaved, int64_t frames);
    void commit();

    int64_t framesWritten() const { return written_; }

private:
    void discard();

    std::string path_;
    std::string temporaryPath_;
    sf_private_tag* file_ = nullptr;
    int64_t written_ = 0;
};

}  // namespace vortan::render
