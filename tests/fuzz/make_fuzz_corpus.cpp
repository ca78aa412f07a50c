// Writes the harnesses' seed corpus: make_fuzz_corpus <folder> fills
// <folder>/<harness>/ with small files made by the program's own writers and
// libjpeg, among them hostile pictures: a progressive file with more than
// 500 scans, the header of a 10000 x 10000 progressive CMYK file, and three
// 1200 x 1 progressive files that fit into no row of the target and whose
// scans the library refuses only when it decodes them.

#include "broken_scans.h"
#include "catalogue/records.h"
#include "import/import_steps.h"
#include "shop/script_files.h"
#include "shop/text_pages.h"
#include "store/line_list.h"

#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace korvana;

namespace {

// main sets this once before it calls a seed function; every path seed() writes to is built from
// it, so a call before that would land below the current folder.
std::filesystem::path corpus;

// Creates the harness folder on demand and replaces an earlier file of the same name, so the tool
// can be run again over an existing corpus. A stream found failed ends the whole program with
// status 1, which is why no caller checks a result.
void seed(const std::string& harness, const std::string& name, const std::string& bytes) {
    const auto folder = corpus / harness;
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream in a failed state as well, so this one test also covers a
    // path that cannot be opened.
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", (folder / name).c_str());
        std::exit(1);
    }
}

std::string file_form(const line_list& lines) {
    return join_lines(lines);
}

// A JPEG of the size with a smooth pattern, written by libjpeg.
struct jpeg_shape {
    int width = 32;
    int height = 32;
    // components and colors have to change together, since libjpeg refuses a count that does not
    // fit the colour space: 1 for grey, 3 for RGB, 4 for CMYK. Left alone, the defaults describe a
    // 32 x 32 baseline RGB picture, which is what encode({}) writes.
    int components = 3;
    J_COLOR_SPACE colors = JCS_RGB;
    bool progressive = false;
    std::vector<jpeg_scan_info> scans; // a scan script of its own, when given
    std::string exif;                  // an APP1 payload, when given
};

// Runs one compression from start to finish in memory and returns the file as a byte string.
std::string encode(const jpeg_shape& shape) {
    jpeg_compress_struct c{};
    jpeg_error_mgr errors{};
    // The standard handler prints the message and ends the process on a fatal error, so encode
    // needs no error return and no caller sees half a picture.
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0 the library allocates the memory itself and enlarges it as
    // needed. The two variables are valid only after jpeg_finish_compress, and the buffer then
    // belongs to this function.
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = static_cast<JDIMENSION>(shape.width);
    c.image_height = static_cast<JDIMENSION>(shape.height);
    c.input_components = shape.components;
    c.in_color_space = shape.colors;
    // Reads in_color_space, so that has to be set by now, and resets the other parameters, so
    // quality and scan settings have to follow it.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 80, TRUE);
    if (shape.progressive)
        jpeg_simple_progression(&c);
    // A script given here replaces the one chosen above. It makes the file progressive by its
    // spectral ranges alone, so shape.progressive may stay false. The library keeps a pointer into
    // the vector, which shape holds until the function ends.
    if (!shape.scans.empty()) {
        c.scan_info = shape.scans.data();
        c.num_scans = static_cast<int>(shape.scans.size());
    }
    jpeg_start_compress(&c, TRUE);
    // Extra markers are accepted only between the start of the compression and the first scanline.
    if (!shape.exif.empty())
        jpeg_write_marker(&c, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(shape.exif.data()),
                          static_cast<unsigned>(shape.exif.size()));
    std::vector<JSAMPLE> row(static_cast<std::size_t>(shape.width * shape.components));
    while (c.next_scanline < c.image_height) {
        const int y = static_cast<int>(c.next_scanline);
        // Sample i of line y is (5i + 3y) mod 256: for y = 2 and i = 60 that is 306, stored as 50.
        for (std::size_t i = 0; i < row.size(); ++i)
            row[i] = static_cast<JSAMPLE>((static_cast<int>(i) * 5 + y * 3) % 256);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    // Writes out what is left and sets buffer and size, so the copy has to come after it.
    // jpeg_destroy_compress does not release the memory destination's buffer; it is freed
    // separately once the copy is made.
    jpeg_finish_compress(&c);
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&c);
    std::free(buffer);
    return bytes;
}

