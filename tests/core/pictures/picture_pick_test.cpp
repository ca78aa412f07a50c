/*
 * Follows a picture from a picked or stored JPEG file to the product picture written for it.
 * pick_picture decodes, turns and fits a file, and its result is held in a pending_picture;
 * load_product_picture holds a stored file's bytes there instead; write_product_picture then
 * encodes the one or copies the other. The two ways differ on damage: a pick refuses it, a load
 * shows what decodes and keeps the bytes. The last test compares the pick, which decodes only the
 * rows it samples and shares them out in slices, with a full decode of the same file.
 */
#include "broken_scans.h"
#include "jpeg_fixture.h"
#include "message_helpers.h"
#include "pictures/jpeg_reader.h"
#include "pictures/jpeg_writer.h"
#include "pictures/picture_fit.h"
#include "pictures/picture_orientation.h"
#include "pictures/picture_pick.h"
#include "pictures/product_picture.h"
#include "pictures/sampling_plan.h"
#include "store/error.h"
#include "store/files.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <jerror.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>

namespace korvana::test {
namespace {

using test::jpeg_options;
using test::make_jpeg;

// Files written under the same name replace each other, which the loops below rely on when they
// reuse one name per case.
struct picture_files : ::testing::Test {
    test::temp_folder folder;

