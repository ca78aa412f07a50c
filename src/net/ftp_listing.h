#pragma once
// A folder's listing as FTP servers send it: MLSD's facts, or LIST in the
// forms of Unix servers ("-rw-r--r-- 1 owner group 1234 Dec 26 00:56 name")
// and of Windows servers ("12-26-26  01:00AM  1234 name", "<DIR>" for a
// folder). Only files are taken; lines of another form are passed over.

#include "publish/remote.h"

#include <string_view>
#include <vector>

namespace korvana {

std::vector<remote_file> files_of_listing(std::string_view text, bool mlsd);

} // namespace korvana
