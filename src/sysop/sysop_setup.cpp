/*
 * Gives a command its starting point: the host's paths and the configuration record, and on
 * request the control file held under an exclusive lock. Both functions return a variant of the
 * value or a stop, so the caller tests for SysopStop before taking the value. Nothing is printed
 * here; the stop carries the message and the exit code up to the command.
 */
#include "sysop/sysop_setup.h"

#include "control/config_file.h"
#include "host/host_environment.h"
#include "run/drive_note.h"
#include "run/run_state.h"
#include "sysop/sysop_output.h"

#include <utility>

SysopStep<ConfigRecord> read_sysop_config(RunState& state)
{
        const auto host = read_host_environment();
        if (const auto* problem = std::get_if<HostProblem>(&host))
                return SysopStop{*problem};
        // Filled in before the record is read, because the control file's path is built from it
        // and callers go on to use it from the same state.
        state.host_path = std::get<HostPaths>(host).host_path;
        state.bb_dir    = std::get<HostPaths>(host).bb_dir;
        ConfigRecord record;
        const std::string path      = control_file_path(state.host_path);
        const ConfigReading reading = read_config(record, state.host_path);
        // Each outcome but loaded becomes a stop with its own advice. The foreign case leaves the
        // switch for the return below it.
        switch (reading.read) {
        case ConfigRead::loaded:
                return record;
        case ConfigRead::missing:
                return CommandStop{"Unable To Open " + path +
                                       ": start rotakey CONFIG once to make it",
                                   ExitCode::cannot_open};
        case ConfigRead::unreadable:
                return CommandStop{"Unable To Open " + path +
                                       open_failure_note(path, reading.failure),
                                   ExitCode::cannot_open};
        case ConfigRead::empty:
        case ConfigRead::short_file:
                return CommandStop{path + " is shorter than its 217-byte "
                                          "configuration: start rotakey CONFIG "
                                          "and save the settings",
                                   ExitCode::cannot_open};
        case ConfigRead::foreign:
                break;
        }
        return CommandStop{path + " is not a control file of rotakey (its "
                                  "first word is not 100): restore it from a "
                                  "backup",
                           ExitCode::cannot_open};
}

SysopStep<platform::DosFile> lock_control_file(const std::string& host_path)
{
        const std::string path = control_file_path(host_path);
        auto file              = platform::DosFile::open(
            path, platform::OpenMode::read_write, platform::Transfer::binary);
        if (!file)
                return CommandStop{"Unable To Open " + path,
                                   ExitCode::cannot_open};
        // A refused lock returns before anything is written, which is what lets the message say
        // that nothing was changed.
        if (!file->lock(platform::LockKind::exclusive))
                return CommandStop{path + " is held by another run. Nothing "
                                          "was changed; try again.",
                                   ExitCode::cannot_open};
        // Moved out of the optional, so the caller receives the very file that was locked and
        // decides how long it stays open.
        return std::move(*file);
}
