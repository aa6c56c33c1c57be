#include "dialogue_fixture.h"

#include "platform/environment.h"
#include "services/run_state.h"

#include <ctime>

namespace dialogue_test {

void DialogueTest::SetUp()
{
        platform::set_env("TZ", "UTC");
        ::tzset();
        platform::set_env("ROTAKEY_IDLE_SECONDS", std::nullopt);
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

} // namespace dialogue_test