// Every coefficient of a grey picture in its own scans, each refined bit by
// bit: 11 DC and 693 AC scans.
std::vector<jpeg_scan_info> many_scans() {
    std::vector<jpeg_scan_info> scans;
    const auto add = [&](int first, int last, int high, int low) {
        // The zeroed struct leaves the unused component slots at 0; each scan names component 0
        // alone, the only one a grey picture has.
        jpeg_scan_info scan{};
        scan.comps_in_scan = 1;
        scan.component_index[0] = 0;
        scan.Ss = first;
        scan.Se = last;
        scan.Ah = high;
        scan.Al = low;
        scans.push_back(scan);
    };
    // The first pass sends the value without its lowest 10 bits (Ah 0, Al 10); each later pass
    // adds one bit and has to name the bit before it, as in Ah 10, Al 9, down to Ah 1, Al 0. The
    // DC scans come first because a component's AC scans may not precede its first DC scan.
    for (int bit = 10; bit >= 0; --bit)
        add(0, 0, bit == 10 ? 0 : bit + 1, bit);
    // 11 bit positions times the 63 coefficients 1 to 63 give the 693 scans. The bit loop is the
    // outer one, so every coefficient has had its first pass before a refinement starts.
    for (int bit = 10; bit >= 0; --bit)
        for (int k = 1; k < 64; ++k)
            add(k, k, bit == 10 ? 0 : bit + 1, bit);
    return scans;
}

// A small progressive CMYK file made to claim 10000 x 10000 pixels, cut
// after the first scan's start.
std::string large_cmyk_header() {
    jpeg_shape shape;
    shape.width = shape.height = 16;
    shape.components = 4;
    shape.colors = JCS_CMYK;
    shape.progressive = true;
    std::string bytes = encode(shape);
    // FF C2 starts the progressive frame header: marker, two bytes of length, one of precision,
    // then height at +5 and width at +7, high byte first. 10000 is 0x2710, so 0x27 and 0x10 are
    // written into both. Only the claim grows; the picture encoded is 16 x 16.
    const auto frame = bytes.find("\xFF\xC2");
    bytes[frame + 5] = bytes[frame + 7] = static_cast<char>(10000 >> 8);
    bytes[frame + 6] = bytes[frame + 8] = static_cast<char>(10000 & 0xFF);
    // FF DA starts a scan. Cutting 64 bytes after the first one keeps everything in front of it,
    // among it the altered frame header.
    const auto scan = bytes.find("\xFF\xDA");
    return bytes.substr(0, scan + 64);
}

// An Exif block whose orientation tag says `orientation`, in Intel order.
std::string exif_block(int orientation) {
    // The lengths are given because the literals hold NUL bytes, at which a plain C string would
    // end. This part is the TIFF header: byte order, the number 42 as '*', and 8 as the offset of
    // the directory that follows.
    std::string tiff("II*\0\x08\0\0\0", 8);
    // One directory entry, low byte first: tag 0x0112 (orientation), type 3 (a 16-bit number),
    // count 1. The value comes next.
    tiff += std::string("\x01\0\x12\x01\x03\0\x01\0\0\0", 10);
    tiff += static_cast<char>(orientation);
    tiff += std::string("\0\0\0\0\0\0", 6);
    return std::string("Exif\0\0", 6) + tiff;
}

// The target size the JPEG harness takes from the front of its input.
std::string target(int width, int height) {
    // Two 16-bit numbers, high byte first: 50 x 200 becomes 00 32 00 C8. Built from a list of
    // characters, the string keeps its zero bytes.
    return {static_cast<char>(width >> 8), static_cast<char>(width & 0xFF),
            static_cast<char>(height >> 8), static_cast<char>(height & 0xFF)};
}

