/*
 * Cuts file bytes into lines without copying them, and lets single lines change afterwards.
 * Loading hands the bytes to a shared owner and then splits them, large input in parts at once,
 * into views. A changed line gets a string in own_ and its view points there; whether a view lies
 * inside bytes_ tells the two kinds apart. Edits of single lines go through own_views first, which
 * parts the views from a copy that shares them. Saving measures the lines, then writes them all
 * into one text.
 */
#include "store/line_list.h"

#include "store/error.h"
#include "store/files.h"
#include "store/in_parts.h"
#include "store/reused_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace korvana {
namespace {

bool ends_line(char c, bool nul_ends) {
    return c == '\r' || c == '\n' || (nul_ends && c == '\0');
}

// The first CR, LF (or NUL, when it ends the content) in [from, end), or end.
// Eight bytes at a time: a word without any byte below 14 holds none of
// them, and only the other words are looked at byte by byte.
const char* next_break(const char* from, const char* end, bool nul_ends) {
    constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
    const char* p = from;
    for (; end - p >= 8; p += 8) {
        std::uint64_t word;
        // Copied because p need not be aligned for a 64-bit read.
        std::memcpy(&word, p, sizeof word);
        // Taking 14 from a byte below 14 sets its high bit: LF, 0x0A, becomes 0xFC, while 'A',
        // 0x41, becomes 0x33. `~word` drops bytes that had the high bit before, such as 0xC3. A
        // borrow into the next byte can only arise where a lower byte already hit, so zero is a
        // sure miss.
        if (((word - ones * 14) & ~word & highs) == 0)
            continue;
        // A hit may be just a tab, or a NUL that ends nothing here; the search then goes on with
        // the next word.
        for (int k = 0; k < 8; ++k)
            if (ends_line(p[k], nul_ends))
                return p + k;
    }
    for (; p < end; ++p)
        if (ends_line(*p, nul_ends))
            return p;
    return end;
}

// About how many lines the bytes hold, from the breaks of their first 64 KiB
// and a tenth more, so that the list of views is seldom moved while it grows;
// lines shorter than 8 bytes are left to the list's growth.
std::size_t expected_lines(std::string_view bytes) {
    const std::size_t probe = std::min<std::size_t>(bytes.size(), 64 * 1024);
    const auto breaks = static_cast<std::size_t>(
        std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(probe), '\n'));
    const std::size_t per_line = std::max<std::size_t>(probe / (breaks + 1), 8);
    // 1023 breaks in the first 64 KiB give 64 bytes a line, so 640 KiB reserve 10240 + 1024 + 16
    // views. Empty input reserves 16, as per_line is at least 8 and never divides by zero.
    return bytes.size() / per_line + bytes.size() / per_line / 10 + 16;
}

// `nul` is set when a NUL ended the lines.
std::vector<std::string_view> split_views(std::string_view bytes, bool nul_ends,
                                          bool* nul = nullptr) {
    std::vector<std::string_view> lines;
    lines.reserve(expected_lines(bytes));
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p < end) {
        const char* stop = next_break(p, end, nul_ends);
        // `stop < end` comes first because end itself must not be read. Text before the NUL counts
        // as a line only when there is some: both "ab" NUL and "ab" LF NUL give just "ab".
        if (stop < end && *stop == '\0' && nul_ends) {
            if (stop > p)
                lines.emplace_back(p, static_cast<std::size_t>(stop - p));
            if (nul)
                *nul = true;
            break;
        }
        lines.emplace_back(p, static_cast<std::size_t>(stop - p));
        p = stop;
        // CR and a LF right after it are passed as one break, while LF CR counts as two: "a" CR LF
        // LF "b" gives "a", an empty line and "b".
        if (p < end && *p == '\r')
            ++p;
        if (p < end && *p == '\n')
            ++p;
    }
    return lines;
}

// Whether the view points into the bytes (an empty view at their end too).
bool inside(std::string_view line, std::string_view bytes) {
    if (!bytes.data())
        return false;
    // std::less_equal orders pointers into different allocations too, which the built-in operator
    // does not promise; a line of its own lies outside the buffer.
    const std::less_equal<const char*> at_most;
    return at_most(bytes.data(), line.data()) && at_most(line.data(), bytes.data() + bytes.size());
}

std::vector<std::string> to_strings(const std::vector<std::string_view>& views) {
    return {views.begin(), views.end()};
}

// The least bytes a part of a split at once.
constexpr std::size_t least_part = std::size_t{1} << 20;

} // namespace

