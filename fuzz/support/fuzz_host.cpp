/*
 * Keeps one temporary directory and one run state for the whole process. A call to fresh() resets
 * the state, clears the directory's contents but not the directory itself, and points host_path at
 * it again. It therefore has to come before an input's own writes, which it would otherwise
 * delete. The file methods take paths relative to that directory.
 */
#include "fuzz_host.h"

#include "fuzz_check.h"
#include "run/run_state.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fuzz {

FuzzHost::FuzzHost()
{
        // Not TMPDIR: the message file paths of the template target must
        // fit their 41-byte fields.
        std::string pattern = "/tmp/rotakey-fuzz-XXXXXX";
        FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr);
        // mkdtemp has replaced the X's in place, so only now does pattern hold the real name.
        dir_ = pattern;
}

FuzzHost::~FuzzHost()
{
        state = RunState{};
        // With an error code remove_all does not throw for a file it cannot delete, which in a
        // destructor would end the process.
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
}

FuzzHost& FuzzHost::fresh()
{
        static FuzzHost host;
        // The files of the last input are closed before the tree goes.
        host.state = RunState{};
        host.empty();
        host.state.host_path = host.dir_ + "\\";
        return host;
}

void FuzzHost::empty() const
{
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
                std::filesystem::remove_all(entry.path());
}

void FuzzHost::write(const std::string& relative, std::string_view bytes) const
{
        const std::filesystem::path file = dir_ + "/" + relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        FUZZ_CHECK(out.good());
}

std::string FuzzHost::read(const std::string& relative) const
{
        // A file that cannot be opened reads as an empty string, the same as an empty file.
        std::ifstream in(dir_ + "/" + relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
}

void FuzzHost::make_dir(const std::string& relative) const
{
        std::filesystem::create_directories(dir_ + "/" + relative);
}

} // namespace fuzz
