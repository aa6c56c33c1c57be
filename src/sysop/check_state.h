// What the checks of rotakey --check share: what they found so far, the
// verdicts given, and the ways they name a file.
#pragma once

#include "control/config_file.h"
#include "platform/dos/access_trial.h"
#include "records/caller_info.h"
#include "records/config_record.h"
#include "run/run_state.h"
#include "sysop/check_verdicts.h"

#include <functional>
#include <optional>
#include <string>

struct CheckState
{
        const std::function<void(VerdictKind, const std::string&)>& give;
        RunState run{}; // its host path and BB= once they are known
        bool host_known = false;
        std::optional<HostDefaults> host_defaults{}; // of a GT.CNF read
        std::optional<ConfigRecord> config{};
        std::optional<CallerInfo> caller{}; // of a GTUSER.BBS read
        int problems = 0;
        int notes    = 0;

        void ok(const std::string& text);
        // Sound, but worth knowing.
        void note(const std::string& text);
        void problem(const std::string& text);
};

// A DOS path and the Linux path it resolves to, for the sysop to look at.
std::string with_place(const std::string& dos_path);

// " (Permission denied)": why the call on a file failed; empty for none.
std::string reason_of(const std::optional<platform::FileFailure>& failure);

// Nothing on a drive that no setting maps can be opened: the problem
// names the setting. False for a path on such a drive.
bool on_mapped_drive(CheckState& state, const std::string& what,
                     const std::string& dos_path, const std::string& remedy);

// The folder of a DOS file name, ending in its separator ("." for the
// current directory).
std::string folder_of(const std::string& dos_path);

// What a run does with a file it opens, and makes when it is missing: the
// access its open needs, and the words that tell the sysop so.
struct FileUse
{
        platform::Permissions needs;
        const char* done;           // "a run appends to it"
        const char* missing_folder; // what to do when its folder is missing
};

// Tries what a run's open of `file` meets: a file that is there must be a
// regular file with the access the use needs; one that is not there is
// made in its folder, which needs read (to flush the new entry), write and
// search access. Each failing one is a problem naming the file or folder
// and the access this user lacks. True when a run can open it.
bool try_file(CheckState& state, const std::string& what,
              const std::string& file, const FileUse& use);

// True when USER.CTL under `host_path` has a record of `name`.
bool user_exists(const std::string& host_path, const std::string& name);
