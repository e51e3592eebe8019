"""Runs a command on an X server of its own and always takes the server down
afterwards.

    with_xvfb.py [--timeout SECONDS] [--kill-after SECONDS] [--screen WxHxD]
                 -- COMMAND [ARG]...

The server (Xvfb) chooses a free display number itself and reports it through
-displayfd: it claims the number by binding an abstract socket, which only one
server can hold, so tests that start at the same moment cannot end up on the
same display (picking a number by looking for lock files, as "xvfb-run -a"
does, races). The server accepts only clients that hold a fresh cookie, which
the command finds through XAUTHORITY, and it does not reset when its last
client disconnects, so scripts that run one X client after another never find
it briefly closed.

The command runs in a process group of its own with DISPLAY and XAUTHORITY
set, under a D-Bus session bus of its own (dbus-run-session) that ends with
it, and without the accessibility bridge (NO_AT_BRIDGE), which no test needs:
a GTK program without a bus would start one for the display (dbus-launch
--autolaunch) that outlives the server, and the bridge's bus launcher with
it, each holding inotify instances that the machine has only so many of.
After --timeout seconds the group gets SIGTERM, and SIGKILL --kill-after
seconds later; the exit status is then 124, as with timeout(1). SIGTERM,
SIGINT or SIGHUP to this script are passed on to the group in the same way.
Otherwise the exit status is the command's (128 + signal when a signal ended
it). Whatever happens, the server is stopped and its files removed; should
this script itself be killed, the server is ended by the kernel."""

import argparse
import ctypes
import os
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

SERVER_START_SECONDS = 60
SERVER_STOP_SECONDS = 10
TIMED_OUT = 124
SERVER_FAILED = 125
FAMILY_WILD = 0xFFFF
PR_SET_PDEATHSIG = 1
# Looked up before any fork: the server's child process only calls it.
PRCTL = ctypes.CDLL(None, use_errno=True).prctl
FORWARDED_SIGNALS = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)


class ServerError(Exception):
    pass


class Interrupted(Exception):
    def __init__(self, signum):
        super().__init__(signal.Signals(signum).name)
        self.signum = signum


def report(message):
    print("with_xvfb: %s" % message, file=sys.stderr, flush=True)


def counted(data):
    return struct.pack(">H", len(data)) + data


def write_authority(path, cookie):
    """One MIT-MAGIC-COOKIE-1 entry for any address and any display number:
    the server takes every cookie in its file, and the client's lookup accepts
    an entry without a number for whatever display it opens, so the file can
    be written before the server has chosen its number."""
    entry = (struct.pack(">H", FAMILY_WILD) + counted(b"") + counted(b"")
             + counted(b"MIT-MAGIC-COOKIE-1") + counted(cookie))
    with open(path, "wb") as out:
        out.write(entry)


def end_with_parent():
    """Runs in the server's process before Xvfb starts: the kernel sends it
    SIGTERM when this script dies, even by SIGKILL."""
    PRCTL(PR_SET_PDEATHSIG, signal.SIGTERM, 0, 0, 0)


class XServer:
    """An Xvfb process, the display number it chose and the authority file
    its clients need; its log and files live in `work`."""

    def __init__(self, work, screen):
        self.authority = os.path.join(work, "Xauthority")
        write_authority(self.authority, os.urandom(16))
        self.log_path = os.path.join(work, "Xvfb.log")
        self.process = None
        read_end, write_end = os.pipe()
        try:
            with open(self.log_path, "wb") as log:
                self.process = subprocess.Popen(
                    ["Xvfb", "-displayfd", str(write_end), "-auth", self.authority, "-nolisten", "tcp",
                     "-noreset", "-screen", "0", screen],
                    stdin=subprocess.DEVNULL, stdout=log, stderr=log, pass_fds=(write_end,),
                    preexec_fn=end_with_parent)
            os.close(write_end)
            write_end = None
            self.display = self.read_display_number(read_end)
        except BaseException:
            if self.process is not None:
                self.stop()
            raise
        finally:
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)

    def log(self):
        with open(self.log_path, errors="replace") as log:
            return log.read()

    def read_display_number(self, fd):
        """The number the server writes to `fd` once it accepts connections."""
        deadline = time.monotonic() + SERVER_START_SECONDS
        text = b""
        while not text.endswith(b"\n"):
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                raise ServerError("Xvfb reported no display within %d s" % SERVER_START_SECONDS)
            if select.select([fd], [], [], min(remaining, 1.0))[0]:
                chunk = os.read(fd, 64)
                if not chunk:
                    break
                text += chunk
            elif self.process.poll() is not None:
                break
        if not text.strip().isdigit():
            self.stop()
            raise ServerError("Xvfb did not start (exit status %s):\n%s" % (self.process.returncode, self.log()))
        return int(text)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(SERVER_STOP_SECONDS)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def signal_group(group, signum):
    try:
        os.killpg(group, signum)
    except ProcessLookupError:
        pass


def end_group(child, kill_after):
    """SIGTERM to the command's group, SIGKILL when it outlives `kill_after`."""
    signal_group(child.pid, signal.SIGTERM)
    try:
        child.wait(kill_after)
    except subprocess.TimeoutExpired:
        signal_group(child.pid, signal.SIGKILL)
        child.wait()


def exit_status(returncode):
    return 128 - returncode if returncode < 0 else returncode


def run_command(command, env, timeout, kill_after):
    child = subprocess.Popen(["dbus-run-session", "--"] + command, env=env, start_new_session=True)
    try:
        child.wait(timeout)
    except subprocess.TimeoutExpired:
        report("%s timed out after %g s" % (command[0], timeout))
        end_group(child, kill_after)
        return TIMED_OUT
    except Interrupted as interruption:
        report("%s: passing it on to %s" % (interruption, command[0]))
        end_group(child, kill_after)
        return 128 + interruption.signum
    finally:
        # Whatever the command left running would talk to a server that is
        # about to go.
        signal_group(child.pid, signal.SIGKILL)
    return exit_status(child.returncode)


def raise_interrupted(signum, frame):
    raise Interrupted(signum)


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--timeout", type=float, default=300, help="seconds the command may run")
    parser.add_argument("--kill-after", type=float, default=10, help="seconds from SIGTERM to SIGKILL")
    parser.add_argument("--screen", default="1280x1024x24", help="size and depth of screen 0")
    parser.add_argument("command", nargs=argparse.REMAINDER, help="-- COMMAND [ARG]...")
    options = parser.parse_args()
    if options.command[:1] == ["--"]:
        options.command = options.command[1:]
    if not options.command:
        parser.error("no command given")
    return options


def main():
    options = parse_arguments()
    for signum in FORWARDED_SIGNALS:
        signal.signal(signum, raise_interrupted)
    work = tempfile.mkdtemp(prefix="with_xvfb.")
    server = None
    try:
        server = XServer(work, options.screen)
        env = dict(os.environ, DISPLAY=":%d" % server.display, XAUTHORITY=server.authority, NO_AT_BRIDGE="1")
        status = run_command(options.command, env, options.timeout, options.kill_after)
        if server.process.poll() is not None:
            report("Xvfb ended before the command did (exit status %s):\n%s"
                   % (server.process.returncode, server.log()))
        return status
    except ServerError as error:
        report(str(error))
        return SERVER_FAILED
    except Interrupted as interruption:
        return 128 + interruption.signum
    finally:
        for signum in FORWARDED_SIGNALS:
            signal.signal(signum, signal.SIG_IGN)
        if server is not None:
            server.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
