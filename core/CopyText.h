// Copying a text into a fixed buffer, cut to fit and always terminated.
#pragma once

#include <cstddef>
#include <cstring>

namespace vortan {

// Copies at most maxLength characters of source and a terminator after them;
// destination must hold maxLength + 1 characters. Reads no further into
// source than the characters it copies (a host's text need not end within
// its buffer).
inline void copyCut(char* destination, const char* source, std::size_t maxLength) {
    const std::size_t length = strnlen(source, maxLength);
    std::memcpy(destination, source, length);
    destination[length] = 0;
}

}  // namespace vortan
