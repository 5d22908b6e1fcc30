// Running the survey program by program, and its table in Markdown and JSON.
#include "tools/render/Survey.h"

#include "tools/render/OutputFolder.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/render/DemoRender.h"
#include "tools/render/PatchFile.h"
#include "tools/render/PluginInfo.h"
#include "tools/render/Renderer.h"
#include "tools/render/Spectrogram.h"
#include "tools/render/SurveyPhrase.h"
#include "tools/render/WavWriter.h"

namespace vortan::render {

namespace {

// Renders a set of programs or patch files through a plug-in and leaves WAV files, optional
// pictures and two tables in one folder. runSurvey gets its work list from chooseSources, plays
// the same phrase through a new host for each source, measures the audio and gathers the findings
// as entries of one SurveyResult. The tables are written from that result after the last source,
// so an error that ends the run early leaves them unwritten. A patch that cannot be read does not
// end the run: its entry stays in the list with a note.
constexpr std::size_t kMaxStemNameLength = 40;
constexpr const char* kGenerator = "vortan-render survey";
constexpr const char* kMissing = "-";

// The format must hold exactly one conversion for a double. snprintf cuts the text at 63
// characters, so a long number is shortened rather than written past the buffer.
std::string formatNumber(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The level of pure silence is minus infinity on a dB scale, so any value that is not finite is
// shown as "-inf" instead of going through the number format.
std::string dbCell(double db) { return std::isfinite(db) ? formatNumber("%.1f", db) : "-inf"; }

// A measured time is shown to the millisecond. One that was not reached becomes a lower bound made
// from the tail length, so a three second tail gives ">3.00". Silent falls out of the switch to
// the dash.
std::string timingCell(const Timing& timing, double tailSeconds) {
    switch (timing.state) {
        case TimingState::Measured: return formatNumber("%.3f", timing.seconds);
        case TimingState::NotReached: return ">" + formatNumber("%.2f", tailSeconds);
        case TimingState::Silent: break;
    }
    return kMissing;
}

// JSON has no way to write infinity or NaN, so both become null. A silent render's peak is
// therefore null here, where the Markdown table has "-inf".
std::string jsonNumber(double value) { return std::isfinite(value) ? formatNumber("%.6g", value) : "null"; }

// NotReached and Silent both end up as null. For the decay, the separate decay_beyond_tail field
// in writeSurveyJson tells the two apart.
std::string jsonTiming(const Timing& timing) {
    return timing.state == TimingState::Measured ? jsonNumber(timing.seconds) : "null";
}

std::string jsonText(const std::string& text) { return text.empty() ? "null" : jsonQuoted(text); }

// A table cell shows the text on one line, and a bar in it does not end the cell.
std::string markdownCell(const std::string& text) {
    std::string cell;
    for (const char c : text) {
        // The cast matters where char is signed: the bytes of a UTF-8 letter would be negative,
        // count as less than a space and be blanked out. Tabs and line breaks do become spaces,
        // since a line break would end the table row.
        if (static_cast<unsigned char>(c) < ' ') {
            cell += ' ';
        } else if (c == '|') {
            cell += "\\|";
        } else {
            cell += c;
        }
    }
    return cell;
}

// Written beside the target and renamed over it, so a table is never half there.
void writeTextFile(const std::filesystem::path& path, const std::string& text) {
    // The temporary file sits in the target's own folder because a rename only replaces a file
    // within one file system. The process id keeps two runs that write to the same folder from
    // sharing a temporary file.
    const std::filesystem::path temporary = path.string() + ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // Closing flushes what is still buffered, so a full disk may show up only here. The stream
        // has to be tested after the close, not before it.
        out.close();
        if (!out) {
            // The result of the removal goes into a separate variable and is dropped, since the
            // failed write is what the caller needs to hear about.
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            throw RenderError("cannot write " + path.string());
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        throw RenderError("cannot write " + path.string());
    }
}

// One thing to render. An empty patch path is what makes runSurvey select the built-in program
// with this number; otherwise the number is just the position in the patch list.
struct Source {
    int number = 0;
    std::filesystem::path patch;  // empty for a built-in program
};

// Settings are tried in a fixed order: a single patch file wins over a folder, and a folder wins
// over the built-in programs. The list returned has at least one source, because an empty folder,
// a plug-in without programs and a bad range all throw.
std::vector<Source> chooseSources(const SurveySettings& settings, const HostFactory& makeHost) {
    std::vector<Source> sources;
    if (!settings.patchFile.empty()) {
        // A single patch gets number 0, and settings.programs is not looked at.
        sources.push_back({0, settings.patchFile});
        return sources;
    }
    int count = 0;
    std::vector<std::filesystem::path> patches;
    if (!settings.patchFolder.empty()) {
        patches = listPatchFiles(settings.patchFolder);
        if (patches.empty()) throw RenderError("no " + std::string(kPatchExtension) + " files in " +
                                               settings.patchFolder.string());
        count = static_cast<int>(patches.size());
    } else {
        // This host exists only to be asked for its program count and is gone at the end of the
        // statement. A negative count is raised to 0, so it meets the same error as having no
        // programs.
        count = std::max(makeHost(settings.sampleRate, settings.blockSize)->effect().numPrograms, 0);
        if (count == 0) throw RenderError("the plug-in has no programs");
    }
    // Without a given range, a folder is surveyed whole, while built-in programs stop at
    // kSurveyDefaultLastProgram. A plug-in with 256 programs gives 0-127, one with 64 gives 0-63,
    // and a folder of 200 patches gives 0-199.
    const ProgramRange range = settings.programs.value_or(
        ProgramRange{0, settings.patchFolder.empty() ? std::min(kSurveyDefaultLastProgram, count - 1) : count - 1});
    // Both ends are inclusive, so the last must stay below count. The loop below relies on this
    // check when it uses the number as an index into patches.
    if (range.first < 0 || range.first > range.last || range.last >= count) {
        throw RenderError("programs " + std::to_string(range.first) + "-" + std::to_string(range.last) +
                          " do not exist (there are " + std::to_string(count) + ")");
    }
    for (int number = range.first; number <= range.last; ++number) {
        sources.push_back({number, patches.empty() ? std::filesystem::path() : patches[number]});
    }
    return sources;
}

}  // namespace

// Looks at the folder itself, not at folders inside it, and matches the extension exactly, so
// ".PPP" is passed over. An empty list is a valid result here; chooseSources turns it into an
// error.
std::vector<std::filesystem::path> listPatchFiles(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error) throw RenderError("cannot read the folder " + folder.string() + ": " + error.message());
    std::vector<std::filesystem::path> files;
    for (const auto& entry : entries) {
        if (entry.path().extension() == kPatchExtension && entry.is_regular_file(error)) files.push_back(entry.path());
    }
    // A directory is listed in no particular order, and the position in this list becomes the
    // program number, so sorting keeps numbers the same from run to run. Names compare character
    // by character: "10.ppp" comes before "2.ppp".
    std::sort(files.begin(), files.end(),
              [](const auto& a, const auto& b) { return a.filename().string() < b.filename().string(); });
    return files;
}

// Pads the number to at least three digits, so the files sort in program order up to 999. As
// numbers differ within a survey, two programs with the same name still get different stems. A
// name without any ASCII letter or digit leaves the number alone, such as "012".
std::string surveyFileStem(int number, std::string_view name) {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%03d", number);
    std::string stem = prefix;
    std::string slug;
    for (const char c : name) {
        // Plain ASCII ranges are used rather than the locale's idea of a letter. Each byte of an
        // accented letter counts as another character, and a run of those gives one dash: "Café 2"
        // becomes "caf-2". Leading ones give none, because the slug is still empty.
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')) {
            slug += c;
        } else if (u >= 'A' && u <= 'Z') {
            slug += static_cast<char>(u - 'A' + 'a');
        } else if (!slug.empty() && slug.back() != '-') {
            slug += '-';
        }
        // Each turn adds at most one character, so the slug stops at exactly 40. If the cut falls
        // just after a dash, the loop below takes that dash off again.
        if (slug.size() >= kMaxStemNameLength) break;
    }
    while (!slug.empty() && slug.back() == '-') slug.pop_back();
    if (!slug.empty()) stem += '-' + slug;
    return stem;
}

