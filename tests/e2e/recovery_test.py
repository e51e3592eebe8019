#!/usr/bin/env python3
"""Work that survives a crash, as a user meets it, under an X server.

The program runs three ways, with the steps of the session test (three drops,
one into a new column and one into a new row, zoom, a quarter turn, align and
trim through its dialog, a split through its dialog):

  reference  the steps, "Save as..." and Exit: the picture a run that was
             not killed saves;
  killed     the steps; once the recovery copy holds the split, a second
             program starts beside the first: it offers nothing, keeps a copy
             of its own while its construct is unsaved, and removes it when it
             exits; then the first program is killed with SIGKILL and a third
             start offers its construct: "Restore" brings it back, "Save as..."
             writes the picture, which must equal the reference pixel for
             pixel, and Exit leaves no copy behind;
  read-only  the recovery directory cannot be written: the program says so in
             one warning and works on (drops, zoom, "Save as...", Exit), and
             the picture is the one the oracle expects.

Usage: recovery_test.py --program <mosaicor> --work <empty or new dir>
Exit status 77 (skipped) when no read-only directory can be made: running as
root, with no private mount namespace to mount one read-only.
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import time
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import pixels  # noqa: E402
import session_test as st  # noqa: E402
import xsession as xs  # noqa: E402

SKIPPED = 77
# The copy follows a change within two seconds; this bound is for a busy machine.
COPY_TIMEOUT = 60
SESSION_STEPS = [st.step_start, st.step_thumbnails, st.step_first_drop, st.step_zoom_in, st.step_new_column,
                 st.step_new_row, st.step_rotate, st.step_align_trim, st.step_show_grid, st.step_split]


class Session(st.Session):
    """The session test's user, with the program's state directory in view
    and, for the read-only run, a command that starts the program."""

    def __init__(self, program, work, launcher=None):
        super().__init__(program, work)
        self.launcher = launcher or []
        self.recovery = os.path.join(self.home, ".local", "state", "mosaicor", "recovery")

    def command(self, *args):
        return self.launcher + [self.program] + list(args)

    def start(self):
        self.process = self.launch()
        xs.watch_program(self.process.pid)
        self.window = xs.find_window(r"Mosaicor \[", pid=self.process.pid)
        xs.wait_for_title(self.window, r"^Untitled - Mosaicor \[10%\]$")
        xs.wait_until(lambda: xs.has_icon(self.window), 10, "the program icon")
        xs.wait_until(lambda: not xs.other_windows(self.window), 10, "the splash screen to close")

    def launch(self, *args):
        log = open(os.path.join(self.work, "program.log"), "a")
        return subprocess.Popen(self.command(*args), env=self.environment(), cwd=self.work, stdout=log,
                                stderr=subprocess.STDOUT)

    def copies(self):
        """The layouts of the recovery directory, by name."""
        if not os.path.isdir(self.recovery):
            return []
        return sorted(name for name in os.listdir(self.recovery) if name.endswith(".mosaic"))


def run_steps(s, steps):
    for step in steps:
        print("  step %-14s" % step.__name__.replace("step_", ""), end=" ", flush=True)
        started = time.monotonic()
        step(s)
        print("ok (%.1f s)" % (time.monotonic() - started), flush=True)


def windows_of(pid):
    """Visible windows of process `pid` that are big enough to be seen (the
    search also turns up the root window)."""
    result = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid), "--name", ""],
                            capture_output=True, text=True)
    root = tuple(int(v) for v in xs.xdotool("getdisplaygeometry").split())
    found = []
    for window in (int(w) for w in result.stdout.split()):
        try:
            x, y, width, height = xs.geometry(window)
        except xs.SessionError:
            continue
        if width > 20 and height > 20 and (x, y, width, height) != (0, 0) + root:
            found.append(window)
    return found


def copy_state(path):
    """(elements, selected keys, zoom) of a recovery copy, or None while it
    cannot be read (it is replaced as a whole, so this is rare)."""
    info = path[:-len(".mosaic")] + ".info"
    try:
        layout = ElementTree.parse(path).getroot()
        selected = ElementTree.parse(info).getroot().findall("selected")
    except (OSError, ElementTree.ParseError):
        return None
    return len(layout.findall("element")), len(selected), float(layout.get("zoom"))


def wait_for_copy(s, what, condition):
    def holds():
        names = s.copies()
        return len(names) == 1 and condition(copy_state(os.path.join(s.recovery, names[0]))) and names[0]
    return xs.wait_until(holds, COPY_TIMEOUT, "the recovery copy to hold %s (copies: %s)" % (what, s.copies()))


def compare_pictures(reference, restored, work):
    want, _ = pixels.read_png(reference)
    got, _ = pixels.read_png(restored)
    if (want.width, want.height) != (got.width, got.height):
        raise xs.SessionError("the restored construct saves %dx%d, the reference %dx%d"
                              % (got.width, got.height, want.width, want.height))
    wrong = [(x, y) for y in range(want.height) if want.row(y) != got.row(y)
             for x in range(want.width) if want.pixel(x, y) != got.pixel(x, y)]
    if wrong:
        raise xs.SessionError("%d pixels of %s differ from %s, the first at %s (see %s)"
                              % (len(wrong), restored, reference, wrong[0], work))


# ---- the runs ------------------------------------------------------------------

def run_reference(program, work):
    s = Session(program, work)
    s.prepare()
    try:
        run_steps(s, SESSION_STEPS + [st.step_save_as, st.step_exit])
    finally:
        s.stop()
    if s.copies():
        raise xs.SessionError("a clean exit left the copies %s" % s.copies())
    return s.output


def second_program_beside(s):
    """A second program while the first keeps its copy: it offers nothing,
    and its own unsaved construct gets a copy of its own, which goes when it
    exits after the user gives the construct up."""
    first_copy = s.copies()[0]
    layout = os.path.join(s.layouts, "second.mosaic")
    with open(layout, "w") as stream:
        stream.write('<mosaic version="1" zoom="0.5"><element column="0" row="0" rotation="0" width="400" '
                     'height="300"><source>%s</source><align north="0" east="0" south="0" west="0"/>'
                     '<trim north="0" east="0" south="0" west="0"/></element></mosaic>'
                     % s.sources["amber.png"].path)
    second = s.launch(layout)
    try:
        xs.watch_program(second.pid)
        window = xs.find_window(re.escape(layout) + r" - Mosaicor \[50%\]$", pid=second.pid)
        xs.wait_until(lambda: xs.has_icon(window), 10, "the second program's icon")
        # The question would come with the splash screen and stay once it has gone.
        try:
            xs.wait_until(lambda: windows_of(second.pid) == [window], 10, "the splash screen to close")
        except xs.SessionError:
            raise xs.SessionError("the second program shows %s besides its window"
                                  % [xs.window_name(w) for w in windows_of(second.pid) if w != window])
        xs.resize(window, *st.WINDOW_SIZE)
        origin = xs.geometry(window)[:2]
        for tool in ("Select All", "Rotate right"):
            xs.click(origin[0] + s.tools[tool][0], origin[1] + s.tools[tool][1])
            xs.move_to(*st.PARK)
        own = xs.wait_until(lambda: len(s.copies()) == 2 and s.copies(), COPY_TIMEOUT,
                            "the second program's own copy beside the first's")
        if first_copy not in own or not any(name.startswith("%d-" % second.pid) for name in own):
            raise xs.SessionError("copies %s: not the first's %s and one named after process %d"
                                  % (own, first_copy, second.pid))
        xs.click(origin[0] + s.tools["Exit"][0], origin[1] + s.tools["Exit"][1])
        question = xs.find_window(r"^Confirm$", pid=second.pid)
        xs.focus(question)
        xs.key("alt+y")
        if second.wait(15) != 0:
            raise xs.SessionError("the second program ended with exit code %d" % second.returncode)
        if s.copies() != [first_copy]:
            raise xs.SessionError("after the second program's exit the copies are %s, expected %s"
                                  % (s.copies(), [first_copy]))
    finally:
        if second.poll() is None:
            second.kill()
            second.wait()
        xs.watch_program(s.process.pid)


def restore_after_kill(s):
    """The third start offers the killed program's construct; Restore."""
    s.process.send_signal(signal.SIGKILL)
    s.process.wait()
    s.process = s.launch()
    xs.watch_program(s.process.pid)
    s.window = xs.find_window(r"Mosaicor \[", pid=s.process.pid)
    question = xs.find_window(r"^Recovery$", pid=s.process.pid)
    s.shot("recovery-question", question, dialog_open=True)
    xs.focus(question)
    xs.key("Return")  # Restore is the default button
    xs.wait_until(lambda: xs.window_gone(question) or question not in windows_of(s.process.pid), 15,
                  "the recovery question to close")
    s.title_is(r"^\*Untitled - Mosaicor \[50%\]$")
    xs.resize(s.window, *st.WINDOW_SIZE)
    s.origin = xs.geometry(s.window)[:2]
    s.shot("restored")
    names = s.copies()
    if len(names) != 1 or not names[0].startswith("%d-" % s.process.pid):
        raise xs.SessionError("after the restore the copies are %s, expected one of process %d"
                              % (names, s.process.pid))


