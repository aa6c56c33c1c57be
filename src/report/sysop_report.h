// The sysop report: the report buffer posted as a private message into the
// sysop's message area of the host's message base.
#pragma once

#include "records/config_record.h"

// Posts the report buffer as a new message of the message area in
// `record`. Never ends the process: a report that cannot be posted is told
// to the sysop on the local screen and in the activity log, and dropped
// without changing any file of the message area.
void post_sysop_report(const ConfigRecord& record);
