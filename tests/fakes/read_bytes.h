// Reading what a program under test sent to a descriptor.
#pragma once

#include <cstddef>
#include <string>

namespace fakes {

// Reads from `fd` until `count` bytes came or nothing more comes for a
// while (a guard against a hang, not a measurement).
std::string read_bytes(int fd, std::size_t count);

} // namespace fakes
