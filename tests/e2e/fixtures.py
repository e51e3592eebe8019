"""Source pictures of the session: four-colour blocks of different sizes and
formats, some of them stored sideways with an Exif or TIFF orientation.

ImageMagick draws them; JPEG orientation goes into an Exif block written here
(ImageMagick only keeps an orientation it read from a file). The upright
pixels a viewer should show come from ImageMagick's `-auto-orient`, which
shares no code with the program."""

import os
import struct
import subprocess

from pixels import read_ppm_bytes


class Source:
    """One picture: stored size, orientation tag (1 = upright) and the four
    block colours top-left, top-right, bottom-left, bottom-right as stored."""

    def __init__(self, name, width, height, orientation, colours):
        self.name = name
        self.width = width
        self.height = height
        self.orientation = orientation
        self.colours = colours
        self.path = None
        self.upright = None  # Picture, filled by make_sources

    @property
    def is_jpeg(self):
        return self.name.lower().endswith((".jpg", ".jpeg"))


# Every channel is 30, 130 or 230 and no colour repeats, so each block can be
# told apart on the screen (see pixels.ColourFinder).
SOURCES = [
    Source("amber.png", 400, 300, 1, ((230, 130, 30), (230, 230, 30), (130, 30, 30), (230, 30, 130))),
    Source("teal.tif", 300, 180, 6, ((30, 130, 130), (30, 230, 230), (30, 130, 30), (130, 230, 230))),
    Source("plum.jpg", 320, 240, 8, ((130, 30, 130), (230, 130, 230), (30, 30, 130), (130, 30, 230))),
    Source("olive.bmp", 220, 160, 1, ((130, 130, 30), (230, 230, 130), (130, 230, 30), (30, 230, 30))),
    Source("rose.jpg", 264, 200, 3, ((230, 30, 30), (230, 130, 130), (30, 30, 230), (130, 130, 230))),
]

_TIFF_ORIENTATION_NAMES = {1: "TopLeft", 2: "TopRight", 3: "BottomRight", 4: "BottomLeft",
                           5: "LeftTop", 6: "RightTop", 7: "RightBottom", 8: "LeftBottom"}


def _rgb(colour):
    return "rgb(%d,%d,%d)" % colour


def _draw_command(source, target):
    # Blocks split off-centre so that every turn and mirror looks different.
    w, h = source.width, source.height
    sx, sy = w * 2 // 5, h * 3 // 7
    tl, tr, bl, br = source.colours
    command = ["convert", "-size", "%dx%d" % (w, h), "xc:" + _rgb(tl), "+antialias",
               "-fill", _rgb(tr), "-draw", "rectangle %d,0 %d,%d" % (sx, w - 1, sy - 1),
               "-fill", _rgb(bl), "-draw", "rectangle 0,%d %d,%d" % (sy, sx - 1, h - 1),
               "-fill", _rgb(br), "-draw", "rectangle %d,%d %d,%d" % (sx, sy, w - 1, h - 1),
               "-type", "TrueColor", "-depth", "8"]
    if source.name.endswith(".tif"):
        command += ["-orient", _TIFF_ORIENTATION_NAMES[source.orientation]]
    if source.is_jpeg:
        command += ["-quality", "95", "-sampling-factor", "1x1"]
    prefix = {".bmp": "BMP3:", ".png": "PNG24:"}.get(os.path.splitext(source.name)[1], "")
    return command + [prefix + target]


def exif_orientation_block(orientation):
    """An APP1 Exif segment holding only the Orientation tag (little endian)."""
    ifd = struct.pack("<H", 1) + struct.pack("<HHIHH", 0x0112, 3, 1, orientation, 0) + struct.pack("<I", 0)
    tiff = b"II*\0" + struct.pack("<I", 8) + ifd
    body = b"Exif\0\0" + tiff
    return b"\xff\xe1" + struct.pack(">H", len(body) + 2) + body


def add_exif_orientation(path, orientation):
    with open(path, "rb") as stream:
        data = stream.read()
    if data[:2] != b"\xff\xd8":
        raise ValueError("%s is not a JPEG file" % path)
    with open(path, "wb") as stream:
        stream.write(data[:2] + exif_orientation_block(orientation) + data[2:])


def upright_pixels(path):
    ppm = subprocess.run(["convert", path, "-auto-orient", "-depth", "8", "ppm:-"],
                         check=True, capture_output=True).stdout
    return read_ppm_bytes(ppm)


def make_sources(directory):
    os.makedirs(directory, exist_ok=True)
    for source in SOURCES:
        source.path = os.path.join(directory, source.name)
        subprocess.run(_draw_command(source, source.path), check=True)
        if source.is_jpeg and source.orientation != 1:
            add_exif_orientation(source.path, source.orientation)
        source.upright = upright_pixels(source.path)
        turned = source.orientation >= 5
        expected = (source.height, source.width) if turned else (source.width, source.height)
        if (source.upright.width, source.upright.height) != expected:
            raise RuntimeError("%s: ImageMagick shows it %dx%d, expected %dx%d (orientation not read)"
                               % (source.name, source.upright.width, source.upright.height) + expected)
    return {source.name: source for source in SOURCES}
