/*
 * Keeps the one picture waiting to be written, either as fitted pixels or as finished JPEG bytes.
 * When both members are set, the bytes are the encoding of those pixels.
 */
#include "pictures/product_picture.h"

#include "pictures/jpeg_reader.h"
#include "pictures/jpeg_writer.h"
#include "store/error.h"
#include "store/files.h"

namespace korvana {

void pending_picture::clear() {
    fitted_.reset();
    bytes_.reset();
}

void pending_picture::hold_fitted(picture fitted) {
    fitted_ = std::move(fitted);
    // Bytes left from an earlier picture would otherwise be returned by bytes() in place of the
    // new one.
    bytes_.reset();
}

void pending_picture::hold_stored(std::string bytes) {
    fitted_.reset();
    bytes_ = std::move(bytes);
}

const std::string& pending_picture::bytes() {
    if (!bytes_ && fitted_)
        bytes_ = encode_jpeg(*fitted_);
    if (!bytes_)
        throw error(error_kind::other, "Es ist kein Produktbild zum Speichern vorhanden.");
    return *bytes_;
}

stored_picture load_product_picture(pending_picture& current_picture, const std::string& path) {
    return load_picture_bytes(current_picture, read_file(path), path);
}

stored_picture load_picture_bytes(pending_picture& current_picture, std::string bytes,
                                  const std::string& name) {
    stored_picture stored;
    stored.shown = decode_jpeg(bytes, &stored.damaged, name);
    // Moved only after decoding, which still reads the bytes and, when it throws, leaves the
    // previous pending picture in place.
    current_picture.hold_stored(std::move(bytes));
    return stored;
}

std::string damaged_stored_picture_warning(const std::string& path) {
    return "Das gespeicherte Bild " + path +
           " ist beschädigt oder unvollständig. Es wird gezeigt, soweit es lesbar ist, und "
           "bleibt unverändert, bis Sie ein neues Bild wählen.";
}

void write_product_picture(pending_picture& current_picture, const std::string& path) {
    // bytes() runs before save_file is entered, so an empty picture throws before the file is
    // touched.
    save_file(path, current_picture.bytes());
}

} // namespace korvana
