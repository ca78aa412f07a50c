/*
 * Compares the width and height read from JPEG data with those the pictures were made with, first
 * in memory, then from files. The data around the frame header is altered with fill bytes, long
 * segments or a cut. So the size is found only by walking from marker to marker, and a walk that
 * ends before the frame must give no size.
 */
#include "check/jpeg_header.h"

#include "jpeg_fixture.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

namespace korvana {
namespace {

using test::make_jpeg;
using test::solid_picture;

// The file with an APPn segment of `length` bytes after its start marker.
std::string with_segment_after_start(const std::string& jpeg, std::size_t length) {
    std::string segment = "\xFF\xE2";
    // The length field is big-endian and counts its own two bytes: 60000 bytes of content give
    // 60002, stored as EA 62.
    segment += static_cast<char>((length + 2) >> 8);
    segment += static_cast<char>((length + 2) & 0xFF);
    segment += std::string(length, 'x');
    return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

TEST(JpegHeader, ReadsTheFrameSizeOfEveryKind) {
    const std::string plain = make_jpeg(solid_picture(300, 200, 10, 20, 30));
    const std::string progressive =
        make_jpeg(solid_picture(64, 48, 1, 2, 3), {.progressive = true});
    const std::string turned = make_jpeg(solid_picture(40, 50, 1, 2, 3), {.exif_orientation = 6});
    EXPECT_EQ(jpeg_size_of(plain), (jpeg_size{300, 200}));
    EXPECT_EQ(jpeg_size_of(progressive), (jpeg_size{64, 48}));
    // The stored size: the orientation is the picture's own business.
    EXPECT_EQ(jpeg_size_of(turned), (jpeg_size{40, 50}));
    // Fill bytes before a marker.
    EXPECT_EQ(jpeg_size_of(plain.substr(0, 2) + "\xFF\xFF" + plain.substr(2)),
              (jpeg_size{300, 200}));
}

TEST(JpegHeader, RefusesWhatHasNoFrameHeader) {
    const std::string plain = make_jpeg(solid_picture(30, 20, 10, 20, 30));
    const std::size_t frame = plain.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    // The second cut ends after marker, length and precision, just before the height. The last
    // case reaches the scan without having met a frame.
    for (const std::string& bytes :
         {std::string(), std::string("GIF89a"), plain.substr(0, frame), plain.substr(0, frame + 5),
          std::string("\xFF\xD8\xFF\xDA", 4)})
        EXPECT_FALSE(jpeg_size_of(bytes)) << bytes.size();
}

TEST(JpegHeader, FileReadsOnlyTheSegmentsBeforeTheFrame) {
    const test::temp_folder folder;
    // A segment far beyond the first block is skipped by seeking.
    const std::string big = with_segment_after_start(
        with_segment_after_start(make_jpeg(solid_picture(120, 90, 1, 2, 3)), 60000), 60000);
    test::write_bytes(folder.file("big.jpg"), big);
    test::write_bytes(folder.file("small.jpg"), make_jpeg(solid_picture(7, 9, 1, 2, 3)));
    // One segment takes 60004 bytes with its marker and length, so 70000 bytes end inside the
    // second one and the frame is never reached.
    test::write_bytes(folder.file("cut.jpg"), big.substr(0, 70000));
    EXPECT_EQ(jpeg_size_of_file(folder.file("big.jpg")), (jpeg_size{120, 90}));
    EXPECT_EQ(jpeg_size_of_file(folder.file("small.jpg")), (jpeg_size{7, 9}));
    EXPECT_FALSE(jpeg_size_of_file(folder.file("cut.jpg")));
    EXPECT_FALSE(jpeg_size_of_file(folder.file("missing.jpg")));
}

} // namespace
} // namespace korvana
