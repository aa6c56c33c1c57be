// Storing a confirmed new password: USER.CTL and the caller's history record
// together, or neither.
#pragma once

#include "records/history_record.h"
#include "records/user_record.h"

#include <cstdint>
#include <string>

// What became of a change.
enum class CommitResult {
        stored,              // both files hold the change
        control_file_failed, // the control file: opened, locked, read,
                             // written or flushed
        user_file_failed,    // USER.CTL likewise (the first file that failed)
        no_history,          // the control file holds no record of the caller
        no_user,             // USER.CTL holds no record of the caller
};

// Where a change that failed was left, as far as the files could be put
// back.
enum class Left {
        old_password, // both files as they were found
        // The old password stands, and the history is marked due: the
        // caller is asked again at the next call.
        old_password_due,
        // USER.CTL holds the new password, which is the one in effect; the
        // history holds the change or is marked due.
        new_password,
};

struct Commit
{
        CommitResult result = CommitResult::stored;
        HistoryRecord history;          // stored: the record as written
        Left left = Left::old_password; // a failure: what the files hold
        // Why the file that failed did so.
        std::optional<platform::FileFailure> failure{};
};

// Stores `user`'s new password (its `password` field). Both files are
// locked for the whole change, the control file first, then USER.CTL,
// and both records are found again under the locks by the user's name:
// the history slots move down from the record as it is then on disk, so a
// password that another run set meanwhile is kept in the history, and
// whatever the host changed meanwhile in USER.CTL stays (only the password
// field is written). The caller holds the signals that can wait.
//
// The change passes through four states of the two records, P the password
// field of USER.CTL and H the caller's history record, each state reached
// by one write:
//
//   A  P old, H as found
//   B  P old, H marked due (as found, last_change 0)   write H, flush
//   C  P new, H marked due                              write P, flush
//   D  P new, H changed (the slots moved down)          write H, flush
//
// A and B give the old password, C and D the new one; B and C ask the
// caller again at the next call. Each write is flushed, and the next one
// is made only once the flush succeeded: a flush that fails leaves the
// disk at the state before or the state after the write, and only the same
// file may then be written again. So a crash, a kill or a power loss at
// any moment leaves one of the four on the disk, never a history that
// holds a change USER.CTL lacks.
//
// A write or flush that fails turns the change back the way it came, one
// state at a time and by the same rule: D to C (H marked due again), C to
// B (P old), B to A (H as found). A write that fails is taken back by the
// file layer, so the state stays where it was; the way back stops there,
// or after a write whose flush fails. It ends at
//   A       control_file_failed or user_file_failed, after the file that
//           failed first;
//   B       the same, with history_due;
//   C or D  stored_unconfirmed: USER.CTL is not put back when the history
//           cannot be, and the new password is the one in effect.
Commit commit_password_change(const std::string& control_path,
                              const std::string& user_path,
                              const UserRecord& user, std::int64_t now);
