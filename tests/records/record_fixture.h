// A host tree with the activity log and the report buffer open, for the
// operations on the caller's records and their fatal stops.
#pragma once

#include "fakes/exit_code.h"
#include "fakes/fake_console.h"
#include "fakes/host_tree.h"
#include "platform/exit_request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ageing_test {

class RecordTest : public ::testing::Test
{
protected:
        void SetUp() override;

        // The DOS path of a file in the host tree, as the system spells it.
        static std::string dos_path(const std::string& relative);

        // The event texts of the activity log, each line's time stamp
        // checked and dropped.
        std::vector<std::string> log_events() const;

        // The report buffer with its line ends as LF.
        std::string report() const;

        // The text rows of the notice window, blanks around them dropped.
        std::vector<std::string> notice_lines() const;

        // The four report lines of a fatal stop around its detail line (the
        // text as formatted, before report_line puts its blank in front).
        static std::string fatal_report(const std::string& detail);

        // The trace of a name not found in `file`: its one log line and the
        // four report lines, and nothing else in either.
        void expect_locate_trace(const std::string& name,
                                 const std::string& file) const;

        fakes::FakeConsole console;
        fakes::HostTree tree;
};

using fakes::exit_code_of;

} // namespace ageing_test
