"""with_xvfb.py: servers started at the same moment get displays of their own,
the command's exit status comes through, and the server never outlives a run,
however the run ends."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

WITH_XVFB = os.path.join(os.path.dirname(os.path.abspath(__file__)), "with_xvfb.py")
PARALLEL_SERVERS = 8
WAIT_SECONDS = 60

# Sleeps until the CLOCK_MONOTONIC time in argv[1], which every process of the
# machine shares, then becomes the rest of argv: the wrappers all start at once.
START_AT = ("import os, sys, time\n"
            "time.sleep(max(0.0, float(sys.argv[1]) - time.monotonic()))\n"
            "os.execv(sys.executable, [sys.executable] + sys.argv[2:])\n")

# Run on each server: registers its display in argv[1], waits until all
# argv[2] servers run, then talks to its own. Each server accepts only its own
# cookie, so reaching another test's server on the same number fails here.
PROBE = ("import os, subprocess, sys, time\n"
         "folder, count = sys.argv[1], int(sys.argv[2])\n"
         "with open(os.path.join(folder, str(os.getpid())), 'w') as out:\n"
         "    out.write(os.environ['DISPLAY'])\n"
         "deadline = time.monotonic() + %d\n"
         "while len(os.listdir(folder)) < count and time.monotonic() < deadline:\n"
         "    time.sleep(0.05)\n"
         "geometry = subprocess.run(['xdotool', 'getdisplaygeometry'], capture_output=True, text=True)\n"
         "print(os.environ['DISPLAY'], geometry.stdout.strip(), geometry.stderr.strip())\n"
         "sys.exit(geometry.returncode)\n" % WAIT_SECONDS)


# Names its display, then runs argv[1:], which must succeed.
SESSION_CLIENT = ("import os, subprocess, sys\n"
                  "print(os.environ['DISPLAY'], flush=True)\n"
                  "subprocess.run(sys.argv[1:], check=True)\n")

# A program on the toolkit the tests use, which exits when it is killed.
GTK_PROGRAM = os.environ.get("MOSAICOR_GTK_PROGRAM")


def wait_until(condition, what):
    deadline = time.monotonic() + WAIT_SECONDS
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.05)


def processes():
    """(pid, parent pid, name) of every process."""
    found = []
    for entry in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/stat" % entry) as stat:
                fields = stat.read()
        except (OSError, ValueError):
            continue
        name = fields[fields.index("(") + 1:fields.rindex(")")]
        parent = int(fields[fields.rindex(")") + 2:].split()[1])
        found.append((int(entry), parent, name))
    return found


def descendants(pid):
    """{name: pid} of the processes that `pid` started, and theirs."""
    table = processes()
    found = {}
    parents = {pid}
    while parents:
        started = [(child, name) for child, parent, name in table if parent in parents]
        found.update({name: child for child, name in started})
        parents = {child for child, _ in started}
    return found


def on_display(display):
    """Pids of the processes whose environment names `display`."""
    needle = b"\0DISPLAY=%s\0" % display.encode()
    found = []
    for entry in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/environ" % entry, "rb") as environ:
                if needle in b"\0" + environ.read():
                    found.append(int(entry))
        except OSError:
            continue
    return found


def running(pid):
    """True while `pid` exists and is not a zombie waiting to be reaped."""
    try:
        with open("/proc/%d/stat" % pid) as stat:
            fields = stat.read()
    except OSError:
        return False
    return fields[fields.rindex(")") + 2] != "Z"


class WithXvfbTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory(prefix="with_xvfb_test.")
        self.leftovers = []

    def tearDown(self):
        for pid in self.leftovers:
            if running(pid):
                os.kill(pid, signal.SIGKILL)
        self.work.cleanup()

    def wrapper(self, *arguments):
        return subprocess.Popen([sys.executable, "-B", WITH_XVFB] + list(arguments),
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

    def started_wrapper(self, *arguments):
        """A wrapper whose command runs `sleep 60`, and the pids of its server
        and its command once both run. The command lets go of the wrapper's
        output, which would otherwise stay open as long as it runs."""
        started = os.path.join(self.work.name, "started")
        wrapper = self.wrapper(*arguments, "--", "sh", "-c", 'touch "$0"; exec sleep 60 >/dev/null 2>&1', started)
        wait_until(lambda: os.path.exists(started), "the command to start")
        wait_until(lambda: descendants(wrapper.pid).get("sleep"), "the command to become sleep")
        started = descendants(wrapper.pid)
        self.leftovers += started.values()
        return wrapper, started["Xvfb"], started["sleep"]

    def test_servers_started_at_the_same_moment_get_displays_of_their_own(self):
        folder = os.path.join(self.work.name, "displays")
        os.mkdir(folder)
        start = time.monotonic() + 1.0
        wrappers = [subprocess.Popen([sys.executable, "-c", START_AT, str(start), "-B", WITH_XVFB, "--",
                                      sys.executable, "-c", PROBE, folder, str(PARALLEL_SERVERS)],
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                    for _ in range(PARALLEL_SERVERS)]
        results = [wrapper.communicate(timeout=WAIT_SECONDS * 2) for wrapper in wrappers]
        for wrapper, (out, err) in zip(wrappers, results):
            self.assertEqual(wrapper.returncode, 0, out + err)
            self.assertRegex(out, r"^:\d+ 1280 1024", err)
        displays = [out.split()[0] for out, _ in results]
        self.assertEqual(len(set(displays)), PARALLEL_SERVERS, displays)

    def test_the_exit_status_is_the_commands(self):
        for status in (0, 3):
            wrapper = self.wrapper("--", "sh", "-c", "exit %d" % status)
            wrapper.communicate(timeout=WAIT_SECONDS)
            self.assertEqual(wrapper.returncode, status)
        wrapper = self.wrapper("--", "sh", "-c", "kill -KILL $$")
        wrapper.communicate(timeout=WAIT_SECONDS)
        self.assertEqual(wrapper.returncode, 128 + signal.SIGKILL)

    def test_a_timeout_ends_the_command_and_the_server(self):
        wrapper, server, command = self.started_wrapper("--timeout", "3", "--kill-after", "2")
        _, err = wrapper.communicate(timeout=WAIT_SECONDS)
        self.assertEqual(wrapper.returncode, 124, err)
        self.assertIn("timed out", err)
        self.assertFalse(running(command))
        self.assertFalse(running(server))

    def test_a_signal_ends_the_command_and_the_server(self):
        wrapper, server, command = self.started_wrapper()
        wrapper.send_signal(signal.SIGTERM)
        wrapper.communicate(timeout=WAIT_SECONDS)
        self.assertEqual(wrapper.returncode, 128 + signal.SIGTERM)
        self.assertFalse(running(command))
        self.assertFalse(running(server))

    def test_the_server_goes_with_a_killed_wrapper(self):
        wrapper, server, _ = self.started_wrapper()
        with open("/proc/%d/cmdline" % server) as cmdline:
            arguments = cmdline.read().split("\0")
        # Nobody is left to remove the wrapper's files.
        self.addCleanup(shutil.rmtree, os.path.dirname(arguments[arguments.index("-auth") + 1]), True)
        wrapper.kill()
        wrapper.communicate(timeout=WAIT_SECONDS)
        wait_until(lambda: not running(server), "the server to end")

    def test_a_run_has_a_session_bus_of_its_own_and_leaves_nothing_running(self):
        """A session bus started for the display (GTK's autolaunch) or the
        accessibility bridge's bus launcher would outlive the run."""
        clients = {"a bus client": ["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
                                    "--object-path", "/org/freedesktop/DBus", "--method",
                                    "org.freedesktop.DBus.GetId"]}
        if GTK_PROGRAM:
            clients["a GTK program"] = [
                "sh", "-c", '"$0" & xdotool search --sync --onlyvisible --name "^Minimal frame$" >/dev/null;'
                ' kill $!; wait $!; exit 0', GTK_PROGRAM]
        for name, client in clients.items():
            with self.subTest(name):
                wrapper = self.wrapper("--", sys.executable, "-c", SESSION_CLIENT, *client)
                out, err = wrapper.communicate(timeout=WAIT_SECONDS)
                self.assertEqual(wrapper.returncode, 0, out + err)
                display = out.split()[0]
                try:
                    wait_until(lambda: not on_display(display), "the processes of %s to end" % display)
                finally:
                    self.leftovers += on_display(display)
                self.assertEqual(on_display(display), [])

    def test_a_server_that_cannot_start_is_reported(self):
        wrapper = self.wrapper("--screen", "1x1x99", "--", "true")
        _, err = wrapper.communicate(timeout=WAIT_SECONDS)
        self.assertEqual(wrapper.returncode, 125)
        self.assertIn("Xvfb did not start", err)


if __name__ == "__main__":
    unittest.main()
