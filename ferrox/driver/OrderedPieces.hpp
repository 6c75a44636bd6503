#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "ferrox/codegen/TextBuffer.hpp"
#include "ferrox/platform/Workers.hpp"

// Appends piece index of a text to piece.
using PieceMaker = std::function<void(std::size_t index, TextBuffer& piece)>;
// Takes pieces first, first + 1, ... of a text, in order.
using PieceTaker =
    std::function<void(std::size_t first, const std::vector<std::string_view>& pieces)>;

// Makes pieces 0 to count - 1 of a text on the workers' threads, and on the
// calling thread while it waits, and hands them, once made, to take on the
// calling thread, strictly in order, a few at a time. Each thread makes its
// pieces with a maker of its own from newMaker, which may keep what it
// reuses. Only a few pieces are made ahead of the one taken, so the text is
// never held whole. The first exception of a make or a take stops the rest
// and is raised here; no piece after a failed one is taken. Without
// workers, or for one piece, the calling thread makes them all. This is the
// workers' last use: once it has started makers on them, it closes them
// (Workers::Close).
void MakeInOrder(std::size_t count, Workers* workers, const std::function<PieceMaker()>& newMaker,
                 const PieceTaker& take);
