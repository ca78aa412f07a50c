#pragma once
// The pending product picture, `current_picture` of the product dialog: the
// picture the dialog's next create or edit action writes.

#include "pictures/picture.h"

#include <optional>
#include <string>

namespace korvana {

class pending_picture {
public:
    bool empty() const { return !fitted_ && !bytes_; }
    void clear();
    // A picked, fitted picture; it is encoded when first written and the
    // encoded bytes are then kept.
    void hold_fitted(picture fitted);
    // A stored picture file's bytes, written back unchanged.
    void hold_stored(std::string bytes);

    // The fitted picture, or nullptr when it holds none.
    const picture* fitted() const { return fitted_ ? &*fitted_ : nullptr; }
    // The bytes a write gives; encodes a fitted picture on the first call.
    const std::string& bytes();

private:
    std::optional<picture> fitted_;
    std::optional<std::string> bytes_;
};

// A stored picture file as it is shown for editing.
struct stored_picture {
    picture shown; // as stored, at its natural size
    // The data end early or are corrupt: `shown` holds what they decode to.
    bool damaged = false;
};

// Opens a stored picture file for editing: reads its bytes (file_open_error)
// and decodes them for display (jpeg_error; a refusal naming the path for a
// file beyond the bounds of jpeg_limits.h). Only when both succeed do the
// bytes become the pending picture; damaged data still do, so the file is
// written back unchanged unless another picture is picked.
stored_picture load_product_picture(pending_picture& current_picture, const std::string& path);
// The same for a picture file's bytes held in memory; `name` is the file
// they came from, for messages.
stored_picture load_picture_bytes(pending_picture& current_picture, std::string bytes,
                                  const std::string& name);

// The warning shown when a stored picture file is damaged.
std::string damaged_stored_picture_warning(const std::string& path);

// Writes the pending picture to `path` through the atomic save
// (file_create_error with the path). An empty pending picture is refused with
// an error and writes nothing.
void write_product_picture(pending_picture& current_picture, const std::string& path);

} // namespace korvana
