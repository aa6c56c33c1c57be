/*
 * Builds a complete, sound host in a temporary tree, breaks or changes one thing at a time, and
 * compares the verdicts of the set-up check with the expected wording. The fixture keeps the
 * configuration as a record and writes it into the control file; a table of cases then alters
 * files, settings, environment or file access before the check runs. Verdicts are gathered in
 * `lines`, either unwrapped through run_setup_checks or as printed through check_setup. The
 * wrapping of long verdicts and the closing summary are also tested alone, without the tree.
 */
#include "sysop/setup_checks.h"

#include "fakes/fake_environment.h"
#include "fakes/fake_file_io.h"
#include "fakes/host_tree.h"
#include "platform/dos/record_bytes.h"
#include "platform/process/environment.h"
#include "records/config_record.h"
#include "records/user_record.h"
#include "report/message_header.h"
#include "sysop/check_verdicts.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using platform::set_env;
using platform::set_field_text;

using Call = fakes::FakeFileIo::Call;

// A sound host C:\GT on drive C:, the tree, with a remote caller on a
// handed-over line: every check is ok.
struct SetupChecks : public ::testing::Test
{
        void SetUp() override
        {
                // Given without a closing backslash; the verdicts show the host path with one, as
                // C:\GT\.
                set_env("GTPATH", "C:\\GT");
                set_env("ROTAKEY_DRIVE_C", tree.dir());
                // The fixture opens nothing as descriptor 3; the expected ok line says no more
                // than that the host hands it over at each call.
                set_env("ROTAKEY_LINE", "fd:3");
                // CM=2 has to agree with com_port below, or the check adds a note. The BBS
                // directory is named here but not made, and the sound set-up is still ok
                // throughout.
                tree.write("GT/GT.CNF", "; Host configuration\r\n"
                                        "BB=C:\\GT\\BBS\r\nCM=2\r\n"
                                        "SM=C:\\GT\\MSGS\\SYSOP\\\r\n");
                // The 2400 makes this a remote caller; the cases for a local caller have LOCAL in
                // its place.
                tree.write(
                    "GT/GTUSER.BBS",
                    "01 JOHN SMITH SPRINGFIELD 2400 1 ANSI 1 0 0 0 0\r\n");
                // Holds both the caller of GTUSER.BBS and the sysop of SYSOP.BBS, as each is
                // looked up here. Mode 0600 avoids the note about others reading the file.
                tree.write("GT/USER.CTL",
                           user("JOHN SMITH") + user("MARY SYSOP"), 0600);
                // The sysop's name is taken from the third line.
                tree.write("GT/SYSOP.BBS",
                           "THE BOARD\r\n555-0100\r\nMARY SYSOP\r\n");
                // With no header in the index the next message is number 1, and with GTMSGS empty
                // its text file 00001.MES is still to be made.
                tree.write("GT/MSGS/SYSOP/MESSAGE.CTL", "");
                tree.make_dir("GT/MSGS/SYSOP/GTMSGS");
                tree.write("GT/VORNEKA/ROTAKEY.BBS", "Pleae change it.\r\n");
                tree.write("GT/VORNEKA/ROTAKEY.CBS", "Pleae change it.\r\n");
                set_field_text(config.change_days, " 30");
                config.format_id   = CONFIG_FORMAT_ID;
                config.com_port    = 2;
                config.text_log_on = 1;
                // The log itself is not written here, so the sound verdict ends in "made by the
                // next run". Its folder must exist, and does because the message files are in it.
                set_field_text(config.text_log_file,
                               "C:\\GT\\VORNEKA\\ROTAKEY.LOG");
                config.message_log_on = 1;
                set_field_text(config.message_area_path,
                               "C:\\GT\\MSGS\\SYSOP\\");
                set_field_text(config.ascii_message_file,
                               "C:\\GT\\VORNEKA\\ROTAKEY.BBS");
                set_field_text(config.ansi_message_file,
                               "C:\\GT\\VORNEKA\\ROTAKEY.CBS");
                // Comes last because it encodes `config` as it stands at this moment. A case that
                // changes `config` afterwards must call write_control again, or the check still
                // reads the old settings.
                write_control();
        }

        void TearDown() override
        {
                // -1 means that no pseudo-terminal was opened.
                if (terminal >= 0)
                        ::close(terminal);
                // The working directory belongs to the whole process, so it is put back for the
                // tests that follow. This happens while the tree still exists, since members are
                // destroyed after TearDown.
                if (former_directory)
                        std::filesystem::current_path(*former_directory);
        }

        // Gives one encoded user record with nothing but the name filled in; records are joined
        // end to end to make a USER.CTL.
        static std::string user(const std::string& name)
        {
                UserRecord record;
                set_field_text(record.name, name);
                const UserBytes bytes = encode_user(record);
                return std::string(bytes.begin(), bytes.end());
        }

        // The configuration and one history record, private to this user.
        void write_control(const std::string& behind = std::string(110, 'h'),
                           mode_t mode               = 0600)
        {
                // With the default `behind` the file has 217 + 110 = 327 bytes, which is one
                // history record. An empty `behind` gives none, and 117 bytes give one record and
                // 7 stray bytes.
                const ConfigBytes bytes = encode_config(config);
                tree.write("GT/VORNEKA/ROTAKEY.CTL",
                           std::string(bytes.begin(), bytes.end()) + behind,
                           mode);
        }

        // MESSAGE.CTL whose last header is of message `number`.
        void write_index(std::uint16_t number)
        {
                // The index holds this single header whatever its number, so write_index(10)
                // stands for an area whose last message is 10 without the nine before it.
                MessageHeader header;
                header.number                  = number;
                const MessageHeaderBytes bytes = encode_message_header(header);
                tree.write("GT/MSGS/SYSOP/MESSAGE.CTL",
                           std::string(bytes.begin(), bytes.end()));
        }

        // `days` is the text of the field as stored, three characters wide with blanks in front,
        // so that "   " gives a blank frequency and "  0" a frequency of zero.
        void write_frequency(const char* days)
        {
                set_field_text(config.change_days, days);
                write_control();
        }

