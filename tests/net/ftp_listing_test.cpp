// The listing forms FTP servers send, as a folder's files.
#include "ftp_listing.h"

#include <gtest/gtest.h>

namespace korvana::test {
namespace {

std::vector<std::string> shown(const std::vector<remote_file>& files) {
    std::vector<std::string> lines;
    for (const remote_file& file : files)
        lines.push_back(file.name + " " + std::to_string(file.size));
    return lines;
}

TEST(ftp_listing, takes_the_files_of_each_form_and_passes_over_the_rest) {
    const struct {
        const char* text;
        bool mlsd;
        std::vector<std::string> files;
    } cases[] = {
        {"type=cdir;modify=20261226005600; .\r\n"
         "type=dir;modify=20261226005600; img\r\n"
         "Type=File;Size=1234;Modify=20261226005600; mein bild.jpg\r\n"
         "modify=20261226005600;size=7;type=file; .x.korvana-tmp\r\n"
         "type=OS.unix=symlink;size=9; link\r\n",
         true,
         {"mein bild.jpg 1234", ".x.korvana-tmp 7"}},
        {"total 12\r\n"
         "drwxr-xr-x    2 1000     1000         4096 Dec 26 00:56 img\r\n"
         "-rw-r--r--    1 1000     1000         1234 Dec 26 00:56 mein  bild.jpg\r\n"
         "-rw-r--r--    1 ftp      ftp     300000000 Jan 02  2025 .x.korvana-tmp\r\n"
         "lrwxrwxrwx    1 1000     1000            9 Dec 26 00:56 link -> x\r\n"
         "-rw-r--r--    1 1000     1000         kaputt Dec 26 00:56 broken\n",
         false,
         {"mein  bild.jpg 1234", ".x.korvana-tmp 300000000"}},
        {"12-26-26  01:00AM       <DIR>          img\r\n"
         "12-26-26  01:00AM                 1234 index.html\r\n"
         "12-26-26  01:00AM                    0 leer.txt",
         false,
         {"index.html 1234", "leer.txt 0"}},
        {"", false, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shown(files_of_listing(c.text, c.mlsd)), c.files) << c.text;
}

} // namespace
} // namespace korvana::test
