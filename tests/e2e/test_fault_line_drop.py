"""A remote caller's line drops at every stage of the dialogue: while the
message file is being sent, at the first prompt, in the middle of an
entry, at the second prompt and after a mismatch. Each ends the run with
exit code 4 and one activity-log line; USER.CTL and the history stay as
they were (a history record made earlier in the run claims no change, so
the next run asks again) and no report is posted."""

import tempfile

from harness import (FIRST_PROMPT, HostTree, Pty, changed_files, check,
                     finish, reach_stage, start, tree_files, wait_ended,
                     write_change_tree)

LOG = "GT/VORNEKA/ROTAKEY.LOG"
CONTROL = "GT/VORNEKA/ROTAKEY.CTL"
BUFFER = "GT/VORNEKA/RKMSGLOG.TXT"  # emptied by every start-up
LOST = b"  *ERROR* Caller Connection Lost\r\n"

# Far more than a pty holds: the program is still sending when the line
# goes.
LONG_MESSAGE = "".join(f"  Rule {n}: be kind to the other callers.\n"
                       for n in range(4000))


def reach(stage, line, proc):
    """Brings the dialogue to `stage`; True when it got there."""
    if stage == "message file":
        return line.read_until(b"Rule 100:", 15, proc)
    return reach_stage(stage, line, proc)


def dropped(stage, with_history=True):
    name = f"line dropped at the {stage}" + ("" if with_history else
                                             " after a new history record")
    message = LONG_MESSAGE if stage == "message file" else "\n  Hello %nf.\n\n"
    with HostTree() as tree, Pty() as line, tempfile.TemporaryFile() as screen:
        env = write_change_tree(tree, baud="2400", with_history=with_history,
                                message_file=message)
        env["ROTAKEY_LINE"] = line.name
        before = tree_files(tree)
        proc = start([], env, out_file=screen)
        check(reach(stage, line, proc), f"{name}: the dialogue gets there",
              line.output[-2000:])
        line.hang_up()
        code = wait_ended(proc)
        after = tree_files(tree)
        if stage == "message file":
            check(FIRST_PROMPT not in line.output,
                  f"{name}: the line went before the message was sent")
        check(code == 4, f"{name}: exit code 4 (got {code})", line.output[-2000:])
        log = after[LOG]
        check(log.startswith(before[LOG]) and log[len(before[LOG]):].endswith(LOST)
              and log[len(before[LOG]):].count(b"\r\n") == 1,
              f"{name}: one log line says the caller is lost", log)
        changed = changed_files(before, after)
        allowed = [LOG, BUFFER] + ([] if with_history else [CONTROL])
        check(all(f in allowed for f in changed),
              f"{name}: nothing else changed (no report, no password)",
              f"changed: {changed}")
        if with_history:
            return
        # The record made at the start of the run holds the old password
        # and no change: the next run asks again.
        with Pty() as again, tempfile.TemporaryFile() as screen_again:
            env["ROTAKEY_LINE"] = again.name
            proc = start([], env, out_file=screen_again)
            check(again.read_until(FIRST_PROMPT, 15, proc),
                  f"{name}: the next run asks again", again.output)
            again.hang_up()
            wait_ended(proc)


for stage in ("message file", "first prompt", "mid-entry", "second prompt",
              "first prompt after a mismatch"):
    dropped(stage)
dropped("second prompt", with_history=False)
finish()
