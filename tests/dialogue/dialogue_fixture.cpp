#include "dialogue_fixture.h"

#include "platform/environment.h"
#include "startup/logs.h"
#include "startup/run_state.h"

#include <ctime>
#include <regex>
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

std::vector<std::string> DialogueTest::log_events() const
{
        static const std::regex stamped(
            R"(\d{1,2}-\d\d-\d+ \d\d:\d\d  (.*)\r)");
        std::vector<std::string> events;
        std::istringstream lines(tree.read("VORNEKA/ROTAKEY.LOG"));
        for (std::string text; std::getline(lines, text);) {
                std::smatch match;
                if (std::regex_match(text, match, stamped))
                        events.push_back(match[1]);
                else
                        events.push_back("unstamped: " + text);
        }
        return events;
}

} // namespace dialogue_test
