#include "sysop/setup_checks.h"

#include "fakes/fake_environment.h"
#include "fakes/fake_file_io.h"
#include "fakes/host_tree.h"
#include "platform/environment.h"
#include "platform/record_bytes.h"
#include "records/config_record.h"
#include "records/user_record.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using platform::set_env;
using platform::set_field_text;

using Call = fakes::FakeFileIo::Call;

// A sound host C:\GT on drive C:, the tree: every check is ok.
struct SetupChecks : public ::testing::Test
{
        void SetUp() override
        {
                set_env("GTPATH", "C:\\GT");
                set_env("ROTAKEY_DRIVE_C", tree.dir());
                set_env("ROTAKEY_LINE", "fd:3");
                tree.write("GT/GT.CNF", "; Host configuration\r\n"
                                        "BB=C:\\GT\\BBS\r\nCM=2\r\n"
                                        "SM=C:\\GT\\MSGS\\SYSOP\\\r\n");
                tree.write("GT/USER.CTL",
                           user("JOHN SMITH") + user("MARY SYSOP"));
                tree.write("GT/SYSOP.BBS",
                           "THE BOARD\r\n555-0100\r\nMARY SYSOP\r\n");
                tree.write("GT/MSGS/SYSOP/MESSAGE.CTL", "");
                tree.make_dir("GT/MSGS/SYSOP/GTMSGS");
                tree.write("GT/VORNEKA/ROTAKEY.BBS", "Pleae change it.\r\n");
                tree.write("GT/VORNEKA/ROTAKEY.CBS", "Pleae change it.\r\n");
                set_field_text(config.change_days, " 30");
                config.format_id   = CONFIG_FORMAT_ID;
                config.com_port    = 2;
                config.text_log_on = 1;
                set_field_text(config.text_log_file,
                               "C:\\GT\\VORNEKA\\ROTAKEY.LOG");
                config.message_log_on = 1;
                set_field_text(config.message_area_path,
                               "C:\\GT\\MSGS\\SYSOP\\");
                set_field_text(config.ascii_message_file,
                               "C:\\GT\\VORNEKA\\ROTAKEY.BBS");
                set_field_text(config.ansi_message_file,
                               "C:\\GT\\VORNEKA\\ROTAKEY.CBS");
                write_control();
        }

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
                const ConfigBytes bytes = encode_config(config);
                tree.write("GT/VORNEKA/ROTAKEY.CTL",
                           std::string(bytes.begin(), bytes.end()) + behind,
                           mode);
        }

        // The lines of a check, the tree's directory shown as "T".
        ExitCode check()
        {
                return check_setup([this](const std::string& line) {
                        std::string shown = line;
                        for (auto at = shown.find(tree.dir());
                             at != std::string::npos;
                             at = shown.find(tree.dir()))
                                shown.replace(at, tree.dir().size(), 1, 'T');
                        lines.push_back(shown);
                });
        }

        // Removes a file or a directory of the tree.
        void remove(const std::string& relative) const
        {
                std::filesystem::remove_all(tree.path(relative));
        }

        // Fails every later call of the kind on the file `name`.
        void fail(Call call, const char* name, int error)
        {
                io.only_file(name);
                io.fail(call, 1, fakes::FakeFileIo::always, error);
        }

        fakes::FakeEnvironment environment;
        fakes::HostTree tree;
        fakes::FakeFileIo io;
        ConfigRecord config;
        std::vector<std::string> lines;
};

// A change to the sound set-up, the exit code it gives, and the line of
// the check that meets it.
struct CheckCase
{
        const char* what;
        void (*change)(SetupChecks&);
        int code;
        std::string line;
};

const std::string set_line =
    ": set ROTAKEY_LINE to the caller's serial port or pseudo-terminal, or "
    "fd:N for a descriptor the host hands over";
const std::string unmapped_d =
    " is on drive D:, which is not mapped: set ROTAKEY_DRIVE_D to the Linux "
    "directory that is the root of drive D:";
