// The caller whose password is changed, as the run found it.
#pragma once

#include "records/caller_info.h"
#include "records/history_record.h"
#include "records/user_record.h"

struct Caller
{
        CallerInfo info;       // GTUSER.BBS
        UserRecord user;       // USER.CTL's; the dialogue sets its password
        HistoryRecord history; // the control file's, as found or made
};
