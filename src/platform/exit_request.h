// Ending the process with an exit code from any depth.
#pragma once

namespace platform {

// Thrown by the one routine that ends a run; caught only in main(), so that
// destructors restore the terminal and close the files on the way out, and
// so that a test can call an operation that ends the process and see its code.
struct ExitRequest
{
        int code;
};

} // namespace platform
