// The ageing run: is the caller's password due for a change?
#pragma once

#include "services/config_record.h"

// Decides and carries out the caller's password change; some outcomes end
// the process themselves, the others return (exit code 0).
int run_ageing(ConfigRecord& record);
