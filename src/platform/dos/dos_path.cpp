#include "platform/dos/dos_path.h"

#include "platform/dos/file_io.h"
#include "platform/process/environment.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace platform {
namespace {

bool is_separator(char c)
{
        return c == '\\' || c == '/';
}

char fold(char c)
{
        return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool equal_folded(const std::string& a, const std::string& b)
{
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(),
                          [](char x, char y) { return fold(x) == fold(y); });
}

// The entries of each directory listed this run, in byte order, keyed by the
// directory's path as resolution spells it ("" for the current one). A run
// lists each folder once; what the program creates or removes itself is
// noted here, and what others change meanwhile is seen through the exact
// spelling, which is always asked of the disk.
std::map<std::string, std::vector<std::string>> listings;

const std::vector<std::string>* listing_of(const std::string& dir)
{
        if (const auto known = listings.find(dir); known != listings.end())
                return &known->second;
        auto names = file_io().list_directory(dir.empty() ? "." : dir);
        if (!names)
                return nullptr; // not kept: the directory may be made later
        std::sort(names->begin(), names->end());
        return &listings.emplace(dir, std::move(*names)).first->second;
}

std::string joined(const std::string& dir, const std::string& name)
{
        if (dir.empty())
                return name;
        return dir.back() == '/' ? dir + name : dir + '/' + name;
}

// The directory, as resolution spells it, and the name of a resolved path.
std::pair<std::string, std::string> split_path(std::string path)
{
        while (path.size() > 1 && path.back() == '/')
                path.pop_back();
        const std::size_t slash = path.find_last_of('/');
        if (slash == std::string::npos)
                return {std::string(), path};
        return {slash == 0 ? std::string("/") : path.substr(0, slash),
                path.substr(slash + 1)};
}

// The entry of `dir` that stands for `name`: exact spelling first, then the
// case-insensitive match that sorts first by bytes; else `name` itself.
std::string match_component(const std::string& dir, const std::string& name)
{
        if (name == "." || name == "..")
                return name;
        struct stat info
        {
        };
        if (file_io().stat(joined(dir, name), info) == 0)
                return name;
        const std::vector<std::string>* names = listing_of(dir);
        if (names == nullptr)
                return name;
        // The exact spelling may be a dangling link, which stat does not see.
        if (std::binary_search(names->begin(), names->end(), name))
                return name;
        const auto first = std::find_if(
            names->begin(), names->end(), [&](const std::string& entry) {
                    return equal_folded(entry, name);
            });
        return first != names->end() ? *first : name;
}

} // namespace

std::optional<std::string> resolve_dos_path(const std::string& dos_path)
{
        const std::string& rest = dos_path;
        std::string linux_path;
        std::size_t pos = 0;
        if (rest.size() >= 2 && rest[1] == ':') {
                const char letter = fold(rest[0]);
                if (letter < 'A' || letter > 'Z')
                        return std::nullopt;
                auto root = get_env(std::string("ROTAKEY_DRIVE_") + letter);
                if (!root || root->empty())
                        return std::nullopt;
                linux_path = *root;
                while (linux_path.size() > 1 && linux_path.back() == '/')
                        linux_path.pop_back();
                pos = 2;
        } else if (!rest.empty() && is_separator(rest[0])) {
                linux_path = "/";
        }

        bool trailing_separator = false;
        while (pos < rest.size()) {
                if (is_separator(rest[pos])) {
                        ++pos;
                        trailing_separator = true;
                        continue;
                }
                std::size_t end = pos;
                while (end < rest.size() && !is_separator(rest[end]))
                        ++end;
                const std::string name  = rest.substr(pos, end - pos);
                const std::string found = match_component(linux_path, name);
                if (!linux_path.empty() && linux_path.back() != '/')
                        linux_path += '/';
                linux_path += found;
                trailing_separator = false;
                pos                = end;
        }
        if (linux_path.empty())
                return std::string(".");
        if (trailing_separator && linux_path.back() != '/')
                linux_path += '/';
        return linux_path;
}

void note_directory_entry(const std::string& linux_path, bool exists)
{
        const auto [dir, name] = split_path(linux_path);
        const auto known       = listings.find(dir);
        if (known == listings.end())
                return;
        std::vector<std::string>& names = known->second;
        const auto at     = std::lower_bound(names.begin(), names.end(), name);
        const bool listed = at != names.end() && *at == name;
        if (exists && !listed)
                names.insert(at, name);
        else if (!exists && listed)
                names.erase(at);
}

void forget_directory_listings()
{
        listings.clear();
}

} // namespace platform
