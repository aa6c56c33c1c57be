// GTUSER.BBS of any bytes, read as the run reads it: through the text
// stream, then decoded. The file's reading must give what decoding the text
// gives; every field keeps its terminator.
#include "fuzz_check.h"
#include "fuzz_host.h"
#include "records/caller_info.h"
#include "run/run_state.h"
#include "text_mode.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

template <std::size_t N>
bool terminated(const platform::TextField<N>& field)
{
        return std::find(field.begin(), field.end(), '\0') != field.end();
}

bool same(const CallerInfo& a, const CallerInfo& b)
{
        return a.lead_word == b.lead_word && a.first_name == b.first_name &&
               a.last_name == b.last_name && a.extra_word == b.extra_word &&
               a.baud == b.baud && a.port_word == b.port_word &&
               a.ansi == b.ansi && a.trailer == b.trailer;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size)
{
        const std::string_view bytes(reinterpret_cast<const char*>(data), size);
        const CallerInfo decoded = decode_caller_info(fuzz::text_mode(bytes));
        FUZZ_CHECK(
            terminated(decoded.lead_word) && terminated(decoded.first_name) &&
            terminated(decoded.last_name) && terminated(decoded.extra_word) &&
            terminated(decoded.baud) && terminated(decoded.port_word) &&
            terminated(decoded.trailer));
        FUZZ_CHECK(decoded.ansi == 0 || decoded.ansi == 1);
        FUZZ_CHECK(caller_name(decoded).size() <= 24 + 1 + 24);

        fuzz::FuzzHost& host = fuzz::FuzzHost::fresh();
        host.write("GTUSER.BBS", bytes);
        const std::optional<CallerInfo> read =
            read_caller_info(host.state.host_path + "GTUSER.BBS");
        FUZZ_CHECK(read); // a readable file is never refused
        FUZZ_CHECK(same(*read, decoded));
        return 0;
}
