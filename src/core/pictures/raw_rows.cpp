#include "pictures/raw_rows.h"

#include "pictures/ycc_decoding.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace korvana {

namespace {

// One MCU row's planes (left unset until decoded).
struct raw_mcu_row {
    std::array<std::unique_ptr<std::uint8_t[]>, 3> samples;
    std::array<std::vector<std::uint8_t*>, 3> rows;
};

// Where the samples of a row come from: its luminance row and two
// chrominance rows, its own and the one towards it (the same where
// chrominance is not filtered vertically).
struct row_sources {
    int luma;
    int own;
    int towards;
};

// And those of a pixel in column x: two chrominance columns, its own and the
// one beside it (the same where chrominance is not filtered horizontally).
struct column_sources {
    int own;
    int beside;
};

// The planes of the last three MCU rows decoded (a row's chrominance may
// come from the MCU rows above and below its own), MCU row m in slot m % 3;
// of them only the blocks the lines read are transformed.
class raw_window {
public:
    raw_window(jpeg_reader& reader, const std::vector<int>& along, const std::vector<int>& rows)
        : reader_(reader), layout_(reader.raw_layout()),
          mcu_height_(layout_.v_factor * chroma_rows_) {
        for (raw_mcu_row& slot : slots_)
            for (int c = 0; c < 3; ++c) {
                const int stride = c == 0 ? layout_.luma_stride : layout_.chroma_stride;
                const int rows = c == 0 ? mcu_height_ : chroma_rows_;
                slot.samples[c].reset(new std::uint8_t[static_cast<std::size_t>(stride) * rows]);
                for (int r = 0; r < rows; ++r)
                    slot.rows[c].push_back(slot.samples[c].get() +
                                           static_cast<std::size_t>(r) * stride);
            }
        need_columns(along);
        need_rows(rows);
    }

    // Row `row` of the reader's picture, decoded with what its chrominance
    // takes, into `to`, the pixels at `along` `step` apart.
    void draw(int row, const std::vector<int>& along, std::uint8_t* to, std::size_t step) {
        const row_sources from = sources_of(row);
        hold(std::min(
                 {from.luma / mcu_height_, from.own / chroma_rows_, from.towards / chroma_rows_}),
             std::max(
                 {from.luma / mcu_height_, from.own / chroma_rows_, from.towards / chroma_rows_}));
        const std::uint8_t* y = luma(from.luma);
        const std::uint8_t* near[2] = {chroma(1, from.own), chroma(2, from.own)};
        const std::uint8_t* far[2] = {chroma(1, from.towards), chroma(2, from.towards)};
        for (const int x : along) {
            int c[2];
            for (int i = 0; i < 2; ++i)
                c[i] = chroma_at(near[i], far[i], x);
            ycc::rgb_of_ycc(y[x], c[0], c[1], to);
            to += step;
        }
    }

private:
    row_sources sources_of(int row) const {
        const int own = row / layout_.v_factor;
        const bool filtered = layout_.v_factor == 2 && !layout_.repeated;
        const int towards =
            filtered ? std::clamp(row % 2 == 0 ? own - 1 : own + 1, 0, layout_.chroma_height - 1)
                     : own;
        return {row, own, towards};
    }

    column_sources sources_of_column(int x) const {
        if (layout_.h_factor == 1)
            return {x, x};
        const int k = x / 2;
        if (layout_.repeated)
            return {k, k};
        return {k, std::clamp(x % 2 == 0 ? k - 1 : k + 1, 0, layout_.chroma_width - 1)};
    }

    void need_columns(const std::vector<int>& along) {
        std::vector<std::uint8_t> luma(static_cast<std::size_t>(layout_.luma_stride / DCTSIZE));
        std::vector<std::uint8_t> chroma(static_cast<std::size_t>(layout_.chroma_stride / DCTSIZE));
        for (const int x : along) {
            const column_sources from = sources_of_column(x);
            luma[static_cast<std::size_t>(x / DCTSIZE)] = 1;
            chroma[static_cast<std::size_t>(from.own / DCTSIZE)] = 1;
            chroma[static_cast<std::size_t>(from.beside / DCTSIZE)] = 1;
        }
        reader_.need_columns(0, std::move(luma));
        reader_.need_columns(1, chroma);
        reader_.need_columns(2, std::move(chroma));
    }

