/*
 * Joins names onto the source root, a string literal defined by the build.
 */
#include "source_paths.h"

namespace korvana::test {

std::string source_path(const std::string& name) {
    return KORVANA_SOURCE_DIR "/" + name;
}

std::string test_data(const std::string& name) {
    return source_path("tests/data/" + name);
}

} // namespace korvana::test
