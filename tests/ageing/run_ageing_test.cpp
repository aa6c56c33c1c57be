/*
 * Runs the whole of run_ageing() against a made-up host and checks each way it can end. Host
 * builds the files, the caller's line, the console and the clock; a test adjusts them, calls
 * Host::run(), and then compares the exit code, the screen, the log events and the files that
 * differ from the snapshot run() took. Most ends are rows of a table that expect_endings() walks,
 * with a new Host for each row. Hooks on the line and console let a test change files, make calls
 * fail or look at the state in the middle of a run.
 */
#include "ageing/run_ageing.h"

#include "dialogue/password_texts.h"
#include "fakes/caller_records.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_console.h"
#include "fakes/fake_file_io.h"
#include "fakes/fake_line.h"
#include "fakes/host_tree.h"
#include "fakes/open_descriptors.h"
#include "platform/line/settings_check.h"
#include "platform/process/environment.h"
#include "records/history_record.h"
#include "records/user_record.h"
#include "run/logs.h"
#include "run/run_state.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Call = fakes::FakeFileIo::Call;

// A caller's line that runs `on_check` once, when the run first asks
// whether the line works: after the lookups, before any file is changed.
class CheckedLine : public fakes::FakeLine
{
public:
        // The hook runs before the base class answers, so whatever it sets up already holds when
        // the run gets its answer and goes on.
        platform::LineFault fault() override
        {
                // The exchange empties on_check before the old function is called, so a second
                // question about the line finds no hook and the files are not altered twice.
                if (on_check)
                        std::exchange(on_check, nullptr)();
                return FakeLine::fault();
        }

        // Here the hook may run more than once, at each last flush, and before the base class does
        // its part. A test so sees the state as it was just before the final text is flushed to
        // the caller.
        void flush_last() override
        {
                if (on_last_flush)
                        on_last_flush();
                FakeLine::flush_last();
        }

        std::function<void()> on_check;
        std::function<void()> on_last_flush;
};

// Builds the string from a range, not from a C string, so zero bytes inside a record are kept and
// each record fills its full length in the file.
std::string bytes_of(const auto& record)
{
        return std::string(record.begin(), record.end());
}

// JOHN SMITH on a remote line, due for a change: his history record behind
// another caller's in the control file, his user record behind another
// user's in USER.CTL, the activity log open, the clock at fakes::NOW.
class Host
{
public:
        Host()
        {
                // Dates are worked out in local time, so the zone is pinned for the day counts to
                // come out the same on any machine. tzset() makes the C library take up the new
                // value.
                platform::set_env("TZ", "UTC");
                ::tzset();
                // The environment belongs to the process and outlives a Host. Both settings are
                // cleared here so that neither the user's shell nor an earlier case can change how
                // the next run behaves.
                platform::set_env("ROTAKEY_IDLE_SECONDS", std::nullopt);
                platform::set_env("ROTAKEY_WARN_DAYS", std::nullopt);
                // Any day but that of the fake clock will do: a first call made today ends the run
                // early. The record must be changed before write_users() below, which copies it
                // into the file.
                platform::set_field_text(r.user.first_call_date, "1-05-93");
                // The cases on excluded levels count on this digit: they exclude "35" and "5", and
                // both contain it.
                r.user.access_level = '5';
                tree.write("GTUSER.BBS", "01 JOHN SMITH BOSTON 2400 1 0\r\n");
                // The tests search the console for "Hi John" as the sign that this text was shown
                // to the caller.
                tree.write("MSG.ASC", "Hi %nf\r\n");
                write_users({jane(), r.user});
                write_history({other(), r.history});
                tree.make_dir("VORNEKA");
                tree.state.console = &console.told;
                open_activity_log(tree.state, control("ROTAKEY.LOG"));
                // The new password and its repetition, each ended by Enter. A test that needs
                // other input replaces or clears this before or during the run.
                line.typed = "abcd\rabcd\r";
        }

