/*
 * Fixes the time zone to UTC before each dialogue test and builds DOS paths under the host tree.
 */
#include "dialogue_fixture.h"

#include "platform/process/environment.h"

#include <ctime>

namespace dialogue_test {

void DialogueTest::SetUp()
{
        platform::set_env("TZ", "UTC");
        ::tzset();
}

std::string DialogueTest::dos_path(const std::string& relative) const
{
        return tree.state.host_path + relative;
}

} // namespace dialogue_test
