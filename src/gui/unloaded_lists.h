#pragma once
// The record lists that start-up did not load. Such a list is empty, and
// saving it would empty the shop's list too, so start-up offers the shop's
// own list in its place and saving it while still empty asks first.

#include "unsaved_changes.h"

#include "store/line_list.h"

#include <string>
#include <string_view>

namespace korvana {

enum class list_state {
    loaded,     // loaded at start-up, taken from the shop, or saved since
    unreadable, // its working copy could not be read
    cut,        // a NUL in its working copy left the lines from it out
};

class unloaded_lists {
public:
    // The categories' or the products' state; every text counts as loaded.
    list_state state(content list) const;
    // Changes the state of the categories or the products; texts are ignored.
    void set(content list, list_state state);
    bool unloaded(content list) const { return state(list) != list_state::loaded; }
    // Where the NUL cut the list, for a list in the state cut.
    void set_cut(content list, nul_cut cut);
    nul_cut cut_of(content list) const;

private:
    list_state categories_ = list_state::loaded;
    list_state products_ = list_state::loaded;
    nul_cut category_cut_{};
    nul_cut product_cut_{};
};

// The offer to take a list of `count` records from the shop's script file.
std::string shop_list_offer(content list, int count);
// The question before saving a list that was not loaded while it is empty.
std::string unloaded_save_question(content list);
// The message at start-up about a working copy cut by a NUL, and the
// question before the first save of a list so cut.
std::string nul_cut_message(std::string_view working_copy, nul_cut cut);
std::string nul_cut_save_question(content list, nul_cut cut);

} // namespace korvana
