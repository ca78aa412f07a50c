// The key table on lists long enough to be split into parts, and on short
// ones: every repeated key is found, however far apart, and nothing else.

#include "catalogue/key_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvana::test {
namespace {

TEST(key_table, finds_every_repeated_key_in_short_and_long_lists) {
    for (const int count : {0, 1, 20, 5'000, 70'000}) {
        SCOPED_TRACE(count);
        // Key i is "k" + i % (count - count / 10): the last tenth repeats the
        // first tenth; an empty key twice at the end.
        std::vector<std::string> texts;
        const int distinct = count - count / 10;
        for (int i = 0; i < count; ++i)
            texts.push_back("k" + std::to_string(i % distinct));
        texts.insert(texts.end(), {"", ""});
        const std::vector<std::string_view> keys(texts.begin(), texts.end());
        const key_table table(keys);

        int repeated = 0;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const bool expected = i >= keys.size() - 2 || static_cast<int>(i) < count / 10 ||
                                  static_cast<int>(i) >= distinct;
            EXPECT_EQ(table.repeated()[i], expected) << i;
            repeated += table.repeated()[i] ? 1 : 0;
        }
        EXPECT_EQ(repeated, 2 * (count / 10) + 2);
    }
}

} // namespace
} // namespace korvana::test