        // Replaces USER.CTL with the given records, one after another without gaps. The run is not
        // handed r.user, so a change to it counts only once it has been written here.
        void write_users(const std::vector<UserRecord>& users) const
        {
                std::string bytes;
                for (const UserRecord& user : users)
                        bytes += bytes_of(encode_user(user));
                tree.write("USER.CTL", bytes);
        }
        // Replaces the control file: the configuration first, then the history records in the
        // given order. The order matters, since the run goes back to the place where it found the
        // caller's record.
        void write_history(const std::vector<HistoryRecord>& records) const
        {
                std::string bytes = bytes_of(encode_config(r.config));
                for (const HistoryRecord& record : records)
                        bytes += bytes_of(encode_history(record));
                tree.write("VORNEKA/ROTAKEY.CTL", bytes, 0600);
        }
        // The control file with John's record renamed where it lies.
        void drop_history() const
        {
                // Works on a copy, so r.history keeps the true name. The file keeps its length and
                // the record its place; only the name in it no longer matches.
                HistoryRecord renamed = r.history;
                platform::set_field_text(renamed.name, "John Smit");
                write_history({other(), renamed});
        }
        static UserRecord jane()
        {
                UserRecord user;
                platform::set_field_text(user.name, "Jane Doe");
                return user;
        }
        // The name begins with all of "John Smith", so a search that compared only the beginning
        // of names would stop at this record, which lies first.
        static HistoryRecord other()
        {
                HistoryRecord record;
                platform::set_field_text(record.name, "John Smithers");
                return record;
        }

        // Gives the name as the run knows it, under the host path and with backslashes, for use in
        // settings and expected texts. tree.path() and tree.read() take the name relative to the
        // tree, with forward slashes.
        std::string dos(const std::string& name) const
        {
                return tree.state.host_path + name;
        }
        std::string control(const std::string& name) const
        {
                return dos("VORNEKA\\" + name);
        }

        // Every file of the tree but the logs, with its bytes, as it is now.
        std::map<std::string, std::string> files() const
        {
                std::map<std::string, std::string> found;
                for (const auto& entry :
                     std::filesystem::recursive_directory_iterator(
                         tree.dir())) {
                        const std::string name =
                            std::filesystem::relative(entry.path(), tree.dir())
                                .string();
                        // Directories are passed over, so making an empty one does not count as a
                        // change. The logs are left out because events() checks the activity log,
                        // and a logged error would otherwise show up as a changed file in each
                        // case.
                        if (entry.is_regular_file() &&
                            name != "VORNEKA/ROTAKEY.LOG" &&
                            name != "VORNEKA/RKMSGLOG.TXT")
                                found[name] = tree.read(name);
                }
                return found;
        }
        // The files made, changed or removed since remember().
        void remember() { before = files(); }
        // Compares contents, not times, so a file rewritten with the same bytes is not listed.
        // Both maps are sorted by name: new and changed files come in that order, then the removed
        // ones. An expected list must follow the same order, as in "MSG/MESSAGE.CTL", "USER.CTL",
        // "VORNEKA/ROTAKEY.CTL".
        std::vector<std::string> changed() const
        {
                const auto now = files();
                std::vector<std::string> names;
                for (const auto& [name, bytes] : now)
                        if (!before.contains(name) || before.at(name) != bytes)
                                names.push_back(name);
                for (const auto& [name, bytes] : before)
                        if (!now.contains(name))
                                names.push_back(name);
                return names;
        }

        // The activity log's events after its start line, time stamps
        // dropped.
        std::vector<std::string> events() const
        {
                // getline() takes off the LF but leaves the CR, which the pattern therefore asks
                // for at the end. The year may have two or three digits, as in 93 or 124. Only
                // what follows the two blanks after the time is kept, so further blanks that
                // indent an event stay in its text.
                static const std::regex stamp(
                    R"(^\d{1,2}-\d\d-\d{2,3} \d\d:\d\d  (.*)\r$)");
                std::vector<std::string> texts;
                std::istringstream in(tree.read("VORNEKA/ROTAKEY.LOG"));
                std::string line_text;
                std::smatch match;
                // Lines without a time stamp do not match and are skipped without an error, so a
                // badly stamped event shows up in a test as a missing one.
                while (std::getline(in, line_text))
                        if (std::regex_match(line_text, match, stamp) &&
                            match[1] != "Rotakey Log Started")
                                texts.push_back(match[1]);
                return texts;
        }

        // A screen row's text without the blanks, the frame and the shadow
        // around it.
        std::string shown(int row) const
        {
                const std::string text = console.row_text(row);
                const auto first       = text.find_first_not_of(" \xB3\xDB");
                if (first == std::string::npos)
                        return "";
                return text.substr(first, text.find_last_not_of(" \xB3\xDB") -
                                              first + 1);
        }

        // Takes the snapshot first, so what a test arranged beforehand does not count as a change
        // by the run. The line settings are read here and not in the constructor, so environment
        // variables set by a test still take effect. The configuration is passed from memory: a
        // test can alter r.config without writing the control file again.
        ExitCode run()
        {
                remember();
                // The settings as the start-up reads them.
                return run_ageing(r.config, tree.state, line, console, console,
                                  platform::line_settings());
        }

