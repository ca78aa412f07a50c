/*
 * Carries out the import in two phases that meet in an import_plan held in memory. read_import
 * walks the step table, turns each chosen source into code-page lines, parses it and checks that
 * its targets can be written. write_import then hands the finished plan to one save_batch.
 * import_summary counts from the same plan, whose writes share their index with the step table, so
 * both must keep the same order.
 */
#include "import/import_plan.h"

#include "pictures/picture_file.h"
#include "shop/script_files.h"
#include "shop/text_pages.h"
#include "store/codec.h"
#include "store/error.h"
#include "store/files.h"
#include "store/save_batch.h"

namespace korvana {

namespace {

// The source's lines as the copy, and what reading back leaves of them.
struct read_source {
    line_list copy;
    // Stays empty for a plain copy step, which then gets one write instead of two.
    std::optional<line_list> extract;
};

// The source's lines as code-page text; `converted` tells whether it was
// read as UTF-8: marked as UTF-8, or unmarked and holding multi-byte
// sequences. A marked file that is not UTF-8 is refused.
line_list load_source(const std::string& source, bool& converted) {
    std::string bytes = read_file(source);
    const bool marked = bytes.starts_with(utf8_byte_order_mark);
    // The mark goes first, so that neither the validity check nor the conversion sees it as text.
    if (marked)
        bytes.erase(0, utf8_byte_order_mark.size());
    if (marked && !is_valid_utf8(bytes))
        throw format_error("Die Datei " + source +
                           " ist als UTF-8 gekennzeichnet, enthält aber ungültige Zeichen. "
                           "Speichern Sie sie im Editor als \u201EUTF-8\u201C oder "
                           "\u201EANSI\u201C.");
    // Without a mark the bytes decide: "ü" stored as C3 BC is converted to FC, while a file
    // holding a lone FC is not valid UTF-8 and is kept as it is. Pure ASCII reads the same either
    // way and is not reported as converted.
    converted = marked || is_multibyte_utf8(bytes);
    if (converted)
        bytes = utf8_to_cp1252(bytes);
    return line_list::of_bytes(std::move(bytes));
}

read_source read_step(const import_step& step, const std::string& source, bool& converted) {
    read_source read;
    read.copy = load_source(source, converted);
    if (step.kind == import_kind::copy)
        return read;
    // The readers below change the list they are given, so they work on a second one; read.copy
    // must keep the source's complete lines for the shop's own file.
    line_list extract = read.copy;
    switch (step.kind) {
    case import_kind::welcome:
        read_welcome_script(extract, source);
        break;
    case import_kind::array:
        read_array_script(extract, step.header, source);
        break;
    case import_kind::page:
        extract_page_body(extract, source);
        break;
    // Neither kind gets this far: copy has returned above, and read_import handles pictures
    // itself. They are listed so that the switch names every kind.
    case import_kind::copy:
    case import_kind::pictures:
        break;
    }
    read.extract = std::move(extract);
    return read;
}

// A target that could not be written fails the import before anything is.
void check_target(const std::string& path) {
    // A path without a folder part is refused as well, before can_replace is asked.
    if (folder_of(path).empty() || !can_replace(path))
        throw file_create_error(path);
}

// A name from the source folder that the program could give a product's
// picture: "<number>.jpg" with a number that names a picture file and reads
// the same as code-page text.
bool is_product_picture_name(const std::string& name) {
    constexpr std::string_view extension = ".jpg";
    // "<=" also refuses a file named just ".jpg", whose number would be empty.
    if (name.size() <= extension.size() || !name.ends_with(extension))
        return false;
    const std::string stem = name.substr(0, name.size() - extension.size());
    const std::string number = utf8_to_cp1252(stem);
    // The way to the code page and back must give the same stem. Otherwise the product number
    // would lead to a different file name than the one copied.
    return names_picture_file(number) && text_to_path(number) == stem;
}

// Every product picture of the source's img/, read whole.
std::vector<planned_picture> read_pictures(const import_folders& folders, const import_step& step) {
    const std::string source = source_path(folders, step);
    const std::string target = target_path(folders, step);
    std::vector<planned_picture> pictures;
    // Other files in the folder are passed over without an error. Reading the bytes here means
    // that a picture that cannot be read ends the import before anything is written.
    for (const std::string& name : files_in(source))
        if (is_product_picture_name(name))
            pictures.push_back({target + name, read_file(source + name)});
    return pictures;
}

// The line break comes first, so the parts can simply be appended: 3 and "Texte" give "\rTexte:
// 3".
std::string counted(std::size_t count, std::string_view what) {
    return "\r" + std::string(what) + ": " + std::to_string(count);
}

} // namespace

std::string import_summary(const import_plan& plan) {
    std::size_t records = 0;
    std::size_t texts = 0;
    const auto& steps = import_steps();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // Empty for steps that were not chosen and for the pictures step, whose files are counted
        // from plan.pictures below.
        const auto& writes = plan.writes[i];
        if (writes.empty())
            continue;
        if (steps[i].kind == import_kind::array)
            records += writes.back().lines.lines().size();
        else if (steps[i].kind == import_kind::welcome || steps[i].kind == import_kind::page)
            ++texts;
    }
    std::string text = "Der Import ist abgeschlossen. Übernommen wurden:\r";
    text += counted(records, "Datensätze (Kategorien und Produkte)");
    text += counted(texts, "Texte");
    text += counted(plan.pictures.size(), "Produktbilder");
    if (!plan.converted.empty()) {
        text += "\r\rAus UTF-8 in Windows-1252 umgewandelt:";
        for (const std::string& path : plan.converted)
            text += "\r" + path;
    }
    return text + "\r\rDas Programm wird jetzt neu gestartet.";
}

