#pragma once
// The undo history of one list tab: each list operation is one step holding
// only what it changed, so that a long history of a long list stays small.

#include "catalogue/list_change.h"
#include "catalogue/picture_recovery.h"
#include "pictures/picture_states.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace korvana {

struct history_step {
    std::string what; // for the user, code-page text: "Löschen von 101 Kerze"
    list_change own;
    // The products a renumbered category took along.
    list_change products;
    std::vector<picture_state> pictures_before, pictures_after;
    // The picture files those numbers had when the step was made, to bring
    // back from a backup set what a save has moved away since.
    std::vector<kept_picture> kept_pictures;
    // The entry to select after undoing and after redoing it; -1: none.
    int focus_before = -1, focus_after = -1;

    bool empty() const;
};

class list_history {
public:
    // Forgets every step; the lists as they are now count as saved or not.
    void reset(bool saved);
    // A new step after the current one; the steps that could be redone go.
    void push(history_step step);

    const history_step* next_undo() const;
    const history_step* next_redo() const;
    // How many steps are done: changes with every push, undo and redo.
    std::size_t position() const { return position_; }
    // Moves back or forward over the step and gives it; call only while
    // next_undo() or next_redo() gives one.
    const history_step& undo();
    const history_step& redo();

    // The lists as they are now are saved.
    void mark_saved() { saved_ = position_; }
    // The lists changed apart from this history: no position is saved.
    void forget_saved() { saved_.reset(); }
    bool at_saved() const { return saved_ == position_; }

private:
    std::vector<history_step> steps_;
    std::size_t position_ = 0; // the steps before it are done
    std::optional<std::size_t> saved_ = 0;
};

} // namespace korvana
