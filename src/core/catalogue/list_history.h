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
    // The other list's changes in the same step: the products a renumbered
    // category took along, the categories a table of products created.
    list_change products;
    std::vector<picture_state> pictures_before, pictures_after;
    // The picture files those numbers had when the step was made, to bring
    // back from a backup set what a save has moved away since.
    std::vector<kept_picture> kept_pictures;
    // The entry to select after undoing and after redoing it; -1: none.
    int focus_before = -1, focus_after = -1;

    bool empty() const;
};

// A tab's history keeps at most `max_steps` steps and `max_picture_bytes`
// bytes of waiting pictures in them; the oldest steps go first, the newest
// one always stays.
class list_history {
public:
    static constexpr std::size_t default_steps = 200;
    static constexpr std::size_t default_picture_bytes = std::size_t{256} * 1024 * 1024;

    explicit list_history(std::size_t max_steps = default_steps,
                          std::size_t max_picture_bytes = default_picture_bytes)
        : max_steps_(max_steps), max_picture_bytes_(max_picture_bytes) {}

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

    // Whether older steps were let go for the budget since the last reset.
    bool dropped() const { return dropped_; }
    // The bytes of the waiting pictures the steps hold.
    std::size_t picture_bytes() const { return picture_bytes_; }

    // After a save: a waiting picture of a step that the picture file in
    // `data_dir` now holds is kept by its digest only, no longer in memory.
    void keep_published_by_reference(const std::string& data_dir);

    // The lists as they are now are saved.
    void mark_saved() { saved_ = position_; }
    // The lists changed apart from this history: no position is saved.
    void forget_saved() { saved_.reset(); }
    bool at_saved() const { return saved_ == position_; }

private:
    // Lets the oldest steps go while the budget is exceeded.
    void keep_budget();

    std::size_t max_steps_, max_picture_bytes_;
    std::size_t picture_bytes_ = 0;
    bool dropped_ = false;
    std::vector<history_step> steps_;
    std::size_t position_ = 0; // the steps before it are done
    std::optional<std::size_t> saved_ = 0;
};

} // namespace korvana
