// The sysop's list of words that no password may hold.
#pragma once

#include "platform/dos/file_failure.h"

#include <string>
#include <vector>

// VORNEKA\ROTAKEY.BAN under the host path.
std::string word_list_path(const std::string& host_path);

// The words of the list, upper case, in file order: a DOS text file of one
// word a line (CR LF or LF), blank lines and lines that start with ';'
// left out. A list that is not there is empty; none, and why, when it is
// there but cannot be read, which is never taken for an empty list.
platform::OrFailure<std::vector<std::string>>
read_word_list(const std::string& host_path);
