#pragma once
// The picture changes of the Products tab that wait for its save: pictures to
// publish under a product number, and numbers whose stored picture goes with
// the save (its product was deleted or renumbered). Numbers are code-page
// text and compare without regard to letter case, as the picture files' names
// do on Windows.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvana {

struct waiting_picture {
    std::string number;      // as typed
    std::string bytes;       // the JPEG file to publish
    std::string source_path; // the file it came from, for display
    friend bool operator==(const waiting_picture&, const waiting_picture&) = default;
};

// The waiting-picture state of one product number.
struct picture_state {
    std::string number;
    std::optional<waiting_picture> waiting;
    bool withdrawn = false;
    // A waiting picture that a save has published since: kept as the digest
    // (SHA-256, hexadecimal) of its file instead of its bytes; putting the
    // state back takes it from the picture file or a backup set.
    std::string published_digest;
    friend bool operator==(const picture_state&, const picture_state&) = default;
};

class picture_changes {
public:
    // Keeps the picture for its number, replacing one for the same number; a
    // withdrawal of the number ends.
    void put(waiting_picture picture);
    // Drops the number's waiting picture and lets its stored picture go with
    // the save.
    void withdraw(std::string_view number);
    // Neither a waiting picture nor a withdrawal for the number any more.
    void forget(std::string_view number);
    void clear();

    // The number's waiting picture, or nullptr.
    const waiting_picture* waiting(std::string_view number) const;
    bool withdrawn(std::string_view number) const;

    // In the order they were put.
    const std::vector<waiting_picture>& pictures() const { return pictures_; }
    // The withdrawn numbers as given.
    const std::vector<std::string>& withdrawals() const { return withdrawn_; }
    bool empty() const { return pictures_.empty() && withdrawn_.empty(); }

    // From now on, the state each number had before its first change is
    // kept, so that an operation learns what it changed without a copy of
    // every waiting picture. Starting again forgets the states kept.
    void start_journal();
    // Those states, each number once; the journal ends.
    std::vector<picture_state> take_journal();

private:
    // Keeps the number's state unless the journal has it already.
    void note(std::string_view number);
    picture_state state_of(std::string_view number) const;

    std::vector<waiting_picture> pictures_;
    std::vector<std::string> withdrawn_;
    std::optional<std::vector<picture_state>> journal_;
};

} // namespace korvana
