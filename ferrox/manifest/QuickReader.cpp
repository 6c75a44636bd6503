#include "ferrox/manifest/QuickReader.hpp"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "ferrox/manifest/QuickSegments.hpp"
#include "ferrox/manifest/QuickWalk.hpp"
#include "ferrox/manifest/TextWindow.hpp"

using quick_read::PieceCutter;
using quick_read::QuickSegments;
using quick_read::QuickWalk;
using quick_read::TextWindow;

QuickSplit QuickSplitFor(std::size_t textSize, const TaskRunner& tasks, TextCopier copy) {
  QuickSplit split;
  if (textSize < QuickSplit::kStreamedSize || !copy) return split;
  split.copy = std::move(copy);
  // More segments than threads: those that start late, or find more work in
  // theirs, take fewer, and the walk reads one itself when none has begun it.
  if (tasks.threads == 0 || !tasks.start) return split;
  split.tasks = tasks;
  const std::size_t threads = tasks.threads + 1;
  split.segments = std::max<std::size_t>(
      1, std::min(threads * QuickSplit::kSegmentsPerThread, textSize / QuickSplit::kSegmentSize));
  return split;
}

std::optional<QuickManifest> QuickCheck(std::string_view text, const QuickSplit& split) {
  const char* const begin = text.data();
  const std::size_t size = text.size();
  const std::size_t count = split.copy ? std::max<std::size_t>(1, split.segments) : 1;
  QuickSegments runs(
      size, count, split.tasks,
      [&split, begin, size](std::size_t from, std::size_t limit, const std::atomic<bool>& stop) {
        TextWindow window(split.copy, size, split.windowSize);
        return QuickWalk<true>(begin, begin + size)
            .Run(window, from, true, limit, split.pieceSize, stop);
      });
  PieceCutter cutter(split.pieceSize);
  QuickManifest manifest;
  manifest.text = text;
  manifest.copy = split.copy;
  if (!QuickWalk<true>(begin, begin + size)
           .Manifest(split, &runs, cutter, &manifest.componentCount)) {
    return std::nullopt;
  }
  manifest.pieces.reserve(cutter.pieces.size());
  for (const auto& [offset, length] : cutter.pieces)
    manifest.pieces.push_back(text.substr(offset, length));
  return manifest;
}

void QuickReadPiece(const QuickManifest& manifest, std::size_t index, QuickScratch& scratch,
                    const ComponentConsumer& each) {
  std::string_view piece = manifest.pieces[index];
  if (!manifest.copy) {
    // The same steps over the same text as the check, which it passed.
    if (!QuickWalk<false>(piece.data(), piece.data() + piece.size(), scratch.record, each)
             .Piece()) {
      throw std::logic_error("the quick reader's walks disagree");
    }
    return;
  }
  // Copied again, like every component the check read, and checked again:
  // a file changed since then is not read as it was.
  if (scratch.text.size() < piece.size()) scratch.text.resize(piece.size());
  const std::size_t offset = static_cast<std::size_t>(piece.data() - manifest.text.data());
  if (manifest.copy(offset, scratch.text.data(), piece.size()) != piece.size() ||
      !QuickWalk<true, true>(scratch.text.data(), scratch.text.data() + piece.size(),
                             scratch.record, each)
           .Piece()) {
    throw std::runtime_error("Failed to read manifest file");
  }
}

bool QuickReadOnce(std::string_view text, const QuickSplit& split, const ComponentConsumer& each) {
  ComponentView record;
  PieceCutter cutter(split.pieceSize);
  std::size_t count = 0;
  // No segments: the walk reads the whole list itself.
  return QuickWalk<true, true>(text.data(), text.data() + text.size(), record, each)
      .Manifest(split, nullptr, cutter, &count);
}

void QuickRead(const QuickManifest& manifest, const ComponentConsumer& each) {
  QuickScratch scratch;
  for (std::size_t i = 0; i < manifest.pieces.size(); ++i) {
    QuickReadPiece(manifest, i, scratch, each);
  }
}

std::optional<std::vector<ComponentSpec>> QuickReadAll(std::string_view text,
                                                       const QuickSplit& split) {
  // Checking first and building after keeps a manifest that turns out
  // unusual near its end from paying for records it then throws away.
  const std::optional<QuickManifest> manifest = QuickCheck(text, split);
  if (!manifest) return std::nullopt;
  std::vector<ComponentSpec> components;
  components.reserve(manifest->componentCount);
  QuickRead(*manifest,
            [&](const ComponentView& component) { components.push_back(CopyOf(component)); });
  return components;
}
