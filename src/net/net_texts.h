#pragma once
// The messages publishing over any protocol gives in the same cases.

#include <string>
#include <string_view>

namespace korvana {

inline constexpr std::string_view lost_connection_text =
    "Die Verbindung zum Server wurde unterbrochen. Die Dateien auf dem Server sind "
    "vollständig, alt oder neu; veröffentlichen Sie erneut.";

// A write the server did not take, for want of space most likely.
inline std::string refused_write_text(std::string_view detail) {
    return "Der Server hat die Datei nicht angenommen; wahrscheinlich ist sein Speicherplatz "
           "voll oder das Kontingent erschöpft" +
           (detail.empty() ? std::string(".") : " (" + std::string(detail) + ").");
}

} // namespace korvana