        // The clock and the file fake are not passed to run_ageing(); they act by being alive. As
        // the first member, the clock is in place before the others are built and goes last.
        fakes::FakeClock clock{fakes::fixed_now};
        fakes::FakeConsole console;
        fakes::HostTree tree;
        fakes::FakeFileIo io;
        CheckedLine line;
        // Its initialiser reads the host path from tree, so tree must stay declared above it.
        fakes::CallerRecords r = fakes::john_smith(tree.state.host_path, false);
        std::map<std::string, std::string> before;
};

// One way a run ends. In the texts, "@" stands for the host path.
struct Ending
{
        // Shown by SCOPED_TRACE when a check fails, to tell which row of the table it was.
        const char* name;
        // Runs on the finished Host just before run(). It may change files at once or leave a hook
        // that acts during the run.
        std::function<void(Host&)> arrange;
        ExitCode exit_code;
        int row;           // 0: no notice or window to look at
        std::string shown; // that row's text
        // The complete list in order, so an event too many fails the test as much as a missing
        // one. An empty list asserts that nothing was logged.
        std::vector<std::string> events;
        // Sorted by name, as Host::changed() returns it. Empty means that the run left the files
        // as they were, which is what ends before a completed change must show.
        std::vector<std::string> changed;
};

std::string in_host(std::string text, const Host& host)
{
        const std::string& path = host.tree.state.host_path;
        std::size_t at          = 0;
        while ((at = text.find('@', at)) != std::string::npos) {
                text.replace(at, 1, path);
                // Goes on behind the inserted path, so an "@" within the path itself is not
                // replaced again, which could otherwise go on without end.
                at += path.size();
        }
        return text;
}

// Each ending in its own host; `also` looks further at the host after it.
void expect_endings(const std::vector<Ending>& endings,
                    const std::function<void(const Host&)>& also = {})
{
        for (const Ending& e : endings) {
                SCOPED_TRACE(e.name);
                // The Host is built anew for each row, so files, failures and hooks of one row
                // cannot reach the next. Its constructor also clears the two environment settings.
                Host host;
                e.arrange(host);
                EXPECT_EQ(host.run(), e.exit_code);
                if (e.row != 0) {
                        EXPECT_EQ(host.shown(e.row), in_host(e.shown, host));
                }
                std::vector<std::string> events;
                for (const std::string& event : e.events)
                        events.push_back(in_host(event, host));
                EXPECT_EQ(host.events(), events);
                EXPECT_EQ(host.changed(), e.changed);
                if (also)
                        also(host);
        }
}

const std::string control_file = "@VORNEKA\\ROTAKEY.CTL";

// Fails every later open of the file.
void fail_opens(Host& h, const char* file)
{
        // Limits the failures to this file, so the activity log can still be written and the error
        // be found in it. Called while arranging, this hits the run's first open; called from a
        // hook, it spares the opens the run has already made.
        h.io.only_file(file);
        h.io.fail(Call::open, 1, fakes::FakeFileIo::always);
}

