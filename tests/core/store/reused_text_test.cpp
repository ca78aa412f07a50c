// Large texts reuse the memory of the ones handed back, smaller ones never
// hold on to a far larger block.

#include "store/reused_text.h"

#include <gtest/gtest.h>

#include <string>

namespace korvana::test {
namespace {

TEST(reused_text, takes_back_memory_only_where_its_room_fits) {
    constexpr std::size_t large = std::size_t{32} << 20; // larger than other tests keep
    std::string first = reused_text(large);
    first.assign(large, 'x');
    const char* const memory = first.data();
    keep_for_reuse(std::move(first));

    const std::string small = reused_text(100); // left for a large text
    EXPECT_TRUE(small.empty());
    std::string quarter = reused_text(large / 4); // would hold four times its room
    EXPECT_NE(quarter.data(), memory);
    std::string again = reused_text(large - 10);
    EXPECT_TRUE(again.empty());
    EXPECT_EQ(again.data(), memory);
    EXPECT_GE(again.capacity(), large - 10);
    std::string larger = reused_text(large * 2); // more than the kept room: fresh
    EXPECT_GE(larger.capacity(), large * 2);
    keep_for_reuse(std::move(again));
    keep_for_reuse(std::move(quarter));
}

// A text written in place gets its size at once; kept memory keeps what it
// held, so only the bytes beyond are new.
TEST(reused_text, of_a_size_takes_kept_memory_as_it_is) {
    constexpr std::size_t large = std::size_t{40} << 20; // larger than other tests keep
    std::string kept;
    kept.reserve(large + 64);
    kept.assign(large, 'x');
    const char* const memory = kept.data();
    keep_for_reuse(std::move(kept));
    std::string text = reused_text_of_size(large + 10);
    ASSERT_EQ(text.size(), large + 10);
    EXPECT_EQ(text.data(), memory);
    EXPECT_EQ(text[large - 1], 'x');
    EXPECT_EQ(reused_text_of_size(100).size(), 100u);
    keep_for_reuse(std::move(text));
}

} // namespace
} // namespace korvana::test
