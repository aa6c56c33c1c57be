// The message index MESSAGE.CTL of any bytes (and any SYSOP.BBS and report
// text), as the sysop report is posted into it. The new header follows the
// last whole one, numbered after it, and the bytes before it stay; the
// message text goes into the text file that the number names.
#include "fakes/fake_sysop_console.h"
#include "fuzz_check.h"
#include "fuzz_host.h"
#include "records/config_record.h"
#include "report/message_header.h"
#include "report/message_text.h"
#include "report/sysop_name.h"
#include "report/sysop_report.h"
#include "run/logs.h"
#include "run/run_state.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// Splits the input into a SYSOP.BBS, a report and an index, posts the report in a fresh host
// directory, and compares the index before and after. The expected place and number of the new
// header are worked out here from the old index, not taken from the posting code.
constexpr const char* index_file = "MSGS/MESSAGE.CTL";

// The caller must make sure a whole header starts at the offset, because copy_n does not check for
// the end of the string.
MessageHeader header_at(const std::string& index, std::size_t offset)
{
        MessageHeaderBytes bytes{};
        std::copy_n(index.begin() + static_cast<std::ptrdiff_t>(offset),
                    bytes.size(), bytes.begin());
        return decode_message_header(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size)
{
        FuzzedDataProvider in(data, size);
        fuzz::FuzzHost& host = fuzz::FuzzHost::fresh();
        fakes::FakeSysopConsole console;
        host.state.console = &console.told;

        host.write("SYSOP.BBS", in.ConsumeRandomLengthString(120));
        const std::string report = in.ConsumeRandomLengthString(300);
        // Takes all the input that is left, so it must stay the last of the three reads.
        const std::string index  = in.ConsumeRemainingBytesAsString();
        host.write(index_file, index);
        host.make_dir("MSGS/GTMSGS");
        host.make_dir("VORNEKA");

        open_report_buffer(host.state);
        FUZZ_CHECK(host.state.report_buffer.file.has_value());
        std::string text;
        // The fuzzed text is an argument and not the format, so a percent sign in it is not read
        // as a conversion. It ends at its first zero byte.
        report_line(host.state, text, "%s", report.c_str());
        ConfigRecord config;
        platform::set_field_text(config.message_area_path,
                                 host.state.host_path + "MSGS\\");

        FUZZ_CHECK(!post_sysop_report(
            config, Report{find_sysop_name(host.state), text}));

        const std::size_t record = message_header::size;
        // An index shorter than one header has no previous message, so the new header is expected
        // at offset 0 with number 1.
        const bool has_header    = index.size() >= record;
        const std::size_t at     = has_header ? index.size() : 0;
        const std::uint16_t last =
            has_header ? header_at(index, index.size() - record).number : 0;
        const std::string after = host.read(index_file);
        FUZZ_CHECK(after.size() == at + record);
        FUZZ_CHECK(after.compare(0, at, index, 0, at) == 0);
        const MessageHeader posted = header_at(after, at);
        // The cast makes the expected number wrap at 16 bits: after 65535 comes 0.
        FUZZ_CHECK(posted.number == static_cast<std::uint16_t>(last + 1));
        FUZZ_CHECK(posted.status == 0);

        // The number is padded to five digits, so 7 gives 00007.MES.
        char number[16];
        std::snprintf(number, sizeof number, "%05d",
                      place_after(last).file_number);
        FUZZ_CHECK(
            !host.read(std::string("MSGS/GTMSGS/") + number + ".MES").empty());
        return 0;
}