        // The tree's directory shown as "T".
        std::string shown(std::string line) const
        {
                // The directory can occur more than once in a line, as when a wrong line device is
                // named again in the "Unable To Open" message. Each replacement shortens the line,
                // so the search comes to an end.
                for (auto at = line.find(tree.dir()); at != std::string::npos;
                     at      = line.find(tree.dir()))
                        line.replace(at, tree.dir().size(), 1, 'T');
                return line;
        }

        // Runs the checks: `lines` gets each verdict on one line, its kind's
        // word in front; the exit code is that of the command.
        int verdicts()
        {
                // The callback runs once for each verdict, in the order of the checks, and `lines`
                // keeps that order.
                const CheckCounts counts = run_setup_checks(
                    [this](VerdictKind kind, const std::string& text) {
                            // An empty text yields just the kind's word padded to nine columns,
                            // such as "ok       ". Putting the text behind it gives the verdict
                            // unwrapped, so the expected lines do not depend on how long the
                            // tree's path is.
                            const auto first = verdict_lines(kind, "").front();
                            lines.push_back(shown(first + text));
                            // The wrapped form is measured here for each case of the table as
                            // well, with the tree's real path still in it.
                            for (const auto& line : verdict_lines(kind, text))
                                    EXPECT_LE(line.size(), check_width) << line;
                    });
                // Notes do not count; a set-up with notes alone gives 0.
                return counts.problems == 0 ? 0 : 2;
        }

        // Runs the command: `lines` gets what it prints.
        ExitCode check()
        {
                // These lines are already wrapped, and `shown` works on one line at a time. A
                // directory split over two lines would therefore stay as it is, so tests of this
                // output should look for lines without a path.
                return check_setup([this](const std::string& line) {
                        lines.push_back(shown(line));
                });
        }

        // Removes a file or a directory of the tree.
        void remove(const std::string& relative) const
        {
                // Takes a directory with all that is in it, and raises no error if nothing is
                // there.
                std::filesystem::remove_all(tree.path(relative));
        }

        // Fails every later call of the kind on the file `name`.
        void fail(Call call, const char* name, int error)
        {
                // The fault is limited to one file so that the other checks still meet the sound
                // host.
                io.only_file(name);
                io.fail(call, 1, fakes::FakeFileIo::always, error);
        }

        // Starts the check in `relative` of the tree; put back afterwards.
        void work_in(const std::string& relative)
        {
                // Saved before the change; that it has a value is what tells TearDown to go back.
                former_directory = std::filesystem::current_path();
                std::filesystem::current_path(tree.path(relative));
        }

        // A pseudo-terminal held open by the test: its name.
        std::string pseudo_terminal()
        {
                // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test
                // process. The descriptor stays open until TearDown, because the name returned
                // below is good only while this side is open.
                terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
                EXPECT_GE(terminal, 0);
                // Both calls are needed before the other side can be opened by its name.
                EXPECT_EQ(::grantpt(terminal), 0);
                EXPECT_EQ(::unlockpt(terminal), 0);
                // ptsname returns a buffer that a later call may overwrite; the returned string is
                // a copy.
                return ::ptsname(terminal);
        }

        // Members are destroyed in reverse order: the file fake goes before the tree, and the tree
        // before the environment. Keep that in mind when moving them.
        fakes::FakeEnvironment environment;
        fakes::HostTree tree;
        fakes::FakeFileIo io;
        // The settings as the test wants them; the check sees them only once write_control has put
        // them on the file.
        ConfigRecord config;
        int terminal = -1;
        std::optional<std::filesystem::path> former_directory;
        // Filled by verdicts() and check() and not cleared by either, so a test that runs both, or
        // one of them twice, finds the lines of both runs here.
        std::vector<std::string> lines;
};

// A change to the sound set-up, the exit code it gives (any_code: one that
// this machine's serial ports decide), and a line of the check that it
// brings, or (`shown` false) that it takes away.
constexpr int any_code = -1;

// One row of the table below, run as a test of its own on a freshly made host.
struct CheckCase
{
        const char* what;
        // A plain function pointer, so the lambdas of the table can capture nothing and reach the
        // host through the fixture they are given. That is why the fixture's members have to be
        // public.
        void (*change)(SetupChecks&);
        int code;
        // When `shown` is true this is a complete unwrapped verdict, kind's word included. When it
        // is false it is the beginning that no verdict may have, so it can stop before a part that
        // varies, such as the number in /dev/pts/.
        std::string line;
        bool shown = true;
};

// The strings from here to the table are joined into its rows when the program starts. Objects of
// one source file are initialised in the order they are written, so these must stay above
// check_cases.
const std::string set_line =
    ": set ROTAKEY_LINE to the caller's serial port or pseudo-terminal, or "
    "fd:N for a descriptor the host hands over";
const std::string unmapped_d =
    " is on drive D:, which is not mapped: set ROTAKEY_DRIVE_D to the Linux "
    "directory that is the root of drive D:";
// With "C:\" in front and a backslash behind, this makes a path of 84 characters, which is beyond
// each of the limits tested with it: 73, 79 and 40.
const std::string long_name(80, 'X');
const std::string making =
    "; a run makes the file there, which needs read, write and search access";
// The sound tree has no such file, so a case about the buffer itself must make it first.
const std::string buffer =
    "C:\\GT\\VORNEKA\\RKMSGLOG.TXT (T/GT/VORNEKA/RKMSGLOG.TXT)";
const std::string vorneka = "C:\\GT\\VORNEKA\\ (T/GT/VORNEKA/)";
const std::string gtmsgs =
    "C:\\GT\\MSGS\\SYSOP\\GTMSGS\\ (T/GT/MSGS/SYSOP/GTMSGS/)";
// Carries the kind's word already, unlike the pieces above, because the rows use it as the start
// of the whole line.
const std::string area_ok =
    "ok       message area C:\\GT\\MSGS\\SYSOP\\ (T/GT/MSGS/SYSOP/): ";
const std::string caller_found =
    "GTUSER.BBS C:\\GT\\GTUSER.BBS (T/GT/GTUSER.BBS) names the caller JOHN "
    "SMITH, ";

