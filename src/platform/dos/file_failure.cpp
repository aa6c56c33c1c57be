#include "platform/dos/file_failure.h"

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace platform {
namespace {

// The files of one run are few; the oldest failure goes first when more
// are met.
constexpr std::size_t kept_failures = 16;

std::vector<std::pair<std::string, FileFailure>> failures;

} // namespace

void note_file_failure(const std::string& dos_path, FileFailure failure)
{
        forget_file_failure(dos_path);
        if (failures.size() >= kept_failures)
                failures.erase(failures.begin());
        failures.emplace_back(dos_path, std::move(failure));
}

void forget_file_failure(const std::string& dos_path)
{
        std::erase_if(failures,
                      [&](const auto& kept) { return kept.first == dos_path; });
}

std::optional<FileFailure> file_failure(const std::string& dos_path)
{
        for (const auto& [path, failure] : failures)
                if (path == dos_path)
                        return failure;
        return std::nullopt;
}

bool is_missing(const FileFailure& failure)
{
        return failure.error == ENOENT;
}

std::string failure_reason(const FileFailure& failure)
{
        if (!failure.reason.empty())
                return failure.reason;
        if (failure.error == 0)
                return "not a regular file";
        return std::strerror(failure.error);
}

} // namespace platform
