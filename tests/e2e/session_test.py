#!/usr/bin/env python3
"""A user's session with the real program, end to end, under an X server.

The program runs with a fresh home, configuration and data directory. Its
home holds five generated pictures of different formats, sizes and
orientations, so the folder pane shows them at once (the documents directory
is the first source directory). The session uses only what a user has: the
mouse and the keyboard through XTest, what the screen shows, and the files
on disk. Steps:

  start, see the thumbnails upright, drag three of them into the canvas (one
  into a new column on the right, one into a new row above), zoom in, rotate
  one, align and trim one through its dialog, show the grid, split a column
  through its dialog, undo and redo twice, save as PNG through the file
  dialog, save the layout through its file dialog, exit.

Then the saved file is decoded here and compared pixel by pixel with the
picture worked out by mosaic_oracle from the upright source pixels, the
saved layout is rendered by the program without a display into the same
bytes, and the settings file the program left behind is read back.

Screenshots of every step go to <work>/shots; a failing step names the last
one. Usage: session_test.py --program <mosaicor> --work <empty or new dir>
"""

import argparse
import hashlib
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import fixtures  # noqa: E402
import mosaic_oracle  # noqa: E402
import pixels  # noqa: E402
import xsession as xs  # noqa: E402

BACKGROUND = (230, 230, 230)  # construct background of a fresh installation
CANVAS_COLOUR = (240, 240, 240)
CHECKED_BOX = (53, 132, 228)  # a ticked check box of the desktop theme
GRID_COLOUR = (150, 150, 150)
ZOOM = 0.5  # after four steps of "Zoom in" from 10 %
DISPLAY_MARGIN = 50  # the canvas shows the grid 50 pixels from its corners
WINDOW_SIZE = (1180, 860)
# Where the sash is dragged to: the image pane this wide leaves the folder pane
# room for its thumbnails, however wide the first start made the window.
CANVAS_WIDTH = 690
PARK = (5, 5)  # pointer rest outside the main window: no hover effects, no tips

# The main toolbar from left to right; None is a separator.
TOOLS = ["New", "Save", "Save as", "Open layout", "Save layout", None, "Undo", "Redo", None,
         "Rotate left", "Rotate right", "Align and trim", "Split", None, "Erase", None,
         "Select All", None, "Refresh", "Zoom out", "Zoom in", "Show grid",
         "Option", None, "Version info", "Help", None, "Exit"]

# What the user does to the element in the align and trim dialog.
TRIMS = {"N": 30, "W": 50, "E": -20}
ALIGN_SIDE = "S"
SPLIT_OFFSET = 37
OUTPUT_NAME = "mosaic.png"
LAYOUT_NAME = "session.mosaic"


