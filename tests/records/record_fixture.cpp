#include "record_fixture.h"

#include "services/logs.h"
#include "services/run_state.h"

#include <regex>
#include <sstream>

namespace ageing_test {

void RecordTest::SetUp()
{
        tree.make_dir("VORNEKA");
        // An existing log gets no start line, so only the run's lines show.
        tree.write("VORNEKA/ROTAKEY.LOG", "", 0600);
        open_activity_log(dos_path("VORNEKA\\ROTAKEY.LOG"));
        open_report_buffer();
        ASSERT_TRUE(run_state.log_enabled);
        ASSERT_TRUE(run_state.report_enabled);
}

std::string RecordTest::dos_path(const std::string& relative)
{
        return run_state.host_path + relative;
}

std::vector<std::string> RecordTest::log_events() const
{
        static const std::regex line(R"(\d{1,2}-\d\d-\d+ \d\d:\d\d  (.*)\r)");
        std::vector<std::string> events;
        std::istringstream in(tree.read("VORNEKA/ROTAKEY.LOG"));
        std::string text;
        while (std::getline(in, text)) {
                std::smatch match;
                if (std::regex_match(text, match, line))
                        events.push_back(match[1]);
                else
                        ADD_FAILURE() << "log line: " << text;
        }
        return events;
}

std::vector<std::string> RecordTest::notice_lines() const
{
        std::vector<std::string> lines;
        for (int row = 11; row <= 14; ++row) {
                const std::string text = console.row_text(row, 6, 76);
                const auto first       = text.find_first_not_of(' ');
                if (first != std::string::npos)
                        lines.push_back(text.substr(
                            first, text.find_last_not_of(' ') - first + 1));
        }
        return lines;
}

std::string RecordTest::report() const
{
        std::string text = tree.read("VORNEKA/RKMSGLOG.TXT");
        std::erase(text, '\r');
        return text;
}

std::string RecordTest::fatal_report(const std::string& detail)
{
        return " \n Rotakey Detected A Fatal Error\n\n " + detail +
               " \n     Sincerely,\n\n     Rotakey 1.00";
}

void RecordTest::expect_locate_trace(const std::string& name,
                                     const std::string& file) const
{
        EXPECT_EQ(log_events(),
                  std::vector<std::string>{"*ERROR* Unable To Locate " + name +
                                           " in " + file});
        EXPECT_EQ(report(), fatal_report(" Unable To Locate " + name + " in " +
                                         file + "\n\n"));
}

} // namespace ageing_test