def run_killed(program, work, reference):
    s = Session(program, work)
    s.prepare()
    try:
        run_steps(s, SESSION_STEPS)
        elements = len(s.model.cells)
        print("  waiting for the copy of %d elements" % elements, flush=True)
        # The split is the last change; the click on the empty canvas after it leaves nothing selected.
        wait_for_copy(s, "%d elements, nothing selected, at 50 %%" % elements,
                      lambda state: state == (elements, 0, 0.5))
        run_steps(s, [second_program_beside, restore_after_kill, st.step_save_as, st.step_exit])
    finally:
        s.stop()
    if s.copies():
        raise xs.SessionError("Exit after the save left the copies %s" % s.copies())
    compare_pictures(reference, s.output, s.work)


def read_only_launcher(directory):
    """A command prefix under which `directory` cannot be written, or None.
    A user is kept out by its mode; root only by a read-only mount, made in a
    mount namespace of the program's own."""
    os.makedirs(directory, exist_ok=True)
    os.chmod(directory, 0o500)
    probe = os.path.join(directory, "probe")
    mount = ('mount --bind "$0" "$0" && mount -o remount,bind,ro "$0" "$0" && exec "$@"')
    for launcher in ([], ["unshare", "-m", "sh", "-c", mount, directory],
                     ["unshare", "-rm", "sh", "-c", mount, directory]):
        try:
            written = subprocess.run(launcher + ["touch", probe], capture_output=True).returncode == 0
        except OSError:
            continue
        if os.path.exists(probe):
            os.remove(probe)
        if not written:
            return launcher
    return None


