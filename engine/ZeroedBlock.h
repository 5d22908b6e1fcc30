// A fixed block of doubles that starts at zero, for the engine's long delay
// lines.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

namespace vortan {

// Taken with calloc at construction and given back at destruction; nothing in
// between allocates. A block this large comes as fresh pages that the system
// hands out already zero, so the parts never written cost neither the time
// to clear them nor resident memory: a plug-in instance whose voices have not
// all sounded keeps only the lines they wrote.
class ZeroedBlock {
public:
    explicit ZeroedBlock(size_t count) : data_(static_cast<double*>(std::calloc(count, sizeof(double)))) {
        if (data_ == nullptr) throw std::bad_alloc();
    }
    ~ZeroedBlock() { std::free(data_); }
    ZeroedBlock(const ZeroedBlock&) = delete;
    ZeroedBlock& operator=(const ZeroedBlock&) = delete;

    double* data() { return data_; }

private:
    double* data_;
};

}  // namespace vortan
