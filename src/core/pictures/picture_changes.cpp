#include "pictures/picture_changes.h"

#include "store/text_rules.h"

#include <algorithm>

namespace korvana {
namespace {

bool same_number(std::string_view a, std::string_view b) {
    return a.size() == b.size() && fold_case(a) == fold_case(b);
}

} // namespace

void picture_changes::put(waiting_picture picture) {
    forget(picture.number);
    pictures_.push_back(std::move(picture));
}

void picture_changes::withdraw(std::string_view number) {
    forget(number);
    withdrawn_.emplace_back(number);
}

void picture_changes::forget(std::string_view number) {
    std::erase_if(pictures_,
                  [&](const waiting_picture& p) { return same_number(p.number, number); });
    std::erase_if(withdrawn_, [&](const std::string& n) { return same_number(n, number); });
}

void picture_changes::clear() {
    pictures_.clear();
    withdrawn_.clear();
}

const waiting_picture* picture_changes::waiting(std::string_view number) const {
    const auto it = std::find_if(pictures_.begin(), pictures_.end(), [&](const waiting_picture& p) {
        return same_number(p.number, number);
    });
    return it == pictures_.end() ? nullptr : &*it;
}

bool picture_changes::withdrawn(std::string_view number) const {
    return std::any_of(withdrawn_.begin(), withdrawn_.end(),
                       [&](const std::string& n) { return same_number(n, number); });
}

} // namespace korvana
