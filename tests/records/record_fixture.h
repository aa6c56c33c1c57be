// A host tree for the operations on the caller's records, and records of
// distinct bytes as a host leaves them on disk.
#pragma once

#include "fakes/host_tree.h"
#include "records/history_record.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace ageing_test {

// Bytes 1, 2, 3 and on, each one distinct, so that a field decoded from
// the wrong offset shows.
template <class Bytes>
Bytes counting_bytes()
{
        Bytes bytes{};
        for (std::size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = static_cast<std::uint8_t>(i + 1);
        return bytes;
}

class RecordTest : public ::testing::Test
{
protected:
        // The DOS path of a file in the host tree, as the system spells it.
        std::string dos_path(const std::string& relative) const;

        fakes::HostTree tree;
};

// A user record of distinct bytes, with the name's and the password's text
// and their zero bytes laid over the pattern, as the host leaves old bytes
// behind the terminators.
std::string user_bytes(const std::string& name, const std::string& password,
                       int seed);

// The configuration record: format 100, then distinct bytes.
std::string config_bytes();

// A history record over distinct bytes, so that old bytes stay behind the
// texts' zero bytes as on a disk: the passwords `password` with 1, 2 and 3
// appended, set on `time` + 3, + 2 and + 1, the last change at `time` + 3.
HistoryRecord history_of(const std::string& name, const std::string& password,
                         std::int32_t time, int seed);

// The bytes of history_of(name, "PW", 1000 * seed, seed).
std::string history_bytes(const std::string& name, int seed);

std::string as_string(const HistoryBytes& bytes);

} // namespace ageing_test
