// Fresh zero pages for a ZeroedBlock. On POSIX systems the block is mapped
// directly: the C library would serve a block freed and taken again (a host
// closing one instance and opening another) from memory it keeps, clearing
// all of it first. Elsewhere calloc serves blocks this large from fresh pages.
#include "engine/ZeroedBlock.h"

#include <new>

#if defined(__unix__)
#include <sys/mman.h>
#else
#include <cstdlib>
#endif

namespace vortan {

ZeroedBlock::ZeroedBlock(size_t count) : bytes_(count * sizeof(double)) {
#if defined(__unix__)
    void* p = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
#else
    void* p = std::calloc(count, sizeof(double));
    if (p == nullptr) throw std::bad_alloc();
#endif
    data_ = static_cast<double*>(p);
}

ZeroedBlock::~ZeroedBlock() {
#if defined(__unix__)
    munmap(data_, bytes_);
#else
    std::free(data_);
#endif
}

}  // namespace vortan
