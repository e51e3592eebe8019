#pragma once

#include <wx/string.h>

#include <optional>

// The room a construct leaves around its cells, in output pixels: the gutter
// between two columns, the gutter between two rows and the margin around the
// whole picture. Gutters and margin show the BackgroundColor option. All 0
// puts the cells edge to edge, as a construct without spacing.
struct TMySpacing {
    int columns = 0;
    int rows = 0;
    int margin = 0;

    // "COLUMNS,ROWS,MARGIN": three whole numbers, each 0 .. the string
    // table's SpacingMaximum; none for anything else.
    static std::optional<TMySpacing> FromText(const wxString& text);
    bool IsNone() const { return columns == 0 && rows == 0 && margin == 0; }

    bool operator==(const TMySpacing& other) const
    {
        return columns == other.columns && rows == other.rows && margin == other.margin;
    }
    bool operator!=(const TMySpacing& other) const { return !(*this == other); }
};
