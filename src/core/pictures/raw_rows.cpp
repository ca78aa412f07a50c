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

// The planes of the last three MCU rows decoded (a row's chrominance may
// come from the MCU rows above and below its own), MCU row m in slot m % 3.
class raw_window {
public:
    explicit raw_window(jpeg_reader& reader)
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
    }

    // Row `row` of the reader's picture, decoded with what its chrominance
    // takes, into `to`, the pixels at `along` `step` apart.
    void draw(int row, const std::vector<int>& along, std::uint8_t* to, std::size_t step) {
        const int own = row / layout_.v_factor;
        const bool filtered = layout_.v_factor == 2 && !layout_.repeated;
        const int towards =
            filtered ? std::clamp(row % 2 == 0 ? own - 1 : own + 1, 0, layout_.chroma_height - 1)
                     : own;
        hold(std::min({row / mcu_height_, own / chroma_rows_, towards / chroma_rows_}),
             std::max({row / mcu_height_, own / chroma_rows_, towards / chroma_rows_}));
        const std::uint8_t* y = luma(row);
        const std::uint8_t* near[2] = {chroma(1, own), chroma(2, own)};
        const std::uint8_t* far[2] = {chroma(1, towards), chroma(2, towards)};
        for (const int x : along) {
            int c[2];
            for (int i = 0; i < 2; ++i)
                c[i] = chroma_at(near[i], far[i], x);
            ycc::rgb_of_ycc(y[x], c[0], c[1], to);
            to += step;
        }
    }

private:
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
            reader_.read_raw(planes);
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
        if (layout_.h_factor == 1)
            return near[x];
        const int k = x / 2;
        if (layout_.repeated)
            return near[k];
        const int other = std::clamp(x % 2 == 0 ? k - 1 : k + 1, 0, layout_.chroma_width - 1);
        if (layout_.v_factor == 1)
            return x % 2 == 0 ? ycc::h2v1_even(near[k], near[other])
                              : ycc::h2v1_odd(near[k], near[other]);
        const int own = ycc::column_sum(near[k], far[k]);
        const int beside = ycc::column_sum(near[other], far[other]);
        return x % 2 == 0 ? ycc::h2v2_even(own, beside) : ycc::h2v2_odd(own, beside);
    }

    jpeg_reader& reader_;
    jpeg_raw_layout layout_;
    static constexpr int chroma_rows_ = 8; // per MCU row
    int mcu_height_;
    std::array<raw_mcu_row, 3> slots_;
};

} // namespace

void draw_raw_lines(jpeg_reader& reader, const sampling_plan& plan, line_range range, int first_row,
                    picture& canvas) {
    raw_window window(reader);
    for (std::size_t i = range.begin; i < range.end; ++i) {
        const sampled_line& line = plan.lines[i];
        const line_target target = target_of(canvas, plan, line);
        window.draw(line.source_row - first_row, plan.along, target.first, target.step);
    }
}

} // namespace korvana
