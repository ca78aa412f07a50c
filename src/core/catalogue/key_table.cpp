#include "catalogue/key_table.h"

#include <functional>

namespace korvana {
namespace {

constexpr std::uint64_t index_bits = 0x00000000FFFFFFFFu;
// At most this many keys in a part: its table of 32 Ki slots takes 256 KiB.
constexpr std::size_t part_keys = 16 * 1024;

std::uint64_t hash_of(std::string_view key) {
    return std::hash<std::string_view>()(key);
}

// The bits of the hash that the slot keeps beside the index: the high ones,
// as the low ones choose the slot.
std::uint64_t tag_of(std::uint64_t hash) {
    return hash & ~index_bits;
}

// At most half full.
std::size_t table_size(std::size_t keys) {
    std::size_t size = 16;
    while (size < keys * 2)
        size *= 2;
    return size;
}

} // namespace

key_table::key_table(const std::vector<std::string_view>& keys)
    : keys_(keys), repeated_(keys.size(), false) {
    std::size_t parts = 1;
    while (keys.size() / parts > part_keys) {
        parts *= 2;
        ++part_bits_;
    }
    std::vector<std::uint64_t> hashes(keys.size());
    std::vector<std::size_t> counts(parts + 1, 0);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        hashes[i] = hash_of(keys[i]);
        ++counts[part_of(hashes[i])];
    }
    part_start_.assign(parts + 1, 0);
    std::vector<std::size_t> next(parts, 0); // where the part's next index goes
    for (std::size_t p = 0; p < parts; ++p) {
        part_start_[p + 1] = part_start_[p] + table_size(counts[p]);
        next[p] = p == 0 ? 0 : next[p - 1] + counts[p - 1];
    }
    slots_.assign(part_start_[parts], 0);
    // Hashes and indexes by part, in list order within each part.
    std::vector<std::pair<std::uint64_t, std::size_t>> order(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        order[next[part_of(hashes[i])]++] = {hashes[i], i};
    for (const auto& [hash, i] : order)
        put(i, hash);
}

void key_table::put(std::size_t index, std::uint64_t hash) {
    std::uint64_t& slot = slots_[slot_of(hash, [&] { return keys_[index]; })];
    if (slot == 0) {
        slot = tag_of(hash) | (index + 1);
        return;
    }
    repeated_[index] = true;
    repeated_[(slot & index_bits) - 1] = true;
}

template <class key_getter>
std::size_t key_table::slot_of(std::uint64_t hash, key_getter key) const {
    const std::size_t part = part_of(hash);
    const std::size_t first = part_start_[part];
    const std::size_t mask = part_start_[part + 1] - first - 1;
    const std::uint64_t tag = tag_of(hash);
    for (std::size_t s = hash & mask;; s = (s + 1) & mask) {
        const std::uint64_t slot = slots_[first + s];
        if (slot == 0 || ((slot & ~index_bits) == tag && keys_[(slot & index_bits) - 1] == key()))
            return first + s;
    }
}

} // namespace korvana