def drop_and_answer_warning(s):
    s.drag(s.thumbnails["amber.png"].centre, s.canvas.centre)
    s.title_is(r"^\*Untitled - Mosaicor \[10%\]$")
    s.model.put((0, 0), st.mosaic_oracle.Element("amber.png", s.sources["amber.png"].upright))
    warning = xs.find_window(r"^Warning$", timeout=COPY_TIMEOUT, pid=s.process.pid)
    s.shot("cannot-keep-a-copy", warning, dialog_open=True)
    xs.focus(warning)
    xs.key("Return")
    xs.wait_until(lambda: warning not in windows_of(s.process.pid), 15, "the warning to close")


def run_read_only(program, work):
    s = Session(program, work)
    s.prepare()
    s.launcher = read_only_launcher(s.recovery)
    if s.launcher is None:
        return False
    try:
        # Every change after the first tries again; each shot checks that no
        # second warning came.
        run_steps(s, [st.step_start, st.step_thumbnails, drop_and_answer_warning, st.step_zoom_in,
                      st.step_new_column, st.step_save_as, st.step_exit, st.step_check_output])
    finally:
        s.stop()
        os.chmod(s.recovery, 0o700)
    if os.listdir(s.recovery):
        raise xs.SessionError("the read-only directory holds %s" % os.listdir(s.recovery))
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    started = time.monotonic()
    read_only = True
    try:
        print("reference run", flush=True)
        reference = run_reference(program, os.path.join(work, "reference"))
        print("killed run", flush=True)
        run_killed(program, os.path.join(work, "killed"), reference)
        print("read-only run", flush=True)
        read_only = run_read_only(program, os.path.join(work, "read-only"))
    except (xs.SessionError, subprocess.SubprocessError, OSError, ValueError) as error:
        print("FAILED\n%s" % error, flush=True)
        return 1
    if not read_only:
        print("read-only run skipped: no read-only directory can be made here (root without a mount namespace)")
        return SKIPPED
    print("recovery passed in %.0f s" % (time.monotonic() - started))
    return 0


if __name__ == "__main__":
    sys.exit(main())
