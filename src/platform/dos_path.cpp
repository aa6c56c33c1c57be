/*
 * Translates a DOS path to a Linux one component by component, from left to right. The start of
 * the path sets the base: a mapped drive root, "/" or nothing for the current directory. Each name
 * is then matched against the directory built so far, so the spelling found for one component
 * decides where the next is looked up. Directories are read afresh on each call and no state is
 * kept between calls.
 */
#include "platform/dos_path.h"

#include "platform/environment.h"

#include <dirent.h>

#include <algorithm>
#include <memory>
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

// The entry of `dir` that stands for `name`: exact spelling first, then the
// case-insensitive match that sorts first by bytes; else `name` itself.
std::string match_component(const std::string& dir, const std::string& name)
{
        // Kept as they are and left for the kernel to follow; ".." is not stopped at the drive's
        // root.
        if (name == "." || name == "..")
                return name;
        std::unique_ptr<DIR, int (*)(DIR*)> handle(
                ::opendir(dir.empty() ? "." : dir.c_str()), ::closedir);
        // An unreadable or absent directory cannot be searched, so components below an unmatched
        // name also keep their spelling.
        if (!handle)
                return name;
        std::vector<std::string> matches;
        while (const dirent* entry = ::readdir(handle.get())) {
                const std::string entry_name = entry->d_name;
                // An exact match ends the search even after folded matches were collected.
                if (entry_name == name)
                        return name;
                if (equal_folded(entry_name, name))
                        matches.push_back(entry_name);
        }
        if (matches.empty())
                return name;
        // readdir gives no fixed order, so taking the smallest keeps the choice stable: for
        // "games", with "Games" and "GAMES" present, "GAMES" wins because 'A' sorts before 'a'.
        return *std::min_element(matches.begin(), matches.end());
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
                // Stops at one character so that a root of "/" survives.
                while (linux_path.size() > 1 && linux_path.back() == '/')
                        linux_path.pop_back();
                // What follows the colon is taken from the drive's root, with or without a
                // separator: "C:a" and "C:\a" give the same path.
                pos = 2;
        } else if (!rest.empty() && is_separator(rest[0])) {
                linux_path = "/";
        }

        bool trailing_separator = false;
        while (pos < rest.size()) {
                if (is_separator(rest[pos])) {
                        ++pos;
                        // Runs of separators collapse, and the flag stays set only if no component
                        // follows.
                        trailing_separator = true;
                        continue;
                }
                std::size_t end = pos;
                while (end < rest.size() && !is_separator(rest[end]))
                        ++end;
                const std::string name = rest.substr(pos, end - pos);
                const std::string found = match_component(linux_path, name);
                if (!linux_path.empty() && linux_path.back() != '/')
                        linux_path += '/';
                linux_path += found;
                trailing_separator = false;
                pos = end;
        }
        if (linux_path.empty())
                return std::string(".");
        // With the root at "/dos", "C:" gives "/dos" and "C:\" gives "/dos/".
        if (trailing_separator && linux_path.back() != '/')
                linux_path += '/';
        return linux_path;
}

} // namespace platform
