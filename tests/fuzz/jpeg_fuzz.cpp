// The JPEG readers on a file of the input's bytes: the pick (whole and in
// slices, nearest and smooth), the stored picture's load and the preview.
// Each either gives a picture of the right size or fails with the program's
// error; every pick refuses exactly the files the load refuses; a pick equals
// the full decode turned upright and fitted, on every file that decodes
// without damage. The first four bytes are the target size.

#include "fuzz_support.h"

#include "pictures/jpeg_reader.h"
#include "pictures/picture_fit.h"
#include "pictures/picture_orientation.h"
#include "pictures/picture_pick.h"
#include "pictures/picture_preview.h"
#include "pictures/product_picture.h"
#include "store/error.h"

#include <optional>

using namespace korvana;
using korvana::test::expect;

namespace {

// Sources above this are only read up to their header: decoding them costs
// seconds an input under the sanitizers. Their limits are the pictures
// tests' business.
constexpr long long decoded_pixels = 4'000'000;

std::optional<jpeg_info> header_of(std::string_view bytes) {
    try {
        jpeg_reader reader;
        reader.open_bytes(bytes);
        return reader.read_header();
    } catch (const error&) {
        return std::nullopt;
    }
}

template <class Read> auto attempt(Read read) -> std::optional<decltype(read())> {
    try {
        return read();
    } catch (const error&) {
        return std::nullopt;
    }
}

// What a reader made of the file: refused it, read it with damage (the load
// shows it, the pick refuses it as damaged), or read it cleanly.
enum class outcome { refused, damaged, clean };

template <class Pick> outcome pick_outcome(Pick pick, std::optional<picture>& picked) {
    try {
        picked = pick();
        return outcome::clean;
    } catch (const error& e) {
        return e.kind() == error_kind::damaged ? outcome::damaged : outcome::refused;
    }
}

// The pick refuses exactly the files the load refuses, and takes every file
// the load reads cleanly. Damage the load sees may pass the pick unseen where
// it decodes only the restart intervals of its rows.
void expect_agreement(outcome pick, outcome load) {
    expect((pick == outcome::refused) == (load == outcome::refused),
           "the pick refuses what the stored picture's load refuses, and nothing else");
    expect(load != outcome::clean || pick == outcome::clean,
           "the pick takes what the load reads without damage");
}

struct loaded_file {
    outcome how = outcome::refused;
    std::optional<picture> shown;
};

loaded_file check_load(std::string_view bytes, const jpeg_info& info) {
    pending_picture pending;
    const auto loaded =
        attempt([&] { return load_picture_bytes(pending, std::string(bytes), "fuzz.jpg"); });
    if (!loaded) {
        expect(pending.empty(), "a refused picture is not held");
        return {};
    }
    expect(loaded->shown.width == info.width && loaded->shown.height == info.height,
           "a stored picture shows at its stored size");
    expect(pending.bytes() == bytes, "a stored picture is held byte for byte");
    return {loaded->damaged ? outcome::damaged : outcome::clean, loaded->shown};
}

void check_pick(const std::string& path, const jpeg_info& info, int width, int height,
                const loaded_file& load) {
    std::optional<picture> picked, sliced, smooth, smooth_sliced;
    const outcome pick = pick_outcome([&] { return pick_picture(path, width, height); }, picked);
    const outcome in_slices =
        pick_outcome([&] { return pick_picture_in_slices(path, width, height, 3); }, sliced);
    expect(pick == in_slices, "the sliced pick fails where the pick does");
    expect_agreement(pick, load.how);
    expect_agreement(
        pick_outcome([&] { return pick_picture(path, width, height, reduction::smooth); }, smooth),
        load.how);
    expect_agreement(
        pick_outcome(
            [&] { return pick_picture_in_slices(path, width, height, 3, reduction::smooth); },
            smooth_sliced),
        load.how);
    expect(smooth.has_value() == smooth_sliced.has_value() &&
               (!smooth ||
                (*smooth == *smooth_sliced && smooth->width == width && smooth->height == height)),
           "the smooth pick has the target size, sliced or not");
    if (!picked)
        return;
    expect(picked->width == width && picked->height == height, "a pick has the target size");
    expect(*picked == *sliced, "the sliced pick equals the pick");
    if (load.how == outcome::clean)
        expect(*picked ==
                   fit_picture(apply_orientation(*load.shown, info.orientation), width, height),
               "the pick equals the full decode, upright and fitted");
}

void check_preview(const std::string& path, const jpeg_info& info) {
    const auto preview = attempt([&] { return preview_picture(path, 64); });
    if (!preview)
        return;
    const bool turned = is_turned(info.orientation);
    expect(preview->width == (turned ? info.height : info.width) &&
               preview->height == (turned ? info.width : info.height),
           "the preview names the displayed size");
    expect(preview->reduced.width > 0 && preview->reduced.width <= preview->width &&
               preview->reduced.height > 0 && preview->reduced.height <= preview->height,
           "the preview is reduced");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    korvana::test::fuzz_input input(data, size);
    const int width = input.number(min_target_size, 200);
    const int height = input.number(min_target_size, 200);
    const std::string_view bytes = input.rest();
    const std::string path = korvana::test::scratch_folder() + "bild.jpg";
    korvana::test::write_input_file(path, bytes);

    const auto info = header_of(bytes);
    if (!info) {
        pending_picture pending;
        expect(!attempt([&] { return pick_picture(path, width, height); }) &&
                   !attempt([&] { return load_picture_bytes(pending, std::string(bytes), "f"); }),
               "a file without a header is neither picked nor loaded");
        return 0;
    }
    if (static_cast<long long>(info->width) * info->height > decoded_pixels)
        return 0;
    check_pick(path, *info, width, height, check_load(bytes, *info));
    check_preview(path, *info);
    return 0;
}
