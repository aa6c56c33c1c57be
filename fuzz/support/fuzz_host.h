// A host BBS tree of real files for the fuzz targets: one temporary
// directory per fuzzing process, emptied before every input, with a run
// state pointed at it. Removed when the process ends normally.
#pragma once

#include "run/run_state.h"

#include <string>
#include <string_view>

namespace fuzz {

class FuzzHost
{
public:
        // The process's tree, emptied, with a fresh run state whose
        // host_path is the tree (DOS spelling, ending in '\').
        static FuzzHost& fresh();

        // The Linux directory, without a trailing slash.
        const std::string& dir() const { return dir_; }

        // Writes a file (relative uses '/'), making its directories.
        void write(const std::string& relative, std::string_view bytes) const;
        std::string read(const std::string& relative) const;
        void make_dir(const std::string& relative) const;

        RunState state;

        ~FuzzHost();
        FuzzHost(const FuzzHost&)            = delete;
        FuzzHost& operator=(const FuzzHost&) = delete;

private:
        FuzzHost();
        void empty() const;

        std::string dir_;
};

} // namespace fuzz
