/*
 * Runs MakeInOrder with and without worker threads and checks that pieces reach the take callback
 * in index order, however their making was spread. A factory callback yields makers, a maker
 * writes the piece for an index into a TextBuffer, and take receives the first index of a batch
 * with views of its pieces. Expected builds the same text serially for comparison, and the failure
 * test throws first from a maker and then from take.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ferrox/driver/OrderedPieces.hpp"
#include "support/ExpectThrowMessage.hpp"
#include "support/Watchdog.hpp"

namespace {

// Piece i is i's digits, repeated so that pieces differ in length.
void MakeDigits(std::size_t index, TextBuffer& piece) {
  const std::string digits = std::to_string(index) + ";";
  // For index 6 the piece is "6;6;": 6 % 5 is 1, and the loop runs once more than that.
  for (std::size_t i = 0; i <= index % 5; ++i) piece.append(digits);
}

std::string Expected(std::size_t count) {
  std::string text;
  TextBuffer piece;
  for (std::size_t i = 0; i < count; ++i) {
    // MakeDigits appends, so without this piece 1 would carry piece 0 in front.
    piece.clear();
    MakeDigits(i, piece);
    text += piece.view();
  }
  return text;
}

TEST(OrderedPiecesTest, PiecesAreTakenInOrderWhateverMakesThem) {
  const Watchdog watchdog(std::chrono::seconds(20), "ordered pieces made on 0, 1 and 3 threads");
  // No threads, one, or three; a pool serves one call.
  for (const std::size_t threads : {0, 1, 3}) {
    for (const std::size_t count : {0, 1, 2, 7, 500}) {
      Workers pool(threads);
      // With 0 threads a null pointer is passed rather than an empty pool.
      Workers* const workers = threads == 0 ? nullptr : &pool;
      std::string text;
      std::vector<std::size_t> order;
      // A maker per thread, the caller's among them, kept for all its pieces.
      std::atomic<std::size_t> makers{0};
      MakeInOrder(
          count, workers,
          [&makers] {
            ++makers;
            return PieceMaker(MakeDigits);
          },
          [&](std::size_t first, const std::vector<std::string_view>& pieces) {
            for (std::size_t i = 0; i < pieces.size(); ++i) {
              // Neither order nor text is locked, so the test relies on take calls not
              // overlapping.
              order.push_back(first + i);
              text += pieces[i];
            }
          });
      // At most one maker per thread, and no more than there are pieces: with 3 threads, 500
      // pieces allow 4 makers, 2 pieces allow 2, and 0 pieces allow none.
      EXPECT_LE(makers.load(), std::min<std::size_t>(count, threads + 1));
      EXPECT_EQ(Expected(count), text) << count;
      ASSERT_EQ(count, order.size());
      for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(i, order[i]);
    }
  }
}

TEST(OrderedPiecesTest, TheCallerMakesPiecesWhileItWaits) {
  const Watchdog watchdog(std::chrono::seconds(20),
                          "ordered pieces made by a slow worker and the caller");
  // The worker's pieces are slow, so the caller waits, and makes some.
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<std::size_t> byCaller{0};
  Workers one(1);
  std::string text;
  MakeInOrder(
      40, &one,
      [&] {
        return [&](std::size_t index, TextBuffer& piece) {
          // Were the caller only to wait, this branch would not run and byCaller would stay 0.
          if (std::this_thread::get_id() == caller) {
            ++byCaller;
          } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
          }
          MakeDigits(index, piece);
        };
      },
      [&](std::size_t, const std::vector<std::string_view>& pieces) {
        for (const std::string_view piece : pieces) text += piece;
      });
  EXPECT_EQ(Expected(40), text);
  EXPECT_GT(byCaller.load(), 0u);
}

TEST(OrderedPiecesTest, AFailureStopsThePiecesAfterIt) {
  const Watchdog watchdog(std::chrono::seconds(20),
                          "ordered pieces stopped by a failed make or take");
  for (const std::size_t threads : {0, 3}) {
    // A pool serves one call.
    Workers first(threads);
    Workers second(threads);
    // A make that fails: every piece before it is taken, none after.
    std::vector<std::size_t> taken;
    EXPECT_THROW_MSG(MakeInOrder(
                         200, threads == 0 ? nullptr : &first,
                         [] {
                           return [](std::size_t index, TextBuffer& piece) {
                             // Other threads may already have made later pieces when this throws;
                             // those must still not be taken.
                             if (index == 120) throw std::runtime_error("no piece 120");
                             MakeDigits(index, piece);
                           };
                         },
                         [&](std::size_t first, const std::vector<std::string_view>& pieces) {
                           for (std::size_t i = 0; i < pieces.size(); ++i)
                             taken.push_back(first + i);
                         }),
                     std::runtime_error, "no piece 120");
    ASSERT_EQ(120u, taken.size());
    EXPECT_EQ(119u, taken.back());

    // A take that fails: the makers stop soon after, and all are gone
    // when the call returns.
    std::atomic<std::size_t> made{0};
    EXPECT_THROW_MSG(MakeInOrder(
                         100000, threads == 0 ? nullptr : &second,
                         [&] {
                           return [&made](std::size_t index, TextBuffer& piece) {
                             ++made;
                             MakeDigits(index, piece);
                           };
                         },
                         [](std::size_t first, const std::vector<std::string_view>& pieces) {
                           // The sum is one past the batch's last index, so this throws on the
                           // first batch that holds piece 10.
                           if (first + pieces.size() > 10) throw std::runtime_error("disk full");
                         }),
                     std::runtime_error, "disk full");
    // Of 100000 pieces fewer than 100 may be made, which bounds how far makers run ahead of take.
    EXPECT_LT(made.load(), 100u);
  }
}

}  // namespace
