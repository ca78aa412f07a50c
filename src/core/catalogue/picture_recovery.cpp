/*
 * Notes which picture files products have, by number and digest, and later fetches those pictures
 * from the backup sets when the files no longer match. kept_pictures_of takes the note,
 * bring_back_pictures goes through it and asks backed_up_picture for the bytes, and a picture
 * found is entered as a waiting change, not written to the data folder. Numbers without a matching
 * copy come back to the caller, for lost_pictures_warning to put into words.
 */
#include "catalogue/picture_recovery.h"

#include "catalogue/product_publishing.h"
#include "pictures/picture_file.h"
#include "store/backup_restore.h"
#include "store/backup_sets.h"
#include "store/codec.h"
#include "store/error.h"
#include "store/files.h"
#include "store/sha256.h"
#include "store/text_rules.h"

namespace korvana {
namespace {

// The file's digest, or "" when it is missing or cannot be read.
std::string digest_of_file(const std::string& path) {
    try {
        return file_exists(path) ? sha256_hex(read_file(path)) : std::string();
    } catch (const error&) {
        return {};
    }
}

bool holds_copy(const backup_entry& entry, const std::string& folded_name) {
    return entry.change != backup_change::created && fold_case(entry.name) == folded_name;
}

} // namespace

// Numbers without a readable picture file are left out, so each entry returned has a digest to
// look for later.
std::vector<kept_picture> kept_pictures_of(const std::string& data_dir,
                                           const std::vector<std::string>& numbers) {
    std::vector<kept_picture> pictures;
    if (data_dir.empty())
        return pictures;
    for (const std::string& number : numbers) {
        if (!names_picture_file(number))
            continue;
        std::string digest = digest_of_file(picture_file_path(data_dir, number));
        if (!digest.empty())
            pictures.push_back({number, std::move(digest)});
    }
    return pictures;
}

std::string backed_up_picture(const std::string& data_dir, const std::string& program_dir,
                              const kept_picture& picture, std::string& source) {
    const backup_places places = places_of_shop(data_dir, program_dir);
    // The name the picture file goes by inside a backup set, folded because holds_copy compares it
    // with folded entry names.
    const std::string wanted =
        fold_case(name_in_backup(places, picture_file_path(data_dir, picture.number)));
    std::vector<backup_set> sets;
    try {
        sets = read_backup_sets(program_dir);
    } catch (const error&) {
        return {}; // a backup folder that cannot be read holds nothing to take
    }
    for (const backup_set& set : sets) {
        if (!set.listed)
            continue;
        for (const backup_entry& entry : set.entries) {
            if (!holds_copy(entry, wanted))
                continue;
            if (backup_copy_kind(program_dir, set.folder_name, entry.name) != plain_file::plain)
                continue; // a link is never followed, whatever it leads to
            const std::string copy = backup_root(program_dir) + set.folder_name + native_separator +
                                     with_native_separators(entry.name);
            try {
                std::string bytes = read_file(copy);
                // The name only makes a copy a candidate; the digest decides. A set may hold
                // another picture under the same number, and then the search goes on through the
                // remaining entries and sets.
                if (sha256_hex(bytes) == picture.digest) {
                    source = copy;
                    return bytes;
                }
            } catch (const error&) {
                // an unreadable copy counts as none
            }
        }
    }
    return {};
}

std::vector<std::string> bring_back_pictures(picture_changes& changes, const line_list& records,
                                             const std::vector<kept_picture>& pictures,
                                             const std::string& data_dir,
                                             const std::string& program_dir) {
    std::vector<std::string> lost;
    for (const kept_picture& picture : pictures) {
        // Left alone are numbers no longer in the records, pictures with a change already waiting
        // or withdrawn, which must not be overwritten, and files that still have the noted digest.
        // The digest comes last because it reads the whole file. A missing file gives an empty
        // digest and so goes on to the backups.
        if (!has_product_number(records, picture.number) || changes.waiting(picture.number) ||
            changes.withdrawn(picture.number) ||
            digest_of_file(picture_file_path(data_dir, picture.number)) == picture.digest)
            continue;
        std::string source;
        std::string bytes = backed_up_picture(data_dir, program_dir, picture, source);
        // One lost picture does not stop the others from being brought back.
        if (bytes.empty())
            lost.push_back(picture.number);
        else
            changes.put({picture.number, std::move(bytes), source});
    }
    return lost;
}

std::string lost_pictures_warning(const std::vector<std::string>& numbers) {
    std::string text;
    // The separator goes before each sentence but the first, so two numbers give two lines without
    // a trailing break, and no numbers give an empty text.
    for (const std::string& number : numbers)
        text += (text.empty() ? "" : "\r") + ("Das Bild von " + cp1252_to_utf8(number)) +
                " ist in keiner Sicherung mehr; das Produkt kommt ohne Bild zurück.";
    return text;
}

} // namespace korvana
