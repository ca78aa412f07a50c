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

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string_view>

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
    // In buffered-image mode starting the decoder does not read the scans ahead, so the loop below
    // can consume the input step by step up to the end of the image while the library counts the
    // scans.
    d.buffered_image = TRUE;
    jpeg_start_decompress(&d);
    while (jpeg_consume_input(&d) != JPEG_REACHED_EOI) {
    }
    const int scans = d.input_scan_number;
    // No picture rows were read, so the decompression is aborted and not finished.
    jpeg_abort_decompress(&d);
    jpeg_destroy_decompress(&d);
    return scans;
}

// Gives a refused call's message for comparison. A call that goes through gives "no error", which
// matches none of the expected messages. Exceptions of other types pass on and fail the test.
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
    // Restart markers stand inside the compressed data and must not be taken for the start of a
    // scan.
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

// The marker walk written out one byte at a time, for comparison.
int reference_scans(std::string_view bytes, int stop_after) {
    // The states in file order: between segments, after an FF there, in the two length bytes, in a
    // segment's contents, in compressed data, and after an FF in that data. The two FF states are
    // kept apart because FF 00 and restart markers leave compressed data running.
    enum { between, marker, length_high, length_low, segment, data, data_marker } at = between;
    int code = 0;
    std::size_t left = 0;
    int scans = 0;
    // Called after the length and after each byte of the contents. A scan counts once its whole
    // header has been read, so a header cut short is not counted, and a segment without contents
    // ends at once.
    const auto segment_read = [&] {
        if (left > 0)
            at = segment;
        else if (code == 0xDA)
            ++scans, at = data;
        else
            at = between;
    };
    for (const char c : bytes) {
        const int b = static_cast<std::uint8_t>(c);
        // Stops only when the limit has been passed, so a file with too many scans yields
        // stop_after + 1.
        if (scans > stop_after)
            break;
        const bool in_marker = at == marker || at == data_marker;
        if ((at == between || at == data) && b == 0xFF) {
            at = at == between ? marker : data_marker;
        } else if (in_marker && (b == 0x00 || (at == data_marker && b >= 0xD0 && b <= 0xD7))) {
            // In compressed data FF 00 is an escaped FF and FF D0 to FF D7 are restarts, so the
            // data goes on. Between segments FF 00 is skipped like a stray byte.
            at = at == marker ? between : data;
        } else if (in_marker && b == 0xD9) {
            break;
        } else if (in_marker && b != 0xFF) {
            // A further FF matches no branch and leaves the state as it is, which is how fill
            // bytes before a marker code are passed over.
            code = b;
            // 01 and D0 to D8 stand alone without a length. Reading one for them would swallow the
            // marker that follows.
            at = b == 0x01 || (b >= 0xD0 && b <= 0xD8) ? between : length_high;
        } else if (at == length_high) {
            left = static_cast<std::size_t>(b) << 8;
            at = length_low;
        } else if (at == length_low) {
            left |= static_cast<std::size_t>(b);
            // The length counts its own two bytes: 00 08 leaves 6 bytes of contents. A length of 0
            // or 1 is taken as empty and does not wrap around.
            left = left >= 2 ? left - 2 : 0;
            segment_read();
        } else if (at == segment) {
            --left;
            segment_read();
        }
    }
    return scans;
}

int chunked_scans(std::string_view bytes, std::size_t chunk, int stop_after) {
    jpeg_scan_counter counter(stop_after);
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    // The last chunk may be shorter: 10 bytes in chunks of 7 are fed as 7 and 3. A false result
    // from feed ends the loop early.
    for (std::size_t at = 0; at < bytes.size(); at += chunk)
        if (!counter.feed(data + at, std::min(chunk, bytes.size() - at)))
            break;
    return counter.scans();
}

std::string of(std::initializer_list<int> bytes) {
    std::string s;
    for (const int b : bytes)
        s += static_cast<char>(b);
    return s;
}

