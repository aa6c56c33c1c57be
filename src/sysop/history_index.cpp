/*
 * Reads history records under a shared lock and keeps them in file order in records_, with a hash
 * table of slots beside them that is searched by linear probing. Slots refer to records by number,
 * not by address, so records_ may move as it grows. Nothing is ever removed, which lets a search
 * stop at the first empty slot; add and reserve keep enough slots empty for that.
 */
#include "sysop/history_index.h"

#include "control/config_file.h"
#include "platform/dos/dos_file.h"
#include "records/name_match.h"

#include <algorithm>

namespace {

// FNV-1a over the name as the match folds it, so that names that match
// hash alike. Its low bits, which choose the slot, hardly differ for names
// that differ only at the end (USER 1, USER 2): a final mix spreads them.
std::uint64_t name_hash(std::string_view name)
{
        std::uint64_t hash = 14695981039346656037U;
        for (char c : name)
                hash = (hash ^ static_cast<unsigned char>(to_upper(c))) *
                       1099511628211U;
        // Multiplying carries bits only upwards, so the shifts before and after it bring the high
        // half down into the bits that choose the slot.
        hash ^= hash >> 33;
        hash *= 0xFF51AFD7ED558CCDU;
        return hash ^ (hash >> 33);
}

// The high half, because the slot comes from the low bits: names that meet in one slot can still
// differ in their tags.
std::uint32_t tag_of(std::uint64_t hash)
{
        return static_cast<std::uint32_t>(hash >> 32);
}

std::string_view name_of(const HistoryRecord& record)
{
        return stored_text(
            std::string_view(record.name.data(), record.name.size()));
}

} // namespace

// Needs a table with at least one empty slot, or the loop would not end for an unknown name. The
// mask wraps the search: in 1024 slots, 1023 is followed by 0. Equal tags do not prove equal
// names, so the names are compared as well.
std::size_t HistoryIndex::probe(std::string_view name, std::uint64_t hash) const
{
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
                const Slot& slot = slots_[at];
                if (slot.place == 0 ||
                    (slot.tag == tag_of(hash) &&
                     names_match(name_of(records_[slot.place - 1]), name)))
                        return at;
        }
}

void HistoryIndex::reserve(std::size_t count)
{
        records_.reserve(count);
        std::size_t size = std::max(slots_.size(), std::size_t{1024});
        // Doubling keeps the size a power of two, as the mask needs. A count of 511 fits 1024
        // slots; 512 needs 1026 and so gets 2048.
        while (size < (count + 1) * 2)
                size *= 2;
        if (size > slots_.size())
                grow(size);
}

void HistoryIndex::grow(std::size_t size)
{
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(size, Slot{});
        const std::size_t mask = slots_.size() - 1;
        for (const Slot& slot : old) {
                if (slot.place == 0)
                        continue;
                // The slot holds only the tag, so the full hash is worked out again from the
                // record's name. The names are known to differ, so the first empty slot will do.
                const std::uint64_t hash =
                    name_hash(name_of(records_[slot.place - 1]));
                std::size_t at = hash & mask;
                while (slots_[at].place != 0)
                        at = (at + 1) & mask;
                slots_[at] = slot;
        }
}

void HistoryIndex::add(const HistoryRecord& record)
{
        // Room is made before the probe, since growing would move the slot it finds. The 513th
        // record takes 1024 slots to 2048.
        if ((records_.size() + 1) * 2 > slots_.size())
                grow(slots_.empty() ? 1024 : slots_.size() * 2);
        const std::string_view name = name_of(record);
        const std::uint64_t hash    = name_hash(name);
        Slot& slot                  = slots_[probe(name, hash)];
        if (slot.place != 0)
                return;
        records_.push_back(record);
        slot = {tag_of(hash), static_cast<std::uint32_t>(records_.size())};
}

const HistoryRecord* HistoryIndex::find(std::string_view name) const
{
        return find(name, sought(name));
}

// The result holds the hash, not a slot number, so it outlasts a growth of the table. One taken
// from an empty index holds 0 and must not be used once records are added.
HistoryIndex::Sought HistoryIndex::sought(std::string_view name) const
{
        if (records_.empty())
                return {};
        const std::uint64_t hash = name_hash(name);
        __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
        return {hash};
}

// `sought` must come from the same name. The pointer points into records_, so a later add or
// reserve may invalidate it.
const HistoryRecord* HistoryIndex::find(std::string_view name,
                                        Sought sought) const
{
        if (records_.empty())
                return nullptr;
        const Slot& slot = slots_[probe(name, sought.hash)];
        return slot.place == 0 ? nullptr : &records_[slot.place - 1];
}

SysopStep<HistoryIndex> read_histories(const std::string& host_path,
                                       const std::string& name)
{
        const std::string path = control_file_path(host_path);
        auto file = platform::DosFile::open(path, platform::OpenMode::read,
                                            platform::Transfer::binary);
        if (!file)
                return CommandStop{"Unable To Open " + path,
                                   ExitCode::cannot_open};
        // A run writes its records under an exclusive lock; reading under a
        // shared one never meets half a record.
        if (!file->lock(platform::LockKind::shared))
                return CommandStop{path + " is held by another run; try again.",
                                   ExitCode::cannot_open};
        HistoryIndex index;
        RecordScan scan;
        // An empty name asks for every record. A name that is not found leaves the index empty and
        // is no failure.
        if (!name.empty()) {
                HistoryRecord record;
                scan = seek_history(*file, name, record);
                if (scan.found)
                        index.add(record);
        } else {
                // The file's length tells how many records to make room
                // for; one that cannot be told costs only the room made
                // on the way.
                constexpr auto first =
                    static_cast<std::int64_t>(history_record::first);
                if (const auto size = file->size(); size && *size > first)
                        index.reserve(static_cast<std::size_t>(
                            (*size - first) / history_record::size));
                scan = scan_history(*file, [&](std::string_view bytes) {
                        index.add(decode_history(bytes));
                        return false;
                });
        }
        if (scan.failed)
                return CommandStop{"Unable To Open " + path,
                                   ExitCode::cannot_open};
        return index;
}
