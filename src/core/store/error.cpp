/*
 * Builds the program's errors and prepares messages for display. Most of the functions join an
 * English first line, with the path or value put in, to a fixed German help text through
 * explained; the others take or write their whole message themselves. Lines within a message are
 * parted by a single CR, which console_text turns into LF for a console. error_box_text only
 * settles the final full stop.
 */
#include "store/error.h"

#include "store/codec.h"

namespace korvana {
namespace {

// The German line below an English message: what happened, what to do.
constexpr std::string_view index_help = "Der gewählte Eintrag ist nicht in der Liste. Wählen Sie "
                                        "einen Eintrag aus und versuchen Sie es noch einmal.";
constexpr std::string_view file_open_help =
    "Die Datei konnte nicht gelesen werden: Sie fehlt, ist ein Ordner oder ist von einem anderen "
    "Programm gesperrt. Prüfen Sie, ob sie dort liegt, und schließen Sie Programme, die sie "
    "geöffnet haben.";
// The text promises that an existing file stays unchanged, so file_create_error may only be thrown
// while the target is still untouched. staged_file keeps to this: it writes a temporary file
// beside the target and removes it when the rename fails.
constexpr std::string_view file_create_help =
    "Die Datei konnte nicht geschrieben werden: Ihr Ordner fehlt, sie ist schreibgeschützt oder "
    "von einem anderen Programm geöffnet. Eine vorhandene Datei bleibt unverändert. Prüfen Sie "
    "den Ordner und den Schreibschutz und versuchen Sie es noch einmal.";
constexpr std::string_view write_help =
    "Beim Schreiben ist der Platz auf dem Datenträger ausgegangen, oder er ist nicht mehr "
    "erreichbar. Schaffen Sie Platz oder schließen Sie ihn wieder an und versuchen Sie es noch "
    "einmal.";
constexpr std::string_view list_box_help =
    "Die Liste kann keinen weiteren Eintrag aufnehmen. Löschen Sie nicht mehr benötigte "
    "Einträge und versuchen Sie es noch einmal.";
constexpr std::string_view text_box_help =
    "Der Text ist zu lang für das Textfeld. Kürzen Sie ihn und versuchen Sie es noch einmal.";
constexpr std::string_view settings_help =
    "Die Einstellung wurde nicht gespeichert: Die Datei oder ihr Ordner ist schreibgeschützt "
    "oder gesperrt, oder der Wert enthält einen Zeilenumbruch. Prüfen Sie den Schreibschutz und "
    "versuchen Sie es noch einmal.";
constexpr std::string_view number_help = "Der Text ist keine ganze Zahl. Geben Sie nur Ziffern "
                                         "ein, ohne Leerzeichen, Punkt oder Komma (z. B. 300).";
constexpr std::string_view unexpected_help =
    "Die Aktion wurde wegen eines unerwarteten Fehlers abgebrochen. Versuchen Sie es noch "
    "einmal; tritt der Fehler wieder auf, notieren Sie diese Meldung.";

// The one place that joins the two languages, so the CR between them is the same for each kind.
// The help is copied into the message, which the error then owns.
error explained(error_kind kind, const std::string& english, std::string_view help) {
    return {kind, english + "\r" + std::string(help)};
}

} // namespace

// Signed, so that an index below the list shows as it is: -1 gives "List index out of bounds
// (-1)".
error index_error(long long index) {
    return explained(error_kind::index, "List index out of bounds (" + std::to_string(index) + ")",
                     index_help);
}

error file_open_error(const std::string& path) {
    return explained(error_kind::file_open, "Cannot open file " + path, file_open_help);
}

error file_create_error(const std::string& path) {
    return explained(error_kind::file_create, "Cannot create file " + path, file_create_help);
}

error write_error() {
    return explained(error_kind::write, "Stream write error", write_help);
}

error list_box_error() {
    return explained(error_kind::list_box, "Unable to insert a line", list_box_help);
}

error text_box_error() {
    return explained(error_kind::text_box, "Text exceeds memo capacity", text_box_help);
}

error settings_error(const std::string& settings_path) {
    return explained(error_kind::settings, "Unable to write to " + settings_path, settings_help);
}

error number_error(std::string_view text) {
    // The only argument here that arrives in the code page; put in unconverted, a byte such as
    // 0x80 would make the message invalid UTF-8.
    return explained(error_kind::number,
                     "'" + cp1252_to_utf8(text) + "' is not a valid integer value", number_help);
}

// Does not go through explained, because the second line depends on the code and comes from the
// caller.
error jpeg_error(int code, std::string_view explanation) {
    return {error_kind::jpeg,
            "JPEG error #" + std::to_string(code) + "\r" + std::string(explanation)};
}

error damaged_picture_error(const std::string& path) {
    return {error_kind::damaged, "Das Bild " + path +
                                     " ist beschädigt oder unvollständig und wurde nicht "
                                     "übernommen."};
}

error changed_while_read_error(const std::string& path) {
    return {error_kind::other, "Die Datei " + path + " wurde während des Lesens geändert."};
}

// The message is taken as it stands, so a caller that wants a second line puts the CR in itself,
// as decode_table_text does.
error format_error(const std::string& message) {
    return {error_kind::format, message};
}

// Gives a text and not an error: it has no kind of its own.
std::string unexpected_error_text(std::string_view what) {
    return std::string(what) + "\r" + std::string(unexpected_help);
}

std::string console_text(std::string_view message) {
    std::string text(message);
    // Working byte by byte cannot harm a letter, since UTF-8 uses no byte below 0x80 inside a
    // longer character.
    for (char& c : text)
        if (c == '\r')
            c = '\n';
    return text;
}

std::string error_box_text(std::string_view message) {
    std::string text(message);
    // Compared as unsigned so that a last letter such as "ü", whose bytes are above 0x7F, also
    // gets its full stop where char is signed. "d" (0x64) gets one, ")" (0x29) does not. The empty
    // check must come first, as back() needs a character.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.'))
        text += '.';
    return text;
}

} // namespace korvana
