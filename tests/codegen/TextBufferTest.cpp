#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ferrox/codegen/TextBuffer.hpp"

namespace {

// Each piece is read from storage of exactly its size, so a copy that reads
// past its end is a fault the sanitizers see; and it lands after text of
// every length, at and across the end of the room.
TEST(TextBufferTest, EveryPieceLengthAfterEveryTextLengthKeepsTheBytes) {
  for (std::size_t before = 0; before <= 40; ++before) {
    for (std::size_t size = 0; size <= 80; ++size) {
      const std::unique_ptr<char[]> piece(new char[size == 0 ? 1 : size]);
      for (std::size_t i = 0; i < size; ++i) piece[i] = static_cast<char>('a' + (i * 7) % 26);
      std::string expected(before, '-');
      TextBuffer text;
      text.append(expected);
      text.append(std::string_view(piece.get(), size));
      expected.append(piece.get(), size);
      text.append("|");
      expected.append("|");
      EXPECT_EQ(expected, text.view()) << before << " then " << size;
    }
  }
}

TEST(TextBufferTest, ClearedTextIsWrittenAgainFromItsStart) {
  TextBuffer text;
  text.append(std::string(300, 'x'));
  text.clear();
  text.append("abc");
  EXPECT_EQ("abc", text.view());
  EXPECT_EQ("abc", std::move(text).Take());
}

}  // namespace