// Hand-made marker streams with their counts, and real progressive files,
// fed whole, in chunks of 1 to 7 bytes (so every length and marker is split
// at every place) and from a file, against the byte-wise walk.
TEST(jpeg_scans, every_way_of_feeding_agrees_with_the_byte_wise_walk) {
    const std::string soi = of({0xFF, 0xD8});
    // The length of 8 covers six bytes of contents that look like a scan header and an end marker.
    // A counter that searched for FF DA without following lengths would count them.
    const std::string app = of({0xFF, 0xE0, 0x00, 0x08, 0xFF, 0xDA, 0xFF, 0xFF, 0xD9, 0x00});
    const std::string sos = of({0xFF, 0xDA, 0x00, 0x04, 0xFF, 0xFF});
    // Holds an escaped FF, a restart marker and a fill byte before an escaped zero. None of them
    // ends the compressed data.
    const std::string data = of({0x12, 0xFF, 0x00, 0x34, 0xFF, 0xD3, 0x56, 0xFF, 0xFF, 0x00, 0x78});
    const std::string eoi = of({0xFF, 0xD9});
    // The expected counts are worked out by hand. With lengths of 0 and 1, the empty FF E1 segment
    // is passed over and each of the three FF DA headers counts. The truncated segment announces
    // 4094 bytes of contents but only two follow, so the FF DA among them is not a scan.
    const struct {
        const char* name;
        std::string bytes;
        int stop_after;
        int expected;
    } cases[] = {
        {"markers in a segment", soi + app + sos + data + eoi, max_jpeg_scans, 1},
        {"fill bytes and stray bytes",
         soi + of({0x33, 0xFF, 0xFF, 0xFF}) + app.substr(1) +
             of({0x00, 0x44, 0xFF, 0x00, 0xFF, 0xD0, 0xFF, 0x01}) + sos + data + sos + eoi,
         max_jpeg_scans, 2},
        {"a fill byte ends compressed data",
         soi + sos + of({0x11, 0xFF, 0xFF, 0xDA, 0x00, 0x02}) + data + eoi, max_jpeg_scans, 2},
        {"lengths of 0 and 1",
         soi + of({0xFF, 0xE1, 0x00, 0x00, 0xFF, 0xDA, 0x00, 0x01}) + data +
             of({0xFF, 0xDA, 0x00, 0x00, 0xFF, 0xDA, 0x00, 0x00}) + eoi,
         max_jpeg_scans, 3},
        {"a truncated segment", soi + sos + data + of({0xFF, 0xE2, 0x10, 0x00, 0xFF, 0xDA}),
         max_jpeg_scans, 1},
        {"a cut length", soi + sos + data + of({0xFF, 0xDA, 0x00}), max_jpeg_scans, 1},
        {"the end marker early", soi + sos + data + eoi + sos + sos, max_jpeg_scans, 1},
        {"more scans than the limit", soi + sos + sos + sos + sos + sos + eoi, 3, 4},
    };
    temp_folder folder;
    const auto check = [&](const std::string& bytes, int stop_after) {
        const int expected = reference_scans(bytes, stop_after);
        EXPECT_EQ(count_jpeg_scans(bytes, stop_after), expected);
        for (std::size_t chunk = 1; chunk <= 7; ++chunk)
            EXPECT_EQ(chunked_scans(bytes, chunk, stop_after), expected) << "chunk " << chunk;
        write_bytes(folder.file("a.jpg"), bytes);
        EXPECT_EQ(count_jpeg_file_scans(folder.file("a.jpg"), stop_after), expected);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The byte-wise walk is itself checked against the hand count before check uses it as the
        // measure for the other ways.
        EXPECT_EQ(reference_scans(c.bytes, c.stop_after), c.expected);
        check(c.bytes, c.stop_after);
    }

    jpeg_options progressive;
    progressive.progressive = true;
    jpeg_options with_restarts = progressive;
    with_restarts.restart_mcus = 3;
    const picture photo = photo_picture(96, 64);
    // Larger than the file function's chunk, so a boundary falls in the data.
    const std::string large = make_jpeg(photo_picture(640, 480), progressive);
    ASSERT_GT(large.size(), std::size_t{1} << 16);
    for (const std::string& bytes : {make_jpeg(photo, progressive), make_jpeg(photo, with_restarts),
                                     many_scans_jpeg(40), large}) {
        SCOPED_TRACE(bytes.size());
        check(bytes, max_jpeg_scans);
        // A low limit also makes the count stop in the middle of real files: the one with 40 scans
        // gives 6.
        check(bytes, 5);
    }
}

TEST(jpeg_scans, counting_stops_past_the_limit_and_at_the_end_of_the_data) {
    const std::string many = many_scans_jpeg(600);
    // The count ends one past the limit, enough to tell that the file has too many. Only the
    // higher limit in the next line shows all 600.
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
    // The file is tiny, so it is the size claimed in its header and not its data that must lead to
    // the refusal.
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
        // A refused file leaves no half-loaded picture behind.
        EXPECT_TRUE(current_picture.empty());
    }
}