SurveyResult runSurvey(const SurveySettings& settings, const HostFactory& makeHost, std::ostream& log) {
    std::error_code error;
    std::filesystem::create_directories(settings.outputFolder, error);
    if (error) throw RenderError("cannot make the folder " + settings.outputFolder.string() + ": " + error.message());
    // Checked before any program is rendered, so an unusable folder is reported at once and not
    // after a long render.
    checkFolderWritable(settings.outputFolder);

    const std::vector<Source> sources = chooseSources(settings, makeHost);
    const SurveyPhrase phrase = makeSurveyPhrase(settings.sampleRate);
    SurveyResult result;
    // The time between the last note-off and the end of the phrase. At 44100 Hz that is (401310 -
    // 269010) / 44100 = 3 seconds, the longest decay the survey can observe.
    result.tailSeconds =
        static_cast<double>(phrase.marks.totalFrames - phrase.marks.finalRelease) / settings.sampleRate;
    // A copy of the setting, because it is switched off for the rest of the run once the
    // spectrogram tool turns out to be missing.
    bool drawPictures = settings.spectrograms;
    std::vector<float> audio;

    for (const Source& source : sources) {
        SurveyEntry entry;
        entry.number = source.number;
        std::optional<Patch> patch;
        if (!source.patch.empty()) {
            entry.patchFile = source.patch.filename().string();
            try {
                patch = readPatch(source.patch);
            } catch (const RenderError& why) {
                entry.note = why.what();
                result.failed = true;
                // The log line has to come before the entry is moved into the result, as the move
                // may leave the note empty.
                log << "program " << entry.number << ": " << entry.note << '\n';
                result.entries.push_back(std::move(entry));
                continue;
            }
            entry.name = patch->name;
            if (patch->clampedCount > 0) {
                entry.note = std::to_string(patch->clampedCount) + " values outside their range were clamped";
            }
            if (const std::string partial = partialPatchWarning(*patch, entry.patchFile); !partial.empty()) {
                log << "warning: " << partial << '\n';
                // A clamping note may already be there, so the second remark is joined to it with
                // a semicolon.
                entry.note += (entry.note.empty() ? "" : "; ") + partial;
            }
        }

        // A fresh instance for every program: nothing rings on or drifts from the one before.
        const std::unique_ptr<PluginHost> host = makeHost(settings.sampleRate, settings.blockSize);
        if (patch) {
            applyPatch(*host, 0, *patch);
        } else {
            selectProgram(*host, source.number);
            // Built-in programs get their name from the host here, patches got theirs from the
            // file above. Either way it has to be set before the file stem is made.
            entry.name = host->text(vst::effGetProgramNameIndexed, source.number, -1).text;
        }
        // clear keeps the memory of the previous program, so the buffer is normally allocated once
        // and the reserve costs nothing from then on.
        audio.clear();
        audio.reserve(static_cast<std::size_t>(phrase.marks.totalFrames) * kWavChannels);
        renderSong(*host, phrase.events, phrase.marks.totalFrames, [&audio](const float* interleaved, int32_t frames) {
            // A frame holds one sample per channel, so the block's length in floats is frames
            // times kWavChannels.
            audio.insert(audio.end(), interleaved, interleaved + static_cast<std::size_t>(frames) * kWavChannels);
        });
        entry.report = analyseRender(audio, kWavChannels, settings.sampleRate, phrase.marks);
        entry.rendered = true;

        const std::string stem = surveyFileStem(entry.number, entry.name);
        const std::filesystem::path wav = settings.outputFolder / (stem + ".wav");
        WavWriter output(wav.string(), settings.sampleRate, kWavChannels);
        // Takes the frame count from the phrase, not from the buffer, so the render above must
        // have delivered all totalFrames frames.
        output.write(audio.data(), phrase.marks.totalFrames);
        output.commit();
        entry.wavFile = wav.filename().string();

        if (drawPictures) {
            const std::filesystem::path png = settings.outputFolder / (stem + ".png");
            std::string why;
            // The picture is drawn from the WAV file on disk, so this has to follow the commit
            // above. A missing tool affects all later programs alike and is noted once for the
            // whole survey, without marking it failed. A failed drawing belongs to this entry and
            // does mark the survey failed.
            switch (drawSpectrogram(wav, png, why, settings.spectrogramTool)) {
                case SpectrogramResult::Written: entry.pngFile = png.filename().string(); break;
                case SpectrogramResult::ToolMissing:
                    drawPictures = false;
                    result.note = "no spectrograms: " + why;
                    log << result.note << '\n';
                    break;
                case SpectrogramResult::Failed:
                    entry.note += (entry.note.empty() ? "" : "; ") + ("no spectrogram: " + why);
                    result.failed = true;
                    break;
            }
        }
        if (!patch && settings.demos) {
            // The demo through a fresh instance too, so the phrase leaves nothing behind.
            const std::unique_ptr<PluginHost> demoHost = makeHost(settings.sampleRate, settings.blockSize);
            const DemoRender demo = renderDemo(*demoHost, source.number);
            // If no demo started, demoRendered stays false: the table shows dashes, the JSON has
            // no demo object, and this is not counted as a failure.
            if (demo.started) {
                const int64_t demoFrames = static_cast<int64_t>(demo.interleaved.size() / kWavChannels);
                entry.demoRendered = true;
                entry.demoEnded = demo.songEnded;
                entry.demoSeconds = static_cast<double>(demoFrames) / settings.sampleRate;
                entry.demoLevels = measureLevels(demo.interleaved);
                const std::filesystem::path demoWav = settings.outputFolder / (stem + "-demo.wav");
                WavWriter demoOutput(demoWav.string(), settings.sampleRate, kWavChannels);
                demoOutput.write(demo.interleaved.data(), demoFrames);
                demoOutput.commit();
                entry.demoWavFile = demoWav.filename().string();
            }
        }
        log << "program " << entry.number << " " << entry.name << ": " << dbCell(entry.report.peakDbfs)
            << " dBFS peak " << flagsText(entry.report.flags) << '\n';
        result.entries.push_back(std::move(entry));
    }

    std::ostringstream table;
    writeSurveyMarkdown(result, table);
    writeTextFile(settings.outputFolder / kSurveyTableFile, table.str());
    std::ostringstream json;
    writeSurveyJson(result, settings.sampleRate, json);
    writeTextFile(settings.outputFolder / kSurveyJsonFile, json.str());
    return result;
}

