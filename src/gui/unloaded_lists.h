#pragma once
// The record lists that start-up did not load, and the contents it loaded
// only in part. A list not loaded is empty, and saving it would empty the
// shop's list too, so start-up offers the shop's own list in its place and
// saving it while still empty asks first. A list or text whose working copy
// a NUL cut holds only what came before it, and its first save asks before
// the rest is dropped.

#include "unsaved_changes.h"

#include "store/line_list.h"

#include <array>
#include <string>
#include <string_view>

namespace korvana {

enum class list_state {
    loaded,     // loaded at start-up, taken from the shop, or saved since
    unreadable, // its working copy could not be read (a list only)
    cut,        // a NUL in its working copy left the lines from it out
};

class unloaded_lists {
public:
    list_state state(content c) const { return states_[static_cast<std::size_t>(c)]; }
    void set(content c, list_state state) { states_[static_cast<std::size_t>(c)] = state; }
    bool unloaded(content c) const { return state(c) != list_state::loaded; }
    // Where the NUL cut the content, for one in the state cut.
    void set_cut(content c, nul_cut cut);
    nul_cut cut_of(content c) const { return cuts_[static_cast<std::size_t>(c)]; }

private:
    std::array<list_state, content_count> states_{}; // all loaded
    std::array<nul_cut, content_count> cuts_{};
};

// The offer to take a list of `count` records from the shop's script file.
std::string shop_list_offer(content list, int count);
// The question before saving a list that was not loaded while it is empty.
std::string unloaded_save_question(content list);
// The message at start-up about a working copy cut by a NUL, and the
// question before the first save of a list or text so cut.
std::string nul_cut_message(std::string_view working_copy, nul_cut cut);
std::string nul_cut_save_question(content c, nul_cut cut);

} // namespace korvana
