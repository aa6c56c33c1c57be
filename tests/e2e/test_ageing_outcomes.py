"""The outcomes of an ageing run in which nothing is asked of the caller,
as the host meets them: the exit code, and which files changed."""

import calendar

from harness import (HostTree, check, clean_env, config_record, dos_text,
                     finish, history_record, run, user_record)

NOW = "2026-12-22 10:00:00"
NOW_SECONDS = calendar.timegm((2026, 12, 22, 10, 0, 0))
HOST = "C:\\GT\\"
DAY = 86400


def make_tree(tree, users, history=b"", **config):
    tree.write("GT/GTUSER.BBS", dos_text("01 JOHN SMITH TOWN 2400 1 ANSI 123456789\n"))
    tree.write("GT/USER.CTL", b"".join(users))
    tree.write("GT/VORNEKA/ROTAKEY.CTL", config_record(HOST, **config) + history, 0o600)
    tree.write("GT/VORNEKA/ROTAKEY.LOG", dos_text("12-21-126 09:00  earlier line\n"))


def snapshot(tree):
    return {name: tree.read("GT/" + name) for name in
            ("USER.CTL", "VORNEKA/ROTAKEY.CTL", "VORNEKA/ROTAKEY.LOG")}


def outcome(name, users, history=b"", expected_code=0, **config):
    with HostTree() as tree:
        make_tree(tree, users, history, **config)
        before = snapshot(tree)
        env = clean_env(GTPATH="C:\\GT", ROTAKEY_DRIVE_C=tree.dir,
                        ROTAKEY_LINE="/nonexistent/line")
        code, out = run([], env, at=NOW)
        check(code == expected_code,
              f"{name}: exit code {expected_code} (got {code})", out)
        after = snapshot(tree)
        return before, after


def unchanged(name, users, history=b"", expected_code=0, **config):
    before, after = outcome(name, users, history, expected_code, **config)
    check(before == after, f"{name}: no file changed",
          "\n".join(f"{k}: {before[k]!r} -> {after[k]!r}"
                    for k in before if before[k] != after[k]))


john = user_record("JOHN SMITH", first_call="1-05-93", level="5")
recent = history_record("JOHN SMITH", ["OLD", "OLDER", "OLDEST"],
                        [NOW_SECONDS - (29 * DAY + 23 * 3600)] * 3)

unchanged("excluded level", [user_record("JOHN SMITH", level="0")])
unchanged("a blank level is excluded by a blank",
          [user_record("JOHN SMITH", level=" ")], excluded_levels="A B")
unchanged("excluded on the day of the first call",
          [user_record("JOHN SMITH", first_call="12-22-126", level="0")])
unchanged("first call today", [user_record("JOHN SMITH", first_call="12-22-126")])
unchanged("not yet due", [john], recent)
unchanged("clock set back", [john],
          history_record("JOHN SMITH", ["A", "B", "C"], [NOW_SECONDS + 36 * 3600] * 3))

before, after = outcome("not in USER.CTL", [user_record("JOHN SMITHERS")],
                        expected_code=3)
check(after["VORNEKA/ROTAKEY.LOG"].endswith(
    b"*ERROR* Unable To Locate JOHN SMITH in C:\\GT\\USER.CTL\r\n"),
    "not in USER.CTL: the log says so", after["VORNEKA/ROTAKEY.LOG"])
check(before["USER.CTL"] == after["USER.CTL"], "not in USER.CTL: USER.CTL unchanged")

finish()