// The formatter cannot lay out rows that hold lambdas.
// clang-format off
TEST(RunAgeing, EndsBeforeTheCallerIsAsked)
{
        // No row here may change a file. Ends with ExitCode::done are the ordinary ones, where the
        // caller has nothing to change today: they leave a window on the screen and log nothing.
        // The other ends log an error.
        expect_endings({
            {"GTUSER.BBS cannot be read",
             [](Host& h) { std::filesystem::remove(h.tree.path("GTUSER.BBS")); },
             ExitCode::cannot_open, 13, "@GTUSER.BBS",
             {"*ERROR* Unable To Open @GTUSER.BBS"}, {}},
            {"no USER.CTL entry",
             [](Host& h) { h.write_users({Host::jane()}); },
             ExitCode::no_user, 13, "JOHN SMITH",
             {"*ERROR* Unable To Locate JOHN SMITH in @USER.CTL"}, {}},
            {"USER.CTL cannot be read",
             [](Host& h) { fail_opens(h, "USER.CTL"); },
             ExitCode::cannot_open, 13, "@USER.CTL",
             {"*ERROR* Unable To Open @USER.CTL"}, {}},
            {"an excluded level",
             [](Host& h) {
                     platform::set_field_text(h.r.config.excluded_levels, "35");
             },
             ExitCode::done, 12, "Has An Access Level", {}, {}},
            {"the day of the first call",
             [](Host& h) {
                     // This is the fake clock's own day, the year written as years since 1900: 124
                     // is 2024. The user record has to be written again, since the run reads it
                     // from USER.CTL.
                     platform::set_field_text(h.r.user.first_call_date, "3-01-124");
                     h.write_users({Host::jane(), h.r.user});
             },
             ExitCode::done, 11, "Today Is The First Call For", {}, {}},
            {"the control file cannot be read",
             [](Host& h) { fail_opens(h, "ROTAKEY.CTL"); },
             ExitCode::cannot_open, 13, control_file,
             {"*ERROR* Unable To Open " + control_file}, {}},
            {"days left",
             [](Host& h) {
                     // The run counts 107 days since John's last change, and 200 - 107 leaves 93.
                     platform::set_field_text(h.r.config.change_days, "200");
             },
             ExitCode::done, 12, "Has 93 days", {}, {}},
            {"the line cannot be opened",
             [](Host& h) { h.line.cannot_open = true; },
             ExitCode::cannot_open, 13, "/dev/ttyFAKE",
             {"*ERROR* Unable To Open /dev/ttyFAKE"}, {}},
            {"the line dropped, before a first record is made",
             [](Host& h) {
                     // Without a record of his own, John would be given a first one. The line is
                     // already dead when the run asks about it, and the empty list of changed
                     // files shows that no record was added for a caller who is gone.
                     h.write_history({Host::other()});
                     h.line.typed.clear();
                     h.line.hang_up_when_read = true;
             },
             ExitCode::caller_gone, 0, "",
             {"*ERROR* Caller Connection Lost"}, {}},
            {"a first record cannot be made",
             [](Host& h) {
                     h.write_history({Host::other()});
                     // The failure begins only at the check of the line, so the search of the
                     // control file has already succeeded and it is the writing of the new record
                     // that fails.
                     h.line.on_check = [&h] { fail_opens(h, "ROTAKEY.CTL"); };
             },
             ExitCode::cannot_open, 13, control_file,
             {"*ERROR* Unable To Open " + control_file}, {}},
        });
}

TEST(RunAgeing, EndsOfTheDialogue)
{
        expect_endings({
            {"the caller's record gone from where it was found",
             [](Host& h) {
                     h.line.on_check = [&h] {
                             h.drop_history();
                             // Takes a new snapshot after the test's own edit. Without it the
                             // control file would be listed as changed by the run.
                             h.remember();
                     };
             },
             ExitCode::no_history, 13, "John Smith",
             {"*ERROR* Unable To Locate John Smith in " + control_file}, {}},
            {"the control file cannot be held open",
             [](Host& h) {
                     h.line.on_check = [&h] { fail_opens(h, "ROTAKEY.CTL"); };
             },
             ExitCode::cannot_open, 13, control_file, {}, {}},
            {"no message file",
             [](Host& h) { std::filesystem::remove(h.tree.path("MSG.ASC")); },
             ExitCode::cannot_open, 13, "@MSG.ASC", {}, {}},
            {"the caller hung up",
             [](Host& h) {
                     // The line drops in the middle of the repetition. The first entry was
                     // complete, yet no file may change until both have been given.
                     h.line.typed             = "abcd\rab";
                     h.line.hang_up_when_read = true;
             },
             ExitCode::caller_gone, 12, "Caller Connection Lost",
             {"*ERROR* Caller Connection Lost"}, {}},
            {"a hang-up signal while the caller types",
             [](Host& h) {
                     h.line.typed.clear();
                     // The signal comes while the run waits for a key, so its handler must be in
                     // place by then: the default action of SIGHUP would end the test program.
                     h.line.on_wait = [] { ::raise(SIGHUP); };
             },
             ExitCode::caller_gone, 12, "Caller Connection Lost",
             {"*ERROR* Caller Connection Lost"}, {}},
            {"the caller idle past the limit",
             [](Host& h) {
                     platform::set_env("ROTAKEY_IDLE_SECONDS", "2");
                     // Only the first entry is typed. The run then waits for the repetition until
                     // the limit of 2 seconds set above has passed.
                     h.line.typed = "abcd\r";
             },
             ExitCode::caller_gone, 12, "Caller Inactive For 2 Seconds",
             {"*ERROR* Caller Inactive For 2 Seconds"}, {}},
            {"Ctrl-C on the sysop's keyboard",
             [](Host& h) {
                     h.line.typed.clear();
                     h.console.type("\x03");
             },
             ExitCode::caller_gone, 0, "",
             {"*ERROR* Stopped From The Keyboard"}, {}},
        });
}

