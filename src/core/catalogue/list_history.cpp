#include "catalogue/list_history.h"

#include "store/error.h"

namespace korvana {

bool history_step::empty() const {
    return own.empty() && products.empty() && pictures_before.empty();
}

void list_history::reset(bool saved) {
    steps_.clear();
    position_ = 0;
    saved_ = saved ? std::optional<std::size_t>(0) : std::nullopt;
}

void list_history::push(history_step step) {
    steps_.resize(position_);
    if (saved_ && *saved_ > position_)
        saved_.reset();
    steps_.push_back(std::move(step));
    ++position_;
}

const history_step* list_history::next_undo() const {
    return position_ > 0 ? &steps_[position_ - 1] : nullptr;
}

const history_step* list_history::next_redo() const {
    return position_ < steps_.size() ? &steps_[position_] : nullptr;
}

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
