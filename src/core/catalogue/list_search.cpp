/*
 * Searches list lines for a folded text, starting at a given line and wrapping round once. The
 * progress is kept in looked_, so repeated calls of next go on where the last one stopped.
 */
#include "catalogue/list_search.h"

#include "store/text_rules.h"

namespace korvana {

line_search::line_search(std::string_view text, int from, int count)
    : wanted_(fold_case(text)), start_(from < 0 || from >= count ? 0 : from), count_(count) {}

int line_search::next(const list_lines& lines, int limit) {
    if (wanted_.empty() || count_ == 0 || lines.count() != count_)
        return not_found;
    for (int n = 0; n < limit && looked_ < count_; ++n, ++looked_) {
        // With 5 lines and start 3 the order is 3, 4, 0, 1, 2.
        const int i = (start_ + looked_) % count_;
        line_ = lines.get(i);
        fold_case_in_place(line_);
        if (line_.find(wanted_) != std::string::npos) {
            // Ends the search: a further call gives not_found, not the next match.
            looked_ = count_;
            return i;
        }
    }
    return looked_ < count_ ? unfinished : not_found;
}

int find_line_containing(const list_lines& lines, std::string_view text, int from) {
    line_search search(text, from, lines.count());
    // The limit covers the whole list, so unfinished cannot come back here.
    return search.next(lines, lines.count());
}

} // namespace korvana