// The control file no longer holds the caller's record where the run found
// it, when the dialogue is to begin: nothing is shown or asked.
TEST(RunAgeing, ARecordGoneFromWhereItWasFoundIsNotAsked)
{
        const struct
        {
                const char* what;
                std::function<void(Host&)> arrange;
        } cases[] = {
            {"renamed where it lay", [](Host& h) { h.drop_history(); }},
            {"another caller's record where it lay",
             [](Host& h) { h.write_history({h.r.history, Host::other()}); }},
            {"a piece too short to be a record",
             [](Host& h) {
                     const std::string whole =
                         h.tree.read("VORNEKA/ROTAKEY.CTL");
                     // John's record is the last in the file, so cutting one byte leaves his name
                     // readable but the record incomplete.
                     h.tree.write("VORNEKA/ROTAKEY.CTL",
                                  whole.substr(0, whole.size() - 1), 0600);
             }},
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.what);
                Host h;
                h.line.on_check = [&h, &c] {
                        c.arrange(h);
                        h.remember();
                };
                EXPECT_EQ(h.run(), ExitCode::no_history);
                // Nothing at all went to the caller, neither the message file nor the first
                // prompt; the checks below ask the same of the local screen.
                EXPECT_TRUE(h.line.sent.empty());
                EXPECT_EQ(h.console.stdout_bytes.find("Hi John"),
                          std::string::npos);
                EXPECT_EQ(h.console.stdout_bytes.find(plain_texts.first_prompt),
                          std::string::npos);
                EXPECT_EQ(h.changed(), std::vector<std::string>{});
                EXPECT_EQ(h.events(),
                          std::vector<std::string>{
                              "*ERROR* Unable To Locate John Smith in " +
                              in_host(control_file, h)});
        }
}

// `then` runs while the caller types: after the dialogue's own look at the
// control file, before the change's.
void while_typing(Host& h, std::function<void()> then)
{
        // With no input ready the run has to wait, and that wait is what calls the hook.
        h.line.typed.clear();
        // The function is stored in the line and called later, so `then` is copied into it, while
        // the Host is held by reference and must outlive the run. `mutable` lets the lambda alter
        // its own `done`, which keeps its value from one wait to the next.
        h.line.on_wait = [&h, then, done = false]() mutable {
                // Only the first wait supplies the password and runs `then`; later waits change
                // nothing, so failures are not set up twice.
                if (std::exchange(done, true))
                        return;
                h.line.typed = "abcd\rabcd\r";
                then();
        };
}

TEST(RunAgeing, EndsOfTheChange)
{
        // In these rows the caller has typed a valid password twice, and the files fail or have
        // lost a record only when the change looks at them. The empty lists of changed files show
        // that neither file is left half changed, even where only USER.CTL is at fault.
        expect_endings({
            {"the control file fails",
             [](Host& h) { while_typing(h, [&h] { fail_opens(h, "ROTAKEY.CTL"); }); },
             ExitCode::cannot_open, 13, control_file,
             {"*ERROR* Unable To Open " + control_file}, {}},
            {"USER.CTL fails",
             [](Host& h) { while_typing(h, [&h] { fail_opens(h, "USER.CTL"); }); },
             ExitCode::cannot_open, 13, "@USER.CTL",
             {"*ERROR* Unable To Open @USER.CTL"}, {}},
            {"the caller's history record is gone",
             [](Host& h) {
                     while_typing(h, [&h] {
                             h.drop_history();
                             h.remember();
                     });
             },
             ExitCode::no_history, 13, "John Smith",
             {"*ERROR* Unable To Locate John Smith in " + control_file}, {}},
            {"the caller's user record is gone",
             [](Host& h) {
                     while_typing(h, [&h] {
                             h.write_users({Host::jane()});
                             h.remember();
                     });
             },
             ExitCode::no_user, 13, "John Smith",
             {"*ERROR* Unable To Locate John Smith in @USER.CTL"}, {}},
        });
}
// clang-format on

// The new password in both files, and the caller told so.
void expect_stored(const Host& h)
{
        // Jane's record comes first, so John's starts one record length in. Reading at that place
        // also shows that the password went into his record and not into the first one. What was
        // typed as "abcd" is stored as "ABCD".
        const std::string users   = h.tree.read("USER.CTL");
        const std::string control = h.tree.read("VORNEKA/ROTAKEY.CTL");
        EXPECT_EQ(platform::field_text(
                      decode_user(users.substr(user_record::size)).password),
                  "ABCD");
        // History records start at history_record::first, behind the configuration, and John's is
        // the second of them.
        EXPECT_EQ(platform::field_text(
                      decode_history(control.substr(history_record::first +
                                                    history_record::size))
                          .password_1),
                  "ABCD");
        // Looks at the end of the output, so the confirmation must be the last thing the local
        // screen received.
        EXPECT_TRUE(h.console.stdout_bytes.ends_with(plain_texts.saved));
}

