// The one codec between code-page bytes and UTF-8: every byte string comes
// back unchanged through UTF-8, the UTF-8 made is valid, and text already in
// the code page's characters comes back unchanged the other way.

#include "fuzz_support.h"

#include "store/codec.h"

using namespace korvana;
using korvana::test::expect;

namespace {

// Valid UTF-8: each sequence well formed, shortest form, no surrogate and
// nothing above U+10FFFF.
bool valid_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // 0x80 to 0xBF only continue a sequence, 0xC0 and 0xC1 could only start an overlong one,
        // and from 0xF5 on the code would pass U+10FFFF; all of them give -1.
        const int extra = lead < 0x80                   ? 0
                          : lead >= 0xC2 && lead < 0xE0 ? 1
                          : lead >= 0xE0 && lead < 0xF0 ? 2
                          : lead >= 0xF0 && lead < 0xF5 ? 3
                                                        : -1;
        // A lead with two followers needs three bytes: with two left, 2 <= 2 refuses it, so the
        // loop below never reads past the end.
        if (extra < 0 || text.size() - i <= static_cast<std::size_t>(extra))
            return false;
        // The shift leaves the lead's payload bits: 0x1F for one follower, 0x0F for two, 0x07 for
        // three.
        unsigned code = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = code << 6 | (next & 0x3F);
        }
        // Two-byte codes need no check, as leads start at 0xC2. E0 80 80 gives 0 and is overlong;
        // F4 90 80 80 gives 0x110000 and is too high.
        if ((extra == 2 && (code < 0x800 || (code >= 0xD800 && code < 0xE000))) ||
            (extra == 3 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

// The cast matters where char is signed: 0xE4 would be negative there and compare below 0x80.
bool has_high_byte(std::string_view bytes) {
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const std::string utf8 = cp1252_to_utf8(bytes);
    expect(valid_utf8(utf8), "code-page text becomes valid UTF-8");
    expect(utf8_to_cp1252(utf8) == bytes, "code-page bytes come back through UTF-8");
    expect(is_multibyte_utf8(utf8) == has_high_byte(bytes),
           "UTF-8 from the code page is multi-byte exactly for the high bytes");
    const std::string shown = cp1252_to_display(bytes);
    expect(valid_utf8(shown), "the display form is valid UTF-8");
    expect(utf8_to_cp1252(shown) == bytes, "code-page bytes come back through the display form");

    // The raw input now plays the UTF-8 side, valid or not; whatever page text results must
    // survive the way out and back.
    const std::string page = utf8_to_cp1252(bytes);
    expect(utf8_to_cp1252(cp1252_to_utf8(page)) == page, "converted text is stable");
    // The page text is searched too, since an ampersand may stand there that the input did not
    // have.
    if (valid_utf8(bytes) && bytes.find('&') == std::string_view::npos &&
        page.find('&') == std::string::npos)
        expect(cp1252_to_utf8(page) == bytes, "UTF-8 of the code page's characters comes back");
    if (!valid_utf8(bytes))
        expect(is_multibyte_utf8(bytes) == false, "invalid UTF-8 is not taken as UTF-8");

    // The first half short-circuits, so invalid bytes never enter the wide conversion here.
    expect(!valid_utf8(bytes) || utf16_to_utf8(utf8_to_utf16(bytes)) == bytes,
           "a path comes back through the wide form of the file functions");
    return 0;
}
