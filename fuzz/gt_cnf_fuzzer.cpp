// GT.CNF of any bytes, read by the host environment (BB=) and by the key
// scan as the default configuration uses it (CM= goes on, SM= stops). The
// BB= directory ends in a backslash, is upper case and fits its buffer, or
// the run is refused; a scan never reads on after an action stopped it.
#include "fuzz_check.h"
#include "fuzz_host.h"
#include "host/host_environment.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/text_case.h"
#include "platform/process/environment.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

void check_bb_dir(const std::string& dir)
{
        FUZZ_CHECK(!dir.empty() && dir.back() == '\\' && dir.size() <= 79);
        FUZZ_CHECK(dir == to_upper(dir));
}

void scan_defaults(const std::string& path)
{
        auto file = platform::DosFile::open(path, platform::OpenMode::read,
                                            platform::Transfer::text);
        FUZZ_CHECK(file.has_value());
        bool stopped = false;
        scan_keys(*file,
                  {
                      {"CM=",
                       [&](const std::string& value) {
                               FUZZ_CHECK(!stopped);
                               FUZZ_CHECK(value.find(' ') == std::string::npos);
                               FUZZ_CHECK(value.find('\n') ==
                                          std::string::npos);
                               return true;
                       }                             },
                      {"SM=", [&](const std::string&) {
                               FUZZ_CHECK(!stopped);
                               stopped = true;
                               return false;
                       }}
        });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size)
{
        const std::string_view bytes(reinterpret_cast<const char*>(data), size);
        fuzz::FuzzHost& host = fuzz::FuzzHost::fresh();
        host.write("GT.CNF", bytes);
        platform::set_env("GTPATH", host.dir());

        const auto read = read_host_environment();
        if (const auto* problem = std::get_if<HostProblem>(&read)) {
                // Only a BB= too long for its buffer is refused.
                FUZZ_CHECK(std::holds_alternative<TooLong>(*problem));
        } else if (const auto& bb_dir = std::get<HostPaths>(read).bb_dir) {
                check_bb_dir(*bb_dir);
        }
        scan_defaults(host.state.host_path + "GT.CNF");
        return 0;
}
