"""RGB pictures for the session test: reading PNG and PPM files with the
standard library only, writing PNG, cropping and colour look-ups.

The PNG reader is deliberately our own (zlib and the five row filters) so that
the file the program wrote is decoded by code that shares nothing with it."""

import struct
import zlib


class Picture:
    """8-bit RGB pixels, row after row."""

    def __init__(self, width, height, data=None, fill=(0, 0, 0)):
        self.width = width
        self.height = height
        if data is None:
            data = bytearray(bytes(fill) * (width * height))
        if len(data) != width * height * 3:
            raise ValueError("pixel data does not match %dx%d" % (width, height))
        self.data = bytearray(data)

    def pixel(self, x, y):
        at = (y * self.width + x) * 3
        return tuple(self.data[at:at + 3])

    def set_pixel(self, x, y, rgb):
        at = (y * self.width + x) * 3
        self.data[at:at + 3] = bytes(rgb)

    def row(self, y, x0=0, x1=None):
        x1 = self.width if x1 is None else x1
        at = y * self.width * 3
        return bytes(self.data[at + x0 * 3:at + x1 * 3])

    def crop(self, x, y, width, height):
        out = bytearray()
        for row in range(y, y + height):
            out += self.row(row, x, x + width)
        return Picture(width, height, out)

    def paste(self, other, x, y):
        """Copies `other` with its top-left at (x, y), clipped to this picture."""
        for row in range(other.height):
            ty = y + row
            if not 0 <= ty < self.height:
                continue
            sx0 = max(0, -x)
            sx1 = min(other.width, self.width - x)
            if sx0 >= sx1:
                continue
            src = other.row(row, sx0, sx1)
            at = (ty * self.width + x + sx0) * 3
            self.data[at:at + len(src)] = src

    def fill_rect(self, x, y, width, height, rgb):
        self.paste(Picture(width, height, fill=rgb), x, y)

    def rotated_right(self):
        """A quarter turn clockwise."""
        out = Picture(self.height, self.width)
        for y in range(self.height):
            for x in range(self.width):
                out.set_pixel(self.height - 1 - y, x, self.pixel(x, y))
        return out

    def same_as(self, other):
        return (self.width, self.height, self.data) == (other.width, other.height, other.data)


