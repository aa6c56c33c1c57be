#include "sysop/history_index.h"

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
        hash ^= hash >> 33;
        hash *= 0xFF51AFD7ED558CCDU;
        return hash ^ (hash >> 33);
}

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

HistoryIndex::Sought HistoryIndex::sought(std::string_view name) const
{
        if (records_.empty())
                return {};
        const std::uint64_t hash = name_hash(name);
        __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
        return {hash};
}

const HistoryRecord* HistoryIndex::find(std::string_view name,
                                        Sought sought) const
{
        if (records_.empty())
                return nullptr;
        const Slot& slot = slots_[probe(name, sought.hash)];
        return slot.place == 0 ? nullptr : &records_[slot.place - 1];
}
