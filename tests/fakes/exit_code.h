// Running an operation that may end the process.
#pragma once

#include "platform/exit_request.h"

namespace fakes {

// The exit code with which `run` ends the process, or -1 when it returns.
template <class Run>
int exit_code_of(Run&& run)
{
        try {
                run();
        } catch (const platform::ExitRequest& request) {
                return request.code;
        }
        return -1;
}

} // namespace fakes
