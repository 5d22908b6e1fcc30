// What a careless or hostile host may send through the real interface:
// absurd sample rates, program numbers wider than 32 bits, and text buffers
// that must not be written beyond the plug-in's bound.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "core/vst/VendorRequests.h"
#include "host/PluginHost.h"

namespace vortan::test {
namespace {

constexpr int32 kBlock = 256;
constexpr uint64_t kSeed = 20261218;

class HostMisuseTest : public PluginTest {
protected:
    // A fresh instance plays one held note: the rates in `before` are set
    // before the note, those in `during` while it sounds. Returns every
    // sample of both channels.
    std::vector<float> session(std::initializer_list<float> before, std::initializer_list<float> during) {
        AEffect* e = library.entry()(HostRecorder::callback);
        EXPECT_NE(e, nullptr);
        if (e == nullptr) return {};
        const auto call = [e](int32 opcode, intptr value = 0, void* ptr = nullptr, float opt = 0) {
            return e->dispatcher(e, opcode, 0, value, ptr, opt);
        };
        const auto rate = [&](float r) { call(effSetSampleRate, 0, nullptr, r); };
        uint64_t seed = kSeed;
        e->dispatcher(e, effVendorSpecific, kUniqueId, kVendorSeedRandom, &seed, 0);
        call(effOpen);
        call(effMainsChanged, 1);
        e->setParameter(e, 48, 3.0f / 7);  // Vortan 1 Amplitude 1st Src: Envelope 1
        e->setParameter(e, 46, 1.0f);      // at +100 %
        e->setParameter(e, 0, 0.0f);       // Env 1 Attack: instant
        e->setParameter(e, 2, 1.0f);       // Env 1 Sustain: full
        for (float r : before) rate(r);
        std::vector<float> out, left(kBlock), right(kBlock);
        float* outputs[2] = {left.data(), right.data()};
        const auto play = [&](int blocks) {
            for (int b = 0; b < blocks; ++b) {
                e->processReplacing(e, nullptr, outputs, kBlock);
                out.insert(out.end(), left.begin(), left.end());
                out.insert(out.end(), right.begin(), right.end());
            }
        };
        play(1);  // the reset block after construction
        VstMidiEvent note{};
        note.type = kVstMidiType;
        note.byteSize = sizeof(VstMidiEvent);
        note.midiData[0] = static_cast<char>(0x90);
        note.midiData[1] = 60;
        note.midiData[2] = 100;
        VstEvents events{};
        events.numEvents = 1;
        events.events[0] = reinterpret_cast<VstEvent*>(&note);
        call(effProcessEvents, 0, &events);
        play(8);
        for (float r : during) rate(r);
        play(16);
        call(effClose);
        return out;
    }
    static bool allFinite(const std::vector<float>& x) {
        for (float s : x)
            if (!std::isfinite(s)) return false;
        return true;
    }
    static float peak(const std::vector<float>& x) {
        float p = 0;
        for (float s : x) p = std::fmax(p, std::fabs(s));
        return p;
    }
};

TEST_F(HostMisuseTest, RatesOutsideOneKilohertzTo768KilohertzKeepTheLastGoodRate) {
    // Setting 48 kHz again while the note sounds changes nothing by itself,
    // so each odd rate, before the note and while it sounds (the voice's
    // state is what used to keep a NaN after the return), must leave every
    // sample as the session without it.
    const std::vector<float> reference = session({48000}, {48000});
    ASSERT_TRUE(allFinite(reference));
    ASSERT_GT(peak(reference), 0.01f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float cases[] = {0.0f, 1e-30f, 5.0f, 10.0f, 999.0f, 768001.0f, 1e9f, -44100.0f, inf, -inf, nan};
    for (float odd : cases) {
        SCOPED_TRACE(testing::Message() << "rate " << odd);
        const std::vector<float> out = session({48000, odd}, {odd, 48000});
        EXPECT_TRUE(allFinite(out));
        EXPECT_TRUE(out == reference);
    }
}

TEST_F(HostMisuseTest, RatesAtTheEndsOfTheRangeAreTaken) {
    const std::vector<float> at44k = session({}, {});
    for (float rate : {1000.0f, 768000.0f}) {
        SCOPED_TRACE(rate);
        const std::vector<float> out = session({rate}, {});
        EXPECT_TRUE(allFinite(out));
        EXPECT_GT(peak(out), 0.01f);
        // The pitch follows the rate, so the samples differ from 44.1 kHz.
        EXPECT_FALSE(out == at44k);
        // A switch between both ends while the note sounds stays finite too.
        EXPECT_TRUE(allFinite(session({rate}, {rate == 1000.0f ? 768000.0f : 1000.0f})));
    }
}

TEST_F(HostMisuseTest, ProgramNumbersOutsideTheBankAreIgnoredWhateverTheirWidth) {
    dispatch(effSetProgram, 0, 7);
    const std::string seven = text(effGetProgramName);
    const int64_t wide = int64_t{1} << 32;
    const int64_t cases[] = {
        256, 1000, -1, -256, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
        // Their low 32 bits name a program; the whole number does not.
        wide + 5, wide, -wide + 5, wide * 2 + 255,
        std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min(),
    };
    for (int64_t number : cases) {
        // A host with 32-bit pointers cannot pass the wider numbers at all.
        if (static_cast<int64_t>(static_cast<intptr>(number)) != number) continue;
        SCOPED_TRACE(number);
        HostRecorder::calls.clear();
        dispatch(effSetProgram, 0, static_cast<intptr>(number));
        EXPECT_EQ(dispatch(effGetProgram), 7);
        EXPECT_EQ(text(effGetProgramName), seven);
        EXPECT_EQ(HostRecorder::count(audioMasterUpdateDisplay), 0);
    }
    dispatch(effSetProgram, 0, 255);
    EXPECT_EQ(dispatch(effGetProgram), 255);
}

TEST_F(HostMisuseTest, NoTextReachesBeyondItsBoundInTheHostsBuffer) {
    constexpr int kBuffer = 64;
    constexpr char kUntouched = '#';
    // The longest name a program can have, so that the program texts meet their bound.
    char longName[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    dispatch(effSetProgramName, 0, 0, longName);
    struct Case {
        const char* what;
        int32 opcode;
        int32 firstIndex, lastIndex;  // dispatcher index
        int bound;                    // bytes with the terminator
    } cases[] = {
        {"parameter name", effGetParamName, -1, 144, 24},
        {"display text", effGetParamDisplay, -1, 144, 24},
        {"label", effGetParamLabel, 0, 143, 9},
        {"program name", effGetProgramName, 0, 0, 25},
        {"indexed program name", effGetProgramNameIndexed, 0, 255, 25},
        {"effect name", effGetEffectName, 0, 0, 24},
        {"vendor", effGetVendorString, 0, 0, 24},
        {"product", effGetProductString, 0, 0, 24},
    };
    // Display texts change with the value; a few values of every parameter.
    const float values[] = {0.0f, 0.01f, 0.37f, 0.5f, 0.99f, 1.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        size_t longest = 0;
        for (float value : values) {
            for (int32 index = c.firstIndex; index <= c.lastIndex; ++index) {
                if (c.opcode == effGetParamDisplay && index >= 0) effect->setParameter(effect, index, value);
                char buffer[kBuffer];
                std::memset(buffer, kUntouched, sizeof(buffer));
                dispatch(c.opcode, index, 0, buffer);
                const char* end = static_cast<const char*>(std::memchr(buffer, 0, sizeof(buffer)));
                ASSERT_NE(end, nullptr) << index;
                const size_t length = static_cast<size_t>(end - buffer);
                ASSERT_LT(length, static_cast<size_t>(c.bound)) << index;
                for (int i = static_cast<int>(length) + 1; i < kBuffer; ++i)
                    ASSERT_EQ(buffer[i], kUntouched) << index << " byte " << i;
                longest = std::max(longest, length);
            }
            if (c.opcode != effGetParamDisplay) break;
        }
        if (c.opcode == effGetProgramName || c.opcode == effGetProgramNameIndexed) {
            EXPECT_EQ(longest, 24u);  // the whole name, as the interface allows
        }
    }
}

}  // namespace
}  // namespace vortan::test
