/*
 * Takes one JPEG picture through libjpeg: a source is opened, read_header fills info_ and applies
 * the size bounds, a start method chooses between finished rows and raw planes, and finish reads
 * what follows the last row. Library calls that can fail run inside guarded, with errors_ also
 * keeping the damage code that damaged() reports. The steps must come in that order, since each
 * uses what the one before left in d_ and info_. After a raw start only the raw methods and
 * read_to_end or finish fit, because row_ is sized by start alone.
 */
#include "pictures/jpeg_reader.h"

#include "pictures/jpeg_limits.h"
#include "pictures/jpeg_part_source.h"
#include "pictures/picture_fit.h"
#include "pictures/picture_orientation.h"
#include "store/error.h"
#include "store/files.h"

namespace korvana {

namespace {

constexpr int exif_marker = JPEG_APP0 + 1;

error picture_too_large_error(int width, int height) {
    return {error_kind::other, "Das Bild ist mit " + std::to_string(width) + " x " +
                                   std::to_string(height) +
                                   " Pixeln zu groß. Es darf höchstens 100 Millionen Pixel haben."};
}

// The size of an open file (the position is set back to its start); the
// largest size when it cannot be told.
std::uint64_t size_of(std::FILE* file) {
    const bool at_end = std::fseek(file, 0, SEEK_END) == 0;
    const long size = at_end ? std::ftell(file) : -1;
    std::rewind(file);
    return size < 0 ? UINT64_MAX : static_cast<std::uint64_t>(size);
}

// Finds only markers that read_header asked the library to save. The length is tested before the
// bytes are compared, and the literal's own closing zero is the sixth byte. Without an Exif block
// the picture counts as upright, 1.
int orientation_of(const jpeg_decompress_struct& d) {
    // The first APP1 segment that is an Exif block counts (others hold XMP and the like).
    for (jpeg_saved_marker_ptr m = d.marker_list; m != nullptr; m = m->next)
        if (m->marker == exif_marker && m->data_length >= 6 &&
            std::memcmp(m->data, "Exif\0", 6) == 0)
            return exif_orientation(m->data, m->data_length);
    return 1;
}

// YCCK counts as CMYK because the library converts it to that on output; the Adobe marker alone
// decides whether the samples are taken as inverted.
jpeg_colors colors_of(const jpeg_decompress_struct& d) {
    switch (d.jpeg_color_space) {
    case JCS_GRAYSCALE:
        return jpeg_colors::grey;
    case JCS_CMYK:
    case JCS_YCCK:
        return d.saw_Adobe_marker ? jpeg_colors::inverted_cmyk : jpeg_colors::cmyk;
    default:
        return jpeg_colors::rgb;
    }
}

// Must agree with rgb_of on the samples per pixel: one for grey, four for both CMYK kinds, three
// otherwise. The library does not undo the inversion; rgb_of does.
J_COLOR_SPACE output_space(jpeg_colors colors) {
    switch (colors) {
    case jpeg_colors::grey:
        return JCS_GRAYSCALE;
    case jpeg_colors::cmyk:
    case jpeg_colors::inverted_cmyk:
        return JCS_CMYK;
    default:
        return JCS_RGB;
    }
}

} // namespace

jpeg_reader::jpeg_reader() {
    // The error handler must be in place before the object is created, as creating it can already
    // fail.
    attach_jpeg_errors(errors_, *reinterpret_cast<jpeg_common_struct*>(&d_));
    try {
        guarded(errors_, [this] { jpeg_create_decompress(&d_); });
        // The memory manager exists only once the object is created. 256 + 64 = 320 MiB is the
        // limit until check_bounds sets one for the file.
        d_.mem->max_memory_to_use = static_cast<long>(min_coefficient_limit + jpeg_buffer_room);
        buffer_pages_.attach(d_);
    } catch (...) {
        // The destructor does not run when a constructor throws, so the library's memory is
        // released here.
        jpeg_destroy_decompress(&d_);
        throw;
    }
}

jpeg_reader::~jpeg_reader() {
    jpeg_destroy_decompress(&d_);
    if (file_ != nullptr)
        std::fclose(file_);
}

void jpeg_reader::open_file(const std::string& path) {
    if (!file_exists(path))
        throw file_open_error(path);
    file_ = open_for_reading(path);
    if (file_ == nullptr)
        throw file_open_error(path);
    // A path that is not empty makes check_bounds count the scans in the file; open_bytes leaves
    // it empty.
    path_ = path;
    name_ = path;
    file_size_ = size_of(file_);
    part_ = std::make_unique<jpeg_part_source>(file_, whole_file_part());
    part_->attach(d_);
}

void jpeg_reader::open_file_part(const std::string& path, jpeg_file_part part) {
    file_ = open_for_reading(path);
    if (file_ == nullptr)
        throw file_open_error(path);
    path_ = path;
    name_ = path;
    part_ = std::make_unique<jpeg_part_source>(file_, std::move(part));
    part_->attach(d_);
}

void jpeg_reader::open_bytes(std::string_view bytes, const std::string& name) {
    bytes_ = bytes;
    name_ = name;
    file_size_ = bytes.size();
    // The library keeps the pointer and copies nothing. It raises an error on empty input, hence
    // the guard.
    guarded(errors_, [this, bytes] {
        jpeg_mem_src(&d_, reinterpret_cast<const unsigned char*>(bytes.data()),
                     static_cast<unsigned long>(bytes.size()));
    });
}

const jpeg_info& jpeg_reader::read_header() {
    bool multiple_scans = false;
    guarded(errors_, [this, &multiple_scans] {
        // Has to come before the header is read, or the segments are dropped; 0xFFFF is enough for
        // a segment of the greatest length.
        jpeg_save_markers(&d_, exif_marker, 0xFFFF);
        jpeg_read_header(&d_, TRUE);
        multiple_scans = jpeg_has_multiple_scans(&d_);
    });
    info_.width = static_cast<int>(d_.image_width);
    info_.height = static_cast<int>(d_.image_height);
    info_.orientation = orientation_of(d_);
    info_.colors = colors_of(d_);
    info_.multiple_scans = multiple_scans;
    info_.mcu_height = d_.max_v_samp_factor * DCTSIZE;
    info_.upsampled_vertically = false;
    // At 4:2:0 chrominance has factor 1 against 2, so this is true; at 4:2:2 all vertical factors
    // are 1 and it stays false.
    for (int c = 0; c < d_.num_components; ++c)
        if (d_.comp_info[c].v_samp_factor < d_.max_v_samp_factor)
            info_.upsampled_vertically = true;
    // Multiplied as long long because 65500 x 65500 would overflow an int.
    if (static_cast<long long>(info_.width) * info_.height > max_source_pixels)
        throw picture_too_large_error(info_.width, info_.height);
    if (multiple_scans)
        check_bounds();
    return info_;
}

jpeg_scan_shape jpeg_reader::scan_shape() const {
    // A scan of one component has a single block as its MCU whatever the sampling factors say, so
    // the MCU sizes worked out below hold for it only when both are 1.
    const bool one_block =
        d_.comps_in_scan == 1 && d_.max_h_samp_factor == 1 && d_.max_v_samp_factor == 1;
    if (info_.multiple_scans || d_.arith_code || d_.progressive_mode || d_.restart_interval == 0 ||
        d_.comps_in_scan != d_.num_components || (d_.comps_in_scan == 1 && !one_block))
        return {};
    jpeg_scan_shape shape;
    shape.restart_interval = d_.restart_interval;
    shape.mcu_height = d_.max_v_samp_factor * DCTSIZE;
    const int mcu_width = d_.max_h_samp_factor * DCTSIZE;
    // Rounded up, as a partly filled MCU is still coded: 1000 pixels at 16 per MCU give 63.
    shape.mcus_per_row = (info_.width + mcu_width - 1) / mcu_width;
    shape.mcu_rows = (info_.height + shape.mcu_height - 1) / shape.mcu_height;
    return shape;
}

// The buffers are checked first: that needs only the header.
void jpeg_reader::check_bounds() {
    const std::size_t limit = coefficient_limit(file_size_);
    if (coefficient_bytes(d_) > limit)
        throw error(error_kind::other, too_much_memory_message(name_, limit));
    // At most 1024 + 64 = 1088 MiB, which fits even a 32-bit long.
    d_.mem->max_memory_to_use = static_cast<long>(limit + jpeg_buffer_room);
    const int scans = path_.empty() ? count_jpeg_scans(bytes_) : count_jpeg_file_scans(path_);
    if (scans > max_jpeg_scans)
        throw error(error_kind::other, too_many_scans_message(name_));
}

void jpeg_reader::start(int scale_denom, jpeg_idct idct) {
    // Reading the header sets the library's defaults and starting acts on these fields, so they
    // must be set in between.
    d_.out_color_space = output_space(info_.colors);
    d_.scale_num = 1;
    d_.scale_denom = static_cast<unsigned int>(scale_denom);
    d_.dct_method = idct == jpeg_idct::integer ? JDCT_ISLOW : JDCT_FLOAT;
    d_.do_block_smoothing = TRUE;
    d_.do_fancy_upsampling = TRUE;
    d_.quantize_colors = FALSE;
    // For a multi-scan file this call already reads all the scans into the coefficient buffers.
    guarded(errors_, [this] { jpeg_start_decompress(&d_); });
    // The output size is known only after the start; 1000 CMYK pixels take 4000 bytes.
    row_.resize(static_cast<std::size_t>(d_.output_width) *
                static_cast<std::size_t>(d_.output_components));
}

bool jpeg_reader::raw_suits() const {
#ifdef LIBJPEG_TURBO_VERSION
    if (info_.multiple_scans || d_.jpeg_color_space != JCS_YCbCr || d_.num_components != 3)
        return false;
    const jpeg_component_info* c = d_.comp_info;
    const int h = d_.max_h_samp_factor, v = d_.max_v_samp_factor;
    // Leaves luminance factors 1x1, 2x1 and 2x2 over single-factor chrominance; v <= h rules out
    // 1x2.
    const bool sampling = c[0].h_samp_factor == h && c[0].v_samp_factor == v &&
                          c[1].h_samp_factor == 1 && c[1].v_samp_factor == 1 &&
                          c[2].h_samp_factor == 1 && c[2].v_samp_factor == 1 && h <= 2 && v <= h;
    return sampling;
#else
    return false;
#endif
}

// Widened by repeating samples rather than with the triangle filter.
bool jpeg_reader::narrow_chroma() const {
    // The chrominance width is rounded up: a picture 4 wide has 2 samples and is narrow, one 5
    // wide has 3 and is not.
    return d_.max_h_samp_factor == 2 && (d_.image_width + 1) / 2 <= 2;
}

void jpeg_reader::start_for_sampling(bool decodes_most) {
    if (!raw_suits() || !(decodes_most || narrow_chroma())) {
        start();
        return;
    }
    // Takes effect only when set before the start.
    d_.raw_data_out = TRUE;
    d_.dct_method = JDCT_FLOAT;
    d_.do_block_smoothing = TRUE;
    guarded(errors_, [this] { jpeg_start_decompress(&d_); });
    raw_ = true;
    // Attached after the start, which is what sets up the library's inverse DCT.
    idct_filter_.attach(d_);
}

jpeg_raw_layout jpeg_reader::raw_layout() const {
    const jpeg_component_info* c = d_.comp_info;
    jpeg_raw_layout layout;
    layout.h_factor = d_.max_h_samp_factor;
    layout.v_factor = d_.max_v_samp_factor;
    // Strides count whole blocks, so they may exceed the picture: at 4:2:0 and 1000 pixels,
    // chrominance has 500 samples in 63 blocks, a stride of 504.
    layout.luma_stride = static_cast<int>(c[0].width_in_blocks) * DCTSIZE;
    layout.chroma_stride = static_cast<int>(c[1].width_in_blocks) * DCTSIZE;
    layout.chroma_width = static_cast<int>(c[1].downsampled_width);
    layout.chroma_height = static_cast<int>(c[1].downsampled_height);
    layout.repeated = narrow_chroma();
    return layout;
}

void jpeg_reader::need_columns(int component, std::vector<std::uint8_t> needed) {
    idct_filter_.set_columns(component, std::move(needed));
}

// A component none of whose blocks is needed is only entropy-decoded.
void jpeg_reader::read_raw(std::uint8_t** const planes[3], const unsigned block_rows[3]) {
    for (int c = 0; c < 3; ++c)
        d_.comp_info[c].component_needed = block_rows[c] != 0 ? TRUE : FALSE;
    idct_filter_.set_rows(planes, block_rows);
    guarded(errors_, [this, planes] {
        JSAMPARRAY data[3] = {planes[0], planes[1], planes[2]};
        // The library refuses room for less than a whole MCU row, which is 16 rows at 4:2:0.
        jpeg_read_raw_data(&d_, data, static_cast<JDIMENSION>(info_.mcu_height));
    });
    for (int c = 0; c < 3; ++c)
        d_.comp_info[c].component_needed = TRUE;
}

// With no component needed, the library decodes the MCUs' coefficients (so
// that damage is noted and the next MCU row is found) but leaves out their
// inverse DCT, so the rows given are never written.
void jpeg_reader::pass_raw() {
    // Each component gets a full MCU row of null pointers, 48 in all for 16 rows, more than
    // subsampled chrominance uses. They hold only because no component is marked as needed.
    no_rows_.assign(static_cast<std::size_t>(3 * info_.mcu_height), nullptr);
    std::uint8_t** const planes[3] = {no_rows_.data(), no_rows_.data() + info_.mcu_height,
                                      no_rows_.data() + 2 * info_.mcu_height};
    const unsigned none[3] = {0, 0, 0};
    read_raw(planes, none);
}

void jpeg_reader::skip_rows(int count) {
    // A negative count would turn into a huge unsigned one.
    if (count <= 0)
        return;
#ifdef LIBJPEG_TURBO_VERSION
    guarded(errors_, [this, count] { jpeg_skip_scanlines(&d_, static_cast<JDIMENSION>(count)); });
#else
    for (int i = 0; i < count; ++i)
        read_row();
#endif
}

// The result points into row_ and is overwritten by the next call.
const std::uint8_t* jpeg_reader::read_row() {
    guarded(errors_, [this] {
        JSAMPROW row = row_.data();
        jpeg_read_scanlines(&d_, &row, 1);
    });
    return row_.data();
}

void jpeg_reader::finish() {
    // The library raises an error if rows are still left, so they must have been read or skipped
    // before.
    guarded(errors_, [this] { jpeg_finish_decompress(&d_); });
}

// Skipping to the very end would pass over the last rows without decoding
// them, so the last row is read; raw rows are passed over decoding each.
void jpeg_reader::read_to_end() {
    if (raw_) {
        // Each pass moves on by a whole MCU row and may overshoot: 100 rows of 16-row MCUs take 7
        // passes and end at 112.
        while (next_row() < output_height())
            pass_raw();
        finish();
        return;
    }
    const int left = output_height() - next_row();
    if (left > 0) {
        skip_rows(left - 1);
        read_row();
    }
    finish();
}

picture jpeg_reader::read_picture() {
    picture p = white_picture(output_width(), output_height());
    const int samples = samples_per_pixel();
    for (int y = 0; y < p.height; ++y) {
        const std::uint8_t* row = read_row();
        std::uint8_t* to = p.row(y);
        // Source pixels are one, three or four samples wide, but the picture's are always three,
        // so the two offsets differ.
        for (int x = 0; x < p.width; ++x)
            rgb_of(row + static_cast<std::size_t>(x) * samples, info_.colors,
                   to + static_cast<std::size_t>(x) * 3);
    }
    finish();
    return p;
}

picture decode_jpeg(std::string_view bytes, bool* damaged, const std::string& name) {
    jpeg_reader reader;
    reader.open_bytes(bytes, name);
    reader.read_header();
    reader.start();
    picture p = reader.read_picture();
    // Asked only after the picture is finished, since the data behind the last row can still bring
    // a warning.
    if (damaged != nullptr)
        *damaged = reader.damaged();
    return p;
}

} // namespace korvana
