#pragma once
// Stored pictures that a save has moved into a backup set, brought back for
// an undo or redo: a list step remembers which picture file each product
// number had (by its digest), and putting the step back takes that picture
// from the newest complete backup set that still holds it.

#include "pictures/picture_changes.h"
#include "store/line_list.h"

#include <string>
#include <vector>

namespace korvana {

struct kept_picture {
    std::string number; // as the record has it
    std::string digest; // SHA-256 of the file, hexadecimal
};

// The numbers whose picture file exists and can be read, with its digest; a
// number that cannot name a picture file has none, nor has any without a data
// folder.
std::vector<kept_picture> kept_pictures_of(const std::string& data_dir,
                                           const std::vector<std::string>& numbers);

// The bytes of the picture, from the newest set with a readable list that
// names the picture's file as replaced or removed and holds it unchanged as
// a plain file reached through plain folders (a link is never followed);
// "" when no set does or the sets cannot be read. `source` gets the copy's
// path.
std::string backed_up_picture(const std::string& data_dir, const std::string& program_dir,
                              const kept_picture& picture, std::string& source);

// For each picture whose number a record has, that neither waits nor is
// withdrawn, and whose file no longer holds it: the backed-up copy becomes the
// number's waiting picture. Gives the numbers no set holds any more.
std::vector<std::string> bring_back_pictures(picture_changes& changes, const line_list& records,
                                             const std::vector<kept_picture>& pictures,
                                             const std::string& data_dir,
                                             const std::string& program_dir);

// "Das Bild von 302 ist in keiner Sicherung mehr; das Produkt kommt ohne Bild
// zurück.", one line per number (UTF-8, for the warning box).
std::string lost_pictures_warning(const std::vector<std::string>& numbers);

} // namespace korvana