// The lines packed into one buffer, as if loaded.
line_list::line_list(std::vector<std::string> lines) {
    std::size_t size = 0;
    for (const std::string& line : lines)
        size += line.size();
    auto bytes = std::make_shared<std::string>();
    // The buffer is filled completely before the first view is made, so growth cannot move it
    // under the views.
    bytes->reserve(size);
    for (const std::string& line : lines)
        *bytes += line;
    auto& views = own_views();
    views.reserve(lines.size());
    std::size_t at = 0;
    for (const std::string& line : lines) {
        // "ab", "" and "c" become the buffer "abc" with views at 0, 2 and 2.
        views.emplace_back(bytes->data() + at, line.size());
        at += line.size();
    }
    bytes_ = *bytes;
    owner_ = std::move(bytes);
}

// Each part begins after a LF, where every line break ends; parts after one
// that meets a NUL give nothing.
std::vector<std::string_view> split_views_in_parts(std::string_view bytes, std::size_t least,
                                                   bool& nul) {
    const std::size_t parts = parts_for(bytes.size(), least);
    std::vector<std::size_t> begins{0};
    for (std::size_t part = 1; part < parts; ++part) {
        // A long line can push the previous begin past this part's target. With 100 bytes in 4
        // parts and the first LF after 25 at 60, part 1 begins at 61, and part 2 searches from 61
        // instead of 50. So the begins never go back, and a part may be empty.
        const std::size_t from = std::max(bytes.size() * part / parts, begins.back());
        const std::size_t lf = bytes.find('\n', from);
        // Without a further LF the part begins at the end and is empty; a file with only lone CRs
        // is split wholly by part 0.
        begins.push_back(lf == bytes.npos ? bytes.size() : lf + 1);
    }
    begins.push_back(bytes.size());
    std::vector<std::vector<std::string_view>> split(parts);
    // One char a part, not vector<bool>, whose packed bits the threads would write in the same
    // byte.
    std::vector<char> nuls(parts, 0);
    in_parts(parts, [&](std::size_t part) {
        bool met = false;
        split[part] =
            split_views(bytes.substr(begins[part], begins[part + 1] - begins[part]), true, &met);
        nuls[part] = met;
    });
    const auto first_nul =
        static_cast<std::size_t>(std::find(nuls.begin(), nuls.end(), 1) - nuls.begin());
    nul = first_nul < parts;
    // A NUL first met in part 1 of 4 keeps parts 0 and 1; without any, first_nul equals parts and
    // all are kept.
    const std::size_t kept = std::min(first_nul + 1, parts);
    if (kept == 1)
        return std::move(split[0]);
    std::size_t total = 0;
    for (std::size_t part = 0; part < kept; ++part)
        total += split[part].size();
    std::vector<std::string_view> lines;
    lines.reserve(total);
    for (std::size_t part = 0; part < kept; ++part)
        lines.insert(lines.end(), split[part].begin(), split[part].end());
    return lines;
}

line_list line_list::of_bytes(std::string bytes) {
    line_list list;
    auto owner = std::make_shared<const std::string>(std::move(bytes));
    // Viewed only after the move: a short text lies inside the string object itself, so its
    // address changes with it.
    list.bytes_ = *owner;
    list.owner_ = std::move(owner);
    bool nul = false;
    list.lines_ = std::make_shared<std::vector<std::string_view>>(
        split_views_in_parts(list.bytes_, least_part, nul));
    return list;
}

line_list line_list::of_bytes(file_bytes bytes, std::optional<nul_cut>* cut) {
    line_list list;
    // Taken while `bytes` still holds the data that the next line moves away.
    list.bytes_ = bytes.view();
    list.owner_ = std::shared_ptr<const char[]>(std::move(bytes.data));
    bool nul = false;
    list.lines_ = std::make_shared<std::vector<std::string_view>>(
        split_views_in_parts(list.bytes_, least_part, nul));
    // `cut` is written in either case, so an old value does not survive; the bytes are searched
    // again only when a NUL was met.
    if (cut)
        *cut = nul ? find_nul_cut(list.bytes_) : std::nullopt;
    return list;
}

line_list::line_list(const line_list& other)
    : bytes_(other.bytes_), owner_(other.owner_), lines_(other.lines_) {
    if (other.own_.empty())
        return;
    // Lines of their own belong to the other list and would vanish with it, so each is kept anew
    // here. Where own_ has entries, lines_ is not null.
    lines_ = std::make_shared<std::vector<std::string_view>>(*other.lines_);
    for (std::string_view& line : *lines_)
        if (!inside(line, bytes_))
            line = keep(std::string(line));
}

line_list& line_list::operator=(const line_list& other) {
    if (this != &other)
        *this = line_list(other);
    return *this;
}

const std::vector<std::string_view>& line_list::lines() const {
    static const std::vector<std::string_view> none;
    return lines_ ? *lines_ : none;
}

// Call it before storing a kept line: views are shared only while no line has a string in own_, so
// copying the views alone is enough here.
std::vector<std::string_view>& line_list::own_views() {
    if (!lines_)
        lines_ = std::make_shared<std::vector<std::string_view>>();
    else if (lines_.use_count() > 1)
        lines_ = std::make_shared<std::vector<std::string_view>>(*lines_);
    return *lines_;
}

