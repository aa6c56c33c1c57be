/*
 * Records the bytes as given, then passes their dos_text_mode form on to ansi_.
 */
#include "fakes/fake_streams.h"

namespace fakes {

FakeStreams::FakeStreams(platform::TextScreen& shown_on) : ansi_(shown_on) {}

void FakeStreams::write_stdout(std::string_view bytes)
{
        stdout_bytes.append(bytes);
        ansi_.write(platform::dos_text_mode(bytes));
}

} // namespace fakes
