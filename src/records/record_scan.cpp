/*
 * Hands the fatal notice for an unreadable record file to end_process, after the caller's optional
 * hook.
 */
#include "records/record_scan.h"

#include "services/notices.h"

void stop_unreadable(const std::string& path,
                     const std::function<void()>& before_stop)
{
        if (before_stop)
                before_stop();
        end_process(fatal_cannot_open(path));
}
