/*
 * Pins the text that the store's errors carry: an English first line, a carriage return, then a
 * German explanation. The error factories build the whole message, first_line takes the English
 * part back out, error_box_text supplies what a message box shows, and console_text turns such
 * text into terminal lines.
 */
#include "store/error.h"

#include "message_helpers.h"

#include <gtest/gtest.h>

#include <string>

namespace korvana::test {
namespace {

// Each English message keeps its first line; the German line below it says
// what happened and what to do, and ends the text with its full stop.
TEST(error, every_english_message_gets_a_german_line) {
    const struct {
        error e;
        const char* english;
        const char* german_start;
    } cases[] = {
        {index_error(-1), "List index out of bounds (-1)", "Der gewählte Eintrag ist nicht"},
        {file_open_error("/x/agb.dat"), "Cannot open file /x/agb.dat",
         "Die Datei konnte nicht gelesen werden"},
        {file_create_error("/x/agb.html"), "Cannot create file /x/agb.html",
         "Die Datei konnte nicht geschrieben werden"},
        {write_error(), "Stream write error", "Beim Schreiben ist der Platz"},
        {list_box_error(), "Unable to insert a line", "Die Liste kann keinen weiteren"},
        {text_box_error(), "Text exceeds memo capacity", "Der Text ist zu lang"},
        {settings_error("/x/config.ini"), "Unable to write to /x/config.ini",
         "Die Einstellung wurde nicht gespeichert"},
        {number_error("abc"), "'abc' is not a valid integer value",
         "Der Text ist keine ganze Zahl."},
    };
    for (const auto& c : cases) {
        const std::string text = c.e.what();
        SCOPED_TRACE(text);
        EXPECT_EQ(first_line(text), c.english);
        // Without a carriage return, find gives npos and npos + 1 wraps to 0, so german would be
        // the whole text and the check of its start would fail.
        const std::string german = text.substr(text.find('\r') + 1);
        EXPECT_TRUE(german.starts_with(c.german_start));
        EXPECT_EQ(german.find('\r'), std::string::npos);
        // A message that already has its German line passes through unchanged, so it is not
        // explained twice.
        EXPECT_EQ(error_box_text(text), text);
    }
}

TEST(error, a_console_prints_each_line_of_a_message_on_its_own) {
    // Each carriage return becomes one line feed, so the doubled one keeps its empty line.
    EXPECT_EQ(console_text("Cannot open file /x\rDie Datei ...\r\rMehr"),
              "Cannot open file /x\nDie Datei ...\n\nMehr");
}

TEST(error, a_foreign_error_is_explained_as_an_unexpected_one) {
    EXPECT_EQ(error_box_text(unexpected_error_text("basic_string::_M_create")),
              "basic_string::_M_create\rDie Aktion wurde wegen eines unerwarteten Fehlers "
              "abgebrochen. Versuchen Sie es noch einmal; tritt der Fehler wieder auf, notieren "
              "Sie diese Meldung.");
}

} // namespace
} // namespace korvana::test