    std::string file(const std::string& name, const std::string& bytes) {
        const std::string path = folder.file(name);
        test::write_bytes(path, bytes);
        return path;
    }
};

// The error a call throws; fails the test when it throws none.
error error_of(const std::function<void()>& call) {
    try {
        call();
    } catch (const error& e) {
        return e;
    }
    // ADD_FAILURE is used because FAIL returns without a value and so does not compile in a
    // function that returns one. The caller goes on with an empty error and reports its own
    // mismatches too.
    ADD_FAILURE() << "no error";
    return error(error_kind::other, "");
}

// The bytes are promoted to int before the subtraction, so a value below the expected one does not
// wrap. The tolerance holds for each channel alone and absorbs what lossy coding changes.
bool near(const std::uint8_t* px, int r, int g, int b, int tolerance) {
    return std::abs(px[0] - r) <= tolerance && std::abs(px[1] - g) <= tolerance &&
           std::abs(px[2] - b) <= tolerance;
}

// Exact on purpose: it is asked of fitted pictures, whose bands were never encoded. Bands read
// back from a JPEG file are compared with a threshold instead.
bool is_white(const std::uint8_t* px) {
    return px[0] == 255 && px[1] == 255 && px[2] == 255;
}

// --- the written file -------------------------------------------------------

TEST_F(picture_files, the_written_file_is_baseline_jfif_at_the_target_size) {
    const std::string source = file("a.jpg", make_jpeg(test::photo_picture(800, 600)));
    pending_picture current_picture;
    // A pick gives back its picture and changes no pending one; the caller hands it over, and only
    // then is there something to write.
    current_picture.hold_fitted(pick_picture(source, 200, 200));
    const std::string target = folder.file("5.jpg");
    write_product_picture(current_picture, target);

    const test::jpeg_facts f = test::read_facts(read_file(target));
    EXPECT_EQ(f.width, 200);
    EXPECT_EQ(f.height, 200);
    EXPECT_EQ(f.components, 3);
    EXPECT_TRUE(f.jfif);
    EXPECT_EQ(f.jfif_major, 1);
    EXPECT_EQ(f.jfif_minor, 1);
    // Unit 0 with densities 1 and 1 states square pixels and no resolution.
    EXPECT_EQ(f.density_unit, 0);
    EXPECT_EQ(f.x_density, 1);
    EXPECT_EQ(f.y_density, 1);
    EXPECT_TRUE(f.baseline_marker);
    EXPECT_FALSE(f.progressive);
    EXPECT_FALSE(f.arithmetic);
    EXPECT_EQ(f.restart_interval, 0);
    // Luminance 2 x 2 against 1 x 1 for both chrominance components is 4:2:0, so an MCU covers 16
    // x 16 pixels.
    EXPECT_EQ(f.sampling[0][0], 2);
    EXPECT_EQ(f.sampling[0][1], 2);
    EXPECT_EQ(f.sampling[1][0], 1);
    EXPECT_EQ(f.sampling[1][1], 1);
    EXPECT_EQ(f.sampling[2][0], 1);
    EXPECT_EQ(f.sampling[2][1], 1);
    // Quality 90 scales the table to 200 - 2 x 90 = 20 percent: (16 x 20 + 50) / 100 = 3 in whole
    // numbers.
    EXPECT_EQ(f.luma_quant_dc, 3); // the standard table's 16 at quality 90

    // Written again, the kept bytes give the same file.
    const std::string again = folder.file("6.jpg");
    write_product_picture(current_picture, again);
    EXPECT_EQ(read_file(again), read_file(target));
}

TEST_F(picture_files, the_fitting_table_shows_as_white_bands_in_the_written_file) {
    struct band_case {
        int width, height, target_width, target_height;
        fit_rectangle rect;
    };
    const std::vector<band_case> cases = {
        {800, 600, 200, 200, {0, 25, 200, 175}},  {600, 800, 200, 200, {25, 0, 175, 200}},
        {100, 100, 300, 200, {50, 0, 250, 200}},  {400, 300, 200, 150, {0, 0, 200, 150}},
        {200, 150, 100, 100, {0, 12, 100, 87}},   {640, 480, 300, 300, {0, 38, 300, 263}},
        {1000, 746, 250, 250, {0, 32, 250, 218}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // Plain grey 90 is far from the white of the bands, and it has neutral chrominance, so the
        // halved chrominance resolution cannot blur colour across the edges.
        const std::string source =
            file("s.jpg", make_jpeg(test::solid_picture(c.width, c.height, 90, 90, 90)));
        pending_picture current_picture;
        current_picture.hold_fitted(pick_picture(source, c.target_width, c.target_height));
        // This refers to the picture inside current_picture and is still read after the write, so
        // writing must leave the held picture in place.
        const picture& fitted = *current_picture.fitted();
        write_product_picture(current_picture, folder.file("w.jpg"));
        const picture written = decode_jpeg(read_file(folder.file("w.jpg")));
        ASSERT_EQ(written.width, c.target_width);
        ASSERT_EQ(written.height, c.target_height);

        // Exactly white outside the rectangle in the fitted picture, and on
        // the lines next to its edges in the written file.
        for (int y = 0; y < c.target_height; ++y)
            for (int x = 0; x < c.target_width; ++x) {
                // Right and bottom are exclusive. A rectangle one pixel off in any direction fails
                // here, on the exact pixels, before the written file is looked at.
                const bool inside =
                    x >= c.rect.left && x < c.rect.right && y >= c.rect.top && y < c.rect.bottom;
                ASSERT_EQ(is_white(fitted.at(x, y)), !inside) << x << "," << y;
                // The two lines on either side of each edge are where a shifted edge would show in
                // the written file; the remaining pixels are checked only in the fitted picture.
                const bool edge = x == c.rect.left - 1 || x == c.rect.right || x == c.rect.left ||
                                  x == c.rect.right - 1 || y == c.rect.top - 1 ||
                                  y == c.rect.bottom || y == c.rect.top || y == c.rect.bottom - 1;
                if (!edge)
                    continue;
                // The thresholds lie between grey 90 and white 255 and leave room for the ringing
                // that JPEG coding adds next to a sharp edge.
                if (inside)
                    ASSERT_LT(written.at(x, y)[0], 130) << x << "," << y;
                else
                    ASSERT_GT(written.at(x, y)[0], 225) << x << "," << y;
            }
    }
}

TEST_F(picture_files, a_picture_already_at_the_target_size_is_encoded_anew) {
    // Quality 50 leaves the standard table unscaled, so the first luminance step is 16 in this
    // file and 3 in one written at quality 90. That tells a new encoding from a copy.
    const std::string original = make_jpeg(test::photo_picture(200, 200), {.quality = 50});
    const std::string source = file("same.jpg", original);
    pending_picture current_picture;
    current_picture.hold_fitted(pick_picture(source, 200, 200));
    write_product_picture(current_picture, folder.file("5.jpg"));
    const std::string written = read_file(folder.file("5.jpg"));
    EXPECT_NE(written, original);
    EXPECT_EQ(test::read_facts(original).luma_quant_dc, 16);
    EXPECT_EQ(test::read_facts(written).luma_quant_dc, 3);
}

TEST_F(picture_files, a_stored_file_is_written_back_byte_for_byte) {
    // An Exif block, progressive scans and quality 75: nothing of it is changed.
    const std::string original = make_jpeg(
        test::photo_picture(120, 90), {.quality = 75, .progressive = true, .exif_orientation = 6});
    const std::string stored = file("5.jpg", original);
    pending_picture current_picture;
    // A fitted picture is held first, so that the load has something to replace; fitted() has to
    // be null afterwards, or the write would encode the old picture.
    current_picture.hold_fitted(white_picture(60, 60));
    const picture shown = load_product_picture(current_picture, stored).shown;
    // Orientation 6 would show the picture as 90 x 120. A stored picture is not turned, so the
    // sides stay as the file has them.
    EXPECT_EQ(shown.width, 120); // at its natural size, as stored
    EXPECT_EQ(shown.height, 90);
    EXPECT_EQ(current_picture.fitted(), nullptr);
    write_product_picture(current_picture, folder.file("6.jpg"));
    EXPECT_EQ(read_file(folder.file("6.jpg")), original);
    EXPECT_EQ(read_file(stored), original);
}

// --- files that are no pictures, or broken ----------------------------------

TEST_F(picture_files, files_that_are_no_jpeg_give_the_library_error_code) {
    // The signature and header contain NUL bytes, so the string is built with the array's size,
    // less the terminating NUL.
    static const char png_start[] =
        "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x02\0\0\0";
    const std::string png(png_start, sizeof png_start - 1);
    const std::string whole = make_jpeg(test::photo_picture(64, 64));
    struct bad_case {
        std::string name, bytes;
        int code;
        std::string explanation; // the line below the code
    };
    // The first 40 bytes of a JPEG keep its start marker but end before any scan, so the file is
    // recognised as a JPEG and then found to hold no image.
    const std::vector<bad_case> cases = {
        {"png.jpg", png, JERR_NO_SOI, "Die Datei ist kein JPEG-Bild."},
        {"empty.jpg", "", JERR_INPUT_EMPTY, "Die Datei ist leer."},
        {"header-cut.jpg", whole.substr(0, 40), JERR_NO_IMAGE,
         "Die Datei ist kein lesbares JPEG-Bild."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = file(c.name, c.bytes);
        // The number is taken from the library's own header, since it depends on the library the
        // program is built with.
        const std::string expected = "JPEG error #" + std::to_string(c.code) + "\r" + c.explanation;
        const error picked = error_of([&] { pick_picture(path, 300, 300); });
        EXPECT_EQ(picked.kind(), error_kind::jpeg);
        EXPECT_EQ(picked.what(), expected);

        pending_picture current_picture;
        // A failed load must not disturb what is held: the new file has to be read and accepted
        // before the old picture is given up.
        current_picture.hold_fitted(white_picture(50, 50));
        const error loaded = error_of([&] { load_product_picture(current_picture, path); });
        EXPECT_EQ(loaded.what(), expected);
        ASSERT_NE(current_picture.fitted(), nullptr); // the earlier picture stays
    }
}

TEST_F(picture_files, missing_files_and_folders_give_the_file_open_error_with_the_path) {
    const std::string missing = folder.file("nicht da.jpg");
    // The folder stands for a path that exists but is no file. On POSIX systems a directory can
    // often be opened for reading and only the read fails, yet the message has to be the one for
    // opening.
    for (const std::string& path : {missing, folder.path()}) {
        EXPECT_EQ(first_line(error_of([&] { pick_picture(path, 300, 300); }).what()),
                  "Cannot open file " + path);
        pending_picture current_picture;
        EXPECT_EQ(first_line(error_of([&] { load_product_picture(current_picture, path); }).what()),
                  "Cannot open file " + path);
        // A load that fails on an empty pending picture leaves it empty, with no half-read bytes
        // that a later write would copy.
        EXPECT_TRUE(current_picture.empty());
    }
}

TEST_F(picture_files, writing_into_a_missing_folder_gives_the_file_create_error_with_the_path) {
    pending_picture current_picture;
    current_picture.hold_fitted(white_picture(50, 50));
    // The img folder does not exist in the temporary folder, and writing does not create it. The
    // path is part of the message, so the user can see which folder is meant.
    const std::string path = folder.path() + "/img/" + "5.jpg";
    const error e = error_of([&] { write_product_picture(current_picture, path); });
    EXPECT_EQ(e.kind(), error_kind::file_create);
    EXPECT_EQ(first_line(e.what()), "Cannot create file " + path);
}

TEST_F(picture_files, an_empty_pending_picture_writes_nothing) {
    pending_picture current_picture;
    const std::string path = folder.file("5.jpg");
    EXPECT_EQ(error_of([&] { write_product_picture(current_picture, path); }).kind(),
              error_kind::other);
    // The refusal must come before the file is created; otherwise an empty file would stay behind
    // under the product's name.
    EXPECT_FALSE(file_exists(path));
}

// A picked file whose data end early or are corrupt is refused; a stored one
// is shown as far as it decodes and kept byte for byte.
TEST_F(picture_files, damaged_files_are_refused_when_picked_and_kept_when_stored) {
    const std::string whole = encode_jpeg(test::photo_picture(64, 256));
    const picture from_whole = decode_jpeg(whole);
    const std::pair<const char*, std::string> damaged[] = {
        {"cut.jpg", test::truncated_jpeg(whole)},
        {"corrupt.jpg", test::corrupted_jpeg(whole)},
    };
    for (const auto& [name, bytes] : damaged) {
        SCOPED_TRACE(name);
        const std::string path = file(name, bytes);
        // The target has the picture's own size, so all rows are sampled and the damage cannot lie
        // in rows that were left out.
        const error picked = error_of([&] { pick_picture(path, 64, 256); });
        // Damage has its own kind, apart from error_kind::jpeg for files the library does not
        // accept at all.
        EXPECT_EQ(picked.kind(), error_kind::damaged);
        EXPECT_EQ(picked.what(), "Das Bild " + path +
                                     " ist beschädigt oder unvollständig und wurde nicht "
                                     "übernommen.");

        pending_picture current_picture;
        const stored_picture stored = load_product_picture(current_picture, path);
        EXPECT_TRUE(stored.damaged);
        ASSERT_EQ(stored.shown.height, 256);
        for (int y = 0; y < 64; ++y) // the rows before the damage
            ASSERT_EQ(std::memcmp(stored.shown.row(y), from_whole.row(y), from_whole.row_bytes()),
                      0)
                << y;
        // The picture must also differ somewhere, or the damaged file would have decoded
        // completely and the check would say nothing.
        EXPECT_NE(stored.shown, from_whole);
        // What is written is the file's bytes and not the partly decoded picture, so showing a
        // damaged file does not make the loss permanent.
        write_product_picture(current_picture, folder.file("5.jpg"));
        EXPECT_EQ(read_file(folder.file("5.jpg")), bytes);
    }
    pending_picture current_picture;
    EXPECT_FALSE(load_product_picture(current_picture, file("whole.jpg", whole)).damaged);
}

// A file whose scans the library refuses only once it decodes them: the pick
// refuses it as the stored-picture load does, also when the fitted picture
// takes none of its rows (1200 x 1 into 200 x 200) and nothing is drawn.
TEST_F(picture_files, a_file_the_load_refuses_for_its_scans_is_refused_by_the_pick_too) {
    const std::string thin =
        make_jpeg(test::photo_picture(1200, 1), {.progressive = true, .grey = true});
    const std::pair<const char*, test::scan_fault> faults[] = {
        {"progression", test::scan_fault::bad_progression},
        {"component", test::scan_fault::unknown_component},
        {"marker", test::scan_fault::unknown_marker},
    };
    for (const auto& [name, fault] : faults) {
        SCOPED_TRACE(name);
        // 1200 pixels into 200 is a scale of 1/6. One row gives a height of round(0.17) = 0, so
        // nothing is drawn; 40 rows give round(6.67) = 7.
        for (const int height : {1, 40}) { // no row taken, and rows taken
            const std::string bytes = test::with_scan_fault(
                make_jpeg(test::photo_picture(1200, height), {.progressive = true, .grey = true}),
                fault);
            const std::string path = file("thin.jpg", bytes);
            pending_picture current_picture;
            // The load's error is the measure: both reductions, with and without a fixed number of
            // slices, must give the same text. A pick that stopped at the header because it needs
            // no rows would return a white picture instead.
            const error loaded = error_of([&] { load_product_picture(current_picture, path); });
            EXPECT_EQ(loaded.kind(), error_kind::jpeg);
            EXPECT_TRUE(current_picture.empty());
            for (const reduction how : {reduction::nearest, reduction::smooth}) {
                EXPECT_STREQ(error_of([&] { pick_picture(path, 200, 200, how); }).what(),
                             loaded.what());
                EXPECT_STREQ(
                    error_of([&] { pick_picture_in_slices(path, 200, 200, 3, how); }).what(),
                    loaded.what());
            }
        }
    }
    // Without a fault it stays a white picture; cut short, it is damaged.
    EXPECT_EQ(pick_picture(file("thin.jpg", thin), 200, 200), white_picture(200, 200));
    // The same thin picture needs no row, yet its data are still read to the end, or the early end
    // would go unseen.
    EXPECT_EQ(error_of([&] {
                  pick_picture(file("cut.jpg", test::truncated_jpeg(thin)), 200, 200);
              }).kind(),
              error_kind::damaged);
}

TEST_F(picture_files, a_source_above_100_million_pixels_is_refused_before_decoding) {
    std::string bytes = make_jpeg(test::photo_picture(16, 16));
    // FF C0 opens a baseline frame header. Two bytes of length and one of precision follow the
    // marker, so the height is at offsets 5 and 6 and the width at 7 and 8, high byte first.
    const auto sof = bytes.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    auto set_size = [&](int width, int height) {
        bytes[sof + 5] = static_cast<char>(height >> 8);
        bytes[sof + 6] = static_cast<char>(height & 0xFF);
        bytes[sof + 7] = static_cast<char>(width >> 8);
        bytes[sof + 8] = static_cast<char>(width & 0xFF);
    };
    // 10001 x 10000 is 100,010,000 pixels, just above the limit. The data behind the header are
    // still those of 16 x 16 pixels, so decoding them would end in another error; the kind and
    // text below show that the size alone decided.
    set_size(10001, 10000);
    const std::string path = file("huge.jpg", bytes);
    const error picked = error_of([&] { pick_picture(path, 300, 300); });
    EXPECT_EQ(picked.kind(), error_kind::other);
    EXPECT_STREQ(picked.what(),
                 "Das Bild ist mit 10001 x 10000 Pixeln zu groß. Es darf höchstens 100 Millionen "
                 "Pixel haben.");
    pending_picture current_picture;
    EXPECT_EQ(error_of([&] { load_product_picture(current_picture, path); }).what(),
              std::string(picked.what()));
    EXPECT_TRUE(current_picture.empty());
}

TEST_F(picture_files, a_target_size_outside_50_to_10000_picks_nothing) {
    // The source is in order, so the refusal can only come from the target: once the width is one
    // too small, once the height is one too large.
    const std::string source = file("a.jpg", make_jpeg(test::photo_picture(64, 64)));
    EXPECT_EQ(error_of([&] { pick_picture(source, 49, 300); }).kind(), error_kind::other);
    EXPECT_EQ(error_of([&] { pick_picture(source, 300, 10001); }).kind(), error_kind::other);
}

// --- colours, orientation, extreme sizes ------------------------------------

TEST_F(picture_files, cmyk_files_are_converted_to_rgb) {
    // Five bands: red, green, blue, white, black.
    picture source = white_picture(80, 16);
    const int colours[5][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}, {0, 0, 0}};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 80; ++x)
            for (int i = 0; i < 3; ++i)
                source.row(y)[x * 3 + i] = static_cast<std::uint8_t>(colours[x / 16][i]);
    // Both ways of storing the four inks have to end in the same RGB colours. The white band is
    // the telling one: ink values read in the wrong sense would turn it black.
    for (const auto kind : {jpeg_options::adobe_ycck, jpeg_options::plain_cmyk}) {
        SCOPED_TRACE(kind);
        const std::string path = file(
            "cmyk.jpg", make_jpeg(source, {.quality = 95, .luma_h = 1, .luma_v = 1, .cmyk = kind}));
        // 80 x 16 into 400 x 80 has the scale 5 in both directions, so there are no bands of
        // background and each colour is 80 pixels wide. Pixel 40 of a colour is its middle, away
        // from the blurred borders.
        const picture fitted = pick_picture(path, 400, 80); // enlarged 5 times
        for (int band = 0; band < 5; ++band) {
            const auto* c = colours[band];
            EXPECT_TRUE(near(fitted.at(band * 80 + 40, 40), c[0], c[1], c[2], 12)) << band;
        }
    }
}

TEST_F(picture_files, greyscale_is_decoded_as_plain_grey) {
    // Column x has the grey level x, so the expected value of a pixel is its own column and all
    // 256 levels occur.
    picture ramp = white_picture(256, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 256; ++x)
            for (int i = 0; i < 3; ++i)
                ramp.row(y)[x * 3 + i] = static_cast<std::uint8_t>(x);
    const std::string path = file("grey.jpg", make_jpeg(ramp, {.quality = 100, .grey = true}));
    // The target is the size of the source, so no pixel is dropped or doubled and column x of the
    // result is column x of the file.
    const picture fitted = pick_picture(path, 256, 64);
    std::set<int> levels;
    for (int x = 0; x < 256; ++x) {
        const std::uint8_t* px = fitted.at(x, 32);
        // A greyscale file has one component, which is copied to all three channels; they must be
        // equal exactly, while the level itself may be off by 3.
        EXPECT_EQ(px[0], px[1]);
        EXPECT_EQ(px[0], px[2]);
        EXPECT_NEAR(px[0], x, 3);
        levels.insert(px[0]);
    }
    EXPECT_GT(levels.size(), 236u); // more grey levels than a quantised palette holds
}

TEST_F(picture_files, every_exif_orientation_is_fitted_upright) {
    // Upright: 48 x 32 in four quadrants, red, green / blue, black.
    const int quadrant[2][2][3] = {{{255, 0, 0}, {0, 255, 0}}, {{0, 0, 255}, {0, 0, 0}}};
    // Four different colours make the eight orientations distinguishable: each turn or mirroring
    // puts the quadrants in another order.
    picture upright = white_picture(48, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x)
            for (int i = 0; i < 3; ++i)
                upright.row(y)[x * 3 + i] = static_cast<std::uint8_t>(quadrant[y / 16][x / 24][i]);
    for (int o = 1; o <= 8; ++o) {
        SCOPED_TRACE("orientation " + std::to_string(o));
        // The stored pixels, so that orientation o shows them upright.
        const bool turned = is_turned(o);
        // Orientations 5 to 8 show the stored picture with its sides exchanged, so 48 x 32 upright
        // is stored as 32 x 48.
        picture stored = white_picture(turned ? 32 : 48, turned ? 48 : 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 48; ++x) {
                // stored_position tells which stored pixel appears at (x, y) of the upright
                // picture, so copying through it lays out the file. For orientation 6 the upright
                // (0, 0), red, goes to the stored (0, 47), the bottom left corner, which the
                // clockwise turn brings to the top left.
                const stored_point p = stored_position(o, x, y, stored.width, stored.height);
                std::memcpy(stored.row(p.y) + p.x * 3, upright.at(x, y), 3);
            }
        // Full chrominance resolution keeps the quadrants' borders sharp. The byte order of the
        // Exif block alternates: little-endian for even orientations, big-endian for odd ones.
        const std::string path =
            file("o.jpg", make_jpeg(stored, {.quality = 95,
                                             .luma_h = 1,
                                             .luma_v = 1,
                                             .exif_orientation = o,
                                             .exif_little_endian = o % 2 == 0}));
        // 48 x 32 goes into 96 x 64 at exactly 2. Fitted with its stored sides, 32 x 48 would
        // leave bands at the left and right, which the corner checks below would see as white.
        const picture fitted = pick_picture(path, 96, 64); // fills the whole target
        for (int qy = 0; qy < 2; ++qy)
            for (int qx = 0; qx < 2; ++qx) {
                const auto* c = quadrant[qy][qx];
                EXPECT_TRUE(near(fitted.at(qx * 48 + 24, qy * 32 + 16), c[0], c[1], c[2], 12))
                    << qx << "," << qy;
            }
        EXPECT_FALSE(is_white(fitted.at(0, 0)));
        EXPECT_FALSE(is_white(fitted.at(95, 63)));
    }
}

TEST_F(picture_files, one_pixel_and_one_pixel_wide_pictures) {
    const std::string dot = file(
        "dot.jpg", make_jpeg(test::solid_picture(1, 1, 200, 30, 30), {.luma_h = 1, .luma_v = 1}));
    const picture filled = pick_picture(dot, 300, 300);
    // Steps of 37 and 41 spread a few dozen samples over the area instead of testing all 90,000
    // pixels.
    for (int y = 0; y < 300; y += 37)
        for (int x = 0; x < 300; x += 41)
            EXPECT_TRUE(near(filled.at(x, y), 200, 30, 30, 8));

    // 1 x 10000 and 10000 x 1 scale to a width or height of round(0.03) = 0:
    // white all over, and still a picture file of the target size.
    for (const auto& [w, h] : {std::pair{1, 10000}, std::pair{10000, 1}}) {
        // The line is black, so a single drawn pixel would stand out against the white it is
        // compared with.
        const std::string line = file("line.jpg", make_jpeg(test::solid_picture(w, h, 0, 0, 0)));
        pending_picture current_picture;
        current_picture.hold_fitted(pick_picture(line, 300, 300));
        EXPECT_EQ(*current_picture.fitted(), white_picture(300, 300));
        write_product_picture(current_picture, folder.file("5.jpg"));
        const test::jpeg_facts f = test::read_facts(read_file(folder.file("5.jpg")));
        EXPECT_EQ(f.width, 300);
        EXPECT_EQ(f.height, 300);
    }
}

// --- the row-by-row decode against a full one -------------------------------

// A plan's lines taken from a full decode of the stored picture.
picture drawn_from(const picture& stored, const sampling_plan& plan, int tw, int th) {
    picture canvas = white_picture(tw, th);
    // Only the pixels within the plan's rectangle are drawn; the rest of the canvas keeps its
    // white.
    const fit_rectangle& r = plan.rect;
    for (const sampled_line& line : plan.lines)
        for (std::size_t m = 0; m < plan.along.size(); ++m) {
            // The flag is used as 0 or 1 to choose where a line starts: at the rectangle's left
            // for a line that becomes a target row, at its top for one that becomes a column. With
            // left 50 and top 0, pixel 3 of a line is at x = 53 or at y = 3.
            const int along = r.left * !plan.lines_are_columns + r.top * plan.lines_are_columns +
                              static_cast<int>(m);
            // A stored row of a turned picture becomes a column of the target, so the position
            // within the line and the number of the line change places. line.line counts from the
            // rectangle's edge, which is why left or top is added.
            const int x = plan.lines_are_columns ? r.left + line.line : along;
            const int y = plan.lines_are_columns ? along : r.top + line.line;
            std::memcpy(canvas.row(y) + static_cast<std::size_t>(x) * 3,
                        stored.row(line.source_row) + static_cast<std::size_t>(plan.along[m]) * 3,
                        3);
        }
    return canvas;
}

// Three results are compared for each picture and target. The plan with the nearest rows, drawn
// from a full decode, must equal the plain fit of the upright picture, which checks the plan. The
// plan with the fewest MCU rows, drawn from the same decode, is what the pick must give, whatever
// the number of slices. Damaged files must be refused by the pick instead, again for each number
// of slices.
TEST_F(picture_files, decoding_only_the_sampled_rows_gives_the_pixels_of_a_full_decode) {
    struct variant {
        const char* name;
        int width, height;
        jpeg_options options;
        // What is done to the bytes after encoding; left out, the file stays whole and a picture
        // is expected, otherwise an error.
        enum { whole, cut, garbled, renumbered, unmarked } damage = whole;
    };
    // The sizes are those stored in the file: 211 x 333 with orientation 6 is shown as 333 x 211.
    const std::vector<variant> variants = {
        {"baseline 4:2:0", 333, 211, {}},
        {"progressive", 333, 211, {.progressive = true}},
        {"greyscale", 333, 211, {.grey = true}},
        {"4:4:4", 333, 211, {.luma_h = 1, .luma_v = 1}},
        {"4:2:2", 301, 190, {.luma_h = 2, .luma_v = 1}},
        {"4:4:0", 190, 301, {.luma_h = 1, .luma_v = 2}},
        {"progressive greyscale", 211, 333, {.progressive = true, .grey = true}},
        {"cmyk", 150, 120, {.cmyk = jpeg_options::adobe_ycck}},
        {"turned", 211, 333, {.exif_orientation = 6}},
        {"turned and mirrored", 333, 211, {.progressive = true, .exif_orientation = 7}},
        // Coefficient buffers large enough for threads to set their pages up.
        {"progressive 4:4:4, large", 2400, 1800, {.luma_h = 1, .luma_v = 1, .progressive = true}},
        {"progressive, large, cut short",
         2400,
         1800,
         {.luma_h = 1, .luma_v = 1, .progressive = true},
         variant::cut},
        {"mirrored", 333, 211, {.exif_orientation = 4}},
        {"cut short", 333, 211, {}, variant::cut},
        {"garbled data", 333, 211, {}, variant::garbled},
        {"one pixel wide", 1, 400, {}},
        // Raw planes: odd sizes, chrominance of the MCU rows above and below,
        // the narrowest pictures upsampled with the triangle filter and below.
        {"4:2:0, odd size", 335, 213, {}},
        {"4:2:0, one row in the last MCU row", 335, 209, {}},
        {"4:2:0, one row in the last MCU row, restarts", 335, 209, {.restart_rows = 1}},
        {"4:2:0, two wide", 2, 170, {}},
        {"4:2:0, three wide", 3, 170, {}},
        {"4:2:0, four wide, restarts", 4, 170, {.restart_rows = 1}},
        {"4:2:0, five wide", 5, 170, {}},
        {"4:2:0, six wide, turned", 6, 170, {.exif_orientation = 5}},
        {"4:2:2, odd size", 303, 191, {.luma_h = 2, .luma_v = 1}},
        {"4:2:2, three wide", 3, 170, {.luma_h = 2, .luma_v = 1}},
        {"4:2:2, five wide", 5, 170, {.luma_h = 2, .luma_v = 1}},
        {"4:4:4, odd size, turned", 335, 213, {.luma_h = 1, .luma_v = 1, .exif_orientation = 6}},
        {"one pixel wide, turned", 1, 400, {.exif_orientation = 8}},
        // Wide: sampled columns further apart than blocks, whose inverse DCT
        // is left out between them.
        {"4:2:0, wide", 1203, 171, {}},
        {"4:2:2, wide, restarts", 1203, 171, {.luma_h = 2, .luma_v = 1, .restart_rows = 1}},
        {"4:4:4, wide, turned", 1203, 171, {.luma_h = 1, .luma_v = 1, .exif_orientation = 6}},
        // Restart markers: the slices start at them.
        {"restarts every MCU row", 333, 611, {.restart_rows = 1}},
        {"restarts every 7 MCU rows", 333, 611, {.restart_rows = 7}},
        {"restarts every MCU", 333, 611, {.restart_mcus = 1}},
        {"restarts every 5 MCUs, 21 to a row", 333, 611, {.restart_mcus = 5}},
        {"restarts, 4:4:4", 333, 411, {.luma_h = 1, .luma_v = 1, .restart_rows = 1}},
        {"restarts, 4:2:2", 301, 390, {.luma_h = 2, .luma_v = 1, .restart_rows = 3}},
        {"restarts, 4:4:0", 190, 401, {.luma_h = 1, .luma_v = 2, .restart_rows = 1}},
        {"restarts, greyscale", 211, 333, {.grey = true, .restart_rows = 2}},
        {"restarts, cmyk", 150, 220, {.cmyk = jpeg_options::adobe_ycck, .restart_rows = 1}},
        {"restarts, turned", 611, 333, {.exif_orientation = 6, .restart_rows = 1}},
        {"restarts, turned the other way", 611, 333, {.exif_orientation = 8, .restart_rows = 7}},
        {"restarts, upside down", 333, 611, {.exif_orientation = 3, .restart_rows = 1}},
        {"restarts, one MCU row", 333, 16, {.restart_rows = 1}},
        // Tall: a slice's runs leave MCU rows out between them.
        {"restarts, tall", 120, 1611, {.restart_rows = 1}},
        {"restarts, tall, every 3 MCU rows", 120, 1611, {.restart_rows = 3}},
        {"restarts, tall, upside down", 120, 1611, {.exif_orientation = 3, .restart_rows = 1}},
        {"restarts, tall greyscale", 120, 1611, {.grey = true, .restart_rows = 1}},
        {"restarts, one pixel wide", 1, 400, {.restart_mcus = 1}},
        {"cut short with restarts", 333, 211, {.restart_rows = 2}, variant::cut},
        {"garbled data with restarts", 333, 611, {.restart_rows = 1}, variant::garbled},
        // Damaged markers: decoded from the top, the damage seen as there.
        {"a restart marker numbered wrongly", 333, 611, {.restart_rows = 1}, variant::renumbered},
        {"a restart marker missing", 333, 611, {.restart_rows = 1}, variant::unmarked},
    };
    // The small targets skip rows and columns, the last enlarges most of the sources. 1 x 400 has
    // a width of round(0.15) = 0 at 60 x 60, where no pixel is drawn, and one column at 700 x 500.
    const std::vector<std::pair<int, int>> targets = {{60, 60}, {200, 150}, {99, 333}, {700, 500}};
    for (const auto& v : variants) {
        std::string bytes = make_jpeg(test::photo_picture(v.width, v.height), v.options);
        // Cutting off the last two fifths leaves the headers whole, so the loss is only met while
        // the scans are decoded.
        if (v.damage == variant::cut)
            bytes.resize(bytes.size() * 3 / 5);
        // The pictures with these faults have 39 MCU rows and a marker at each, so number 20 is
        // near the middle, with good markers on both sides of it.
        if (v.damage == variant::renumbered)
            bytes = test::renumbered_restart(bytes, 20);
        if (v.damage == variant::unmarked)
            bytes = test::without_restart(bytes, 20);
        // Changes every 997th byte from a third of the file on, which leaves the headers and the
        // two bytes of the end marker alone. The exclusive or with a value other than 0 alters
        // each byte it meets. For the other variants the condition is false at once.
        for (std::size_t i = bytes.size() / 3; v.damage == variant::garbled && i < bytes.size() - 2;
             i += 997)
            bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
        const std::string path = file("v.jpg", bytes);
        // 0 in the options means that none was asked for, which has to be treated like 1, upright.
        const int orientation = v.options.exif_orientation == 0 ? 1 : v.options.exif_orientation;
        // The full decode accepts damaged bytes too, so the plan is also checked against the fit
        // for these variants; only the picks are expected to fail.
        const picture stored = decode_jpeg(bytes);
        const picture full = apply_orientation(stored, orientation);
        jpeg_reader header;
        header.open_bytes(bytes);
        // The header alone is enough for the plan: the rows and columns to sample follow from the
        // sizes and the orientation, before any data are decoded.
        const jpeg_info info = header.read_header();
        for (const auto& [tw, th] : targets) {
            SCOPED_TRACE(std::string(v.name) + " into " + std::to_string(tw) + "x" +
                         std::to_string(th));
            // The nearest rows, drawn from the stored picture, give the
            // plain fit of the upright one.
            ASSERT_TRUE(drawn_from(stored, make_plan(info, tw, th), tw, th) ==
                        fit_picture(full, tw, th));
            // This choice may take a row near the nearest one to save an MCU row, so its picture
            // can differ from the plain fit and needs an expected one of its own.
            const picture expected =
                drawn_from(stored, make_plan(info, tw, th, row_choice::fewest_mcu_rows), tw, th);
            // 7 slices are more than some pictures have MCU rows, such as the one with a single
            // MCU row, so slices with nothing to do must not change the result.
            for (const int slices : {1, 2, 3, 7}) {
                SCOPED_TRACE(std::to_string(slices) + " slices");
                // Damage is seen however the rows are shared out.
                if (v.damage == variant::whole) {
                    // Compared as a condition, so a failure names the variant, target and slices
                    // from the traces and does not print whole pictures.
                    ASSERT_TRUE(pick_picture_in_slices(path, tw, th, slices) == expected);
                } else {
                    // tw and th are structured bindings, which some compilers do not let a lambda
                    // capture by reference, so they are copied under their own names.
                    ASSERT_EQ(error_of([&, tw = tw, th = th] {
                                  pick_picture_in_slices(path, tw, th, slices);
                              }).kind(),
                              error_kind::damaged);
                }
            }
            // Here the pick chooses the sharing out itself, and its choice must not show in the
            // pixels.
            if (v.damage == variant::whole) {
                ASSERT_TRUE(pick_picture(path, tw, th) == expected);
            }
        }
    }
}

} // namespace
} // namespace korvana::test
