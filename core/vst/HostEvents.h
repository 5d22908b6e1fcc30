// The host's side of the event call, for the tests, the benchmarks and other
// callers that hand MIDI records to the plug-in object directly.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/vst/AudioEffectX.h"
#include "core/vst/VstAbi.h"

namespace vortan::vst {

// The records listed as a host lists them. The list points into this object
// and into the records, so both must outlive the call it is handed to.
class HostEventRecords {
public:
    explicit HostEventRecords(std::span<const VstMidiEvent> records) {
        pointers_.reserve(records.size());
        for (const VstMidiEvent& e : records) pointers_.push_back(&e);
    }
    HostEventList list() const { return {static_cast<int32_t>(pointers_.size()), pointers_.data()}; }

private:
    std::vector<const void*> pointers_;
};

}  // namespace vortan::vst
