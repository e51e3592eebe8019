"""What the saved picture must look like, worked out independently of the
program: a small model of the grid that follows the session's steps
(placing, rotating, aligning and trimming, splitting) and composes the
picture at full resolution from the upright source pixels.

Rules of the grid, as a user of the program learns them:
- a cell is (column, row); a column is as wide as its widest element after
  trimming, a row as high as its highest; empty columns and rows are 0 wide;
- an element is centred in its cell unless aligned: west before east, north
  before south; positive trims cut pixels away, negative ones add background;
- the picture is the grid on the background colour, nothing around it;
- a column split at offset p from the column's centre turns every element of
  the column into a left and a right part that meet at the split line, the
  left part hugging the right side of its column and the right part the left
  side of the new column, so the picture looks the same but the column is cut.
Integer halves truncate toward zero as C++ division does."""

from pixels import Picture

SIDES = ("N", "E", "S", "W")


def half(value):
    """C++ integer division by 2 (truncates toward zero)."""
    return int(value / 2) if value < 0 else value // 2


class Element:
    def __init__(self, name, upright):
        self.name = name
        self.upright = upright
        self.rotation = 0  # quarter turns clockwise
        self.align = {side: False for side in SIDES}
        self.trim = {side: 0 for side in SIDES}

    def copy(self):
        other = Element(self.name, self.upright)
        other.rotation = self.rotation
        other.align = dict(self.align)
        other.trim = dict(self.trim)
        return other

    def image(self):
        picture = self.upright
        for _ in range(self.rotation):
            picture = picture.rotated_right()
        return picture

    @property
    def size(self):
        w, h = self.upright.width, self.upright.height
        return (h, w) if self.rotation % 2 else (w, h)

    @property
    def trimmed_size(self):
        w, h = self.size
        return (w - self.trim["W"] - self.trim["E"], h - self.trim["N"] - self.trim["S"])


class Mosaic:
    def __init__(self):
        self.cells = {}  # (column, row) -> Element

    def put(self, key, element, new_column_before=False, new_row_before=False):
        if new_column_before:
            self.cells = {(c + 1, r): e for (c, r), e in self.cells.items()}
        if new_row_before:
            self.cells = {(c, r + 1): e for (c, r), e in self.cells.items()}
        self.cells[key] = element

    def rotate_right(self, key):
        element = self.cells[key]
        element.rotation = (element.rotation + 1) % 4
        t = element.trim
        element.trim = {"N": t["W"], "E": t["N"], "S": t["E"], "W": t["S"]}

    def set_align_trim(self, key, align, trim):
        element = self.cells[key]
        element.align.update(align)
        element.trim.update(trim)

    def column_widths(self):
        count = 1 + max(c for c, _ in self.cells) if self.cells else 0
        widths = [0] * count
        for (c, _), element in self.cells.items():
            widths[c] = max(widths[c], element.trimmed_size[0])
        return widths

    def row_heights(self):
        count = 1 + max(r for _, r in self.cells) if self.cells else 0
        heights = [0] * count
        for (_, r), element in self.cells.items():
            heights[r] = max(heights[r], element.trimmed_size[1])
        return heights

    def split_column(self, column, offset):
        b = self.column_widths()[column]
        p = offset
        cells = {}
        for (c, r), element in sorted(self.cells.items()):
            if c < column:
                cells[(c, r)] = element.copy()
                continue
            if c > column:
                cells[(c + 1, r)] = element.copy()
                continue
            g = element.trimmed_size[0]
            first, second = element.copy(), element.copy()
            if element.align["W"]:
                if p >= g - half(b):
                    cells[(c, r)] = element.copy()
                    continue
                first.align["W"], first.align["E"] = False, True
                first.trim["E"] += (g - half(b)) - p
                second.align["W"], second.align["E"] = True, False
                second.trim["W"] += p + half(b)
            elif element.align["E"]:
                if not (b - half(b)) - g < p:
                    cells[(c + 1, r)] = element.copy()
                    continue
                first.trim["E"] += (b - half(b)) - p
                second.align["W"], second.align["E"] = True, False
                second.trim["W"] += g + p - (b - half(b))
            else:
                first.align["E"] = True
                first.trim["E"] += (g - half(g)) - p
                second.align["W"], second.align["E"] = True, False
                second.trim["W"] += p + half(g)
            cells[(c, r)] = first
            cells[(c + 1, r)] = second
        self.cells = cells

    def compose(self, background):
        """The saved picture and, per pixel, whether it came from a JPEG file
        (whose decoding may differ by a few levels between libraries)."""
        xs = [0]
        for width in self.column_widths():
            xs.append(xs[-1] + width)
        ys = [0]
        for height in self.row_heights():
            ys.append(ys[-1] + height)
        picture = Picture(xs[-1], ys[-1], fill=background)
        lossy = Picture(xs[-1], ys[-1], fill=(0, 0, 0))
        for (c, r), element in sorted(self.cells.items()):
            w, h = element.trimmed_size
            x = _place(xs[c], xs[c + 1], w, element.align["W"], element.align["E"])
            y = _place(ys[r], ys[r + 1], h, element.align["N"], element.align["S"])
            image = element.image()
            t = element.trim
            left, top = max(t["W"], 0), max(t["N"], 0)
            copy_w = image.width - left - max(t["E"], 0)
            copy_h = image.height - top - max(t["S"], 0)
            dx, dy = x + max(-t["W"], 0), y + max(-t["N"], 0)
            picture.paste(image.crop(left, top, copy_w, copy_h), dx, dy)
            if element.name.lower().endswith((".jpg", ".jpeg")):
                lossy.fill_rect(dx, dy, copy_w, copy_h, (1, 1, 1))
        return picture, lossy


def _place(start, end, size, near, far):
    if near:
        return start
    if far:
        return end - size
    return half(start + end) - half(size)