// clang-format off
const CheckCase check_cases[] = {
    {"idle seconds not a whole number",
     [](SetupChecks&) { set_env("ROTAKEY_IDLE_SECONDS", "2s"); }, 2,
     "problem  ROTAKEY_IDLE_SECONDS=2s: Must Be A Whole Number From 0 To 86400"},
    {"telnet neither 0 nor 1",
     [](SetupChecks&) { set_env("ROTAKEY_TELNET", "yes"); }, 2,
     "problem  ROTAKEY_TELNET=yes: Must Be Empty, 0 Or 1"},

    {"GTPATH unset",
     [](SetupChecks&) { set_env("GTPATH", std::nullopt); }, 2,
     "problem  GTPATH is not set: set it to the host BBS directory "
     "(/srv/bbs/gt, or C:\\GT with ROTAKEY_DRIVE_C=/srv/bbs)"},
    {"GTPATH longer than a host path",
     [](SetupChecks&) { set_env("GTPATH", "C:\\" + long_name); }, 2,
     "problem  GTPATH gives the host path C:\\" + long_name + "\\, longer "
     "than 73 characters: map a drive letter (ROTAKEY_DRIVE_X) to shorten it"},
    {"GTPATH on an unmapped drive",
     [](SetupChecks&) { set_env("GTPATH", "D:\\GT"); }, 2,
     "problem  GTPATH: the host path D:\\GT\\" + unmapped_d},
    {"GTPATH on no directory",
     [](SetupChecks&) { set_env("GTPATH", "C:\\NOWHERE"); }, 2,
     "problem  GTPATH: the host path C:\\NOWHERE\\ (T/NOWHERE/) is not a "
     "directory: set GTPATH to the host BBS directory"},
    {"GTPATH too long for the default paths",
     [](SetupChecks& t) {
             // The directory really exists, so its length is the one thing wrong with it: the name
             // has 21 characters, and the drive and the closing backslash bring the path to 25.
             t.tree.make_dir("LONGHOSTDIRECTORYNAME");
             set_env("GTPATH", "C:\\LONGHOSTDIRECTORYNAME");
     }, 2,
     "problem  GTPATH: the host path C:\\LONGHOSTDIRECTORYNAME\\ is too long "
     "for the default paths (at most 21 characters): map a drive letter "
     "(ROTAKEY_DRIVE_X) to shorten it"},
    {"a relative GTPATH",
     [](SetupChecks& t) {
             // The relative GT is found only from the root of the tree, so the directory is
             // changed before the check.
             t.work_in("");
             set_env("GTPATH", "GT");
     }, 0,
     "note     GTPATH: the host path GT\\ is relative: from this directory "
     "it is T/GT/, and from another a run finds another place"},
    {"a relative drive root",
     [](SetupChecks& t) {
             // GTPATH itself is complete here; it is the drive's root that is relative. From T/GT
             // the ".." leads back to T, and the verdict shows the joined path without tidying it,
             // as T/GT/../GT/.
             t.work_in("GT");
             set_env("ROTAKEY_DRIVE_C", "..");
     }, 0,
     "note     GTPATH: the host path C:\\GT\\ is relative: from this "
     "directory it is T/GT/../GT/, and from another a run finds another "
     "place"},

    {"a drive letter on no directory",
     [](SetupChecks&) { set_env("ROTAKEY_DRIVE_D", "/nonexistent"); }, 2,
     "problem  ROTAKEY_DRIVE_D=/nonexistent is not a directory: set it to the "
     "Linux directory that is the root of drive D:"},
    {"no drive letter mapped",
     [](SetupChecks& t) {
             // GTPATH becomes a Linux path so that it needs no drive letter. GT.CNF and the
             // settings still name drive C:, so the code is 2 although the line looked for is an
             // ok.
             set_env("ROTAKEY_DRIVE_C", std::nullopt);
             set_env("GTPATH", t.tree.path("GT"));
     }, 2,
     "ok       drive letters: none mapped"},

    {"no GT.CNF",
     [](SetupChecks& t) { t.remove("GT/GT.CNF"); }, 2,
     "problem  GT.CNF C:\\GT\\GT.CNF (T/GT/GT.CNF) cannot be opened: the "
     "host writes it; without it the defaults have no message area"},
    {"a BB= directory too long",
     [](SetupChecks& t) {
             // The SM= line is left out, which the verdict shows as SM=none; just the BB=
             // directory is over its limit.
             t.tree.write("GT/GT.CNF", "BB=C:\\" + long_name + "\r\nCM=2\r\n");
     }, 2,
     "problem  GT.CNF BB=C:\\" + long_name + "\\ CM=2 SM=none: the BB= "
     "directory is longer than 79 characters: shorten it"},
    {"an SM= directory too long",
     [](SetupChecks& t) {
             // CM=1 also brings a note about the COM port, which does not matter here, as the test
             // looks for one line among all of them.
             t.tree.write("GT/GT.CNF", "CM=1\r\nSM=C:\\" + long_name + "\r\n");
     }, 2,
     "problem  GT.CNF BB=none CM=1 SM=C:\\" + long_name + "\\: the SM= "
     "directory is longer than 40 characters: shorten it (map a drive "
     "letter)"},

    {"no control file",
     [](SetupChecks& t) { t.remove("GT/VORNEKA/ROTAKEY.CTL"); }, 2,
     "problem  control file C:\\GT\\VORNEKA\\ROTAKEY.CTL "
     "(T/GT/VORNEKA/ROTAKEY.CTL) not found: start rotakey CONFIG once to "
     "make it"},
    {"a foreign control file",
     [](SetupChecks& t) {
             // SetUp has already written a file with format 100, so the changed number must be
             // written again.
             t.config.format_id = 101;
             t.write_control();
     }, 2,
     "problem  control file C:\\GT\\VORNEKA\\ROTAKEY.CTL "
     "(T/GT/VORNEKA/ROTAKEY.CTL): its first word is not 100, so every run "
     "ends at once: restore it from a backup"},
    {"a control file shorter than its configuration",
     [](SetupChecks& t) {
             // The letter d is 100, so the first word is right and the check gets as far as the
             // length: 2 + 100 = 102 bytes, fewer than 217. The length given for "d\0" keeps its
             // zero byte.
             t.tree.write("GT/VORNEKA/ROTAKEY.CTL", std::string("d\0", 2) +
                          std::string(100, ' '), 0600);
     }, 2,
     "problem  control file C:\\GT\\VORNEKA\\ROTAKEY.CTL "
     "(T/GT/VORNEKA/ROTAKEY.CTL) is shorter than its 217-byte "
     "configuration: start rotakey CONFIG and save the settings"},
    {"stray bytes in the control file",
     [](SetupChecks& t) { t.write_control(std::string(110, 'h') + "1234567"); }, 2,
     "problem  control file C:\\GT\\VORNEKA\\ROTAKEY.CTL "
     "(T/GT/VORNEKA/ROTAKEY.CTL): format 100, 1 history record and 7 stray "
     "bytes at its end: restore it from a backup, or cut it to 327 bytes"},
    {"a control file this user may not write",
     [](SetupChecks& t) { t.fail(Call::access, "ROTAKEY.CTL", EACCES); }, 2,
     "problem  control file C:\\GT\\VORNEKA\\ROTAKEY.CTL "
     "(T/GT/VORNEKA/ROTAKEY.CTL): format 100, 1 history record, but not "
     "writable for this user: runs must write it"},
    {"a control file others may read",
     [](SetupChecks& t) { t.write_control(std::string(110, 'h'), 0644); }, 2,
     "problem  control file C:\\GT\\VORNEKA\\ROTAKEY.CTL "
     "(T/GT/VORNEKA/ROTAKEY.CTL): format 100, 1 history record, but others "
     "may read it, and it holds every caller's last three passwords: chmod "
     "600 it (a change makes it so)"},
    {"a control file without history",
     [](SetupChecks& t) { t.write_control(""); }, 0,
     "ok       control file C:\\GT\\VORNEKA\\ROTAKEY.CTL "
     "(T/GT/VORNEKA/ROTAKEY.CTL): format 100, 0 history records"},

    {"a blank change frequency",
     [](SetupChecks& t) { t.write_frequency("   "); }, 2,
     "problem  password change frequency is blank, so a run counts 30 days: "
     "set Password Change Frequency (Days) in rotakey CONFIG"},
    {"a change frequency of 0",
     [](SetupChecks& t) { t.write_frequency("  0"); }, 0,
     "note     password change frequency 0 days: every call asks for a new "
     "password"},
    {"a change frequency of one day",
     [](SetupChecks& t) { t.write_frequency("  1"); }, 0,
     "ok       password change frequency 1 day"},

    {"a COM Port other than GT.CNF's",
     [](SetupChecks& t) {
             // GT.CNF keeps CM=2. The difference is a note and not a problem, so the code stays 0.
             t.config.com_port = 1;
             t.write_control();
     }, 0,
     "note     COM Port 1 (COM1) differs from GT.CNF's CM=2: a run talks on "
     "COM1 unless ROTAKEY_LINE names the line"},
    {"GT.CNF without CM=",
     [](SetupChecks& t) { t.tree.write("GT/GT.CNF", "SM=C:\\GT\\MSGS\\SYSOP\\\r\n"); }, 0,
     "ok       COM Port 2 (COM2), as GT.CNF's CM=2", false},

    {"a report buffer this user may not write",
     [](SetupChecks& t) {
             t.tree.write("GT/VORNEKA/RKMSGLOG.TXT", "", 0400);
             // File modes do not hold back a superuser, so the refusal comes from the fake and the
             // case gives the same result whoever runs the tests.
             t.io.deny_access("RKMSGLOG.TXT", W_OK);
     }, 2,
     "problem  report buffer " + buffer + ": no write access for this user; "
     "a run empties and writes it, which needs read and write access"},
    {"a report buffer that is a FIFO",
     [](SetupChecks& t) {
             ::mkfifo(t.tree.path("GT/VORNEKA/RKMSGLOG.TXT").c_str(), 0600);
     }, 2,
     "problem  report buffer " + buffer + " is not a regular file, and a "
     "run opens nothing else there"},
    {"VORNEKA not writable, with no buffer yet",
     [](SetupChecks& t) { t.io.deny_access("VORNEKA", W_OK); }, 2,
     "problem  report buffer " + buffer + " is not there yet, and its "
     "folder " + vorneka + " gives this user no write access" + making},
    {"VORNEKA not writable, with no log yet",
     [](SetupChecks& t) { t.io.deny_access("VORNEKA", W_OK); }, 2,
     "problem  activity log C:\\GT\\VORNEKA\\ROTAKEY.LOG "
     "(T/GT/VORNEKA/ROTAKEY.LOG) is not there yet, and its folder " +
     vorneka + " gives this user no write access" + making},
    {"VORNEKA not writable, with the buffer there",
     [](SetupChecks& t) {
             // An existing buffer needs no new entry in the folder, so the folder's missing write
             // access does not count against it. The code is still 2, because the activity log has
             // yet to be made in the same folder.
             t.tree.write("GT/VORNEKA/RKMSGLOG.TXT", "", 0600);
             t.io.deny_access("VORNEKA", W_OK);
     }, 2,
     "ok       report buffer " + buffer},
    {"VORNEKA readable by nobody",
     [](SetupChecks& t) { t.io.deny_access("VORNEKA", R_OK | X_OK); }, 2,
     "problem  report buffer " + buffer + " is not there yet, and its "
     "folder " + vorneka + " gives this user no read and search access" +
     making},
    {"the sysop message log off",
     [](SetupChecks& t) {
             // With the message log off there must be no complaint about the report buffer. The
             // code stays 2 because of the activity log, which cannot be made in this folder.
             t.config.message_log_on = 0;
             t.write_control();
             t.io.deny_access("VORNEKA", W_OK);
     }, 2,
     "problem  report buffer " + buffer + " is not there yet, and its "
     "folder " + vorneka + " gives this user no write access" + making,
     false},

    {"the activity log off",
     [](SetupChecks& t) {
             // The path in the settings is left as it was; the switch alone decides that the
             // verdict is "off".
             t.config.text_log_on = 0;
             t.write_control();
     }, 0,
     "ok       activity log: off"},
    {"the activity log on an unmapped drive",
     [](SetupChecks& t) {
             // No case maps drive D: to a real directory, so a path on it cannot be turned into a
             // Linux one.
             set_field_text(t.config.text_log_file, "D:\\ROTAKEY.LOG");
             t.write_control();
     }, 2,
     "problem  activity log D:\\ROTAKEY.LOG" + unmapped_d +
     ", or choose another File For Text Logging"},
    {"the activity log's folder missing",
     [](SetupChecks& t) {
             // A missing file would be made by the next run, but a missing folder is a problem.
             set_field_text(t.config.text_log_file, "C:\\GT\\NOLOG\\ROTAKEY.LOG");
             t.write_control();
     }, 2,
     "problem  activity log C:\\GT\\NOLOG\\ROTAKEY.LOG "
     "(T/GT/NOLOG/ROTAKEY.LOG): its folder C:\\GT\\NOLOG\\ (T/GT/NOLOG/) "
     "does not exist: make it, or choose another File For Text Logging"},
    {"an activity log this user may not write",
     [](SetupChecks& t) {
             // The file must be there first, since otherwise the check would look at its folder
             // and not at the access to the log.
             t.tree.write("GT/VORNEKA/ROTAKEY.LOG", "");
             t.io.deny_access("ROTAKEY.LOG", W_OK);
     }, 2,
     "problem  activity log C:\\GT\\VORNEKA\\ROTAKEY.LOG "
     "(T/GT/VORNEKA/ROTAKEY.LOG): no write access for this user; a run "
     "appends to it, which needs write access"},
    {"an activity log this user may write but not read",
     [](SetupChecks& t) {
             t.tree.write("GT/VORNEKA/ROTAKEY.LOG", "");
             // A run just appends to the log, so read access is not asked for. As the file exists,
             // the line also lacks "made by the next run".
             t.io.deny_access("ROTAKEY.LOG", R_OK);
     }, 0,
     "ok       activity log C:\\GT\\VORNEKA\\ROTAKEY.LOG "
     "(T/GT/VORNEKA/ROTAKEY.LOG)"},

    {"no USER.CTL",
     [](SetupChecks& t) { t.remove("GT/USER.CTL"); }, 2,
     "problem  USER.CTL C:\\GT\\USER.CTL (T/GT/USER.CTL) is missing or not "
     "readable and writable: every run would stop"},
    {"a USER.CTL that cannot be opened",
     [](SetupChecks& t) { t.fail(Call::open, "USER.CTL", EIO); }, 2,
     "problem  USER.CTL C:\\GT\\USER.CTL (T/GT/USER.CTL): 0 records (it "
     "cannot be opened)"},
    {"stray bytes in USER.CTL",
     [](SetupChecks& t) {
             // Whole records are counted and the remainder is reported, here two and 5 bytes. Mode
             // 0600 keeps the note about other readers out of it.
             t.tree.write("GT/USER.CTL", t.user("JOHN SMITH") +
                          t.user("MARY SYSOP") + "12345", 0600);
     }, 2,
     "problem  USER.CTL C:\\GT\\USER.CTL (T/GT/USER.CTL): 2 records and 5 "
     "stray bytes at its end: the host's user file is damaged; restore it "
     "from a backup"},
    {"a USER.CTL others may read",
     [](SetupChecks& t) {
             ::chmod(t.tree.path("GT/USER.CTL").c_str(), 0644);
     }, 0,
     "note     USER.CTL C:\\GT\\USER.CTL (T/GT/USER.CTL): others may read it, "
     "and it holds every caller's password in clear; it is the host's file, "
     "so rotakey leaves its mode as the host set it"},

    {"no GTUSER.BBS",
     [](SetupChecks& t) { t.remove("GT/GTUSER.BBS"); }, 0,
     "note     GTUSER.BBS C:\\GT\\GTUSER.BBS (T/GT/GTUSER.BBS) is not there: "
     "the host writes it for each caller it starts rotakey for"},
    {"a GTUSER.BBS that cannot be read",
     [](SetupChecks& t) { t.fail(Call::open, "GTUSER.BBS", EACCES); }, 2,
     "problem  GTUSER.BBS C:\\GT\\GTUSER.BBS (T/GT/GTUSER.BBS) cannot be "
     "read: every run would stop"},
    {"a caller not in USER.CTL",
     [](SetupChecks& t) {
             // The sysop's record stays, so that the missing caller is the one thing wrong.
             t.tree.write("GT/USER.CTL", t.user("MARY SYSOP"), 0600);
     }, 2,
     "problem  " + caller_found + "remote at 2400 (met on the caller's "
     "line), who is not in USER.CTL: a run for this caller stops"},
    {"a local caller with ROTAKEY_LINE set",
     [](SetupChecks& t) {
             // ROTAKEY_LINE is still fd:3 from SetUp, and a local caller does not use it; the
             // set-up works all the same, hence a note and code 0.
             t.tree.write("GT/GTUSER.BBS", "01 JOHN SMITH SPRINGFIELD LOCAL ANSI\r\n");
     }, 0,
     "note     caller's line fd:3 goes unused: GTUSER.BBS names a local "
     "caller, whom a run meets on this console alone"},
    {"a local caller",
     [](SetupChecks& t) {
             // The same change as in the case before, this time looking at the verdict on the
             // caller and not at the one on the line.
             t.tree.write("GT/GTUSER.BBS", "01 JOHN SMITH SPRINGFIELD LOCAL ANSI\r\n");
     }, 0,
     "ok       " + caller_found + "local (met on this console), found in "
     "USER.CTL"},
    {"a local caller without ROTAKEY_LINE",
     [](SetupChecks& t) {
             t.tree.write("GT/GTUSER.BBS", "01 JOHN SMITH SPRINGFIELD LOCAL ANSI\r\n");
             // An empty value counts as not set, so the line comes from the configured COM2, which
             // is /dev/ttyS1. The sysop did not choose that line by hand, so no note may say it
             // goes unused. Whether the port exists depends on the machine, so the code is left
             // open.
             set_env("ROTAKEY_LINE", "");
     }, any_code,
     "note     caller's line /dev/ttyS1 (COM2 at 2F8h) goes unused: "
     "GTUSER.BBS names a local caller, whom a run meets on this console "
     "alone", false},

    {"fd: without a number",
     [](SetupChecks&) { set_env("ROTAKEY_LINE", "fd:x"); }, 2,
     "problem  caller's line fd:x is not fd: and a descriptor number, so a "
     "remote caller's run stops with \"Unable To Open fd:x\"" + set_line},
    {"no line device",
     [](SetupChecks&) { set_env("ROTAKEY_LINE", "/nonexistent/ttyS9"); }, 2,
     "problem  caller's line /nonexistent/ttyS9 does not exist, so a remote "
     "caller's run stops with \"Unable To Open /nonexistent/ttyS9\"" +
     set_line},
    {"a regular file as the line",
     [](SetupChecks& t) { set_env("ROTAKEY_LINE", t.tree.path("GT/USER.CTL")); }, 2,
     "problem  caller's line T/GT/USER.CTL is not a terminal device (a serial "
     "port or a pseudo-terminal), so a remote caller's run stops with "
     "\"Unable To Open T/GT/USER.CTL\"" + set_line},
    {"/dev/null as the line",
     [](SetupChecks&) { set_env("ROTAKEY_LINE", "/dev/null"); }, 2,
     "problem  caller's line /dev/null is a device, but not a terminal (a "
     "serial port or a pseudo-terminal), so a remote caller's run stops "
     "with \"Unable To Open /dev/null\"" + set_line},
    {"/dev/zero as the line",
     [](SetupChecks&) { set_env("ROTAKEY_LINE", "/dev/zero"); }, 2,
     "problem  caller's line /dev/zero is a device, but not a terminal (a "
     "serial port or a pseudo-terminal), so a remote caller's run stops "
     "with \"Unable To Open /dev/zero\"" + set_line},
    {"a pseudo-terminal as the line",
     [](SetupChecks& t) { set_env("ROTAKEY_LINE", t.pseudo_terminal()); }, 0,
     "problem  caller's line /dev/pts/", false},

    {"no ASCII message file",
     [](SetupChecks& t) { t.remove("GT/VORNEKA/ROTAKEY.BBS"); }, 2,
     "problem  ASCII message file C:\\GT\\VORNEKA\\ROTAKEY.BBS "
     "(T/GT/VORNEKA/ROTAKEY.BBS) cannot be read: callers due for a change "
     "would be stopped; write it, or choose another"},
    {"the ASCII message file on an unmapped drive",
     [](SetupChecks& t) {
             // The ANSI file is still readable, but ASCII callers would have nothing to see, so
             // this is a problem.
             set_field_text(t.config.ascii_message_file, "D:\\ROTAKEY.BBS");
             t.write_control();
     }, 2,
     "problem  ASCII message file D:\\ROTAKEY.BBS" + unmapped_d +
     ", or choose another"},
    {"no ANSI message file",
     [](SetupChecks& t) { t.remove("GT/VORNEKA/ROTAKEY.CBS"); }, 0,
     "note     ANSI message file C:\\GT\\VORNEKA\\ROTAKEY.CBS "
     "(T/GT/VORNEKA/ROTAKEY.CBS) cannot be read: ANSI callers get the ASCII "
     "file"},
    {"neither message file",
     [](SetupChecks& t) {
             // Without the ANSI file alone the verdict is a note, since the ASCII file takes its
             // place. With both gone there is nothing to fall back on, and the same verdict
             // becomes a problem.
             t.remove("GT/VORNEKA/ROTAKEY.BBS");
             t.remove("GT/VORNEKA/ROTAKEY.CBS");
     }, 2,
     "problem  ANSI message file C:\\GT\\VORNEKA\\ROTAKEY.CBS "
     "(T/GT/VORNEKA/ROTAKEY.CBS) cannot be read either: callers due for a "
     "change would be stopped; write it, or choose another"},

    {"the sysop message log off, for the area",
     [](SetupChecks& t) {
             // The area's path stays in the settings, but it is not examined while the log is off.
             t.config.message_log_on = 0;
             t.write_control();
     }, 0,
     "ok       sysop message log: off"},
    {"the message area on an unmapped drive",
     [](SetupChecks& t) {
             // The new path must be written to the control file; changing GT.CNF would not move
             // the area a run uses.
             set_field_text(t.config.message_area_path, "D:\\MSGS\\");
             t.write_control();
     }, 2,
     "problem  message area D:\\MSGS\\" + unmapped_d +
     ", or choose another Path For Message Log"},
    {"the message area on no directory",
     [](SetupChecks& t) { t.remove("GT/MSGS/SYSOP"); }, 2,
     "problem  message area C:\\GT\\MSGS\\SYSOP\\ (T/GT/MSGS/SYSOP/) is not a "
     "directory: choose the sysop's area as Path For Message Log"},
    {"no MESSAGE.CTL",
     [](SetupChecks& t) { t.remove("GT/MSGS/SYSOP/MESSAGE.CTL"); }, 2,
     "problem  message area: C:\\GT\\MSGS\\SYSOP\\MESSAGE.CTL "
     "(T/GT/MSGS/SYSOP/MESSAGE.CTL) does not exist: the host makes it with "
     "the area; without it no report is posted"},
    {"a MESSAGE.CTL this user may not write",
     [](SetupChecks& t) { t.io.deny_access("MESSAGE.CTL", W_OK); }, 2,
     "problem  message area: C:\\GT\\MSGS\\SYSOP\\MESSAGE.CTL "
     "(T/GT/MSGS/SYSOP/MESSAGE.CTL): no write access for this user; a run "
     "reads it and appends a header, which needs read and write access"},
    {"a MESSAGE.CTL that cannot be read",
     [](SetupChecks& t) { t.fail(Call::pread, "MESSAGE.CTL", EIO); t.write_index(1); }, 2,
     "problem  message area: C:\\GT\\MSGS\\SYSOP\\MESSAGE.CTL "
     "(T/GT/MSGS/SYSOP/MESSAGE.CTL) cannot be read: no report could be "
     "posted"},
    {"no GTMSGS",
     [](SetupChecks& t) { t.remove("GT/MSGS/SYSOP/GTMSGS"); }, 2,
     "problem  message area: C:\\GT\\MSGS\\SYSOP\\GTMSGS "
     "(T/GT/MSGS/SYSOP/GTMSGS) is not a directory: the host makes it with "
     "the area; without it no report is posted"},
    {"GTMSGS not readable, with a new text file due",
     [](SetupChecks& t) { t.io.deny_access("GTMSGS", R_OK); }, 2,
     "problem  message area: C:\\GT\\MSGS\\SYSOP\\GTMSGS\\00001.MES "
     "(T/GT/MSGS/SYSOP/GTMSGS/00001.MES) is not there yet, and its folder " +
     gtmsgs + " gives this user no read access" + making},
    {"GTMSGS not writable, with a new text file due after message 10",
     [](SetupChecks& t) {
             // The next message is 11. The names expected in these cases fit the last number
             // divided by 10, plus 1: last 0 or 1 gives 00001, last 10 gives 00002, and last 65535
             // gives 06554, although the message number itself wraps to 0.
             t.write_index(10);
             // The first text file exists, so the check must not settle for it: message 11 belongs
             // in the second, which is not there yet.
             t.tree.write("GT/MSGS/SYSOP/GTMSGS/00001.MES", "\x18SOM9\r\n");
             t.io.deny_access("GTMSGS", W_OK);
     }, 2,
     "problem  message area: C:\\GT\\MSGS\\SYSOP\\GTMSGS\\00002.MES "
     "(T/GT/MSGS/SYSOP/GTMSGS/00002.MES) is not there yet, and its folder " +
     gtmsgs + " gives this user no write access" + making},
    {"GTMSGS not readable, with the text file there",
     [](SetupChecks& t) {
             // Message 2 goes into the file that holds message 1, so nothing has to be made in
             // GTMSGS and its missing read access does no harm. The line therefore ends without
             // "made then".
             t.write_index(1);
             t.tree.write("GT/MSGS/SYSOP/GTMSGS/00001.MES", "\x18SOM0\r\n");
             t.io.deny_access("GTMSGS", R_OK);
     }, 0,
     area_ok + "message 2 goes into GTMSGS\\00001.MES"},
    {"the last text file read-only",
     [](SetupChecks& t) {
             t.write_index(1);
             t.tree.write("GT/MSGS/SYSOP/GTMSGS/00001.MES", "\x18SOM0\r\n", 0444);
             // The refusal is again set in the fake as well as in the mode, so that the result is
             // the same for a superuser.
             t.io.deny_access("00001.MES", W_OK);
     }, 2,
     "problem  message area: C:\\GT\\MSGS\\SYSOP\\GTMSGS\\00001.MES "
     "(T/GT/MSGS/SYSOP/GTMSGS/00001.MES): no write access for this user; a "
     "run reads it and appends the report to it, which needs read and write "
     "access"},
    {"the message after 65535",
     [](SetupChecks& t) { t.write_index(65535); }, 0,
     area_ok + "message 0 goes into GTMSGS\\06554.MES, made then"},

    {"no SYSOP.BBS",
     [](SetupChecks& t) { t.remove("GT/SYSOP.BBS"); }, 2,
     "problem  SYSOP.BBS not found in the host path, on PATH or in the BB= "
     "directory: the report goes to \"Sysop\""},
    {"a sysop not in USER.CTL",
     [](SetupChecks& t) {
             // The name is read from the third line as before, but no record in USER.CTL has it.
             // The caller's record is untouched.
             t.tree.write("GT/SYSOP.BBS", "THE BOARD\r\n555-0100\r\nNOBODY HERE\r\n");
     }, 2,
     "problem  SYSOP.BBS C:\\GT\\SYSOP.BBS (T/GT/SYSOP.BBS) names the sysop "
     "NOBODY HERE, who is not in USER.CTL: put the sysop's user name on its "
     "third line"},
};
// clang-format on