// The report goes to the message area MSG, whose index is there or not.
void report_to(Host& h, bool with_index)
{
        // Call this before run(): it changes the configuration in memory and makes the area's
        // files, which then belong to the snapshot. The empty index is one of them, so a posted
        // report shows it as changed, beside the new message.
        h.r.config.message_log_on = 1;
        open_report_buffer(h.tree.state);
        platform::set_field_text(h.r.config.message_area_path, h.dos("MSG\\"));
        h.tree.make_dir("MSG/GTMSGS");
        if (with_index)
                h.tree.write("MSG/MESSAGE.CTL", "");
}

const std::string changed_event =
    "John Smith Changed Password ******** to ********";

// clang-format off
TEST(RunAgeing, StoredWithAndWithoutAReport)
{
        expect_endings(
            {
                {"no report",
                 [](Host&) {},
                 ExitCode::done, 0, "", {changed_event},
                 {"USER.CTL", "VORNEKA/ROTAKEY.CTL"}},
                {"the report off, beside a message area",
                 [](Host& h) {
                         // The message area is complete, so only the two switches keep the report
                         // from being posted, and the list of changed files must not name anything
                         // under MSG.
                         report_to(h, true);
                         h.r.config.message_log_on = 0;
                         h.tree.state.report_on    = false;
                 },
                 ExitCode::done, 0, "", {changed_event},
                 {"USER.CTL", "VORNEKA/ROTAKEY.CTL"}},
                {"a report posted",
                 [](Host& h) { report_to(h, true); },
                 ExitCode::done, 0, "", {changed_event},
                 {"MSG/GTMSGS/00001.MES", "MSG/MESSAGE.CTL", "USER.CTL",
                  "VORNEKA/ROTAKEY.CTL"}},
                {"a report that cannot be posted",
                 [](Host& h) { report_to(h, false); },
                 ExitCode::done, 13, "@MSG\\MESSAGE.CTL",
                 {changed_event, "*ERROR* Unable To Open @MSG\\MESSAGE.CTL",
                  "        No Message Log Written"},
                 {"USER.CTL", "VORNEKA/ROTAKEY.CTL"}},
            },
            expect_stored);
}
// clang-format on

// The caller is told last: the change is logged and posted, and the
// signals are no longer held, when the word goes to the line.
TEST(RunAgeing, TheCallerIsToldOnceTheChangeIsRecorded)
{
        Host h;
        report_to(h, true);
        std::vector<std::string> events_then;
        // Both flags start with the value that fails the test, so a hook that was never called
        // cannot pass for a good result.
        bool posted_then       = false;
        bool signals_held_then = true;
        h.line.on_last_flush   = [&] {
                events_then = h.events();
                posted_then = h.tree.exists("MSG/GTMSGS/00001.MES");
                // With a null set, sigprocmask() changes nothing and only reports the signals now
                // blocked; SIG_BLOCK is then ignored.
                sigset_t blocked;
                ::sigprocmask(SIG_BLOCK, nullptr, &blocked);
                signals_held_then = ::sigismember(&blocked, SIGTERM) == 1;
        };
        EXPECT_EQ(h.run(), ExitCode::done);
        // One last flush only, so the values above were taken at the moment the caller was told
        // and not overwritten later.
        EXPECT_EQ(h.line.last_flushes, 1);
        EXPECT_EQ(events_then, std::vector<std::string>{changed_event});
        EXPECT_TRUE(posted_then);
        EXPECT_FALSE(signals_held_then);
        EXPECT_TRUE(
            h.line.sent.ends_with("Your New Password Has Been Saved.\n\r\r"));
}

// A report that cannot be posted is told while the signals wait, but its
// pause comes after the hold: the log lines are written by then, a stop the
// host sends meanwhile is not held up, and the caller is told after it.
TEST(RunAgeing, TheNoticeOfAReportNotPostedPausesAfterTheHold)
{
        Host h;
        report_to(h, false);
        std::vector<std::string> events_then;
        bool signals_held_then = true;
        bool caller_told_then  = true;
        h.console.on_delay     = [&](int milliseconds) {
                // Delays shorter than 6.5 seconds are the notice's tones. Only the long pause is
                // looked at, for that is where the signals must be free again.
                if (milliseconds < 6500) // a tone
                        return;
                events_then = h.events();
                sigset_t blocked;
                ::sigprocmask(SIG_BLOCK, nullptr, &blocked);
                signals_held_then = ::sigismember(&blocked, SIGTERM) == 1;
                // "Saved" occurs in the confirmation, so finding it on the line during the pause
                // would mean that the caller was told too early.
                caller_told_then =
                    h.line.sent.find("Saved") != std::string::npos;
        };
        EXPECT_EQ(h.run(), ExitCode::done);
        EXPECT_EQ(events_then,
                  (std::vector<std::string>{changed_event,
                                            "*ERROR* Unable To Open " +
                                                h.dos("MSG\\MESSAGE.CTL"),
                                            "        No Message Log Written"}));
        EXPECT_FALSE(signals_held_then);
        EXPECT_FALSE(caller_told_then);
        EXPECT_TRUE(
            h.line.sent.ends_with("Your New Password Has Been Saved.\n\r\r"));
}

