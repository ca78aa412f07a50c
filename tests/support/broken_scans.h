#pragma once
// A greyscale progressive JPEG file made faulty in its scans: its header
// reads, but decoding refuses it when it reaches the scan. Shared by the
// picture tests and the fuzz corpus (the standard library only).

#include <cstddef>
#include <stdexcept>
#include <string>

namespace korvana::test {

enum class scan_fault {
    bad_progression,   // the first scan, of the DC band, claims AC coefficients too
    unknown_component, // the second scan names a component the frame has not
    unknown_marker,    // a marker no JPEG reader knows stands before the second scan
};

// The file's scan headers (FF DA, length, one component, its id and tables,
// then Ss, Se, Ah/Al) must be of one component each, as in a grey file.
inline std::string with_scan_fault(std::string bytes, scan_fault fault) {
    const std::string sos("\xFF\xDA", 2);
    const std::size_t first = bytes.find(sos);
    const std::size_t second = first == std::string::npos ? first : bytes.find(sos, first + 2);
    if (second == std::string::npos || bytes[first + 4] != 1)
        throw std::invalid_argument("not a grey progressive file");
    switch (fault) {
    case scan_fault::bad_progression:
        bytes[first + 8] = 5; // Se of a scan with Ss 0
        break;
    case scan_fault::unknown_component:
        bytes[second + 5] = 9;
        break;
    case scan_fault::unknown_marker:
        bytes.insert(second, std::string("\xFF\xF7\x00\x02", 4));
        break;
    }
    return bytes;
}

} // namespace korvana::test