// A failing case is named by what it changes.
void PrintTo(const CheckCase& c, std::ostream* out)
{
        *out << c.what;
}

// Joins the sound host with a row of the table. The framework makes a new object and runs SetUp
// for each row, so no change reaches the next one.
struct SetupCheckVerdict : public SetupChecks,
                           public ::testing::WithParamInterface<CheckCase>
{
};

TEST_P(SetupCheckVerdict, NamesWhatItFound)
{
        const CheckCase& c = GetParam();
        // Runs after SetUp and before the check, so that the check sees the sound host with this
        // one change.
        c.change(*this);
        const int code = verdicts();
        // The line is still checked below when the code is left open.
        if (c.code != any_code) {
                EXPECT_EQ(code, c.code);
        }
        const auto found =
            std::find_if(lines.begin(), lines.end(), [&](const auto& line) {
                    // A wanted line must match in full, so a changed word anywhere in it fails. An
                    // unwanted one is matched by its beginning, which also catches lines that go
                    // on differently.
                    return c.shown ? line == c.line : line.starts_with(c.line);
            });
        // Covers both directions: a wanted line must be found and an unwanted one must not. A
        // failure prints all the verdicts, which shows what came in place of the expected one.
        EXPECT_EQ(found != lines.end(), c.shown)
            << ::testing::PrintToString(lines);
}