const std::string long_name(80, 'X');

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
             t.tree.make_dir("LONGHOSTDIRECTORYNAME");
             set_env("GTPATH", "C:\\LONGHOSTDIRECTORYNAME");
     }, 2,
     "problem  GTPATH: the host path C:\\LONGHOSTDIRECTORYNAME\\ is too long "
     "for the default paths (at most 21 characters): map a drive letter "
     "(ROTAKEY_DRIVE_X) to shorten it"},

    {"a drive letter on no directory",
     [](SetupChecks&) { set_env("ROTAKEY_DRIVE_D", "/nonexistent"); }, 2,
     "problem  ROTAKEY_DRIVE_D=/nonexistent is not a directory: set it to the "
     "Linux directory that is the root of drive D:"},
    {"no drive letter mapped",
     [](SetupChecks& t) {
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
             t.tree.write("GT/GT.CNF", "BB=C:\\" + long_name + "\r\nCM=2\r\n");
     }, 2,
     "problem  GT.CNF BB=C:\\" + long_name + "\\ CM=2 SM=none: the BB= "
     "directory is longer than 79 characters: shorten it"},
    {"an SM= directory too long",
     [](SetupChecks& t) {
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
             t.config.format_id = 101;
             t.write_control();
     }, 2,
     "problem  control file C:\\GT\\VORNEKA\\ROTAKEY.CTL "
     "(T/GT/VORNEKA/ROTAKEY.CTL): its first word is not 100, so every run "
     "ends at once: restore it from a backup"},
    {"a control file shorter than its configuration",
     [](SetupChecks& t) {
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

    {"the activity log off",
     [](SetupChecks& t) {
             t.config.text_log_on = 0;
             t.write_control();
     }, 0,
     "ok       activity log: off"},
    {"the activity log on an unmapped drive",
     [](SetupChecks& t) {
             set_field_text(t.config.text_log_file, "D:\\ROTAKEY.LOG");
             t.write_control();
     }, 2,
     "problem  activity log D:\\ROTAKEY.LOG" + unmapped_d +
     ", or choose another File For Text Logging"},
    {"the activity log's folder missing",
     [](SetupChecks& t) {
             set_field_text(t.config.text_log_file, "C:\\GT\\NOLOG\\ROTAKEY.LOG");
             t.write_control();
     }, 2,
     "problem  activity log C:\\GT\\NOLOG\\ROTAKEY.LOG "
     "(T/GT/NOLOG/ROTAKEY.LOG): its folder is missing or not writable: make "
     "it, or choose another File For Text Logging"},
    {"an activity log this user may not write",
     [](SetupChecks& t) {
             t.tree.write("GT/VORNEKA/ROTAKEY.LOG", "");
             t.fail(Call::access, "ROTAKEY.LOG", EACCES);
     }, 2,
     "problem  activity log C:\\GT\\VORNEKA\\ROTAKEY.LOG "
     "(T/GT/VORNEKA/ROTAKEY.LOG) is not writable: give this user write "
     "access"},

    {"no ASCII message file",
     [](SetupChecks& t) { t.remove("GT/VORNEKA/ROTAKEY.BBS"); }, 2,
     "problem  ASCII message file C:\\GT\\VORNEKA\\ROTAKEY.BBS "
     "(T/GT/VORNEKA/ROTAKEY.BBS) cannot be read: callers due for a change "
     "would be stopped; write it, or choose another"},
    {"the ASCII message file on an unmapped drive",
     [](SetupChecks& t) {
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
             t.remove("GT/VORNEKA/ROTAKEY.BBS");
             t.remove("GT/VORNEKA/ROTAKEY.CBS");
     }, 2,
     "problem  ANSI message file C:\\GT\\VORNEKA\\ROTAKEY.CBS "
     "(T/GT/VORNEKA/ROTAKEY.CBS) cannot be read either: callers due for a "
     "change would be stopped; write it, or choose another"},

    {"the sysop message log off",
     [](SetupChecks& t) {
             t.config.message_log_on = 0;
             t.write_control();
     }, 0,
     "ok       sysop message log: off"},
    {"the message area on an unmapped drive",
     [](SetupChecks& t) {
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
     "(T/GT/MSGS/SYSOP/MESSAGE.CTL) is missing or not readable and "
     "writable: the report could not be posted"},
    {"no GTMSGS",
     [](SetupChecks& t) { t.remove("GT/MSGS/SYSOP/GTMSGS"); }, 2,
     "problem  message area: C:\\GT\\MSGS\\SYSOP\\GTMSGS "
     "(T/GT/MSGS/SYSOP/GTMSGS) is missing or not writable: the report could "
     "not be posted"},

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
             t.tree.write("GT/USER.CTL", t.user("JOHN SMITH") +
                          t.user("MARY SYSOP") + "12345");
     }, 2,
     "problem  USER.CTL C:\\GT\\USER.CTL (T/GT/USER.CTL): 2 records and 5 "
     "stray bytes at its end: the host's user file is damaged; restore it "
     "from a backup"},

    {"no SYSOP.BBS",
     [](SetupChecks& t) { t.remove("GT/SYSOP.BBS"); }, 2,
     "problem  SYSOP.BBS not found in the host path, on PATH or in the BB= "
     "directory: the report goes to \"Sysop\""},
    {"a sysop not in USER.CTL",
     [](SetupChecks& t) {
             t.tree.write("GT/SYSOP.BBS", "THE BOARD\r\n555-0100\r\nNOBODY HERE\r\n");
     }, 2,
     "problem  SYSOP.BBS C:\\GT\\SYSOP.BBS (T/GT/SYSOP.BBS) names the sysop "
     "NOBODY HERE, who is not in USER.CTL: put the sysop's user name on its "
     "third line"},

    {"fd: without a number",
     [](SetupChecks&) { set_env("ROTAKEY_LINE", "fd:x"); }, 2,
     "problem  caller's line fd:x is not fd: and a descriptor number" + set_line},
    {"no line device",
     [](SetupChecks&) { set_env("ROTAKEY_LINE", "/nonexistent/ttyS9"); }, 2,
     "problem  caller's line /nonexistent/ttyS9 does not exist" + set_line},
    {"a regular file as the line",
     [](SetupChecks& t) { set_env("ROTAKEY_LINE", t.tree.path("GT/USER.CTL")); }, 2,
     "problem  caller's line T/GT/USER.CTL is not a terminal device (a serial "
     "port or a pseudo-terminal)" + set_line},
};
// clang-format on

