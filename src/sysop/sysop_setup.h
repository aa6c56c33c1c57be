// Where every sysop command starts: the host and the configuration record,
// found as a run finds them, but nothing made when they are missing.
#pragma once

#include "services/config_record.h"

#include <string>

// Sets the host path and the BB= directory as a run does (an unset GTPATH
// ends the process with exit code 1), then reads the configuration record.
// A control file that is missing, short or not this program's stops the
// command with a message and exit code 2.
ConfigRecord read_sysop_config();

// The user's name from the words argv[first] onwards, joined by one blank,
// so that JOHN SMITH may be given quoted or as two words.
std::string name_argument(int argc, char** argv, int first);
