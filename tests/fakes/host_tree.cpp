/*
 * Builds a real directory under the system's temporary path and points a run state at it, so the
 * program's DOS file code works on actual files. The constructor makes the directory and the
 * destructor removes it with its contents. Each helper takes a path relative to it, and those that
 * change the tree drop the cached directory listings afterwards.
 */
#include "fakes/host_tree.h"

#include "platform/dos/dos_path.h"
#include "run/run_state.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fakes {

HostTree::HostTree()
{
        std::string pattern =
            (std::filesystem::temp_directory_path() / "rotakey-XXXXXX")
                .string();
        // `mkdtemp` replaces the X's in place, so `pattern` holds the real name only after this
        // call.
        if (::mkdtemp(pattern.data()) == nullptr)
                ADD_FAILURE() << "mkdtemp failed";
        dir_            = pattern;
        state.host_path = dir_ + "\\";
        platform::forget_directory_listings();
}

HostTree::~HostTree()
{
        std::error_code ignored;
        // The overload with an error code is used because an exception leaving a destructor would
        // end the test program.
        std::filesystem::remove_all(dir_, ignored);
}

std::string HostTree::path(const std::string& relative) const
{
        return dir_ + "/" + relative;
}

void HostTree::write(const std::string& relative, const std::string& bytes,
                     mode_t mode) const
{
        const std::filesystem::path file = path(relative);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the bytes before the mode changes; the `chmod` then sets the mode
        // exactly, whatever the umask.
        out.close();
        ::chmod(file.c_str(), mode);
        platform::forget_directory_listings();
}

std::string HostTree::read(const std::string& relative) const
{
        // A file that cannot be opened reads as an empty string; use `exists` to tell the two
        // apart.
        std::ifstream in(path(relative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
}

bool HostTree::exists(const std::string& relative) const
{
        return std::filesystem::exists(path(relative));
}

void HostTree::make_dir(const std::string& relative) const
{
        std::filesystem::create_directories(path(relative));
        platform::forget_directory_listings();
}

mode_t HostTree::mode_of(const std::string& relative) const
{
        struct stat info
        {
        };
        ::stat(path(relative).c_str(), &info);
        // Drops the file type bits and keeps the permissions with the setuid, setgid and sticky
        // bits.
        return info.st_mode & 07777;
}

} // namespace fakes