// Every row must fill the same 14 columns as the header. The phrase part and the demo part each
// leave their last cell open, and the next part begins with the bar that closes it.
void writeSurveyMarkdown(const SurveyResult& result, std::ostream& out) {
    out << "<!-- generated by " << kGenerator << " -->\n";
    out << "| # | name | patch | peak dBFS | RMS dBFS | centroid Hz | attack s | decay 60 dB s | flags "
           "| demo s | demo peak dBFS | demo RMS dBFS | demo flags | note |\n";
    out << "|---:|---|---|---:|---:|---:|---:|---:|---|---:|---:|---:|---|---|\n";
    for (const SurveyEntry& entry : result.entries) {
        const SoundReport& report = entry.report;
        out << "| " << entry.number << " | " << markdownCell(entry.name) << " | " << markdownCell(entry.patchFile)
            << " | ";
        if (entry.rendered) {
            out << dbCell(report.peakDbfs) << " | " << dbCell(report.rmsDbfs) << " | "
                << (report.centroidHz ? formatNumber("%.0f", *report.centroidHz) : kMissing) << " | "
                << timingCell(report.attack, result.tailSeconds) << " | "
                << timingCell(report.decay, result.tailSeconds) << " | " << flagsText(report.flags);
        } else {
            // Five dashes stand for the measurements, and the flags cell is left blank. The note
            // at the end of the row says why there was no render.
            out << kMissing << " | " << kMissing << " | " << kMissing << " | " << kMissing << " | " << kMissing
                << " | ";
        }
        if (entry.demoRendered) {
            // A plus sign after the length means the song had not ended when rendering stopped, so
            // "60.0+" is a lower bound.
            out << " | " << formatNumber("%.1f", entry.demoSeconds) << (entry.demoEnded ? "" : "+") << " | "
                << dbCell(toDbfs(entry.demoLevels.peak)) << " | " << dbCell(toDbfs(entry.demoLevels.rms)) << " | "
                << flagsText(flagsFor(entry.demoLevels));
        } else {
            out << " | " << kMissing << " | " << kMissing << " | " << kMissing << " | ";
        }
        out << " | " << markdownCell(entry.note) << " |\n";
    }
    // The blank line ends the Markdown table; without it the note would be taken as one more row.
    if (!result.note.empty()) out << '\n' << result.note << '\n';
}