class Rect:
    def __init__(self, x, y, width, height):
        self.x, self.y, self.width, self.height = x, y, width, height

    @classmethod
    def of(cls, box):
        return None if box is None else cls(*box)

    @property
    def right(self):
        return self.x + self.width

    @property
    def bottom(self):
        return self.y + self.height

    @property
    def centre(self):
        return (self.x + self.width // 2, self.y + self.height // 2)

    def union(self, other):
        if other is None:
            return self
        x, y = min(self.x, other.x), min(self.y, other.y)
        return Rect(x, y, max(self.right, other.right) - x, max(self.bottom, other.bottom) - y)

    def box(self):
        return (self.x, self.y, self.width, self.height)

    def __repr__(self):
        return "(%d,%d %dx%d)" % (self.x, self.y, self.width, self.height)


class Session:
    def __init__(self, program, work):
        self.program = program
        self.work = work
        self.home = os.path.join(work, "home")
        self.config = os.path.join(work, "config")
        self.data = os.path.join(work, "data")
        self.out = os.path.join(work, "out")
        self.shots = os.path.join(work, "shots")
        self.output = os.path.join(self.out, OUTPUT_NAME)
        self.layouts = os.path.join(work, "layouts")
        self.layout = os.path.join(self.layouts, LAYOUT_NAME)
        self.process = None
        self.window = None
        self.origin = (0, 0)
        self.shot_count = 0
        self.last_shot = None
        self.tools = {}
        self.canvas = None
        self.folder = None
        self.sources = {}
        self.source_digests = {}
        self.model = mosaic_oracle.Mosaic()
        self.sash_x = None
        self.thumbnails = {}
        self.grid_shown = False
        self.before_split = None
        self.after_split = None
        self.dialog_positions = {}

    # ---- set-up and tear-down --------------------------------------------

    def prepare(self):
        shutil.rmtree(self.work, ignore_errors=True)
        for directory in (self.home, self.config, self.data, self.out, self.shots, self.layouts):
            os.makedirs(directory)
        self.sources = fixtures.make_sources(self.home)
        self.source_digests = {name: _digest(source.path) for name, source in self.sources.items()}

    def environment(self):
        # The session bus of the run stays: without one, GTK would start a
        # bus for the display that outlives the run.
        env = {key: value for key, value in os.environ.items()
               if not key.startswith(("XDG_", "LC_", "GTK_", "DESKTOP_", "DBUS_"))
               or key == "DBUS_SESSION_BUS_ADDRESS"}
        env.update(HOME=self.home, XDG_CONFIG_HOME=self.config, XDG_DATA_HOME=self.data,
                   XDG_CACHE_HOME=os.path.join(self.work, "cache"), LANG="C.UTF-8",
                   NO_AT_BRIDGE="1", GSETTINGS_BACKEND="memory", GDK_BACKEND="x11")
        return env

    def start(self):
        log = open(os.path.join(self.work, "program.log"), "w")
        self.process = subprocess.Popen([self.program], env=self.environment(), cwd=self.work,
                                        stdout=log, stderr=subprocess.STDOUT)
        xs.watch_program(self.process.pid)
        self.window = xs.find_window(r"Mosaicor \[", pid=self.process.pid)
        xs.wait_for_title(self.window, r"^Untitled - Mosaicor \[10%\]$")
        # Once its window is up the program shows the splash screen, then
        # gives the window its icon; the splash screen closes itself after a
        # second.
        xs.wait_until(lambda: xs.has_icon(self.window), 10, "the program icon")
        xs.wait_until(lambda: not xs.other_windows(self.window), 10,
                      "the splash screen to close")

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    # ---- looking at the screen -------------------------------------------

    def shot(self, name, window=None, dialog_open=False):
        """Screenshot of the main window (or another one) once it has stopped
        changing, saved as shots/NN-name.png. Unless a dialog is open, no
        other window may be on the screen: an error box would show there."""
        xs.move_to(*PARK)
        picture = xs.settled_screenshot(window or self.window)
        self.shot_count += 1
        self.last_shot = os.path.join(self.shots, "%02d-%s.png" % (self.shot_count, name))
        pixels.write_png(picture, self.last_shot)
        if not dialog_open:
            # Short-lived windows (the drag icon flying back, a tooltip) go
            # away by themselves, later on a loaded machine; an error box
            # stays until it is answered.
            try:
                xs.wait_until(lambda: not xs.other_windows(self.window), 10, "no other window")
            except xs.SessionError:
                others = xs.other_windows(self.window)
                if not others:
                    return picture
                screen = os.path.join(self.shots, "%02d-%s-screen.png" % (self.shot_count, name))
                xs.screenshot_screen(screen)
                raise xs.SessionError("unexpected window(s) %s on the screen (see %s)"
                                      % ([xs.window_name(w) for w in others], screen))
        return picture

    def screen(self, point):
        """Window pixel -> screen point for the pointer."""
        return (self.origin[0] + point[0], self.origin[1] + point[1])

    def canvas_view(self, picture):
        return picture.crop(*self.canvas.box())

    def find_picture(self, picture, source, region):
        """Where a source picture is shown inside `region`: the union of its
        four colour blocks and the blocks themselves, or None when a block is
        not to be seen."""
        finder = pixels.ColourFinder(picture)
        boxes = [Rect.of(finder.bbox(colour, region.box())) for colour in source.colours]
        if any(box is None for box in boxes):
            return None
        area = boxes[0]
        for box in boxes[1:]:
            area = area.union(box)
        return area, boxes

    def locate(self, picture, name, region, expected):
        """Rectangle of `name` in `region`, after checking that its colour
        blocks stand where they stand in `expected`, the picture as it should
        look (upright, turned, trimmed)."""
        source = self.sources[name]
        found = self.find_picture(picture, source, region)
        if found is None:
            raise xs.SessionError("%s is not shown in %r (see %s)" % (name, region, self.last_shot))
        area, boxes = found
        _check_arrangement(name, source.colours, boxes, area, expected, self.last_shot)
        return area

    def canvas_element(self, picture, name, expected):
        return self.locate(picture, name, self.canvas, expected)

    def grid_rect(self, picture, names):
        """The construct on the canvas: its background and every element.
        Once the grid is shown its size labels stand in the top and left
        margins, and their smoothed text has pixels of the background colour."""
        region = self.canvas
        if self.grid_shown:
            region = Rect(region.x + DISPLAY_MARGIN, region.y + DISPLAY_MARGIN,
                          region.width - DISPLAY_MARGIN, region.height - DISPLAY_MARGIN)
        area = Rect.of(pixels.uniform_bbox(picture, BACKGROUND, region.box()))
        finder = pixels.ColourFinder(picture)
        for name in names:
            for colour in self.sources[name].colours:
                box = Rect.of(finder.bbox(colour, region.box()))
                area = box.union(area) if box else area
        return area

    # ---- acting ------------------------------------------------------------

    def click_tool(self, name):
        xs.click(*self.screen(self.tools[name]))
        xs.move_to(*PARK)

    def click_at(self, point):
        xs.click(*self.screen(point))
        xs.move_to(*PARK)

    def drag(self, start, end):
        xs.drag(self.screen(start), self.screen(end))
        xs.move_to(*PARK)

    def title_is(self, pattern, timeout=15):
        return xs.wait_for_title(self.window, pattern, timeout)


# ---- checks shared by the steps ----------------------------------------------

def _digest(path):
    with open(path, "rb") as stream:
        return hashlib.sha256(stream.read()).hexdigest()


def _centres(boxes, area):
    return [((b.x + b.width / 2 - area.x) / area.width, (b.y + b.height / 2 - area.y) / area.height)
            for b in boxes]


def _check_arrangement(name, colours, boxes, area, expected, shot):
    finder = pixels.ColourFinder(expected)
    want_boxes = [Rect.of(finder.bbox(colour)) for colour in colours]
    present = [(b, w) for b, w in zip(boxes, want_boxes) if w is not None]
    if len(present) != len([w for w in want_boxes if w is not None]):
        raise xs.SessionError("%s: a colour block is missing (see %s)" % (name, shot))
    want_area = present[0][1]
    for _, w in present[1:]:
        want_area = want_area.union(w)
    seen = _centres([b for b, _ in present], area)
    want = _centres([w for _, w in present], want_area)
    for (sx, sy), (wx, wy), colour in zip(seen, want, colours):
        if abs(sx - wx) > 0.12 or abs(sy - wy) > 0.12:
            raise xs.SessionError(
                "%s is not shown the right way round: block %s centred at (%.2f, %.2f) of the picture, "
                "expected (%.2f, %.2f) (see %s)" % (name, colour, sx, sy, wx, wy, shot))


def _find_toolbar(picture, canvas_top):
    """Toolbar tools from the screenshot: runs of columns that differ from
    the toolbar's background are icons (wide) or separators (1 or 2 pixels);
    runs closer than 4 pixels belong to one icon."""
    strip = picture.crop(0, 0, picture.width, canvas_top - 2)
    counts = {}
    for y in range(strip.height):
        for x in range(0, strip.width, 7):
            colour = strip.pixel(x, y)
            counts[colour] = counts.get(colour, 0) + 1
    background = max(counts, key=counts.get)
    rows = range(2, strip.height - 2)
    busy = [any(max(abs(a - b) for a, b in zip(strip.pixel(x, y), background)) > 8 for y in rows)
            for x in range(strip.width)]
    runs = []
    for x, on in enumerate(busy):
        if on and (not runs or x - runs[-1][1] > 4):
            runs.append([x, x + 1])
        elif on:
            runs[-1][1] = x + 1
    busy_rows = [y for y in range(strip.height)
                 if any(max(abs(a - b) for a, b in zip(strip.pixel(x, y), background)) > 8
                        for x in range(runs[0][0], runs[0][1]))] if runs else []
    kinds = [None if end - start <= 2 else (start + end) // 2 for start, end in runs]
    pattern = ["|" if k is None else "T" for k in kinds]
    wanted = ["|" if t is None else "T" for t in TOOLS]
    if pattern != wanted:
        raise xs.SessionError("toolbar shows %s, expected %s" % ("".join(pattern), "".join(wanted)))
    y = (busy_rows[0] + busy_rows[-1]) // 2
    return {name: (x, y) for name, x in zip(TOOLS, kinds) if name is not None}


# ---- the steps ------------------------------------------------------------------

def step_start(s):
    s.start()
    xs.resize(s.window, *WINDOW_SIZE)
    s.origin = xs.geometry(s.window)[:2]
    picture = s.shot("start")
    canvas = Rect.of(pixels.uniform_bbox(picture, CANVAS_COLOUR, (0, 0, picture.width * 2 // 3, picture.height)))
    if canvas is None or canvas.width < 400:
        raise xs.SessionError("no empty canvas on the left of the window (see %s)" % s.last_shot)
    s.tools = _find_toolbar(picture, canvas.y)
    # The splitter's sash is the first column right of the canvas that is not canvas.
    row = canvas.y + canvas.height // 2
    sash = next(x for x in range(canvas.x, picture.width) if picture.pixel(x, row) != CANVAS_COLOUR)
    target = canvas.x + CANVAS_WIDTH
    s.drag((sash + 2, row), (target + 2, row))
    picture = s.shot("sash-moved")
    right = next(x for x in range(canvas.x, picture.width) if picture.pixel(x, row) != CANVAS_COLOUR)
    if abs(right - target) > 3:
        raise xs.SessionError("the sash did not follow the drag: canvas ends at %d (see %s)" % (right, s.last_shot))
    s.sash_x = right
    s.canvas = Rect(canvas.x, canvas.y, right - canvas.x, canvas.height)
    # The file list is the white area of the folder pane, below its header and toolbar.
    s.folder = Rect.of(pixels.uniform_bbox(picture, (255, 255, 255), (right, canvas.y, picture.width - right,
                                                                         canvas.height)))
    if s.folder is None or s.folder.width < 2 * 128:
        raise xs.SessionError("the folder pane's list is %r, too narrow for two thumbnails (see %s)"
                              % (s.folder, s.last_shot))


def step_thumbnails(s):
    def all_shown():
        picture = xs.screenshot(s.window)
        return all(s.find_picture(picture, source, s.folder) for source in s.sources.values())
    try:
        xs.wait_until(all_shown, 20, "all five thumbnails")
    finally:
        picture = s.shot("thumbnails")
    s.thumbnails = {name: s.locate(picture, name, s.folder, source.upright)
                    for name, source in s.sources.items()}


def step_first_drop(s):
    s.drag(s.thumbnails["amber.png"].centre, s.canvas.centre)
    s.title_is(r"^\*Untitled - Mosaicor \[10%\]$")
    picture = s.shot("amber-dropped")
    s.model.put((0, 0), mosaic_oracle.Element("amber.png", s.sources["amber.png"].upright))
    amber = s.canvas_element(picture, "amber.png", s.sources["amber.png"].upright)
    # Selected: the frame covers its outer 4 pixels.
    origin = (s.canvas.x + DISPLAY_MARGIN, s.canvas.y + DISPLAY_MARGIN)
    if abs(amber.x - origin[0]) > 5 or abs(amber.y - origin[1]) > 5:
        raise xs.SessionError("the first element is at %r, not at the grid origin %r (see %s)"
                              % (amber, origin, s.last_shot))


def step_zoom_in(s):
    for percent in (15, 20, 35, 50):
        s.click_tool("Zoom in")
        s.title_is(r"^\*Untitled - Mosaicor \[%d%%\]$" % percent)
    picture = s.shot("zoomed-in")
    amber = s.canvas_element(picture, "amber.png", s.sources["amber.png"].upright)
    # 400 x 300 pixels at 50 %, less the selection frame.
    if not (192 <= amber.width <= 201 and 142 <= amber.height <= 151):
        raise xs.SessionError("at 50 %% the 400x300 picture is shown %dx%d (see %s)"
                              % (amber.width, amber.height, s.last_shot))


def step_new_column(s):
    picture = xs.screenshot(s.window)
    grid = s.grid_rect(picture, ["amber.png"])
    amber = s.canvas_element(picture, "amber.png", s.sources["amber.png"].upright)
    s.drag(s.thumbnails["teal.tif"].centre, (grid.right + DISPLAY_MARGIN // 2, amber.centre[1]))
    picture = s.shot("teal-in-new-column")
    teal = s.canvas_element(picture, "teal.tif", s.sources["teal.tif"].upright)
    amber = s.canvas_element(picture, "amber.png", s.sources["amber.png"].upright)
    if teal.x < amber.right or abs(teal.centre[1] - amber.centre[1]) > 3:
        raise xs.SessionError("teal.tif %r is not in a new column right of amber.png %r (see %s)"
                              % (teal, amber, s.last_shot))
    s.model.put((1, 0), mosaic_oracle.Element("teal.tif", s.sources["teal.tif"].upright))


def step_new_row(s):
    picture = xs.screenshot(s.window)
    grid = s.grid_rect(picture, ["amber.png", "teal.tif"])
    amber = s.canvas_element(picture, "amber.png", s.sources["amber.png"].upright)
    s.drag(s.thumbnails["plum.jpg"].centre, (amber.centre[0], grid.y - DISPLAY_MARGIN // 2))
    picture = s.shot("plum-in-new-row")
    plum = s.canvas_element(picture, "plum.jpg", s.sources["plum.jpg"].upright)
    amber = s.canvas_element(picture, "amber.png", s.sources["amber.png"].upright)
    teal = s.canvas_element(picture, "teal.tif", s.sources["teal.tif"].upright)
    if plum.bottom > amber.y or abs(plum.centre[0] - amber.centre[0]) > 3 or teal.y < plum.bottom:
        raise xs.SessionError("plum.jpg %r is not in a new first row above amber.png %r beside teal.tif %r (see %s)"
                              % (plum, amber, teal, s.last_shot))
    grid = s.grid_rect(picture, ["amber.png", "teal.tif", "plum.jpg"])
    if (grid.x, grid.y) != (s.canvas.x + DISPLAY_MARGIN, s.canvas.y + DISPLAY_MARGIN):
        raise xs.SessionError("the grid %r does not start %d pixels into the canvas %r (see %s)"
                              % (grid, DISPLAY_MARGIN, s.canvas, s.last_shot))
    s.model.put((0, 0), mosaic_oracle.Element("plum.jpg", s.sources["plum.jpg"].upright), new_row_before=True)


def step_rotate(s):
    picture = xs.screenshot(s.window)
    teal = s.canvas_element(picture, "teal.tif", s.sources["teal.tif"].upright)
    s.click_at(teal.centre)
    s.click_tool("Rotate right")
    s.model.rotate_right((1, 1))
    picture = s.shot("teal-rotated")
    s.canvas_element(picture, "teal.tif", s.model.cells[(1, 1)].image())


def step_align_trim(s):
    picture = xs.screenshot(s.window)
    amber = s.canvas_element(picture, "amber.png", s.sources["amber.png"].upright)
    s.click_at(amber.centre)
    s.click_tool("Align and trim")
    dialog = xs.find_window(r"^Align and trim$")
    s.dialog_positions["DialogAlignTrim"] = xs.geometry(dialog)
    controls = _align_trim_controls(s, dialog)
    for side, value in TRIMS.items():
        _type_into_spin(controls["trim"][side], value)
    xs.click(*controls["align"][ALIGN_SIDE])
    s.shot("align-trim-dialog", dialog, dialog_open=True)
    s.shot("align-trim-preview", dialog_open=True)
    xs.click(*controls["OK"])
    xs.wait_until(lambda: not xs.visible_windows(r"^Align and trim$"), 10,
                  "the align and trim dialog to close")
    s.model.set_align_trim((0, 1), {ALIGN_SIDE: True}, TRIMS)
    picture = s.shot("amber-aligned-trimmed")
    s.canvas_element(picture, "amber.png", _visible(s.model.cells[(0, 1)]))


def step_show_grid(s):
    before = s.canvas_view(xs.screenshot(s.window))
    s.click_tool("Show grid")
    s.grid_shown = True
    grid = s.grid_rect(xs.settled_screenshot(s.window), ["amber.png", "teal.tif", "plum.jpg"])
    s.click_at((grid.right + 40, grid.bottom + 40))  # empty canvas: no selection frame over the lines
    picture = s.shot("grid-shown")
    if s.canvas_view(picture).same_as(before):
        raise xs.SessionError("Show grid changed nothing on the canvas (see %s)" % s.last_shot)
    _check_grid(s, picture, ["amber.png", "teal.tif", "plum.jpg"], "grid before the split")


def step_split(s):
    picture = xs.screenshot(s.window)
    grid = s.grid_rect(picture, ["amber.png", "teal.tif", "plum.jpg"])
    s.click_at((grid.right + 40, grid.bottom + 40))  # empty canvas: nothing selected
    s.before_split = s.canvas_view(s.shot("before-split"))
    amber = s.canvas_element(picture, "amber.png", _visible(s.model.cells[(0, 1)]))
    s.click_at(amber.centre)
    s.click_tool("Split")
    dialog = xs.find_window(r"^Split$")
    s.dialog_positions["DialogSplit"] = xs.geometry(dialog)
    controls = _split_controls(s, dialog)
    xs.click(*controls["Horizontal"])
    _type_into_spin(controls["vertical spin"], SPLIT_OFFSET)
    s.shot("split-dialog", dialog, dialog_open=True)
    s.shot("split-preview", dialog_open=True)
    xs.click(*controls["OK"])
    xs.wait_until(lambda: not xs.visible_windows(r"^Split$"), 10, "the split dialog to close")
    s.model.split_column(0, SPLIT_OFFSET)
    s.click_at((grid.right + 40, grid.bottom + 40))
    picture = s.shot("after-split")
    s.after_split = s.canvas_view(picture)
    _check_grid(s, picture, ["amber.png", "teal.tif", "plum.jpg"], "grid after the split")


def step_undo_redo(s):
    expectations = [("Undo", "undo-split", s.before_split, True),
                    ("Undo", "undo-align-trim", s.before_split, False),
                    ("Redo", "redo-align-trim", s.before_split, True),
                    ("Redo", "redo-split", s.after_split, True)]
    for tool, name, reference, equal in expectations:
        s.click_tool(tool)
        view = s.canvas_view(s.shot(name))
        if view.same_as(reference) != equal:
            raise xs.SessionError("after %s the canvas %s (see %s)" % (
                name.replace("-", " "), "differs from the state it should return to" if equal
                else "still shows the undone step", s.last_shot))
    s.title_is(r"^\*Untitled - Mosaicor \[50%\]$")


def step_save_as(s):
    s.click_tool("Save as")
    dialog = xs.find_window(r"^Save construct to file$")
    s.shot("save-dialog", dialog, dialog_open=True)
    x, y, width, height = xs.geometry(dialog)
    xs.move_to(x + width // 2, y + height // 2)
    xs.focus(dialog)
    xs.key("ctrl+a")
    xs.type_text(s.output)
    s.shot("save-dialog-path", dialog, dialog_open=True)
    xs.key("Return")
    s.title_is(r"^%s - Mosaicor \[50%%\]$" % re.escape(s.output))
    s.shot("saved")
    written = sorted(os.listdir(s.out))
    if written != [OUTPUT_NAME]:
        raise xs.SessionError("the output directory holds %s, expected only %s" % (written, OUTPUT_NAME))


def step_save_layout(s):
    s.click_tool("Save layout")
    dialog = xs.find_window(r"^Save layout$")
    x, y, width, height = xs.geometry(dialog)
    xs.move_to(x + width // 2, y + height // 2)
    xs.focus(dialog)
    xs.key("ctrl+a")
    xs.type_text(s.layout)
    xs.key("Return")
    xs.wait_until(lambda: os.path.exists(s.layout), 15, "the layout %s written" % s.layout)
    s.shot("layout-saved")
    # The picture keeps its name in the title and stays saved (no "*").
    s.title_is(r"^%s - Mosaicor \[50%%\]$" % re.escape(s.output))
    written = sorted(os.listdir(s.layouts))
    if written != [LAYOUT_NAME]:
        raise xs.SessionError("the layout directory holds %s, expected only %s" % (written, LAYOUT_NAME))


def step_exit(s):
    s.click_tool("Exit")
    try:
        code = s.process.wait(15)
    except subprocess.TimeoutExpired:
        s.shot("exit-refused", dialog_open=True)
        raise xs.SessionError("the program is still running 15 s after Exit, windows on the screen: %s (see %s)"
                              % ([xs.window_name(w) for w in xs.other_windows(s.window)], s.last_shot))
    if code != 0:
        raise xs.SessionError("the program ended with exit code %d" % code)


def step_check_output(s):
    expected, lossy = s.model.compose(BACKGROUND)
    pixels.write_png(expected, os.path.join(s.work, "expected.png"))
    picture, info = pixels.read_png(s.output)
    if (info.colour_type, info.bit_depth) != (2, 8):
        raise xs.SessionError("%s has PNG colour type %d, depth %d; a fresh installation writes 8-bit RGB"
                              % (s.output, info.colour_type, info.bit_depth))
    if (picture.width, picture.height) != (expected.width, expected.height):
        raise xs.SessionError("%s is %dx%d, expected %dx%d" % (s.output, picture.width, picture.height,
                                                               expected.width, expected.height))
    wrong = []
    diff = pixels.Picture(expected.width, expected.height, fill=(255, 255, 255))
    for y in range(expected.height):
        got_row, want_row, lossy_row = picture.row(y), expected.row(y), lossy.row(y)
        if got_row == want_row:
            continue
        for x in range(expected.width):
            got = got_row[x * 3:x * 3 + 3]
            want = want_row[x * 3:x * 3 + 3]
            tolerance = 3 if lossy_row[x * 3] else 0  # two JPEG decoders may round differently
            if max(abs(a - b) for a, b in zip(got, want)) > tolerance:
                wrong.append((x, y, tuple(got), tuple(want)))
                diff.set_pixel(x, y, (255, 0, 0))
    if wrong:
        pixels.write_png(diff, os.path.join(s.work, "difference.png"))
        raise xs.SessionError("%d of %d pixels differ from the expected picture, e.g. %s (expected.png, "
                              "difference.png in %s)" % (len(wrong), expected.width * expected.height,
                                                         "; ".join("(%d,%d) %s not %s" % w for w in wrong[:5]),
                                                         s.work))


def step_check_render(s):
    """The saved layout, rendered from the command line without any display,
    is the very file that "Save as..." wrote."""
    rendered = os.path.join(s.work, "rendered.png")
    env = s.environment()
    env.pop("DISPLAY", None)
    env.pop("XAUTHORITY", None)
    result = subprocess.run([s.program, "--render", s.layout, rendered], env=env, cwd=s.work,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=120)
    if result.returncode != 0:
        raise xs.SessionError("--render %s ended with exit code %d: %s"
                              % (s.layout, result.returncode, result.stderr.strip()))
    if _digest(rendered) != _digest(s.output):
        raise xs.SessionError("%s rendered from %s differs from the picture the window saved, %s"
                              % (rendered, s.layout, s.output))


def step_check_settings(s):
    directory = os.path.join(s.config, "Mosaicor")
    left = sorted(os.listdir(directory))
    if left != ["settings.ini"]:
        raise xs.SessionError("the settings directory holds %s, expected only settings.ini" % left)
    groups = _read_ini(os.path.join(directory, "settings.ini"))
    key = "Software/Quellvane/Mosaicor/"
    main = groups.get(key + "FormMain", {})
    expect = {
        "DirNameSource": "sz:" + s.home + "/",
        "DirNameOutput": "sz:" + s.out + "/",
        "ImagePaneShowGrid": "dword:00000001",
        "FileDialogFilterIndex": "dword:00000000",
    }
    problems = ["FormMain %s = %r, expected %r" % (name, main.get(name), value)
                for name, value in expect.items() if main.get(name) != value]
    placement = _binary(main.get("WindowPlacement"))
    x, y = s.origin
    want = (44, 0, 1, 0, 0, 0, 0, x, y, x + WINDOW_SIZE[0], y + WINDOW_SIZE[1])
    if placement is None or len(placement) != 44 or struct.unpack("<11i", placement) != want:
        problems.append("FormMain WindowPlacement %r, expected the record %r"
                        % (placement and struct.unpack("<%di" % (len(placement) // 4), placement), want))
    sash = _binary(main.get("SashPosition"))
    if sash is None or len(sash) != 8 or struct.unpack("<ii", sash)[0] != s.sash_x - s.canvas.x:
        problems.append("FormMain SashPosition %r, expected the image pane width %d first"
                        % (sash and struct.unpack("<%di" % (len(sash) // 4), sash), s.sash_x - s.canvas.x))
    history = _binary(main.get("DirNameSourceHistory"))
    if history is None or history.decode("utf-16-le").split("\0")[0] != s.home + "/":
        problems.append("FormMain DirNameSourceHistory %r does not start with %s/" % (history, s.home))
    option = groups.get(key + "Option", {})
    if option.get("BackgroundColor") != "dword:00e6e6e6":
        problems.append("Option BackgroundColor %r, expected the default (230, 230, 230)"
                        % option.get("BackgroundColor"))
    dialog_values = {
        "DialogAlignTrim": {"HideSelectingFrame": "dword:00000000"},
        "DialogSplit": {"HideSelectingFrame": "dword:00000000", "SplitVertical": "dword:00000001",
                        "SplitHorizontal": "dword:00000000"},
    }
    for dialog, values in dialog_values.items():
        if dialog not in s.dialog_positions:
            continue
        stored = groups.get(key + dialog, {})
        problems += ["%s %s = %r, expected %r" % (dialog, name, stored.get(name), value)
                     for name, value in values.items() if stored.get(name) != value]
        record = _binary(stored.get("WindowPlacement"))
        dx, dy = s.dialog_positions[dialog][:2]
        if record is None or len(record) != 44 or struct.unpack("<11i", record)[7:9] != (dx, dy):
            problems.append("%s WindowPlacement %r does not hold the dialog's position (%d, %d)"
                            % (dialog, record, dx, dy))
    changed = [name for name, digest in s.source_digests.items() if _digest(s.sources[name].path) != digest]
    if changed:
        problems.append("source pictures changed on disk: %s" % changed)
    if problems:
        raise xs.SessionError("settings file: " + "; ".join(problems))


def _grid_lines(picture, grid):
    """Column and row edges of the grid as drawn on the canvas, relative to
    its top-left corner: grid lines cross the elements, so a row just inside
    the grid's top meets every column edge, and likewise a column for rows."""
    y = grid.y + 3
    columns = [x for x in range(grid.x - 2, grid.right + 3) if picture.pixel(x, y) == GRID_COLOUR]
    x = grid.x + 3
    rows = [y for y in range(grid.y - 2, grid.bottom + 3) if picture.pixel(x, y) == GRID_COLOUR]
    return [c - grid.x for c in columns], [r - grid.y for r in rows]


def _check_grid(s, picture, names, what):
    """The grid lines stand where the model's column widths and row heights,
    at the display zoom, put them."""
    grid = s.grid_rect(picture, names)
    columns, rows = _grid_lines(picture, grid)
    want_columns, want_rows = [0], [0]
    for width in s.model.column_widths():
        want_columns.append(want_columns[-1] + width)
    for height in s.model.row_heights():
        want_rows.append(want_rows[-1] + height)
    for seen, edges, axis in ((columns, want_columns, "column"), (rows, want_rows, "row")):
        want = [int(edge * ZOOM) for edge in edges]
        if len(seen) != len(want) or any(abs(a - b) > 2 for a, b in zip(seen, want)):
            raise xs.SessionError("%s: %s edges drawn at %s, expected about %s (%s pixels at %d %%) (see %s)"
                                  % (what, axis, seen, want, edges, ZOOM * 100, s.last_shot))


def _read_ini(path):
    groups = {}
    current = None
    with open(path, encoding="utf-8") as stream:
        for line in stream:
            line = line.rstrip("\n")
            if line.startswith("[") and line.endswith("]"):
                current = groups.setdefault(line[1:-1], {})
            elif "=" in line and current is not None:
                name, value = line.split("=", 1)
                current[name] = value
    return groups


def _binary(value):
    if not value or not value.startswith("hex:"):
        return None
    text = value[4:]
    return bytes(int(part, 16) for part in text.split(",")) if text else b""


def _visible(element):
    """The element as the canvas shows it: turned, trimmed, with background
    where trims are negative."""
    image = element.image()
    t = element.trim
    w, h = element.trimmed_size
    out = pixels.Picture(w, h, fill=BACKGROUND)
    left, top = max(t["W"], 0), max(t["N"], 0)
    out.paste(image.crop(left, top, image.width - left - max(t["E"], 0), image.height - top - max(t["S"], 0)),
              max(-t["W"], 0), max(-t["N"], 0))
    return out


def _type_into_spin(point, value):
    """Click into a number field, replace its text and leave it with Tab, as
    the field takes a typed number when it loses the focus."""
    xs.click(*point)
    xs.key("ctrl+a")
    xs.type_text(str(value))
    xs.key("Tab")


class DialogLayout:
    """Controls of a dialog found on its screenshot: number fields are the
    wide white boxes, check boxes the small white squares, and the buttons the
    two blocks of the bottom row (GTK puts OK on the right)."""

    def __init__(self, dialog, picture):
        self.origin = xs.geometry(dialog)[:2]
        whites = [Rect(*box) for box in pixels.regions_of(picture, (255, 255, 255))]
        self.fields = [r for r in whites if r.width >= 40 and r.height >= 20]
        self.boxes = [r for r in whites if 10 <= r.width <= 20 and 10 <= r.height <= 20]
        counts = {}
        for y in range(0, picture.height, 3):
            for x in range(0, picture.width, 3):
                counts[picture.pixel(x, y)] = counts.get(picture.pixel(x, y), 0) + 1
        background = max(counts, key=counts.get)
        lowest = max(r.bottom for r in self.fields + self.boxes)
        band = range(lowest + 4, picture.height - 2)
        busy = [any(picture.pixel(x, y) != background for y in band) for x in range(picture.width)]
        runs = []
        for x, on in enumerate(busy):
            if on and runs and x - runs[-1][1] <= 1:
                runs[-1][1] = x + 1
            elif on:
                runs.append([x, x + 1])
        runs = [r for r in runs if r[1] - r[0] > 40]
        if len(runs) != 2:
            raise xs.SessionError("expected Cancel and OK in the bottom row of the dialog, found %d blocks" % len(runs))
        rows = [y for y in band if any(picture.pixel(x, y) != background for x in range(*runs[1]))]
        self.ok = ((runs[1][0] + runs[1][1]) // 2, (rows[0] + rows[-1]) // 2)

    def screen(self, point):
        return (self.origin[0] + point[0], self.origin[1] + point[1])

    def field_point(self, field):
        # Inside the text, clear of the field's frame.
        return self.screen((field.x + 15, field.centre[1]))

    def nearest_box(self, point):
        return min(self.boxes, key=lambda b: abs(b.centre[0] - point[0]) + abs(b.centre[1] - point[1]))


def _align_trim_controls(s, dialog):
    layout = DialogLayout(dialog, xs.settled_screenshot(dialog))
    if len(layout.fields) != 4 or len(layout.boxes) != 5:
        raise xs.SessionError("the align and trim dialog shows %d number fields and %d check boxes, expected 4 "
                              "and 5 (see %s)" % (len(layout.fields), len(layout.boxes), s.last_shot))
    by_y = sorted(layout.fields, key=lambda r: r.y)
    north, south = by_y[0], by_y[-1]
    west, east = sorted(by_y[1:3], key=lambda r: r.x)
    fields = {"N": north, "E": east, "S": south, "W": west}
    # Each side's check box is the one nearest to its field, on the far side.
    beyond = {"N": (north.centre[0], north.y - 12), "S": (south.centre[0], south.bottom + 12),
              "W": (west.x - 30, west.centre[1]), "E": (east.right + 30, east.centre[1])}
    return {"trim": {side: layout.field_point(field) for side, field in fields.items()},
            "align": {side: layout.screen(layout.nearest_box(point).centre) for side, point in beyond.items()},
            "OK": layout.screen(layout.ok)}


def _split_controls(s, dialog):
    picture = xs.settled_screenshot(dialog)
    layout = DialogLayout(dialog, picture)
    if len(layout.fields) != 2:
        raise xs.SessionError("the split dialog shows %d number fields, expected 2 (see %s)"
                              % (len(layout.fields), s.last_shot))
    vertical, horizontal = sorted(layout.fields, key=lambda r: r.y)
    # The direction check boxes sit at the left above their rows; checked
    # ones are filled with the theme's accent colour, unchecked ones white.
    above = Rect(0, vertical.bottom, horizontal.x, horizontal.y - vertical.bottom)
    box = next((b for b in layout.boxes if above.x <= b.x and b.right <= above.right
                and above.y <= b.y and b.bottom <= above.bottom), None)
    box = box or Rect.of(pixels.uniform_bbox(picture, CHECKED_BOX, above.box()))
    if box is None:
        raise xs.SessionError("no check box for the horizontal split in the split dialog (see %s)" % s.last_shot)
    return {"Horizontal": layout.screen(box.centre), "vertical spin": layout.field_point(vertical),
            "OK": layout.screen(layout.ok)}


STEPS = [step_start, step_thumbnails, step_first_drop, step_zoom_in, step_new_column, step_new_row,
         step_rotate, step_align_trim, step_show_grid, step_split, step_undo_redo, step_save_as,
         step_save_layout, step_exit, step_check_output, step_check_render, step_check_settings]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    session = Session(os.path.abspath(args.program), os.path.abspath(args.work))
    session.prepare()
    started = time.monotonic()
    try:
        for step in STEPS:
            print("step %-14s" % step.__name__[len("step_"):], end=" ", flush=True)
            step_started = time.monotonic()
            step(session)
            print("ok (%.1f s)" % (time.monotonic() - step_started), flush=True)
    except (xs.SessionError, subprocess.SubprocessError, OSError, ValueError) as error:
        print("FAILED\n%s" % error, flush=True)
        if session.window and session.process and session.process.poll() is None:
            try:
                screen = os.path.join(session.shots, "failure-screen.png")
                xs.screenshot_screen(screen)
                print("the screen at the failure: %s" % screen)
            except (xs.SessionError, subprocess.SubprocessError):
                pass
        return 1
    finally:
        session.stop()
        log = os.path.join(session.work, "program.log")
        if os.path.exists(log):
            print("program output (%s):" % log)
            with open(log) as stream:
                sys.stdout.write(stream.read())
    print("session passed in %.0f s; screenshots in %s" % (time.monotonic() - started, session.shots))
    return 0


if __name__ == "__main__":
    sys.exit(main())
