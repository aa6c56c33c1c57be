// A temporary host BBS tree of real files, removed when the test ends.
// Its run state has the directory as its host path (the DOS spelling: upper
// case is not needed, the paths resolve case-insensitively).
#pragma once

#include "run/run_state.h"

#include <string>
#include <sys/types.h>

namespace fakes {

class HostTree
{
public:
        HostTree();
        ~HostTree();
        HostTree(const HostTree&)            = delete;
        HostTree& operator=(const HostTree&) = delete;

        // The Linux directory, without a trailing slash.
        const std::string& dir() const { return dir_; }
        // dir() + "/" + relative (relative uses '/').
        std::string path(const std::string& relative) const;

        // Changes made here are behind the program's back: they drop the
        // directory listings it keeps.
        void write(const std::string& relative, const std::string& bytes,
                   mode_t mode = 0644) const;
        std::string read(const std::string& relative) const;
        bool exists(const std::string& relative) const;
        void make_dir(const std::string& relative) const;
        mode_t mode_of(const std::string& relative) const;

        // The run's state with the tree as its host path.
        RunState state;

private:
        std::string dir_;
};

} // namespace fakes
