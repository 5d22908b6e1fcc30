// Spectrogram pictures of rendered WAV files, drawn by the sox program.
#pragma once

#include <filesystem>
#include <string>

namespace vortan::render {

constexpr const char* kSpectrogramTool = "sox";

enum class SpectrogramResult { Written, ToolMissing, Failed };

// Runs `tool -V1 WAV -n spectrogram -o PNG` directly (found on PATH, no shell),
// with the paths made absolute so that neither can be taken for an option.
// `message` says what went wrong when the result is not Written.
SpectrogramResult drawSpectrogram(const std::filesystem::path& wav, const std::filesystem::path& png,
                                  std::string& message, const char* tool = kSpectrogramTool);

}  // namespace vortan::render