// A failing case is named by what it changes.
void PrintTo(const CheckCase& c, std::ostream* out)
{
        *out << c.what;
}

struct SetupCheckVerdict : public SetupChecks,
                           public ::testing::WithParamInterface<CheckCase>
{
};

TEST_P(SetupCheckVerdict, NamesWhatItFound)
{
        const CheckCase& c = GetParam();
        c.change(*this);
        EXPECT_EQ(exit_status(check()), c.code);
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end())
            << ::testing::PrintToString(lines);
}

INSTANTIATE_TEST_SUITE_P(EachCheck, SetupCheckVerdict,
                         ::testing::ValuesIn(check_cases));

TEST_F(SetupChecks, ASoundSetUpIsOkThroughout)
{
        EXPECT_EQ(check(), ExitCode::done);
        const std::string area = "C:\\GT\\MSGS\\SYSOP\\";
        EXPECT_EQ(
            lines,
            (std::vector<std::string>{
                "ok       ROTAKEY_IDLE_SECONDS and ROTAKEY_TELNET",
                "ok       GTPATH: the host path C:\\GT\\ (T/GT/)",
                "ok       ROTAKEY_DRIVE_C=T",
                "ok       GT.CNF BB=C:\\GT\\BBS\\ CM=2 SM=" + area,
                "ok       control file C:\\GT\\VORNEKA\\ROTAKEY.CTL "
                "(T/GT/VORNEKA/ROTAKEY.CTL): format 100, 1 history record",
                "ok       activity log C:\\GT\\VORNEKA\\ROTAKEY.LOG "
                "(T/GT/VORNEKA/ROTAKEY.LOG)",
                "ok       ASCII message file C:\\GT\\VORNEKA\\ROTAKEY.BBS "
                "(T/GT/VORNEKA/ROTAKEY.BBS)",
                "ok       ANSI message file C:\\GT\\VORNEKA\\ROTAKEY.CBS "
                "(T/GT/VORNEKA/ROTAKEY.CBS)",
                "ok       message area " + area +
                    " (T/GT/MSGS/SYSOP/) with MESSAGE.CTL and GTMSGS",
                "ok       USER.CTL C:\\GT\\USER.CTL (T/GT/USER.CTL): 2 records",
                "ok       SYSOP.BBS C:\\GT\\SYSOP.BBS (T/GT/SYSOP.BBS) names "
                "the "
                "sysop MARY SYSOP, found in USER.CTL",
                "ok       caller's line fd:3, handed over by the host at each "
                "call",
            }));
}

} // namespace
