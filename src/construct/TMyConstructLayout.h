#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "image/TMyAlignTrimValue.h"
#include "construct/TMyElementKey.h"

class TMyConstruct;
class TMyImageData;
class wxDC;
class wxImage;

// The values the status line shows for one element.
struct TMyElementGeometry {
    std::uint64_t row;    // 1-based
    std::uint64_t column; // 1-based
    int columnWidth;      // output pixels
    int rowHeight;        // output pixels
    wchar_t rotationLetter;
    wxString alignLetters; // set flags in the order N, S, E, W
    int trimmedWidth;
    int trimWest;
    int trimEast;
    int trimmedHeight;
    int trimNorth;
    int trimSouth;
    wxString path;
    bool valid;
};

// One axis of a layout in one coordinate system (columns or rows, on the
// canvas or in the output). Entry k of `edges` is where the cells of line k
// begin, the last entry where the last line's cells end; `extents` holds
// each line's cell width (height). Between a line's end and the next edge
// lies the gutter; without one, each edge is where the line before ends.
// `end` is where the picture (the canvas) ends, past the last edge by the
// margin.
struct TMyLayoutLines {
    std::vector<int> edges;
    std::vector<int> extents;
    int end = 0;

    std::uint64_t Count() const { return extents.size(); }
    // The cells' extent of `line`; 0 for a line beyond the last.
    int Extent(std::uint64_t line) const { return line < extents.size() ? extents[line] : 0; }
};

// The geometry of a construct: the columns and rows on the canvas (display
// zoom, inside the canvas margin of EmptyCellWidth x EmptyCellHeight) and in
// the output picture (full resolution), hit tests on them, and the two
// compositions. Each line is as wide (high) as its widest (highest) element.
// The construct's spacing puts its gutter after every line that holds an
// element up to the last such line, so a line without an element (a split
// can leave one) takes no room, and its margin around the lines of a
// construct that has an element. On the canvas gutters and margin are scaled
// to the zoom as the pictures are (at least a pixel each). Recomputed by
// Update after every change of the construct; nothing else keeps it in step.
class TMyConstructLayout {
public:
    TMyConstructLayout();
    ~TMyConstructLayout();
    TMyConstructLayout(const TMyConstructLayout&) = delete;
    TMyConstructLayout& operator=(const TMyConstructLayout&) = delete;

    void Update(const TMyConstruct& construct);

    const TMyLayoutLines& GetDisplayColumns() const;
    const TMyLayoutLines& GetDisplayRows() const;
    const TMyLayoutLines& GetOutputColumns() const;
    const TMyLayoutLines& GetOutputRows() const;
    // Their edges: display edges start at the canvas margin plus the
    // construct's margin at display zoom, output edges at the margin.
    const std::vector<int>& GetDisplayColumnEdges() const;
    const std::vector<int>& GetDisplayRowEdges() const;
    const std::vector<int>& GetOutputColumnEdges() const;
    const std::vector<int>& GetOutputRowEdges() const;

    // The output picture's size: the lines with their gutters and the margin
    // on every side.
    wxSize OutputSize() const;
    // The cell of `key` in the output picture; empty for a key beyond the lines.
    wxRect OutputCellRect(const TMyElementKey& key) const;
    // The picture with the canvas margin on every side.
    wxSize CanvasSize() const;
    // Where the picture, the construct's margin included, lies on the canvas.
    wxRect DisplayPictureRect() const;
    // The cell under a display point; a point on an edge belongs to the cell
    // left of or above it. None outside the grid and on a gutter.
    std::optional<TMyElementKey> CellAt(const wxPoint& point) const;
    // Where a drop at a display point lands: at or before the first edge (the
    // construct's margin included) a new first column (row) is inserted, past
    // the last edge the cell one past the last; on a gutter the cell left of
    // (above) it. (0, 0) without flags on an empty construct.
    std::pair<TMyElementKey, TMyInsertFlags> DropCellAt(const wxPoint& point) const;
    // The display cell of `key`; empty for a key beyond the lines.
    wxRect CellRect(const TMyElementKey& key) const;
    // The highlight under a drag: the cell a drop lands in, or a virtual cell
    // of the margin's width (height) just before or after the grid; empty at
    // or beyond the far margin (past the construct's margin); the whole area
    // of an empty construct.
    wxRect DropCellRect(const wxPoint& point) const;
    wxRect DropCellRect(const wxPoint& point, int marginX, int marginY) const;
    // Every cell whose four sides lie within `rect` (right and bottom strictly).
    std::set<TMyElementKey> EnclosedCells(const wxRect& rect) const;
    // Top-left of an element of `size` in `cell` by its align flags; west
    // wins over east and north over south.
    static wxPoint PlaceInCell(const wxRect& cell, const wxSize& size, const TMyAlignFlags& align);

    // The values of the element at `key` for the status line; none for an empty cell.
    std::optional<TMyElementGeometry> ElementGeometry(const TMyConstruct& construct,
                                                      const TMyElementKey& key) const;

    // Draws the construct at display zoom on `dc`: the picture's area,
    // margin and gutters included, in the background colour, then the
    // elements (GUI library only).
    void DrawDisplay(wxDC& dc, const TMyConstruct& construct) const;
    // Draws one element's trimmed display image with its top-left at
    // `placed`, as DrawDisplay draws each element (GUI library only).
    static void DrawElement(wxDC& dc, const TMyImageData& element, const wxPoint& placed);
    // The picture DrawElement draws, of the display trimmed size, with the
    // margins of negative trims in `background`; null when nothing is shown.
    static wxImage ElementImage(const TMyImageData& element, const wxColour& background);
    // Composes the construct at full resolution on the BackgroundColor option
    // and writes it by the path's extension with the output format options,
    // a band of rows at a time (TMyBandComposer, TMyRowWriter). False (and
    // any existing file untouched) for an empty construct, an unknown
    // extension, a picture SaveRefusal refuses, a failed write or a source
    // that stops decoding half way.
    bool Save(const TMyConstruct& construct, const wxString& path) const;
    // The message for the user when the construct's picture cannot be saved
    // to `path` for a reason known before anything is written (a WebP
    // picture larger than the format allows); empty otherwise. After Update.
    wxString SaveRefusal(const TMyConstruct& construct, const wxString& path) const;

    // The part of an image of `size` that trims leave visible, and its offset
    // from the element's placed position (negative trims leave margins).
    struct VisibleBlock {
        wxRect source;
        wxPoint offset;
    };
    static VisibleBlock VisiblePart(const wxSize& size, const TMyTrims& trims);

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};