def read_ppm_bytes(raw):
    """Binary PPM (P6, maxval 255), as `import` and `convert ppm:-` write it."""
    fields = []
    at = 0
    while len(fields) < 4:
        while raw[at:at + 1].isspace():
            at += 1
        if raw[at:at + 1] == b"#":
            at = raw.index(b"\n", at) + 1
            continue
        end = at
        while not raw[end:end + 1].isspace():
            end += 1
        fields.append(raw[at:end])
        at = end
    if fields[0] != b"P6" or int(fields[3]) != 255:
        raise ValueError("not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    at += 1  # the single white space after maxval
    return Picture(width, height, raw[at:at + width * height * 3])


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def _unfilter(kind, row, prior, bpp):
    if kind == 0:
        return row
    out = bytearray(row)
    n = len(out)
    if kind == 1:
        for i in range(bpp, n):
            out[i] = (out[i] + out[i - bpp]) & 0xFF
    elif kind == 2:
        for i in range(n):
            out[i] = (out[i] + prior[i]) & 0xFF
    elif kind == 3:
        for i in range(n):
            left = out[i - bpp] if i >= bpp else 0
            out[i] = (out[i] + ((left + prior[i]) >> 1)) & 0xFF
    elif kind == 4:
        for i in range(n):
            left = out[i - bpp] if i >= bpp else 0
            upper_left = prior[i - bpp] if i >= bpp else 0
            out[i] = (out[i] + _paeth(left, prior[i], upper_left)) & 0xFF
    else:
        raise ValueError("unknown PNG row filter %d" % kind)
    return out


class PngInfo:
    def __init__(self, width, height, bit_depth, colour_type, interlace, text):
        self.width = width
        self.height = height
        self.bit_depth = bit_depth
        self.colour_type = colour_type
        self.interlace = interlace
        self.text = text


def read_png(path):
    """Returns (Picture, PngInfo). Grey, RGB and their alpha forms and palette
    pictures of bit depth 8 are understood, which covers what the program
    writes; anything else raises ValueError."""
    with open(path, "rb") as stream:
        raw = stream.read()
    if raw[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s is not a PNG file" % path)
    at = 8
    header = None
    palette = b""
    idat = bytearray()
    text = {}
    while at < len(raw):
        length, kind = struct.unpack(">I4s", raw[at:at + 8])
        body = raw[at + 8:at + 8 + length]
        crc, = struct.unpack(">I", raw[at + 8 + length:at + 12 + length])
        if zlib.crc32(kind + body) & 0xFFFFFFFF != crc:
            raise ValueError("%s: bad CRC in chunk %r" % (path, kind))
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat += body
        elif kind == b"tEXt":
            key, _, value = body.partition(b"\0")
            text[key.decode("latin-1")] = value.decode("latin-1")
        elif kind == b"IEND":
            break
        at += 12 + length
    if header is None:
        raise ValueError("%s has no IHDR chunk" % path)
    width, height, depth, colour_type, _, _, interlace = header
    info = PngInfo(width, height, depth, colour_type, interlace, text)
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}.get(colour_type)
    if depth != 8 or channels is None or interlace != 0:
        raise ValueError("%s: bit depth %d, colour type %d, interlace %d not handled"
                         % (path, depth, colour_type, interlace))
    inflated = zlib.decompress(bytes(idat))
    stride = width * channels
    prior = bytearray(stride)
    out = bytearray()
    for y in range(height):
        start = y * (stride + 1)
        row = _unfilter(inflated[start], inflated[start + 1:start + 1 + stride], prior, channels)
        prior = row
        if colour_type == 2:
            out += row
        elif colour_type == 6:
            for x in range(width):
                out += row[x * 4:x * 4 + 3]
        elif colour_type in (0, 4):
            for x in range(width):
                grey = row[x * channels]
                out += bytes((grey, grey, grey))
        else:
            for x in range(width):
                index = row[x] * 3
                out += palette[index:index + 3]
    return Picture(width, height, out), info


def write_png(picture, path):
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    rows = bytearray()
    for y in range(picture.height):
        rows += b"\0" + picture.row(y)
    with open(path, "wb") as stream:
        stream.write(b"\x89PNG\r\n\x1a\n")
        stream.write(chunk(b"IHDR", struct.pack(">IIBBBBB", picture.width, picture.height, 8, 2, 0, 0, 0)))
        stream.write(chunk(b"IDAT", zlib.compress(bytes(rows), 6)))
        stream.write(chunk(b"IEND", b""))


def _aligned_find(buffer, pattern, start, end, forward):
    """Offset of the first (or last) whole pixel equal to `pattern` in
    buffer[start:end], where pixels start at `start`; None if there is none."""
    while end - start >= 3:
        at = buffer.find(pattern, start, end) if forward else buffer.rfind(pattern, start, end)
        if at < 0:
            return None
        if (at - start) % 3 == 0:
            return at
        if forward:
            start += (at - start) // 3 * 3 + 3
        else:
            end = start + (at - start) // 3 * 3 + 3
    return None


def _bbox(buffer, pattern, picture_width, region):
    x0, y0, width, height = region
    stride = picture_width * 3
    left = top = None
    right = bottom = -1
    for y in range(y0, y0 + height):
        start = y * stride + x0 * 3
        end = start + width * 3
        first = _aligned_find(buffer, pattern, start, end, True)
        if first is None:
            continue
        last = _aligned_find(buffer, pattern, start, end, False)
        fx = (first - y * stride) // 3
        lx = (last - y * stride) // 3
        left = fx if left is None else min(left, fx)
        right = max(right, lx)
        top = y if top is None else top
        bottom = y
    if left is None:
        return None
    return (left, top, right - left + 1, bottom - top + 1)


class ColourFinder:
    """Finds where clean colours of a small palette lie in a screenshot.

    Every channel of a palette colour is one of LEVELS; a screen pixel counts
    as that colour when each channel lies within TOLERANCE of it, which absorbs
    JPEG noise and scaling rounding but not blends at colour borders, nor the
    greys, whites and blues of the desktop theme."""

    LEVELS = (30, 130, 230)
    TOLERANCE = 12

    def __init__(self, picture):
        table = bytearray(b"\3" * 256)
        for index, level in enumerate(self.LEVELS):
            for value in range(level - self.TOLERANCE, level + self.TOLERANCE + 1):
                table[value] = index
        self.picture = picture
        self.codes = bytes(picture.data).translate(bytes(table))

    def bbox(self, rgb, region=None):
        """(x, y, width, height) around every pixel of the colour inside
        `region` (x, y, width, height; the whole picture by default), or None."""
        pattern = bytes(self.LEVELS.index(channel) for channel in rgb)
        return _bbox(self.codes, pattern, self.picture.width,
                     region or (0, 0, self.picture.width, self.picture.height))


def uniform_bbox(picture, rgb, region=None):
    """Bounding box of the pixels exactly equal to `rgb` (for theme colours
    such as the canvas background), or None."""
    return _bbox(bytes(picture.data), bytes(rgb), picture.width,
                 region or (0, 0, picture.width, picture.height))


def regions_of(picture, rgb, region=None):
    """Bounding boxes (x, y, width, height) of the 4-connected areas of pixels
    exactly equal to `rgb` inside `region`, largest first."""
    x0, y0, width, height = region or (0, 0, picture.width, picture.height)
    pattern = bytes(rgb)
    inside = [[picture.row(y, x0, x0 + width)[i * 3:i * 3 + 3] == pattern for i in range(width)]
              for y in range(y0, y0 + height)]
    seen = [[False] * width for _ in range(height)]
    boxes = []
    for sy in range(height):
        for sx in range(width):
            if not inside[sy][sx] or seen[sy][sx]:
                continue
            stack = [(sx, sy)]
            seen[sy][sx] = True
            left, top, right, bottom, count = sx, sy, sx, sy, 0
            while stack:
                x, y = stack.pop()
                count += 1
                left, right, top, bottom = min(left, x), max(right, x), min(top, y), max(bottom, y)
                for nx, ny in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                    if 0 <= nx < width and 0 <= ny < height and inside[ny][nx] and not seen[ny][nx]:
                        seen[ny][nx] = True
                        stack.append((nx, ny))
            boxes.append((count, (x0 + left, y0 + top, right - left + 1, bottom - top + 1)))
    return [box for _, box in sorted(boxes, key=lambda item: -item[0])]
