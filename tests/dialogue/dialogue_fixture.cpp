#include "dialogue_fixture.h"

#include "platform/environment.h"
#include "services/logs.h"
#include "services/run_state.h"

#include <ctime>
#include <sstream>

namespace dialogue_test {

void DialogueTest::SetUp()
{
        platform::set_env("TZ", "UTC");
        ::tzset();
        platform::set_env("ROTAKEY_IDLE_SECONDS", std::nullopt);
        tree.make_dir("VORNEKA");
        // An existing log gets no start line, so only the run's lines show.
        tree.write("VORNEKA/ROTAKEY.LOG", "", 0600);
        open_activity_log(dos_path("VORNEKA\\ROTAKEY.LOG"));
        ASSERT_TRUE(run_state.log_enabled);
        run_state.is_local  = 0;
        run_state.uart_base = 0x2F8;
}

void DialogueTest::TearDown()
{
        platform::set_env("ROTAKEY_IDLE_SECONDS", std::nullopt);
}

void DialogueTest::make_local()
{
        run_state.is_local = 1;
}

std::string DialogueTest::dos_path(const std::string& relative)
{
        return run_state.host_path + relative;
}

namespace {

// The log's time stamp: month, day, years since 1900, hour and minute.
bool is_time_stamp(const std::string& stamp)
{
        std::string shape;
        for (const char c : stamp)
                shape += (c >= '0' && c <= '9') ? 'd' : c;
        for (const std::string month : {"d", "dd"})
                for (const std::string year : {"dd", "ddd"})
                        if (shape == month + "-dd-" + year + " dd:dd")
                                return true;
        return false;
}

} // namespace

std::vector<std::string> DialogueTest::log_events() const
{
        std::vector<std::string> events;
        std::istringstream lines(tree.read("VORNEKA/ROTAKEY.LOG"));
        for (std::string text; std::getline(lines, text);) {
                const std::size_t gap = text.find("  ");
                if (gap == std::string::npos || text.empty() ||
                    text.back() != '\r' ||
                    !is_time_stamp(text.substr(0, gap))) {
                        events.push_back("unstamped: " + text);
                        continue;
                }
                events.push_back(text.substr(gap + 2, text.size() - gap - 3));
        }
        return events;
}

} // namespace dialogue_test