void writeSurveyJson(const SurveyResult& result, int sampleRate, std::ostream& out) {
    out << "{\n  \"generator\": " << jsonQuoted(kGenerator) << ",\n  \"sample_rate\": " << sampleRate
        << ",\n  \"tail_s\": " << jsonNumber(result.tailSeconds) << ",\n  \"note\": " << jsonText(result.note)
        << ",\n  \"programs\": [";
    // The separator is written before each entry and turns into a comma after the first. No comma
    // trails the last entry, and an empty list still gives valid JSON.
    const char* separator = "\n";
    for (const SurveyEntry& entry : result.entries) {
        const SoundReport& report = entry.report;
        out << separator << "    {\"number\": " << entry.number << ", \"name\": " << jsonQuoted(entry.name)
            << ", \"patch\": " << jsonText(entry.patchFile) << ", \"wav\": " << jsonText(entry.wavFile)
            << ", \"png\": " << jsonText(entry.pngFile) << ", \"rendered\": " << (entry.rendered ? "true" : "false");
        // Measurements are left out altogether for an entry that was not rendered, so a reader
        // should test "rendered" before looking for them.
        if (entry.rendered) {
            out << ", \"peak_dbfs\": " << jsonNumber(report.peakDbfs)
                << ", \"rms_dbfs\": " << jsonNumber(report.rmsDbfs)
                << ", \"centroid_hz\": " << (report.centroidHz ? jsonNumber(*report.centroidHz) : "null")
                << ", \"attack_s\": " << jsonTiming(report.attack) << ", \"decay_s\": " << jsonTiming(report.decay)
                << ", \"decay_beyond_tail\": " << (report.decay.state == TimingState::NotReached ? "true" : "false")
                << ", \"flags\": [";
            // The phrase's flags form an array, empty when none is set. The demo's flags further
            // down are one string made by flagsText, so the two need different handling by a
            // reader.
            const char* flagSeparator = "";
            for (const auto& [set, name] :
                 {std::pair{report.flags.clip, "CLIP"}, std::pair{report.flags.silent, "SILENT"},
                  std::pair{report.flags.nan, "NAN"}}) {
                if (!set) continue;
                out << flagSeparator << '"' << name << '"';
                flagSeparator = ", ";
            }
            out << "]";
        }
        if (entry.demoRendered)
            out << ", \"demo\": {\"wav\": " << jsonText(entry.demoWavFile)
                << ", \"seconds\": " << jsonNumber(entry.demoSeconds)
                << ", \"ended\": " << (entry.demoEnded ? "true" : "false")
                << ", \"peak_dbfs\": " << jsonNumber(toDbfs(entry.demoLevels.peak))
                << ", \"rms_dbfs\": " << jsonNumber(toDbfs(entry.demoLevels.rms))
                << ", \"flags\": " << jsonQuoted(flagsText(flagsFor(entry.demoLevels))) << "}";
        out << ", \"note\": " << jsonText(entry.note) << "}";
        separator = ",\n";
    }
    out << "\n  ]\n}\n";
}

}  // namespace vortan::render
