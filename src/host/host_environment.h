// The host BBS: GTPATH and the host's GT.CNF.
#pragma once

#include "host/too_long.h"
#include "platform/dos/dos_file.h"

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// GTPATH is not set, or set to nothing.
struct NoGtpath
{
};

// GTPATH gives a host path too long for its buffer: a run meets it as a
// GTPATH it cannot use.
struct GtpathTooLong
{
        TooLong value;
};

// GT.CNF is there but cannot be opened or read whole: only a missing one
// counts as none.
struct GtCnfFailed
{
        std::string path; // its DOS path
        std::optional<platform::FileFailure> failure{};
};

// What keeps a run from its host: GTPATH, GT.CNF, or a value of GT.CNF too
// long for its buffer.
using HostProblem = std::variant<NoGtpath, GtpathTooLong, GtCnfFailed, TooLong>;

// A read of GT.CNF: the value it gives (none when there is no GT.CNF, or
// it holds no such line), or the failure.
template <class Value>
using GtCnfRead = std::variant<std::optional<Value>, GtCnfFailed>;

// Where the host lies, as GTPATH and GT.CNF give it.
struct HostPaths
{
        std::string host_path; // GTPATH, upper case, ends in '\'
        // BB= of GT.CNF, upper case, ends in '\'
        std::optional<std::string> bb_dir;
};

// The host's paths, or why they cannot be had.
std::variant<HostPaths, HostProblem> read_host_environment();

// The host path and GT.CNF must fit the DOS program's 80-character name
// buffer; longer names would reach past it.
constexpr std::size_t host_path_limit = 73;
constexpr std::size_t bb_dir_limit    = 79;

// The host path a GTPATH value gives: a backslash appended unless it ends
// in one, upper case.
std::string host_path_of(const std::string& gtpath);

// The directory of the first BB= line of GT.CNF under `host_path`, upper
// case and ending in a backslash; none when there is no GT.CNF or it has
// none.
GtCnfRead<std::string> read_bb_dir(const std::string& host_path);

// A directory as DOS names take it: `dir` with a backslash appended unless it
// already ends in one (so an empty one becomes a single backslash).
std::string ending_in_backslash(std::string dir);

// Reads and drops characters up to and including the next newline.
void skip_rest_of_line(platform::DosFile& file);

// One key of the GT.CNF key scan: three characters, the '=' included. The
// action gets the value and says whether the scan goes on.
struct ScanKey
{
        const char* key;
        std::function<bool(const std::string& value)> action;
};

// Scans an open GT.CNF text stream for the keys, to its end or until an
// action stops it.
void scan_keys(platform::DosFile& file, const std::vector<ScanKey>& keys);

// Scans GT.CNF under `host_path` with the keys: false when there is no
// GT.CNF, the failure when it is there but cannot be opened or read whole.
std::variant<bool, GtCnfFailed> scan_gt_cnf(const std::string& host_path,
                                            const std::vector<ScanKey>& keys);
