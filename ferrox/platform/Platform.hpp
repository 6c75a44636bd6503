#pragma once

#include <cstddef>

// What differs between the systems ferrox runs on, behind one small
// interface; the build picks PlatformPosix.cpp or PlatformWindows.cpp.

// The size of buffer worth backing with large pages.
constexpr std::size_t kLargeBufferSize = std::size_t{8} << 20;

// Hints that the size bytes at data are about to be filled. Where the system
// offers it, the range is backed by large pages, which makes touching fresh
// memory many times cheaper; elsewhere nothing happens.
void AdviseLargeBuffer(void* data, std::size_t size);