TEST(RunAgeing, ControlFileIsHeldOpenWhileTheCallerTypes)
{
        Host h;
        const std::string control = h.tree.path("VORNEKA/ROTAKEY.CTL");
        // -1 is no possible count, so a hook that never ran can be told from a file that was not
        // open.
        int open_while_waiting    = -1;
        h.line.typed.clear();
        h.line.on_wait = [&] {
                open_while_waiting = fakes::descriptors_on(control);
                h.line.typed       = "abcd\rabcd\r";
        };
        EXPECT_EQ(h.run(), ExitCode::done);
        EXPECT_EQ(open_while_waiting, 1);
        // The descriptor must be closed by the time run() returns, not only when the process ends.
        EXPECT_EQ(fakes::descriptors_on(control), 0);
}

// A change whose put-back fails too: the caller, on the line and on the
// local screen, is told which password is in effect, and a password that
// USER.CTL kept is logged as a change. The flushes of the change count
// from 1: the control file's, USER.CTL's, the control file's; then the
// put-back's, in the same order backwards.
TEST(RunAgeing, APutBackThatFailsTellsThePasswordInEffect)
{
        // In both rows flush 3, the control file's second, fails and starts the put-back. With 4
        // failing too, the mark is not safely back, so USER.CTL keeps ABCD and the change counts
        // as made. With 5 failing, the mark is back and OLDPASS is in USER.CTL although its flush
        // failed, so the change counts as not saved.
        const struct
        {
                const char* label;
                int flushes_failing[2];
                ExitCode exit_code;
                const char* told;
                std::vector<std::string> events;
                const char* password;
        } cases[] = {
            {"the old password not flushed back",
             {3, 5},
             ExitCode::cannot_open,
             plain_texts.not_saved,
             {"*ERROR* Unable To Open " + control_file},
             "OLDPASS"},
            {"the mark not flushed back",
             {3, 4},
             ExitCode::done,
             plain_texts.saved,
             {"*ERROR* Unable To Open " + control_file, changed_event},
             "ABCD"   },
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.label);
                Host h;
                // A known old password is needed to tell a put-back record from a changed one.
                platform::set_field_text(h.r.user.password, "OLDPASS");
                h.write_users({Host::jane(), h.r.user});
                // The failures are set while the caller types, after the earlier lookups. They are
                // not limited to one file, so the numbers run across the control file and USER.CTL
                // together.
                while_typing(h, [&h, &c] {
                        for (const int nth : c.flushes_failing)
                                h.io.fail(Call::sync, nth);
                });
                EXPECT_EQ(h.run(), c.exit_code);
                std::vector<std::string> events;
                for (const std::string& event : c.events)
                        events.push_back(in_host(event, h));
                EXPECT_EQ(h.events(), events);
                // The line gets each line end as LF CR CR.
                std::string on_line;
                // For example, "Saved." and a line feed become "Saved." followed by LF CR CR on
                // the line, while the local screen gets the text as it stands.
                for (const char byte : std::string(c.told))
                        on_line += byte == '\n' ? std::string("\n\r\r")
                                                : std::string(1, byte);
                EXPECT_TRUE(h.line.sent.ends_with(on_line));
                EXPECT_TRUE(h.console.stdout_bytes.ends_with(c.told));
                const std::string users = h.tree.read("USER.CTL");
                EXPECT_EQ(
                    platform::field_text(
                        decode_user(users.substr(user_record::size)).password),
                    c.password);
                const HistoryRecord history = decode_history(
                    h.tree.read("VORNEKA/ROTAKEY.CTL")
                        .substr(history_record::first + history_record::size));
                // Whichever password USER.CTL ends up with, the control file is left with 0 here
                // and not with the day of a completed change.
                EXPECT_EQ(history.last_change, 0);
        }
}

