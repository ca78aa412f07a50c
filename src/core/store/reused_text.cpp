#include "store/reused_text.h"

#include <algorithm>
#include <array>
#include <mutex>

namespace korvana {
namespace {

// Smaller texts cost little to build in fresh memory.
constexpr std::size_t least_kept = std::size_t{1} << 20;

struct kept_texts {
    std::mutex mutex;
    std::array<std::string, 2> texts;
};

kept_texts& kept() {
    static kept_texts texts;
    return texts;
}

// Room from `size` to twice it: a far larger string stays for a larger text.
bool fits(const std::string& text, std::size_t size) {
    return text.capacity() >= size && text.capacity() / 2 <= size;
}

// The kept string whose room fits `size` most closely, as it was kept; an
// empty one when none does.
std::string take_fitting(std::size_t size) {
    std::string text;
    if (size >= least_kept) {
        kept_texts& k = kept();
        const std::lock_guard lock(k.mutex);
        for (std::string& candidate : k.texts)
            if (fits(candidate, size) &&
                (!fits(text, size) || candidate.capacity() < text.capacity()))
                std::swap(text, candidate);
    }
    return text;
}

} // namespace

std::string reused_text(std::size_t size) {
    std::string text = take_fitting(size);
    text.clear();
    text.reserve(size);
    return text;
}

std::string reused_text_of_size(std::size_t size) {
    std::string text = take_fitting(size);
    text.resize(size);
    return text;
}

void keep_for_reuse(std::string text) {
    if (text.capacity() < least_kept)
        return;
    kept_texts& k = kept();
    const std::lock_guard lock(k.mutex);
    std::string& smallest = *std::min_element(
        k.texts.begin(), k.texts.end(),
        [](const std::string& a, const std::string& b) { return a.capacity() < b.capacity(); });
    if (smallest.capacity() < text.capacity())
        std::swap(smallest, text);
}

} // namespace korvana