// Each row becomes its own test, so a row added to the table needs nothing more here.
INSTANTIATE_TEST_SUITE_P(EachCheck, SetupCheckVerdict,
                         ::testing::ValuesIn(check_cases));

TEST_F(SetupChecks, ASoundSetUpIsOkThroughout)
{
        EXPECT_EQ(verdicts(), 0);
        // The whole list is compared, so this test also fixes the order of the checks and fails on
        // any extra note. A new check needs its ok line added here in its place.
        EXPECT_EQ(
            lines,
            (std::vector<std::string>{
                "ok       ROTAKEY_IDLE_SECONDS and ROTAKEY_TELNET",
                "ok       GTPATH: the host path C:\\GT\\ (T/GT/)",
                "ok       ROTAKEY_DRIVE_C=T",
                "ok       GT.CNF BB=C:\\GT\\BBS\\ CM=2 "
                "SM=C:\\GT\\MSGS\\SYSOP\\",
                "ok       control file C:\\GT\\VORNEKA\\ROTAKEY.CTL "
                "(T/GT/VORNEKA/ROTAKEY.CTL): format 100, 1 history record",
                "ok       password change frequency 30 days",
                "ok       COM Port 2 (COM2), as GT.CNF's CM=2",
                "ok       report buffer " + buffer + ", made by the next run",
                "ok       activity log C:\\GT\\VORNEKA\\ROTAKEY.LOG "
                "(T/GT/VORNEKA/ROTAKEY.LOG), made by the next run",
                "ok       USER.CTL C:\\GT\\USER.CTL (T/GT/USER.CTL): 2 records",
                "ok       " + caller_found +
                    "remote at 2400 (met on the caller's line), found in "
                    "USER.CTL",
                "ok       caller's line fd:3, handed over by the host at each "
                "call",
                "ok       ASCII message file C:\\GT\\VORNEKA\\ROTAKEY.BBS "
                "(T/GT/VORNEKA/ROTAKEY.BBS)",
                "ok       ANSI message file C:\\GT\\VORNEKA\\ROTAKEY.CBS "
                "(T/GT/VORNEKA/ROTAKEY.CBS)",
                area_ok + "message 1 goes into GTMSGS\\00001.MES, made then",
                "ok       SYSOP.BBS C:\\GT\\SYSOP.BBS (T/GT/SYSOP.BBS) names "
                "the sysop MARY SYSOP, found in USER.CTL",
            }));
}