// John has 93 days left of 200, and the sysop offers the change some days
// ahead. A change taken early is a change like any other, without the
// message file, which speaks of a password that is due; any other answer
// leaves the run as it is without the offer.
TEST(RunAgeing, TheChangeOfferedBeforeTheDay)
{
        const std::string question =
            "Your Password Expires In 93 Days. Change It Now? (Y/N)";
        const std::string days_left = "Has 93 days";
        const struct
        {
                const char* what;
                // With no value the variable is removed, which is not the same case as "0";
                // neither leads to the question.
                std::optional<std::string> warn_days;
                std::function<void(Host&)> arrange;
                bool asked;
                bool changed;
                int row; // of the window left on the screen; 0: none
                std::string shown;
        } cases[] = {
            {"no window",                 std::nullopt, [](Host&) {},                           false, false, 12,
             days_left                                                                                                                         },
            {"a window of 0",             "0",          [](Host&) {},                           false, false, 12, days_left                    },
            {"a window one day short",    "92",         [](Host&) {},                           false, false, 12,
             days_left                                                                                                                         },
            {"yes, at the window's edge", "93",
             [](Host& h) { h.line.typed = "yabcd\rabcd\r"; },                                   true,  true,  0,
             ""                                                                                                                                },
            {"no",                        "93",         [](Host& h) { h.line.typed = "N"; },    true,  false, 12,
             days_left                                                                                                                         },
            {"Enter",                     "999",        [](Host& h) { h.line.typed = "\r"; },   true,  false,
             12,                                                                                                  days_left                    },
            {"Esc",                       "999",        [](Host& h) { h.line.typed = "\x1b"; }, true,  false,
             12,                                                                                                  days_left                    },
            {"a hang-up",                 "999",
             [](Host& h) {
                     h.line.typed.clear();
                     // The caller drops while the question stands. In the dialogue for a due
                     // password this is logged and ends with ExitCode::caller_gone; here the
                     // password is still good, so the run ends as if no offer had been made.
                     h.line.on_wait = [&h] { h.line.hang_up_when_read = true; };
             },                                                                                 true,  false, 12, days_left                    },
            {"the idle limit",            "999",
             [](Host& h) {
                     platform::set_env("ROTAKEY_IDLE_SECONDS", "60");
                     h.line.typed.clear();
             },                                                                                 true,  false, 12, days_left                    },
            {"the line cannot be opened", "999",
             [](Host& h) { h.line.cannot_open = true; },                                        false, false, 12,
             days_left                                                                                                                         },
            {"excluded",                  "999",
             [](Host& h) {
                     platform::set_field_text(h.r.config.excluded_levels, "5");
             },                                                                                 false, false, 12, "Has An Access Level"        },
            {"the day of the first call", "999",
             [](Host& h) {
                     platform::set_field_text(h.r.user.first_call_date,
                                              "3-01-124");
                     h.write_users({Host::jane(), h.r.user});
             },                                                                                 false, false, 11, "Today Is The First Call For"},
        };
        for (const auto& c : cases) {
                SCOPED_TRACE(c.what);
                Host h;
                platform::set_field_text(h.r.config.change_days, "200");
                platform::set_env("ROTAKEY_WARN_DAYS", c.warn_days);
                // Replaces the password the Host has ready. Should the question come where it must
                // not, it gets an answer and the check of `asked` reports it. The rows that need
                // other input set it in arrange, which runs after this.
                h.line.typed = "n";
                c.arrange(h);
                EXPECT_EQ(h.run(), ExitCode::done);
                const std::string& screen = h.console.stdout_bytes;
                EXPECT_EQ(screen.find(question) != std::string::npos, c.asked);
                // Holds for each row, also for the change that is made: the message file is for a
                // password that is due.
                EXPECT_EQ(screen.find("Hi John"), std::string::npos);
                if (c.row != 0) {
                        EXPECT_EQ(h.shown(c.row), c.shown);
                }
                if (c.changed) {
                        EXPECT_EQ(h.events(),
                                  std::vector<std::string>{changed_event});
                        expect_stored(h);
                } else {
                        // Any answer but yes, a lost caller and the idle limit alike leave no
                        // trace in the log or the files.
                        EXPECT_EQ(h.events(), std::vector<std::string>{});
                        EXPECT_EQ(h.changed(), std::vector<std::string>{});
                }
                platform::set_env("ROTAKEY_IDLE_SECONDS", std::nullopt);
        }
        // The last row leaves its value in the process, where tests that do not build a Host would
        // still find it.
        platform::set_env("ROTAKEY_WARN_DAYS", std::nullopt);
}

} // namespace
