// What the process under test holds open.
#pragma once

#include <string>

namespace fakes {

// The descriptors of this process open on `path`.
int descriptors_on(const std::string& path);

} // namespace fakes
