// Storing a confirmed new password: USER.CTL and the caller's history record
// together, or neither.
#pragma once

#include "records/history_record.h"
#include "records/user_record.h"

#include <cstdint>
#include <string>

// What became of a change; on every outcome but `stored` both files are as
// they were found.
enum class CommitResult {
        stored,
        control_file_failed, // the control file: opened, locked, read, written
        user_file_failed,    // USER.CTL likewise
        no_history,          // the control file holds no record of the caller
        no_user,             // USER.CTL holds no record of the caller
};

struct Commit
{
        CommitResult result = CommitResult::stored;
        HistoryRecord history; // stored: the record as written
};

// Stores `user`'s new password (its `password` field). Both files are
// locked for the whole change, the control file first, then USER.CTL,
// and both records are found again under the locks by the user's name:
// the history slots move down from the record as it is then on disk, so a
// password that another run set meanwhile is kept in the history, and
// whatever the host changed meanwhile in USER.CTL stays (only the password
// field is written). The writes, each flushed to disk before the next: the
// history record marked due (last_change 0), the password, the whole new
// history record. Whatever ends the process between two of them leaves the
// old passwords, or a caller who is asked again at the next call, never a
// history that records a change USER.CTL lacks. A write or flush that fails
// puts back what was written before it, so that the old password still
// works. The caller holds the signals that can wait.
Commit commit_password_change(const std::string& control_path,
                              const std::string& user_path,
                              const UserRecord& user, std::int64_t now);