void text_seeds() {
    seed("script", "welcome.js",
         file_form(welcome_script_lines("Willkommen im Shop \\ 'Gr\xFC\xDF'")));
    seed(
        "script", "categories.js",
        file_form(array_script_lines(category_script.header, line_list({"1|Tassen", "2|Teller"}))));
    seed("script", "products.js",
         file_form(array_script_lines(product_script.header,
                                      line_list({"10|Becher|Ein Becher|1|klein|4,99|19"}))));
    seed("page", "agb.html",
         file_form(text_page_lines(text_page_of(shop_text::agb),
                                   {"Unsere AGB", "", "<div>Punkt 1</div>", "Ende"})));
    // The first line is not part of the settings file: the harness takes section and key from it
    // and writes only the rest to disk.
    seed("settings", "config.ini",
         "Optionen=Breite\n[Optionen]\r\nBreite=300\r\nPfad = \"C:\\shop\\data\\\"\r\n");
    // The file part as UTF-16, low byte first, behind its byte order mark. The line with the names
    // stays in single bytes, since the harness splits it off before the file is read.
    std::string wide = "\xFF\xFE";
    for (const char c : std::string("[Optionen]\r\nBreite=0x1F\r\n"))
        wide += std::string{c, '\0'};
    seed("settings", "utf16.ini", "Optionen=Breite\n" + wide);
    seed("records", "lines.dat",
         "1|Tassen\r\n10|Becher|Ein Becher|1|klein|4,99|19|x\r\nohne Strich\r\n\rLF\n\0Rest");
    // The literal is broken before the e because a hex escape takes in every hex digit that
    // follows, so \xDFe would be one escape. 81, 8D, 8F, 90 and 9D are the bytes Windows-1252
    // leaves undefined.
    seed("codec", "cp1252.txt",
         "Gr\xFC\xDF"
         "e \x80 \x81\x8D\x8F\x90\x9D &#8364;");
    // Holds sequences of two, three and four bytes, and ends in a lead byte whose second byte is
    // absent.
    seed("codec", "utf8.txt",
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC \xF0\x9F\x98\x80 \xC3");
    seed("exif", "turned.bin", exif_block(6));
    std::string motorola = exif_block(8);
    // Position 6 lies behind "Exif\0\0"; the eight bytes there are the TIFF header, now with the
    // high byte first.
    motorola.replace(6, 8, std::string("MM\0*\0\0\0\x08", 8));
    // The directory starts at 14 = 6 + 8. The twelve bytes end in the value 00 08 and so also
    // cover position 24, where exif_block had put the orientation with its low byte first.
    motorola.replace(14, 12, std::string("\0\x01\x01\x12\0\x03\0\0\0\x01\0\x08", 12));
    seed("exif", "motorola.bin", motorola);
    seed("fit", "wide.bin",
         std::string("\x0F\xA0\x00\x64\x01\x2C\x01\x2C\x00\x10\x00\x07\x00\x03"
                     "\x80\x02\x00\x20\x00\x10\x00\x60\x00\x60",
                     24));
    seed("fit", "tall.bin",
         std::string("\x00\x10\x27\x10\x27\x10\x00\x32\x4E\x20\x00\x01\x4E\x1F"
                     "\x80\x01\x01\x00\x00\x05\x00\x32\x01\x90",
                     24));
}

void picture_seeds() {
    seed("jpeg", "baseline.jpg", target(120, 80) + encode({}));
    jpeg_shape grey;
    grey.components = 1;
    grey.colors = JCS_GRAYSCALE;
    grey.progressive = true;
    grey.width = 40;
    grey.height = 25;
    seed("jpeg", "grey_progressive.jpg", target(50, 200) + encode(grey));
    jpeg_shape turned;
    turned.width = 30;
    turned.height = 20;
    turned.exif = exif_block(6);
    seed("jpeg", "turned.jpg", target(100, 100) + encode(turned));
    jpeg_shape cmyk;
    cmyk.components = 4;
    cmyk.colors = JCS_CMYK;
    seed("jpeg", "cmyk.jpg", target(64, 64) + encode(cmyk));
    jpeg_shape scans;
    scans.components = 1;
    scans.colors = JCS_GRAYSCALE;
    scans.width = scans.height = 64;
    // many_scans addresses one component only, so the script fits this grey picture and would
    // leave the others of a colour picture without data.
    scans.scans = many_scans();
    seed("jpeg", "many_scans.jpg", target(100, 100) + encode(scans));
    seed("jpeg", "large_cmyk_header.jpg", target(100, 100) + large_cmyk_header());
    // Copied from grey so that it is progressive too and has a single component.
    jpeg_shape thin = grey;
    thin.width = 1200;
    thin.height = 1;
    const std::pair<const char*, test::scan_fault> faults[] = {
        {"thin_bad_progression.jpg", test::scan_fault::bad_progression},
        {"thin_unknown_component.jpg", test::scan_fault::unknown_component},
        {"thin_unknown_marker.jpg", test::scan_fault::unknown_marker},
    };
    for (const auto& [name, fault] : faults)
        seed("jpeg", name, target(200, 200) + test::with_scan_fault(encode(thin), fault));
}

// One source tree with every step chosen.
void import_seed() {
    std::string input("\xFF\xFF", 2);
    bool first = true;
    for (const auto& step : import_steps()) {
        // The separator stands between parts, never before the first. It is written for a step
        // with an empty part too, so the parts keep the order and number of import_steps().
        if (!first)
            input += "\n##\n";
        first = false;
        std::string part;
        switch (step.kind) {
        case import_kind::welcome:
            part = file_form(welcome_script_lines("Willkommen"));
            break;
        case import_kind::array:
            part = file_form(array_script_lines(step.header, line_list({"1|Eins"})));
            break;
        case import_kind::copy:
            part = "var edit=1;\r\n";
            break;
        case import_kind::page:
            // The step knows only its file name, so the page is looked up by it; without a match
            // the part stays empty.
            for (const auto& page : text_page_table)
                if (page.shop_file == step.file)
                    part = file_form(text_page_lines(page, {"Text \xE4"}));
            break;
        case import_kind::pictures:
            part = encode({});
            break;
        }
        input += part;
    }
    seed("import", "whole_shop.bin", input);
}

} // namespace

int main(int argc, char** argv) {
    // Status 2 stands for a wrong call, 1 for a file that could not be written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_corpus <folder>\n");
        return 2;
    }
    corpus = argv[1];
    text_seeds();
    picture_seeds();
    import_seed();
    return 0;
}
