// A fixed block of doubles that starts at zero, for the engine's long delay
// lines.
#pragma once

#include <cstddef>

namespace vortan {

// Taken at construction and given back at destruction; nothing in between
// allocates. The block comes as fresh pages that the system hands out
// already zero, so the parts never written cost neither the time to clear
// them nor resident memory: a plug-in instance whose voices have not all
// sounded keeps only the lines they wrote. Throws std::bad_alloc when the
// system has no room.
class ZeroedBlock {
public:
    explicit ZeroedBlock(size_t count);
    ~ZeroedBlock();
    ZeroedBlock(const ZeroedBlock&) = delete;
    ZeroedBlock& operator=(const ZeroedBlock&) = delete;

    double* data() { return data_; }

private:
    double* data_ = nullptr;
    size_t bytes_ = 0;
};

}  // namespace vortan
