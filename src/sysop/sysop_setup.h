// Where every sysop command starts: the host and the configuration record,
// found as a run finds them, but nothing made when they are missing.
#pragma once

#include "platform/dos/dos_file.h"
#include "records/config_record.h"
#include "sysop/sysop_output.h"

#include <string>

struct RunState;

// Sets the host path and the BB= directory of `state` as a run does (an
// unset GTPATH stops the command with exit code 1), then reads the
// configuration record. A control file that is missing, short or not this
// program's stops the command with a message and exit code 2.
SysopStep<ConfigRecord> read_sysop_config(RunState& state);

// The control file under `host_path`, opened for writing and locked
// against runs and other commands; the lock goes with the file when it is
// closed. One held elsewhere stops the command, nothing changed.
SysopStep<platform::DosFile> lock_control_file(const std::string& host_path);
