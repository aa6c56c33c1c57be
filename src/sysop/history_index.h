// The history records of the whole control file, found by name as a run
// finds the caller's, for the status list and the audit, which look up
// every user.
#pragma once

#include "records/history_record.h"
#include "sysop/sysop_output.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class HistoryIndex
{
public:
        // The next record in file order, unless one of its name came
        // before it: the run finds the first.
        void add(const HistoryRecord& record);

        // Room for `count` records, so that adding them moves none.
        void reserve(std::size_t count);

        // The record named `name`, as names are matched; none without one.
        const HistoryRecord* find(std::string_view name) const;

        // A lookup in two halves, for a list that looks up row after row:
        // `sought` starts to fetch the part of the table where `name` is,
        // and the find of a few rows later meets it in the cache.
        struct Sought
        {
                std::uint64_t hash = 0;
        };
        Sought sought(std::string_view name) const;
        const HistoryRecord* find(std::string_view name, Sought sought) const;

private:
        // A slot holds part of its name's hash, so that a probe seldom
        // reads a record that is not the one, and the record's place.
        struct Slot
        {
                std::uint32_t tag   = 0;
                std::uint32_t place = 0; // 0: empty, else the index + 1
        };

        // Where `name` (of `hash`) is, or the empty slot where it would go.
        std::size_t probe(std::string_view name, std::uint64_t hash) const;
        void grow(std::size_t size); // to `size` slots, a power of two

        std::vector<HistoryRecord> records_;
        std::vector<Slot> slots_; // a power of two, at most half full
};

// The history records of the control file under the host path `host_path`,
// read under a shared lock as a run reads them; with `name` only that
// user's.
SysopStep<HistoryIndex> read_histories(const std::string& host_path,
                                       const std::string& name);
