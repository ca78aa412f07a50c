/*
 * Keeps waiting pictures and withdrawn numbers in two lists; a number is in at most one of them,
 * since put and withdraw first clear it from both. While a journal runs, each change records the
 * number's state before the lists are touched.
 */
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
    note(picture.number);
    forget(picture.number);
    pictures_.push_back(std::move(picture));
}

void picture_changes::withdraw(std::string_view number) {
    note(number);
    forget(number);
    withdrawn_.emplace_back(number);
}

void picture_changes::forget(std::string_view number) {
    note(number);
    std::erase_if(pictures_,
                  [&](const waiting_picture& p) { return same_number(p.number, number); });
    std::erase_if(withdrawn_, [&](const std::string& n) { return same_number(n, number); });
}

void picture_changes::clear() {
    for (const waiting_picture& picture : pictures_)
        note(picture.number);
    for (const std::string& number : withdrawn_)
        note(number);
    pictures_.clear();
    withdrawn_.clear();
}

// The pointer leads into the list itself, so it holds only until the next change.
const waiting_picture* picture_changes::waiting(std::string_view number) const {
    const auto it = std::find_if(pictures_.begin(), pictures_.end(), [&](const waiting_picture& p) {
        return same_number(p.number, number);
    });
    return it == pictures_.end() ? nullptr : &*it;
}

void picture_changes::start_journal() {
    journal_.emplace();
}

std::vector<picture_state> picture_changes::take_journal() {
    std::vector<picture_state> states =
        journal_ ? std::move(*journal_) : std::vector<picture_state>{};
    // The moved-from vector would leave the optional engaged, and note would go on recording.
    journal_.reset();
    return states;
}

// The first state wins: a number put and then withdrawn is kept as it was before the put. The
// state holds a copy of the waiting picture, bytes included, because the list entry is about to
// go.
void picture_changes::note(std::string_view number) {
    if (!journal_ || std::any_of(journal_->begin(), journal_->end(), [&](const picture_state& s) {
            return same_number(s.number, number);
        }))
        return;
    journal_->push_back(state_of(number));
}

picture_state picture_changes::state_of(std::string_view number) const {
    picture_state state{std::string(number), std::nullopt, withdrawn(number), {}};
    if (const waiting_picture* p = waiting(number))
        state.waiting = *p;
    return state;
}

bool picture_changes::withdrawn(std::string_view number) const {
    return std::any_of(withdrawn_.begin(), withdrawn_.end(),
                       [&](const std::string& n) { return same_number(n, number); });
}

} // namespace korvana
