#pragma once
// Files of the source tree the tests read, wherever the checkout lies. Only
// source_paths.cpp knows the tree's folder, so that no other file's build
// depends on it.

#include <string>

namespace korvana::test {

// A file or folder of the source tree by its path below it ("demo-shop").
std::string source_path(const std::string& name);
// A fixture of tests/data by its path below it ("shopfiles/categories.js").
std::string test_data(const std::string& name);

} // namespace korvana::test
