// Copying a text into a fixed buffer, cut to fit and always terminated.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace vortan {

// Copies at most maxLength characters of source and a terminator after them;
// destination must hold maxLength + 1 characters.
inline void copyCut(char* destination, const char* source, std::size_t maxLength) {
    const std::size_t length = std::min(std::strlen(source), maxLength);
    std::memcpy(destination, source, length);
    destination[length] = 0;
}

}  // namespace vortan
