// The bounds a JPEG file must keep: a crafted progressive file of many scans
// and a tiny header that claims huge coefficient buffers are refused right
// after the header, by the pick, the stored-picture load and the preview.

#include "jpeg_fixture.h"
#include "pictures/jpeg_limits.h"
#include "pictures/jpeg_reader.h"
#include "pictures/picture_pick.h"
#include "pictures/picture_preview.h"
#include "pictures/product_picture.h"
#include "store/error.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <functional>

namespace korvana::test {
namespace {

// The scans the library itself reads when it decodes the file whole.
int library_scans(const std::string& bytes) {
    jpeg_decompress_struct d{};
    jpeg_error_mgr err{};
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&d, TRUE);
    d.buffered_image = TRUE;
    jpeg_start_decompress(&d);
    while (jpeg_consume_input(&d) != JPEG_REACHED_EOI) {
    }
    const int scans = d.input_scan_number;
    jpeg_abort_decompress(&d);
    jpeg_destroy_decompress(&d);
    return scans;
}

std::string message_of(const std::function<void()>& call) {
    try {
        call();
    } catch (const error& e) {
        return e.what();
    }
    return "no error";
}

TEST(jpeg_scans, the_count_agrees_with_the_library) {
    jpeg_options colour_progression;
    colour_progression.progressive = true;
    jpeg_options with_restarts = colour_progression;
    with_restarts.restart_rows = 1;
    jpeg_options grey_progression;
    grey_progression.grey = true;
    grey_progression.progressive = true;
    const picture photo = photo_picture(120, 90);
    const std::string files[] = {
        make_jpeg(photo),
        make_jpeg(photo, colour_progression),
        make_jpeg(photo, with_restarts),
        make_jpeg(photo, grey_progression),
        many_scans_jpeg(77),
    };
    temp_folder folder;
    for (const std::string& bytes : files) {
        const int expected = library_scans(bytes);
        SCOPED_TRACE(expected);
        EXPECT_EQ(count_jpeg_scans(bytes), expected);
        write_bytes(folder.file("a.jpg"), bytes);
        EXPECT_EQ(count_jpeg_file_scans(folder.file("a.jpg")), expected);
    }
}

TEST(jpeg_scans, counting_stops_past_the_limit_and_at_the_end_of_the_data) {
    const std::string many = many_scans_jpeg(600);
    EXPECT_EQ(count_jpeg_scans(many), max_jpeg_scans + 1);
    EXPECT_EQ(count_jpeg_scans(many, 1000), 600);
    EXPECT_LT(count_jpeg_scans(truncated_jpeg(many), 1000), 600);
    EXPECT_EQ(count_jpeg_scans(""), 0);
}

TEST(jpeg_bounds, the_crafted_files_are_refused_by_every_decode_with_the_path) {
    temp_folder folder;
    const std::string scans = folder.file("teilbilder.jpg");
    write_bytes(scans, many_scans_jpeg(600, 256));
    const std::string huge = folder.file("riesig.jpg");
    write_bytes(huge, huge_cmyk_header_jpeg());
    EXPECT_LT(huge_cmyk_header_jpeg().size(), 1024u);

    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {scans, "Das Bild " + scans +
                    " ist ungewöhnlich aufgebaut (mehr als 500 Teilbilder) und wird nicht "
                    "geladen."},
        {huge, "Das Bild " + huge +
                   " bräuchte zum Laden mehr als 256 MB Speicher und wird nicht geladen."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(message_of([&] { pick_picture(c.path, 200, 200); }), c.message);
        EXPECT_EQ(message_of([&] { preview_picture(c.path, 160); }), c.message);
        pending_picture current_picture;
        EXPECT_EQ(message_of([&] { load_product_picture(current_picture, c.path); }), c.message);
        EXPECT_TRUE(current_picture.empty());
    }
}

TEST(jpeg_bounds, five_hundred_scans_still_decode) {
    temp_folder folder;
    const std::string path = folder.file("a.jpg");
    write_bytes(path, many_scans_jpeg(500));
    const picture p = pick_picture(path, 64, 64);
    EXPECT_EQ(p.width, 64);
    write_bytes(path, many_scans_jpeg(501));
    EXPECT_NE(message_of([&] { pick_picture(path, 64, 64); }).find("mehr als 500 Teilbilder"),
              std::string::npos);
}

// CMYK at full sampling keeps 4 x 64 coefficients of 2 bytes per 8 x 8
// block: 724 x 724 blocks fit in 256 MB, 725 x 725 do not.
TEST(jpeg_bounds, the_coefficient_buffers_are_refused_above_256_mb) {
    jpeg_options options;
    options.progressive = true;
    options.luma_h = options.luma_v = 1;
    options.cmyk = jpeg_options::plain_cmyk;
    const std::string small = make_jpeg(photo_picture(8, 8), options);
    for (const int side : {724 * 8, 725 * 8}) {
        SCOPED_TRACE(side);
        const std::string bytes = with_claimed_size(small, side, side);
        jpeg_reader reader;
        reader.open_bytes(bytes, "x.jpg");
        if (side == 724 * 8)
            EXPECT_NO_THROW(reader.read_header());
        else
            EXPECT_EQ(message_of([&] { reader.read_header(); }),
                      "Das Bild x.jpg bräuchte zum Laden mehr als 256 MB Speicher und wird nicht "
                      "geladen.");
    }
}

} // namespace
} // namespace korvana::test
