#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "ferrox/codegen/TextBuffer.hpp"

// How many threads this machine runs at once; at least one.
std::size_t AvailableWorkers();

// Makes pieces 0 to count - 1 of a text on up to workers threads and hands
// each, once made, to take on the calling thread, strictly in order. At
// most a few pieces wait to be taken, so the text is never held whole. The
// first exception of a make or a take stops the rest and is raised here;
// pieces after a failed one are not taken. With one worker, or one piece,
// no thread is started.
void MakeInOrder(std::size_t count, std::size_t workers,
                 const std::function<void(std::size_t index, TextBuffer& piece)>& make,
                 const std::function<void(std::size_t index, std::string_view piece)>& take);
