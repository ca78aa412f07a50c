/*
 * Compares, records and puts back what picture changes hold for single product numbers: a waiting
 * picture, a withdrawal or nothing. The states must be recorded with states_of before the
 * operation that restore_states is to undo.
 */
#include "pictures/picture_states.h"

#include "store/text_rules.h"

#include <algorithm>

namespace korvana {
namespace {

bool same_state(const picture_changes& a, const picture_changes& b, const std::string& number) {
    const waiting_picture* x = a.waiting(number);
    const waiting_picture* y = b.waiting(number);
    // Once this test is passed, x and y are both null or both set, so the comparison below may
    // follow both pointers after checking x alone.
    if (a.withdrawn(number) != b.withdrawn(number) || !x != !y)
        return false;
    return !x ||
           (x->bytes == y->bytes && x->number == y->number && x->source_path == y->source_path);
}

std::vector<std::string> numbers_in(const picture_changes& changes) {
    std::vector<std::string> numbers = changes.withdrawals();
    for (const waiting_picture& p : changes.pictures())
        numbers.push_back(p.number);
    return numbers;
}

void add_once(std::vector<std::string>& numbers, const std::string& number) {
    // Both sides are folded for the comparison only; the list keeps the spelling that came first.
    const std::string folded = fold_case(number);
    if (std::none_of(numbers.begin(), numbers.end(),
                     [&](const std::string& n) { return fold_case(n) == folded; }))
        numbers.push_back(number);
}

} // namespace

std::vector<picture_state> states_of(const picture_changes& changes,
                                     const std::vector<std::string>& numbers) {
    std::vector<picture_state> states;
    for (const std::string& number : numbers) {
        picture_state state{number, std::nullopt, changes.withdrawn(number), {}};
        if (const waiting_picture* p = changes.waiting(number))
            state.waiting = *p;
        states.push_back(std::move(state));
    }
    return states;
}

std::vector<std::string> changed_numbers(const picture_changes& before,
                                         const picture_changes& after) {
    std::vector<std::string> numbers;
    // Both sides are walked, because a number that only one of them holds would be missed in the
    // other. A number found in both comes up twice, which add_once catches.
    for (const auto* changes : {&before, &after})
        for (const std::string& number : numbers_in(*changes))
            if (!same_state(before, after, number))
                add_once(numbers, number);
    return numbers;
}

void restore_states(picture_changes& changes, const std::vector<picture_state>& states) {
    for (const picture_state& state : states) {
        // Forgetting comes first, so a number that had neither a picture nor a withdrawal ends
        // with no entry, as does one with a published digest.
        changes.forget(state.number);
        if (!state.published_digest.empty())
            continue; // taken from its file or a backup set
        if (state.waiting)
            changes.put(*state.waiting);
        else if (state.withdrawn)
            changes.withdraw(state.number);
    }
}

} // namespace korvana
