"""What a user does at an X display, through XTest (xdotool) and screenshots
(ImageMagick's import). There is no window manager under Xvfb: windows stay
where the program puts them, and the resize and focus requests below stand in
for what a window manager would do at the user's request."""

import ctypes
import ctypes.util
import os
import re
import subprocess
import time

from pixels import read_ppm_bytes, write_png

DRAG_STEP_PAUSE = 0.03  # drags start only when motion events are spaced in time
IDLE_LOOKS = 3  # looks in a row that find the program and the X server idle
IDLE_LOOK_PAUSE = 0.02

# The processes whose work a step waits for: the program under test (see
# watch_program) and the X server.
_watched = []


class SessionError(AssertionError):
    pass


def _x_server_pid():
    """The Xvfb process that serves this session: tests/support/with_xvfb.py
    starts it with the authority file it gives the session in XAUTHORITY."""
    authority = os.environ.get("XAUTHORITY")
    if not authority:
        return None
    for entry in os.listdir("/proc"):
        try:
            with open("/proc/%s/cmdline" % entry, "rb") as cmdline:
                arguments = cmdline.read().decode(errors="replace").split("\0")
        except (OSError, ValueError):
            continue
        if os.path.basename(arguments[0]) == "Xvfb" and authority in arguments:
            return int(entry)
    return None


def watch_program(pid):
    """From now on every step waits until the program `pid` and the X server
    have done the work the step gave them."""
    _watched[:] = [p for p in (pid, _x_server_pid()) if p]


def _busy(pid):
    """Whether a thread of process `pid` is running or waiting for the CPU."""
    try:
        tasks = os.listdir("/proc/%d/task" % pid)
    except OSError:
        return False
    for task in tasks:
        try:
            with open("/proc/%d/task/%s/stat" % (pid, task)) as stat:
                state = stat.read().rsplit(")", 1)[1].split()[0]
        except (OSError, IndexError):
            continue
        if state == "R":
            return True
    return False


def wait_idle(timeout=30):
    """Waits until the watched processes have stopped working: none of their
    threads runs or waits for the CPU, several looks in a row. On a busy
    machine they wait for the CPU longer, and so does this."""
    deadline = time.monotonic() + timeout
    calm = 0
    while calm < IDLE_LOOKS and time.monotonic() < deadline:
        calm = 0 if any(_busy(pid) for pid in _watched) else calm + 1
        time.sleep(IDLE_LOOK_PAUSE)


