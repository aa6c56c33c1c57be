// One loop over a file of fixed-size records, for every search of USER.CTL
// and of the control file's history.
#pragma once

#include "platform/dos/dos_file.h"

#include <cstdint>
#include <optional>
#include <string_view>

// What a search of a record file came to.
enum class Lookup {
        found,
        missing,
        failed, // the file could not be opened, locked or read
};

// Where a scan ended.
struct RecordScan
{
        std::optional<std::int64_t> found; // offset of the record visit took
        std::int64_t after_last = 0;       // offset after the last whole record
        std::int64_t stray      = 0;     // length of a shorter piece behind it
        bool failed             = false; // a read failed: the scan is not whole
};

// Records are read in views of a whole read buffer, whole records each: a
// view costs a read of the file, a record within it none. The scan reads
// rather than maps the file: the host changes it without our locks, and a
// mapped file that is cut short faults the process that reads it.
constexpr std::size_t record_view_bytes = platform::read_buffer_size;

// Hands the records of `size` bytes from offset `first` on to `visit`, in
// file order, each where it lies in the read buffer (a long file costs no
// copy per record), until `visit` takes one (returns true). A piece shorter
// than a record at the end is no record. A read that fails ends the scan
// with `failed` set. The loop is here, in the header, so that each search's
// test is compiled into it. The file position is left anywhere.
template <typename Visit>
RecordScan scan_records(platform::DosFile& file, std::int64_t first,
                        std::size_t size, Visit&& visit)
{
        const std::size_t view_bytes = record_view_bytes / size * size;
        RecordScan scan;
        scan.after_last = first;
        file.seek(first);
        for (;;) {
                const std::string_view bytes = file.read_view(view_bytes);
                std::size_t at               = 0;
                for (; bytes.size() - at >= size; at += size) {
                        if (visit(std::string_view(bytes.data() + at, size))) {
                                scan.found = scan.after_last;
                                return scan;
                        }
                        scan.after_last += static_cast<std::int64_t>(size);
                }
                if (bytes.size() < view_bytes) {
                        scan.failed = file.failed();
                        scan.stray =
                            static_cast<std::int64_t>(bytes.size() - at);
                        return scan;
                }
        }
}