import_plan read_import(const import_folders& folders, const import_selection& chosen) {
    import_plan plan;
    const auto& steps = import_steps();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (!chosen[i])
            continue;
        const import_step& step = steps[i];
        if (step.kind == import_kind::pictures) {
            plan.pictures = read_pictures(folders, step);
            // All pictures are read before the first target is checked, so a source error is
            // reported ahead of a target error within this step.
            for (const auto& picture : plan.pictures)
                check_target(picture.path);
            continue;
        }
        const std::string source = source_path(folders, step);
        bool converted = false;
        read_source read = read_step(step, source, converted);
        if (converted)
            plan.converted.push_back(source);
        auto& writes = plan.writes[i];
        // The copy must come before the working copy: import_summary relies on the last entry
        // being the extracted lines.
        writes.push_back({target_path(folders, step), std::move(read.copy)});
        if (read.extract) {
            // The lines are copied out before the extract is moved into the plan below; after that
            // move they could no longer be read from it.
            if (step.kind == import_kind::welcome)
                plan.welcome_lines.emplace(read.extract->lines().begin(),
                                           read.extract->lines().end());
            writes.push_back(
                {folders.program_dir + std::string(step.working_copy), std::move(*read.extract)});
        }
        // Covers both the shop file and the working copy, which can lie in different folders.
        for (const auto& write : writes)
            check_target(write.path);
    }
    return plan;
}

void write_import(const import_plan& plan, const backup_places& places,
                  const import_progress& progress) {
    // Everything goes into one batch, so script files, working copies and pictures are replaced
    // together and not step by step.
    save_batch batch(places, "Import");
    for (const auto& writes : plan.writes)
        for (const auto& write : writes)
            batch.write_lines(write.path, write.lines);
    for (const auto& picture : plan.pictures)
        batch.write(picture.path, picture.bytes);
    batch.publish();
    // An empty function would throw when called, so progress may be left out. Positions are
    // reported only after publish() has returned; a save that throws reports none.
    if (progress)
        for (const import_step& step : import_steps())
            progress(step.progress);
}

std::optional<std::vector<std::string>> import_shop_files(const import_folders& folders,
                                                          const import_selection& chosen,
                                                          const import_progress& progress) {
    import_plan plan = read_import(folders, chosen);
    write_import(plan, {folders.program_dir, folders.shop_root}, progress);
    // A member of a local is not moved on return by itself; without std::move the lines would be
    // copied.
    return std::move(plan.welcome_lines);
}

} // namespace korvana