def xdotool(*args, timeout=15):
    try:
        result = subprocess.run(["xdotool"] + [str(a) for a in args], capture_output=True,
                                text=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        raise SessionError("xdotool %s did not finish in %d s" % (" ".join(map(str, args)), timeout))
    if result.returncode != 0:
        raise SessionError("xdotool %s failed: %s" % (" ".join(map(str, args)), result.stderr.strip()))
    return result.stdout


def window_name(window_id):
    """The window's title, or None when the window no longer exists."""
    result = subprocess.run(["xdotool", "getwindowname", str(window_id)], capture_output=True, text=True)
    return result.stdout.rstrip("\n") if result.returncode == 0 else None


def _xlib():
    """libX11 through ctypes, for what xdotool cannot read."""
    xlib = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XGetWindowProperty.argtypes = [
        ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long, ctypes.c_int,
        ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
        ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
    xlib.XFree.argtypes = [ctypes.c_void_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return xlib


def has_icon(window_id):
    """The window carries an icon for the window manager (_NET_WM_ICON)."""
    xlib = _xlib()
    display = xlib.XOpenDisplay(None)
    if not display:
        raise SessionError("cannot open the display")
    try:
        atom = xlib.XInternAtom(display, b"_NET_WM_ICON", True)
        if not atom:
            return False
        kind, size, count, after = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.c_void_p()
        status = xlib.XGetWindowProperty(display, window_id, atom, 0, 2, False, 0, ctypes.byref(kind),
                                         ctypes.byref(size), ctypes.byref(count), ctypes.byref(after),
                                         ctypes.byref(data))
        if data:
            xlib.XFree(data)
        return status == 0 and count.value > 0
    finally:
        xlib.XCloseDisplay(display)


def visible_windows(name_pattern, pid=None):
    """Visible windows whose title matches the regular expression. The search
    is repeated on the titles read back, because a window found a moment ago
    may be gone (a splash screen), and "--onlyvisible" keeps out the hidden
    windows that GTK creates with the program's name."""
    args = ["xdotool", "search", "--onlyvisible"]
    if pid is not None:
        args += ["--pid", str(pid)]
    result = subprocess.run(args + ["--name", name_pattern], capture_output=True, text=True)
    regex = re.compile(name_pattern)
    return [int(w) for w in result.stdout.split() if regex.search(window_name(w) or "")]


def other_windows(window_id):
    """Visible windows on the screen besides `window_id` that are big enough
    to be seen: the X server of a test runs nothing but the program, which
    keeps a few 1x1 helper windows mapped off screen."""
    result = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", ""], capture_output=True, text=True)
    root = subprocess.run(["xdotool", "getdisplaygeometry"], capture_output=True, text=True).stdout.split()
    screen = tuple(int(v) for v in root) if len(root) == 2 else None
    others = []
    for other in (int(w) for w in result.stdout.split()):
        if other == window_id:
            continue
        try:
            x, y, width, height = geometry(other)
        except SessionError:  # gone meanwhile
            continue
        if (width, height) == screen and (x, y) == (0, 0):
            continue  # the root window
        if width > 20 and height > 20 and x + width > 0 and y + height > 0:
            others.append(other)
    return others


def find_window(name_pattern, timeout=20, pid=None):
    """The first visible window whose title matches the regular expression."""
    found = wait_until(lambda: visible_windows(name_pattern, pid), timeout,
                       "a visible window named /%s/" % name_pattern)
    return found[0]


def window_gone(window_id):
    return window_name(window_id) is None


def geometry(window_id):
    """(x, y, width, height) of the window on the screen."""
    values = dict(line.split("=", 1) for line in xdotool("getwindowgeometry", "--shell", window_id).split())
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def wait_until(condition, timeout, what, pause=0.1):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise SessionError("timed out after %.0f s waiting for %s" % (timeout, what))
        time.sleep(pause)


def wait_for_title(window_id, pattern, timeout=15):
    regex = re.compile(pattern)
    try:
        return wait_until(lambda: regex.search(window_name(window_id) or "") and window_name(window_id),
                          timeout, "window title /%s/" % pattern)
    except SessionError as error:
        raise SessionError("%s; the title is %r" % (error, window_name(window_id)))


def screenshot(window_id, png_path=None):
    """What the user sees of the window, windows in front of it included, as a
    Picture; also saved as PNG when a path is given. (Grabbing the window
    itself would show any dialog in front of it as a black hole.)"""
    x, y, width, height = geometry(window_id)
    ppm = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"],
                         check=True, capture_output=True, timeout=30).stdout
    screen = read_ppm_bytes(ppm)
    left, top = max(x, 0), max(y, 0)
    picture = screen.crop(left, top, min(x + width, screen.width) - left, min(y + height, screen.height) - top)
    if png_path:
        write_png(picture, png_path)
    return picture


def screenshot_screen(png_path):
    subprocess.run(["import", "-window", "root", png_path], check=True, timeout=30)


def settled_screenshot(window_id, timeout=30):
    """A screenshot taken once two in a row, each after the program and the
    X server were idle, a quarter second apart, agree: windows just shown,
    repaints and drag animations have finished."""
    wait_idle()
    previous = screenshot(window_id)
    deadline = time.monotonic() + timeout
    while True:
        time.sleep(0.25)
        wait_idle()
        picture = screenshot(window_id)
        if picture.same_as(previous) or time.monotonic() > deadline:
            return picture
        previous = picture


def pointer():
    values = dict(field.split(":", 1) for field in xdotool("getmouselocation").split())
    return int(values["x"]), int(values["y"])


def move_to(x, y):
    # "--sync" waits for the pointer to move, which it never does when it is
    # already there.
    if pointer() != (x, y):
        xdotool("mousemove", "--sync", x, y)


def click(x, y, button=1):
    move_to(x, y)
    wait_idle()
    xdotool("click", button)
    wait_idle()


def _drag_step(*args):
    """One input step of a drag, spaced in time from the one before and
    handled by the program (its drag loop may have to start first) before
    the next one comes."""
    xdotool(*args)
    time.sleep(DRAG_STEP_PAUSE)
    wait_idle()


def drag(start, end):
    """Press at `start`, wiggle on the spot as a hand does, move in spaced
    steps of at most 20 pixels to `end`, linger, release."""
    move_to(*start)
    wait_idle()
    _drag_step("mousedown", 1)
    (x0, y0), (x1, y1) = start, end
    for step in range(1, 5):
        _drag_step("mousemove", x0 + 3 * step, y0 + 2 * step)
    steps = max(8, max(abs(x1 - x0), abs(y1 - y0)) // 20)
    for step in range(1, steps + 1):
        _drag_step("mousemove", x0 + (x1 - x0) * step // steps, y0 + (y1 - y0) * step // steps)
    for dx in (2, 0):
        _drag_step("mousemove", x1 + dx, y1)
    _drag_step("mouseup", 1)


def key(*names):
    xdotool("key", "--clearmodifiers", *names)
    wait_idle()


def type_text(text):
    xdotool("type", "--clearmodifiers", "--delay", 20, "--", text)
    wait_idle()


def focus(window_id):
    """What a window manager does when the user clicks into a window."""
    xdotool("windowfocus", "--sync", window_id)
    wait_idle()


def resize(window_id, width, height):
    """What a window manager does when the user drags the window's corner."""
    xdotool("windowsize", "--sync", window_id, width, height)
    wait_idle()
