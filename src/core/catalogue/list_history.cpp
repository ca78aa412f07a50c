/*
 * Keeps the steps of a list in one row with a position between those done and those that can be
 * redone. push cuts off the steps behind the position, appends the new one and then lets the
 * oldest go if the budget is exceeded. undo and redo only move the position and hand out the step;
 * applying it to the lists is left to the caller. The saved position and the picture byte count
 * have to follow each of these moves.
 */
#include "catalogue/list_history.h"

#include "pictures/picture_file.h"
#include "store/error.h"
#include "store/files.h"
#include "store/sha256.h"

#include <map>

namespace korvana {

bool history_step::empty() const {
    return own.empty() && products.empty() && pictures_before.empty();
}

namespace {

// picture_bytes_ is the sum of this over all steps, so whatever adds, drops or alters a step must
// adjust it by the same amount.
std::size_t bytes_of(const history_step& step) {
    std::size_t bytes = 0;
    for (const auto* states : {&step.pictures_before, &step.pictures_after})
        for (const picture_state& state : *states)
            if (state.waiting)
                bytes += state.waiting->bytes.size();
    return bytes;
}

// The digest of the picture file, or "" without one; each file read once.
class file_digests {
public:
    explicit file_digests(const std::string& data_dir) : data_dir_(data_dir) {}
    const std::string& of(const std::string& number) {
        const std::string path = picture_file_path(data_dir_, number);
        auto [it, added] = digests_.try_emplace(path);
        // A missing or unreadable file keeps its empty entry and is not tried again. The map
        // leaves its other entries in place when one is added, so references given out earlier
        // stay valid.
        if (added && names_picture_file(number) && file_exists(path)) {
            try {
                it->second = sha256_hex(read_file(path));
            } catch (const error&) {
            }
        }
        return it->second;
    }

private:
    std::string data_dir_;
    std::map<std::string, std::string> digests_;
};

} // namespace

void list_history::reset(bool saved) {
    picture_bytes_ = 0;
    dropped_ = false;
    steps_.clear();
    position_ = 0;
    saved_ = saved ? std::optional<std::size_t>(0) : std::nullopt;
}

void list_history::push(history_step step) {
    for (std::size_t i = position_; i < steps_.size(); ++i)
        picture_bytes_ -= bytes_of(steps_[i]);
    steps_.resize(position_);
    // The saved state lay among the steps just cut off and cannot be reached any more. Saved at 5
    // and undone to 3, two new steps would otherwise lead to position 5 and pass for saved.
    if (saved_ && *saved_ > position_)
        saved_.reset();
    picture_bytes_ += bytes_of(step);
    steps_.push_back(std::move(step));
    ++position_;
    keep_budget();
}

void list_history::keep_budget() {
    std::size_t drop = 0;
    std::size_t bytes = picture_bytes_;
    // Counts first and erases once below, so the remaining steps move only one time.
    while (steps_.size() - drop > 1 &&
           (steps_.size() - drop > max_steps_ || bytes > max_picture_bytes_))
        bytes -= bytes_of(steps_[drop++]);
    if (drop == 0)
        return;
    steps_.erase(steps_.begin(), steps_.begin() + static_cast<std::ptrdiff_t>(drop));
    picture_bytes_ = bytes;
    position_ -= drop;
    // With one step dropped, a saved position of 1 becomes 0, the new start of the history, while
    // 0 itself is gone with that step.
    if (saved_ && *saved_ < drop)
        saved_.reset(); // the saved state lay before the steps let go
    else if (saved_)
        *saved_ -= drop;
    dropped_ = true;
}

void list_history::keep_published_by_reference(const std::string& data_dir) {
    file_digests files(data_dir);
    for (history_step& step : steps_)
        for (auto* states : {&step.pictures_before, &step.pictures_after})
            for (picture_state& state : *states) {
                if (!state.waiting)
                    continue;
                const std::string& file = files.of(state.number);
                // Taken before the reset below, after which the bytes can no longer be measured.
                const std::size_t size = state.waiting->bytes.size();
                if (file.empty() || sha256_hex(state.waiting->bytes) != file)
                    continue;
                state.published_digest = file;
                state.waiting.reset();
                picture_bytes_ -= size;
            }
}

const history_step* list_history::next_undo() const {
    return position_ > 0 ? &steps_[position_ - 1] : nullptr;
}

const history_step* list_history::next_redo() const {
    return position_ < steps_.size() ? &steps_[position_] : nullptr;
}

// The reference points into steps_ and holds until the next push or reset.
const history_step& list_history::undo() {
    if (!next_undo())
        throw index_error(-1);
    return steps_[--position_];
}

const history_step& list_history::redo() {
    if (!next_redo())
        throw index_error(static_cast<int>(position_));
    return steps_[position_++];
}

} // namespace korvana