TEST_F(SetupChecks, PrintsEachVerdictWithinEightyColumnsThenASummary)
{
        // Goes through the command itself, so `lines` now holds the wrapped output and its
        // summary, unlike in the test above.
        EXPECT_EQ(check(), ExitCode::done);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "no problems");
        // The summary has no kind's word in front, so it is taken off before the lines are held to
        // that form.
        lines.pop_back();
        for (const std::string& line : lines) {
                EXPECT_LE(line.size(), check_width) << line;
                // A line either opens a verdict or continues one, and a continuation starts with
                // nine blanks, the width of the kind's word. With a sound host no "problem" or
                // "note" may appear.
                EXPECT_TRUE(line.starts_with("ok       ") ||
                            line.starts_with("         "))
                    << line;
        }
        // This verdict has no path in it and is short enough for one line, so it can be looked for
        // as it is, however long the tree's directory is.
        EXPECT_NE(std::find(lines.begin(), lines.end(),
                            "ok       COM Port 2 (COM2), as GT.CNF's CM=2"),
                  lines.end());
}

TEST_F(SetupChecks, EndsWithTheProblemsAndNotesCounted)
{
        ::chmod(tree.path("GT/USER.CTL").c_str(), 0644);
        // The missing ANSI file is one note, and the USER.CTL that others may read is the other.
        // The missing SYSOP.BBS and the wrong ROTAKEY_TELNET are the two problems.
        remove("GT/VORNEKA/ROTAKEY.CBS");
        remove("GT/SYSOP.BBS");
        set_env("ROTAKEY_TELNET", "yes");
        // Problems decide the exit code; the two notes alone would have left it at done.
        EXPECT_EQ(check(), ExitCode::cannot_open);
        EXPECT_EQ(lines.back(), "2 problems, 2 notes");
}

