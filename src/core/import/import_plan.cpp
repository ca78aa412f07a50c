#include "import/import_plan.h"

#include "shop/script_files.h"
#include "shop/text_pages.h"
#include "store/error.h"
#include "store/files.h"
#include "store/save_batch.h"

namespace korvana {

namespace {

// The source's lines as the copy, and what reading back leaves of them.
struct read_source {
    line_list copy;
    std::optional<line_list> extract;
};

read_source read_step(const import_step& step, const std::string& source) {
    read_source read;
    read.copy.load_lines(source);
    if (step.kind == import_kind::copy)
        return read;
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
    case import_kind::copy:
        break;
    }
    read.extract = std::move(extract);
    return read;
}

// A target that could not be written fails the import before anything is.
void check_target(const std::string& path) {
    if (folder_of(path).empty() || !can_replace(path))
        throw file_create_error(path);
}

} // namespace

import_plan read_import(const import_folders& folders, const import_selection& chosen) {
    import_plan plan;
    const auto& steps = import_steps();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (!chosen[i])
            continue;
        const import_step& step = steps[i];
        read_source read = read_step(step, source_path(folders, step));
        auto& writes = plan.writes[i];
        writes.push_back({target_path(folders, step), std::move(read.copy)});
        if (read.extract) {
            if (step.kind == import_kind::welcome)
                plan.welcome_lines = read.extract->lines();
            writes.push_back(
                {folders.program_dir + std::string(step.working_copy), std::move(*read.extract)});
        }
        for (const auto& write : writes)
            check_target(write.path);
    }
    return plan;
}

void write_import(const import_plan& plan, const backup_places& places,
                  const import_progress& progress) {
    save_batch batch(places, "Import");
    for (const auto& writes : plan.writes)
        for (const auto& write : writes)
            batch.write_lines(write.path, write.lines);
    batch.publish();
    if (progress)
        for (const import_step& step : import_steps())
            progress(step.progress);
}

std::optional<std::vector<std::string>> import_shop_files(const import_folders& folders,
                                                          const import_selection& chosen,
                                                          const import_progress& progress) {
    import_plan plan = read_import(folders, chosen);
    write_import(plan, {folders.program_dir, folders.shop_root}, progress);
    return std::move(plan.welcome_lines);
}

} // namespace korvana
