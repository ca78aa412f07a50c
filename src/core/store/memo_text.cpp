/*
 * Builds the text in one pass, adding a space only before a line that follows kept text.
 */
#include "store/memo_text.h"

namespace korvana {

std::string join_memo_lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        if (line.empty())
            continue;
        if (!text.empty())
            text += ' ';
        text += line;
    }
    return text;
}

} // namespace korvana
