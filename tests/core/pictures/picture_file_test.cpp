// The pieces around a picture choice: which numbers can name a picture file,
// the size warnings, and the reduced preview of the open dialog.

#include "jpeg_fixture.h"
#include "pictures/picture_file.h"
#include "pictures/picture_preview.h"
#include "pictures/picture_size.h"
#include "store/error.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <jerror.h>

#include <string>
#include <utility>
#include <vector>

namespace korvana::test {
namespace {

// What Windows refuses in a file name, so the picture file stays inside the
// picture folder and can be written wherever the shop is kept.
TEST(picture_file, numbers_that_cannot_name_a_file_in_the_picture_folder) {
    using numbers = std::vector<std::string>;
    // The string with a NUL is built with its length, or it would end after the first letter. B9
    // and B2 are the superscript digits one and two of Latin-1, which Windows reserves after COM
    // and LPT like the plain digits. A device name stays reserved with an extension, also with a
    // blank before the dot.
    const std::pair<const char*, numbers> refused[] = {
        {"empty, a final dot or blank", {"", ".", "..", "...", "5.", "5 ", "5. "}},
        {"path and shell characters",
         {"../x", "a/b", "a\\b", "C:x", "a<b", "a>b", "a\"b", "a|b", "a?", "a*"}},
        {"control characters", {"a\tb", "a\x7f", "\x1f", std::string("a\0b", 3)}},
        {"device names", {"CON", "con", "Prn", "aux", "NUL", "COM9", "lpt1", "com\xB9", "LPT\xB2"}},
        {"devices with an extension", {"nul.txt", "com1.x", "LPT9.jpg", "Nul.tar.gz", "nul .txt"}},
    };
    for (const auto& [why, group] : refused)
        for (const std::string& number : group) {
            SCOPED_TRACE(std::string(why) + ": " + number);
            EXPECT_FALSE(names_picture_file(number));
        }

    // A leading blank or dot is allowed, only a final one is refused. COM needs exactly one digit
    // from 1 to 9 to be a device, so COM, COM0 and COM10 are ordinary names. The literal with FC
    // is split because the c after it would be read as a further hex digit.
    const std::pair<const char*, numbers> allowed[] = {
        {"ordinary",
         {"5", ".x", "A 1", " 5", "a.b", "x.jpg",
          "St\xFC"
          "ck",
          "&#8364;"}},
        {"near device names",
         {"CONS", "nul1", "xnul", "COM", "COM10", "COM0", "con_1", "prn-x.txt"}},
    };
    for (const auto& [why, group] : allowed)
        for (const std::string& number : group) {
            SCOPED_TRACE(std::string(why) + ": " + number);
            EXPECT_TRUE(names_picture_file(number));
        }
}

TEST(picture_file, the_path_joins_folder_img_and_number_in_the_file_name_encoding) {
    // The folder's own final slash is kept, so the expected path has two slashes in a row.
    EXPECT_EQ(picture_file_path("/shop/data/", "5"), "/shop/data//img/5.jpg");
#ifndef _WIN32
    // The number comes in with one byte per letter and the path leaves as UTF-8: the byte FC
    // becomes C3 BC. Windows builds leave this check out.
    EXPECT_EQ(picture_file_path("/shop/data/", "St\xFC"
                                               "ck"),
              "/shop/data//img/St\xC3\xBC"
              "ck.jpg");
#endif
}

TEST(picture_size, sizes_outside_50_to_10000_are_refused_width_first) {
    const std::string head = "Das angegebene Größe für die Produktbilder ist nicht korrekt!\r\r";
    const std::string too_small = head + "Die Bildgröße muss mindestens 50 mal 50 "
                                         "betragen\rErlaubt sind ganze Zahlen von 50 bis 10000.";
    const std::string too_large = head + "Die Bildgröße darf höchstens 10000 mal 10000 "
                                         "betragen\rErlaubt sind ganze Zahlen von 50 bis 10000.";
    struct size_case {
        int width, height;
        std::optional<std::string> refusal;
    };
    // When both sides are wrong the width decides the text: 0 x 20000 is too small, 20000 x 0 too
    // large. The limits themselves are accepted.
    const size_case cases[] = {
        {50, 50, std::nullopt},  {10000, 10000, std::nullopt}, {49, 100, too_small},
        {100, 10001, too_large}, {0, 20000, too_small},        {20000, 0, too_large},
        {-1, 100, too_small},
    };
    for (const size_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        EXPECT_EQ(picture_size_refusal(c.width, c.height), c.refusal);
    }
}

TEST(picture_preview, the_reduction_keeps_the_longer_side_at_the_preview_side) {
    struct reduction_case {
        int width, height, reduction;
    };
    // The factor is the largest of 1, 2, 4 and 8 that leaves the longer side, rounded up, at 160
    // or more. 637 / 4 rounds up to 160 and takes 4, while 636 / 4 is 159 and falls back to 2. 8
    // is the end, so 12000 still comes out 1500 wide, and a side of 100 is left as it is.
    const reduction_case cases[] = {
        {100, 100, 1}, {320, 10, 2}, {10, 637, 4}, {10, 636, 2},
        {800, 600, 4}, {1272, 1, 4}, {1273, 1, 8}, {12000, 8000, 8},
    };
    for (const reduction_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        EXPECT_EQ(preview_reduction(c.width, c.height, 160), c.reduction);
    }
}

TEST(picture_preview, gives_the_picture_reduced_and_upright_with_its_displayed_size) {
    test::temp_folder folder;
    const picture source = test::photo_picture(800, 600);
    const std::string upright = folder.file("upright.jpg");
    test::write_bytes(upright, test::make_jpeg(source));
    // 800 / 4 = 200 is still at least 160 and 800 / 8 = 100 is not, so both sides are divided by
    // 4. The width and height beside the reduced picture stay those of the full one.
    const picture_preview plain = preview_picture(upright, 160);
    EXPECT_EQ(plain.width, 800);
    EXPECT_EQ(plain.height, 600);
    EXPECT_EQ(plain.reduced.width, 200);
    EXPECT_EQ(plain.reduced.height, 150);

    test::jpeg_options turned;
    // Orientation 6 is a quarter turn, so the full size and the reduced one both come out with
    // their sides exchanged.
    turned.exif_orientation = 6;
    const std::string phone = folder.file("phone.jpg");
    test::write_bytes(phone, test::make_jpeg(source, turned));
    const picture_preview shown = preview_picture(phone, 160);
    EXPECT_EQ(shown.width, 600);
    EXPECT_EQ(shown.height, 800);
    EXPECT_EQ(shown.reduced.width, 150);
    EXPECT_EQ(shown.reduced.height, 200);
}

// The open dialog previews a damaged file as far as it decodes.
TEST(picture_preview, a_damaged_file_is_previewed_as_far_as_it_decodes) {
    test::temp_folder folder;
    const std::string whole = test::make_jpeg(test::photo_picture(800, 600));
    for (const std::string& bytes : {test::truncated_jpeg(whole), test::corrupted_jpeg(whole)}) {
        const std::string path = folder.file("kaputt.jpg");
        test::write_bytes(path, bytes);
        const picture_preview preview = preview_picture(path, 160);
        // The size stands in the header, ahead of the damage, so it is that of the whole file.
        EXPECT_EQ(preview.width, 800);
        EXPECT_EQ(preview.reduced.width, 200);
        EXPECT_EQ(preview.reduced.height, 150);
    }
}

TEST(picture_preview, files_that_are_no_readable_jpeg_give_their_errors) {
    test::temp_folder folder;
    const std::string png = folder.file("bild.png");
    // The PNG signature starts with 89 instead of the FF D8 of a JPEG, which the library reports
    // as JERR_NO_SOI.
    test::write_bytes(png, std::string("\x89PNG\r\n\x1a\n", 8));
    try {
        preview_picture(png, 160);
        FAIL() << "no error";
    } catch (const error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "JPEG error #" + std::to_string(JERR_NO_SOI) + "\rDie Datei ist kein JPEG-Bild.");
    }
    // A missing file is told apart by its kind, file_open, and not by a JPEG library code.
    try {
        preview_picture(folder.file("fehlt.jpg"), 160);
        FAIL() << "no error";
    } catch (const error& e) {
        EXPECT_EQ(e.kind(), error_kind::file_open);
    }
}

} // namespace
} // namespace korvana::test
