/*
 * Holds the one set of colour tables, built at first use.
 */
#include "pictures/ycc_decoding.h"

namespace korvana::ycc {

const colour_tables& tables() {
    static const colour_tables t;
    return t;
}

} // namespace korvana::ycc
