// The listing forms FTP servers send, as a folder's files.
#include "ftp_listing.h"

#include <gtest/gtest.h>

namespace korvana::test {
namespace {

// Puts name and size into one string, in the order of the listing, so one comparison checks both
// and a failure prints them readably.
std::vector<std::string> shown(const std::vector<remote_file>& files) {
    std::vector<std::string> lines;
    for (const remote_file& file : files)
        lines.push_back(file.name + " " + std::to_string(file.size));
    return lines;
}

TEST(ftp_listing, takes_the_files_of_each_form_and_passes_over_the_rest) {
    // The flag marks the form with facts before the name; the two other forms both come with false
    // and have to be told apart by their lines. Facts count in any order and letter case. Folders,
    // links and a line whose size is no number are passed over. Names keep their spaces, even two
    // in a row, and a last line without a break still counts, as "leer.txt" shows.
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

// Taken only from a reply that lists the folder itself: a server that answers
// STAT with its own status lists nothing of the folder.
TEST(ftp_listing, reads_the_answer_to_a_status_request) {
    constexpr auto listing = status_reply::listing, of_no_use = status_reply::of_no_use;
    // A listing here has an entry "." and its closing line, and may follow the reply to an earlier
    // command, such as the 200. Without "." a line that looks like a file does not make it one,
    // and with "." but no closing line it is of no use either.
    const struct {
        const char* replies;
        decltype(status_reply::answer) answer;
        std::vector<std::string> files;
    } cases[] = {
        {"200 PBSZ set to 0.\r\n"
         "213-Status follows:\r\n"
         "drwxr-xr-x    3 0        0            4096 Dec 26 04:36 .\r\n"
         "drwxr-xr-x    3 0        0            4096 Dec 26 04:36 ..\r\n"
         "-rw-r--r--    1 0        0               2 Dec 26 04:36 .hidden\r\n"
         "-rw-r--r--    1 0        0               3 Dec 26 04:36 a b.txt\r\n"
         "drwxr-xr-x    2 0        0            4096 Dec 26 04:36 sub\r\n"
         "213 End of status\r\n",
         listing,
         {".hidden 2", "a b.txt 3"}},
        {"211-status of /htdocs:\r\n"
         " drwxr-xr-x   2 ftp  ftp  4096 Dec 26 04:36 .\r\n"
         " -rw-r--r--   1 ftp  ftp    12 Dec 26 04:36 index.html\r\n"
         "211 End of status\r\n",
         listing,
         {"index.html 12"}},
        // No such folder, or "-a" taken for a name: MLSD and LIST tell.
        {"213-Status follows:\r\n213 End of status\r\n", of_no_use, {}},
        {"211-FTP server status:\r\n Connected to 127.0.0.1\r\n"
         " -rw-r--r-- 1 a b 3 Dec 26 04:36 looks.like.a.file\r\n211 End of status\r\n",
         of_no_use,
         {}},
        {"213-Status follows:\r\n"
         "drwxr-xr-x    3 0        0            4096 Dec 26 04:36 .\r\n", // cut short
         of_no_use,
         {}},
        {"500 Unknown command.\r\n", of_no_use, {}},
        {"", of_no_use, {}},
    };
    for (const auto& c : cases) {
        const status_reply reply = read_status_reply(c.replies);
        EXPECT_EQ(reply.answer, c.answer) << c.replies;
        // Checked for the useless replies as well: they must hand over no files, not even
        // "looks.like.a.file" or those read before a reply broke off.
        EXPECT_EQ(shown(reply.files), c.files) << c.replies;
    }
}

} // namespace
} // namespace korvana::test