struct SummaryCase
{
        int problems;
        int notes;
        const char* summary;
};

TEST(CheckSummary, CountsEachKindInItsNumber)
{
        // Zero problems are spelled out as "no problems", while zero notes are left out
        // altogether. The rows with 1 and 2 show where the plural begins.
        const SummaryCase cases[] = {
            {0, 0, "no problems"        },
            {0, 1, "no problems, 1 note"},
            {1, 0, "1 problem"          },
            {2, 1, "2 problems, 1 note" },
            {3, 2, "3 problems, 2 notes"},
        };
        for (const SummaryCase& c : cases) {
                SCOPED_TRACE(c.summary);
                EXPECT_EQ(check_summary(c.problems, c.notes), c.summary);
        }
}

struct WrapCase
{
        const char* what;
        VerdictKind kind;
        std::string text;
        // The expected output in full, with the kind's word on the first line and nine blanks on
        // each further one.
        std::vector<std::string> lines;
};

TEST(VerdictLines, FitEightyColumnsWithThePathOnAContinuationLine)
{
        // 9 + 60 + 9 = 78 characters, more than the 71 columns left beside the nine in front, so
        // it cannot stand on one line. It is broken after a slash, where the first part has 70.
        const std::string path =
            "/srv/bbs/" + std::string(60, 'p') + "/USER.CTL";
        // Has neither a blank nor a slash to break at, so it is cut where the line is full: 71
        // letters on the first line and 4 on the next.
        const std::string word(75, 'w');
        // The second letter takes two bytes in UTF-8, so the name has 7 bytes but fills 6 columns.
        // With a blank and 64 letters behind it the text is exactly 71 columns wide and stays on
        // one line; counted in bytes it would be 72 and would be wrapped.
        const std::string name = "J\xC3\x9C"
                                 "RGEN";
        // In the second row the first line stops at 73 columns, because " readable" would bring it
        // to 82. The row with two blanks shows that blanks inside a line are not merged.
        const WrapCase cases[] = {
            {"a short text",
             VerdictKind::ok,
             "GT.CNF BB=none", {"ok       GT.CNF BB=none"}},
            {"a text beyond the line's end",
             VerdictKind::problem,
             "USER.CTL C:\\GT\\USER.CTL (/srv/bbs/gt/USER.CTL) is missing or "
             "not readable", {"problem  USER.CTL C:\\GT\\USER.CTL (/srv/bbs/gt/USER.CTL) is "
              "missing or not",
              "         readable"}},
            {"a path longer than a line",
             VerdictKind::note,
             "USER.CTL " + path + " is read",
             {"note     USER.CTL",
              "         /srv/bbs/" + std::string(60, 'p') + "/",
              "         USER.CTL is read"}},
            {"a word without a separator",
             VerdictKind::ok,
             word, {"ok       " + word.substr(0, 71), "         " + word.substr(71)}},
            {"blanks within a line kept",
             VerdictKind::ok,
             "names  two blanks", {"ok       names  two blanks"}},
            {"a character of several bytes in one column",
             VerdictKind::ok,
             name + " " + std::string(64, 'x'),
             {"ok       " + name + " " + std::string(64, 'x')}},
        };
        for (const WrapCase& c : cases) {
                SCOPED_TRACE(c.what);
                // Compares the number of lines as well as their text, so an empty line left over
                // at the end would fail.
                EXPECT_EQ(verdict_lines(c.kind, c.text), c.lines);
        }
}

} // namespace
