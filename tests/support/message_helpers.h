#pragma once
// Messages line by line: an English error's first line is the original
// platform's text, the German lines below it explain.

#include <string>
#include <string_view>
#include <vector>

namespace korvana::test {

// The text up to its first line break (CR, as the messages break lines).
inline std::string first_line(std::string_view text) {
    return std::string(text.substr(0, text.find('\r')));
}

inline std::vector<std::string> first_lines(const std::vector<std::string>& texts) {
    std::vector<std::string> lines;
    for (const std::string& text : texts)
        lines.push_back(first_line(text));
    return lines;
}

} // namespace korvana::test