void line_list::check_index(int i) const {
    if (i < 0 || i >= count())
        throw index_error(i);
}

std::string_view line_list::keep(std::string text) {
    // An empty text needs no string; its view has a null address, which is never a key in own_.
    if (text.empty())
        return {};
    // The string gets a fixed place on the heap, so views of it hold when own_ rehashes or the
    // list is moved.
    auto own = std::make_unique<std::string>(std::move(text));
    const std::string_view line = *own;
    own_.emplace(line.data(), std::move(own));
    return line;
}

// The view dangles afterwards, so the caller must replace or drop it.
void line_list::release(std::string_view line) {
    if (!own_.empty() && !inside(line, bytes_))
        own_.erase(line.data());
}

std::string_view line_list::get(int i) const {
    check_index(i);
    return lines()[static_cast<std::size_t>(i)];
}

void line_list::put(int i, std::string text) {
    check_index(i);
    std::string_view& line = own_views()[static_cast<std::size_t>(i)];
    const std::string_view old = line;
    // The new text is kept before the old is released, so a failed allocation leaves the old line
    // in place.
    line = keep(std::move(text));
    release(old);
}

int line_list::add(std::string text) {
    own_views().push_back(keep(std::move(text)));
    return count() - 1;
}

void line_list::insert(int i, std::string text) {
    if (i < 0 || i > count())
        throw index_error(i);
    auto& views = own_views();
    views.insert(views.begin() + i, keep(std::move(text)));
}

void line_list::erase(int i) {
    check_index(i);
    auto& views = own_views();
    release(views[static_cast<std::size_t>(i)]);
    views.erase(views.begin() + i);
}

void line_list::swap_lines(int i, int j) {
    check_index(i);
    check_index(j);
    auto& views = own_views();
    // own_ goes by address, not index, so exchanging the views is enough.
    std::swap(views[static_cast<std::size_t>(i)], views[static_cast<std::size_t>(j)]);
}

// Copies hold the buffer and the views through their own pointers and keep their lines.
void line_list::clear() {
    lines_.reset();
    own_.clear();
    bytes_ = {};
    owner_.reset();
}

std::optional<nul_cut> find_nul_cut(std::string_view bytes) {
    const std::size_t nul = bytes.find('\0');
    if (nul == bytes.npos)
        return std::nullopt;
    const std::size_t line = split_line_breaks(bytes.substr(0, nul + 1)).size();
    return nul_cut{line, split_line_breaks(bytes).size() - line};
}

// Reading and splitting end before the assignment, so a failure in either leaves the list
// untouched.
void line_list::load_lines(const std::string& path) {
    *this = of_bytes(read_file(path));
}

void line_list::save_lines(const std::string& path) const {
    save_file(path, join_lines(*this));
}

// Compares the texts, wherever each is kept.
bool operator==(const line_list& a, const line_list& b) {
    return a.lines() == b.lines();
}

std::vector<std::string> split_lines(std::string_view bytes) {
    return to_strings(split_views(bytes, true));
}

std::vector<std::string> split_line_breaks(std::string_view bytes) {
    return to_strings(split_views(bytes, false));
}

namespace {

// Fewer lines a part are joined sooner than a thread starts.
constexpr std::size_t lines_a_part = 20'000;

// A long list is joined in parts at once, each straight into its place.
template <class lines_type> std::string joined(const lines_type& lines) {
    const std::size_t parts = parts_for(lines.size(), lines_a_part);
    const auto first_of = [&](std::size_t part) { return lines.size() * part / parts; };
    // offsets[part] is where a part's first byte goes, and the last entry is the full size: "ab"
    // and "" in one part give 0 and 6.
    std::vector<std::size_t> offsets(parts + 1, 0);
    for (std::size_t part = 0; part < parts; ++part) {
        offsets[part + 1] = offsets[part];
        for (std::size_t i = first_of(part); i < first_of(part + 1); ++i)
            offsets[part + 1] += lines[i].size() + 2;
    }
    // The string may hold old text, so the loops below must write exactly the bytes counted above.
    std::string bytes = reused_text_of_size(offsets[parts]);
    char* const start = bytes.data();
    in_parts(parts, [&](std::size_t part) {
        char* out = start + offsets[part];
        for (std::size_t i = first_of(part); i < first_of(part + 1); ++i) {
            out = std::copy(lines[i].begin(), lines[i].end(), out);
            *out++ = '\r';
            *out++ = '\n';
        }
    });
    return bytes;
}

} // namespace

std::string join_lines(const std::vector<std::string>& lines) {
    return joined(lines);
}

std::string join_lines(const line_list& lines) {
    return joined(lines.lines());
}

} // namespace korvana