TEST(jpeg_bounds, five_hundred_scans_still_decode) {
    temp_folder folder;
    const std::string path = folder.file("a.jpg");
    write_bytes(path, many_scans_jpeg(500));
    const picture p = pick_picture(path, 64, 64);
    EXPECT_EQ(p.width, 64);
    // One scan more, written over the same path, is refused, so the limit itself is still allowed.
    write_bytes(path, many_scans_jpeg(501));
    EXPECT_NE(message_of([&] { pick_picture(path, 64, 64); }).find("mehr als 500 Teilbilder"),
              std::string::npos);
}

// CMYK at full sampling keeps 4 x 64 coefficients of 2 bytes per 8 x 8
// block. The limit is 64 times the file's size, between 256 MB and 1 GB; the
// files are a small one claiming a size, padded after their end.
TEST(jpeg_bounds, the_coefficient_limit_follows_the_file_size) {
    jpeg_options options;
    options.progressive = true;
    // Full sampling gives all four components one block per 8 x 8 pixels, which makes the need
    // simply blocks x 512 bytes.
    options.luma_h = options.luma_v = 1;
    options.cmyk = jpeg_options::plain_cmyk;
    const std::string small = make_jpeg(photo_picture(8, 8), options);
    // Only the header's claim changes; the image data stays that of an 8 x 8 picture. The file can
    // therefore be tested up to the header but not decoded as a picture of the claimed size. A
    // file_size of 0 adds no padding.
    const auto claimed = [&](int blocks_per_side, std::size_t file_size) {
        std::string bytes = with_claimed_size(small, blocks_per_side * 8, blocks_per_side * 8);
        bytes.resize(std::max(bytes.size(), file_size), '\0');
        return bytes;
    };
    const std::size_t mb = std::size_t{1} << 20;
    struct bound_case {
        int blocks_per_side;
        std::size_t file_size;
        int refused_above_mb; // 0: taken
    };
    // 724 x 724 blocks of 512 bytes are 268,378,112 bytes, just under 256 MB, which is
    // 268,435,456. 725 x 725 blocks need 269,120,000. 800 x 800 blocks need 327,680,000, exactly
    // 64 x 5,120,000. One byte less allows 327,679,936, which the message gives in whole
    // megabytes, rounded down, as 312.
    const bound_case cases[] = {
        {724, 0, 0},              // 255.9 MB: under the lower bound for any file
        {725, 0, 256},            // 256.6 MB
        {725, 4 * mb + 65536, 0}, // 64 x the file's size is 260 MB
        // 312.5 MB: 5,120,000 bytes allow it, one byte less does not
        {800, 5'120'000, 0},
        {800, 5'119'999, 312},
    };
    for (const bound_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.blocks_per_side) + " blocks, " + std::to_string(c.file_size) +
                     " bytes");
        const std::string bytes = claimed(c.blocks_per_side, c.file_size);
        jpeg_reader reader;
        // The second argument is the name that appears in the message.
        reader.open_bytes(bytes, "x.jpg");
        if (c.refused_above_mb == 0)
            EXPECT_NO_THROW(reader.read_header());
        else
            EXPECT_EQ(message_of([&] { reader.read_header(); }),
                      "Das Bild x.jpg bräuchte zum Laden mehr als " +
                          std::to_string(c.refused_above_mb) +
                          " MB Speicher und wird nicht geladen.");
    }
    // Within 100 million pixels only more than four components could claim
    // more than 1 GB; the upper bound is checked on its own.
    EXPECT_EQ(coefficient_limit(0), 256 * mb);
    // 16 MB is the size at which 64 times the file reaches the upper bound. One byte less stays 64
    // bytes below it, and larger files gain nothing more.
    EXPECT_EQ(coefficient_limit(16 * mb - 1), 1024 * mb - 64);
    EXPECT_EQ(coefficient_limit(16 * mb), 1024 * mb);
    EXPECT_EQ(coefficient_limit(UINT64_MAX), 1024 * mb);

    // A file on disk counts with its size too.
    temp_folder folder;
    // The same pair of sizes as above, now with the size taken from the file on disk: 5,120,000
    // bytes pass the header, and one byte less is refused through pick_picture too.
    const std::string taken = folder.file("gross.jpg");
    write_bytes(taken, claimed(800, 5'120'000));
    jpeg_reader from_file;
    from_file.open_file(taken);
    EXPECT_NO_THROW(from_file.read_header());
    const std::string path = folder.file("zu gross.jpg");
    write_bytes(path, claimed(800, 5'119'999));
    EXPECT_NE(message_of([&] { pick_picture(path, 200, 200); }).find("mehr als 312 MB"),
              std::string::npos);
}

} // namespace
} // namespace korvana::test
