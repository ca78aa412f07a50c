#pragma once
// A table of text keys for long lists: open addressing over the keys'
// indexes, with a part of each key's hash beside its index, so that filling
// it allocates a few times in all and keys are compared only when their
// hashes agree. A long list is split by hash into parts whose tables fit a
// processor cache, each filled on its own.

#include <cstdint>
#include <string_view>
#include <vector>

namespace korvana {

class key_table {
public:
    // Takes every key; `keys` must stay as they are while the table is used.
    explicit key_table(const std::vector<std::string_view>& keys);

    // Per key: whether another of the keys equals it.
    const std::vector<bool>& repeated() const { return repeated_; }

private:
    // The slot of the key in its part: the one holding an equal key, or the
    // free one where it belongs. `key()` gives the key, read only when a
    // slot's hash agrees.
    template <class key_getter> std::size_t slot_of(std::uint64_t hash, key_getter key) const;
    std::size_t part_of(std::uint64_t hash) const {
        return part_bits_ == 0 ? 0 : hash >> (64 - part_bits_);
    }
    void put(std::size_t index, std::uint64_t hash);

    const std::vector<std::string_view>& keys_;
    unsigned part_bits_ = 0;              // this many top bits of the hash name the part
    std::vector<std::size_t> part_start_; // part p: slots part_start_[p] .. [p + 1]
    std::vector<std::uint64_t> slots_;    // hash tag | index + 1; 0: free
    std::vector<bool> repeated_;
};

} // namespace korvana
