#include "catalogue/list_search.h"

#include "store/text_rules.h"

namespace korvana {

int find_line_containing(const list_lines& lines, std::string_view text, int from) {
    const int count = lines.count();
    if (text.empty() || count == 0)
        return -1;
    const std::string wanted = fold_case(text);
    const int start = from < 0 || from >= count ? 0 : from;
    for (int step = 0; step < count; ++step) {
        const int i = (start + step) % count;
        if (fold_case(lines.get(i)).find(wanted) != std::string::npos)
            return i;
    }
    return -1;
}

} // namespace korvana
