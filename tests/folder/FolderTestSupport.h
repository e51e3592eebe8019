#pragma once

#include <gtest/gtest.h>
#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/string.h>

#include <memory>
#include <vector>

#include "support/MessageBoxRecorder.h"
#include "support/TMySpacedSteps.h"
#include "support/TestSupport.h"

class TMyFolderPane;
class TMyIconView;
class wxFrame;

// What the folder pane's tests share: pictures to watch, the files of a
// directory, what the list shows and where, and drags made of spaced steps.
using Names = std::vector<wxString>;

// Writes a picture of one colour, PNG or JPEG after the name's extension.
void WritePicture(const wxString& path, int width, int height, const wxColour& colour);

// Sorted names of the files in `directory`, hidden ones too.
Names FilesIn(const wxString& directory);

bool SameColour(const wxColour& a, const wxColour& b, int tolerance);

// The names the list shows, in its order.
Names Labels(const TMyIconView& list);
// The colour in the middle of the picture the list shows for `item`, or an
// invalid colour while it shows none.
wxColour ShownColour(const TMyIconView& list, long item);
// The number of items in the list's first row: those sharing the first
// item's top.
int FirstRowLength(const TMyIconView& list);
// Screen points in the middle of an item's picture and of its name.
wxPoint IconCentre(const TMyIconView& list, long item);
wxPoint LabelCentre(const TMyIconView& list, long item);

// A mouse drag from `from` to `to` (screen points) with `button`: a few
// moves that stay on the pressed item, as a hand makes them, then the way
// to the target in steps.
std::vector<TMySpacedSteps::Step> DragSteps(wxPoint from, wxPoint to, int button);

// What the screen shows in `area`, read by ImageMagick's import from the X
// server into `file`, so that it is what was really drawn.
wxImage ScreenImage(const wxRect& area, const wxString& file);
// The number of pixels of exactly `colour`.
int CountColour(const wxImage& image, const wxColour& colour);

// A folder pane alone in a frame wide enough for five cells, its watch
// quick (a thumbnail every 30 ms, all in one cycle), shown and painted; and
// a directory to watch.
class TMyFolderPaneWindow : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TMyIconView* List() const;

    TMyTempDir dir;
    TMyMessageBoxRecorder boxes;
    wxFrame* frame = nullptr;
    std::unique_ptr<TMyFolderPane> pane;
};
