/*
 * Words the question asked before pictures without a product are moved, and takes those pictures
 * out of the shop as one save.
 */
#include "check/unused_pictures.h"

#include "publish/shop_files.h"
#include "shop/text_pages.h"
#include "store/backup_sets.h"
#include "store/save_batch.h"

namespace korvana {

std::string unused_pictures_question(std::size_t count) {
    // One picture needs its own text, since noun, clause and verb all change in German; 0 would
    // take the plural text.
    if (count == 1)
        return "Soll das Bild, das kein Produkt benutzt, aus dem Shop in eine Sicherung "
               "verschoben werden?\r\rÜber »Sicherung wiederherstellen« auf dem Tab Optionen "
               "lässt es sich zurückholen.";
    return "Sollen die " + std::to_string(count) +
           " Bilder, die kein Produkt benutzt, aus dem Shop in eine Sicherung verschoben "
           "werden?\r\rÜber »Sicherung wiederherstellen« auf dem Tab Optionen lassen sie sich "
           "zurückholen.";
}

std::string move_unused_pictures(const std::string& data_dir, const std::string& program_dir,
                                 const std::vector<std::string>& paths) {
    const std::string root = shop_root(data_dir);
    save_batch batch(places_of_shop(data_dir, program_dir), "Bilder ohne Produkt");
    // The batch gathers every removal first, so one backup set holds all the pictures.
    for (const std::string& path : paths)
        batch.remove(local_path_of(root, path));
    return batch.publish();
}

} // namespace korvana