    // The block rows each MCU row's components need for the rows drawn.
    void need_rows(const std::vector<int>& rows) {
        for (const int row : rows) {
            const row_sources from = sources_of(row);
            need(from.luma / mcu_height_)[0] |= 1U << (from.luma % mcu_height_ / DCTSIZE);
            for (const int c : {from.own, from.towards}) {
                std::array<unsigned, 3>& blocks = need(c / chroma_rows_);
                blocks[1] = blocks[2] = 1;
            }
        }
    }

    std::array<unsigned, 3>& need(int mcu_row) {
        if (static_cast<std::size_t>(mcu_row) >= needed_.size())
            needed_.resize(static_cast<std::size_t>(mcu_row) + 1, {0, 0, 0});
        return needed_[static_cast<std::size_t>(mcu_row)];
    }

    // Decodes MCU rows up to `last`, passing over those before `first`; the
    // lines come in the order of their rows, so those between are held.
    void hold(int first, int last) {
        for (int next = reader_.next_row() / mcu_height_; next <= last; ++next) {
            if (next < first) {
                reader_.pass_raw();
                continue;
            }
            raw_mcu_row& slot = slots_[static_cast<std::size_t>(next % 3)];
            std::uint8_t** const planes[3] = {slot.rows[0].data(), slot.rows[1].data(),
                                              slot.rows[2].data()};
            reader_.read_raw(planes, need(next).data());
        }
    }

    const std::uint8_t* luma(int row) const {
        return slots_[static_cast<std::size_t>(row / mcu_height_ % 3)]
            .rows[0][static_cast<std::size_t>(row % mcu_height_)];
    }
    const std::uint8_t* chroma(int component, int row) const {
        return slots_[static_cast<std::size_t>(row / chroma_rows_ % 3)]
            .rows[component][static_cast<std::size_t>(row % chroma_rows_)];
    }

    // The upsampled chrominance at column x from its own row and the row
    // towards x's row.
    int chroma_at(const std::uint8_t* near, const std::uint8_t* far, int x) const {
        const column_sources from = sources_of_column(x);
        if (layout_.h_factor == 1 || layout_.repeated)
            return near[from.own];
        if (layout_.v_factor == 1)
            return x % 2 == 0 ? ycc::h2v1_even(near[from.own], near[from.beside])
                              : ycc::h2v1_odd(near[from.own], near[from.beside]);
        const int own = ycc::column_sum(near[from.own], far[from.own]);
        const int beside = ycc::column_sum(near[from.beside], far[from.beside]);
        return x % 2 == 0 ? ycc::h2v2_even(own, beside) : ycc::h2v2_odd(own, beside);
    }

    jpeg_reader& reader_;
    jpeg_raw_layout layout_;
    static constexpr int chroma_rows_ = 8; // per MCU row
    int mcu_height_;
    std::array<raw_mcu_row, 3> slots_;
    std::vector<std::array<unsigned, 3>> needed_; // by MCU row
};

} // namespace

void draw_raw_lines(jpeg_reader& reader, const sampling_plan& plan, line_range range, int first_row,
                    picture& canvas) {
    std::vector<int> rows;
    for (std::size_t i = range.begin; i < range.end; ++i)
        rows.push_back(plan.lines[i].source_row - first_row);
    raw_window window(reader, plan.along, rows);
    for (std::size_t i = range.begin; i < range.end; ++i) {
        const sampled_line& line = plan.lines[i];
        const line_target target = target_of(canvas, plan, line);
        window.draw(line.source_row - first_row, plan.along, target.first, target.step);
    }
}

} // namespace korvana
