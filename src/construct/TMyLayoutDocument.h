#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <memory>
#include <vector>

#include "construct/TMyElementKey.h"
#include "construct/TMySpacing.h"
#include "image/TMyAlignTrimValue.h"

class TMyConstruct;

// One element as a layout keeps it: its cell, its source file (absolute),
// the user's rotation, align flags and trims, and its full-resolution size
// after rotation, which a placeholder takes when the file is gone.
struct TMyLayoutEntry {
    TMyElementKey key;
    wxString path;
    int rotation = 0;
    TMyAlignFlags align;
    TMyTrims trims;
    wxSize size;
};

// What opening a layout into a construct met: sources that could not be read
// (shown as placeholders) and sources whose trims no longer fit and were
// clamped into the trim ranges, each in key order.
struct TMyLayoutOpenReport {
    std::vector<wxString> missing;
    std::vector<wxString> clamped;

    bool IsClean() const { return missing.empty() && clamped.empty(); }
    // One text for the user listing both (at most ten names of each, then
    // "and N more"); empty when there is nothing to tell.
    wxString Message() const;
};

// A layout document (*.mosaic): a versioned XML file holding the elements of
// a construct with their cells, sources, rotations, align flags and trims, its
// spacing, and the zoom it was shown at. Sources under the document's folder
// are stored relative to it, so a folder of pictures and layouts can move as a
// whole. A spacing is written as the first child of the root in format 2; a
// document without spacing is written in format 1, which older programs read.
// Reading refuses anything damaged, newer or out of range with a message and
// leaves the document as it was. Runs without a display.
class TMyLayoutDocument {
public:
    // The newest format this program reads.
    static constexpr long FormatVersion = 2;

    TMyLayoutDocument();
    ~TMyLayoutDocument();
    TMyLayoutDocument(TMyLayoutDocument&&) noexcept;
    TMyLayoutDocument& operator=(TMyLayoutDocument&&) noexcept;

    // The elements of `construct` in key order, its spacing, and `zoom`.
    static TMyLayoutDocument FromConstruct(const TMyConstruct& construct, double zoom);

    double GetZoom() const;
    // None for a document read without one.
    const TMySpacing& GetSpacing() const;
    const std::vector<TMyLayoutEntry>& GetEntries() const;

    // Writes the document to `path`, replacing a file there only once the new
    // one is complete. False with the reason in `error`.
    bool Save(const wxString& path, wxString& error) const;
    // Reads the document at `path`. False with the reason in `error`, and the
    // document unchanged, for anything but a complete, valid layout.
    bool Load(const wxString& path, wxString& error);

    // Replaces every element of `construct` by the document's, read at the
    // construct's zoom, and its spacing by the document's. Unreadable sources
    // become placeholders of their stored size; trims that no longer fit are
    // clamped. Records no history entry.
    TMyLayoutOpenReport ApplyTo(TMyConstruct& construct) const;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};
