#pragma once

#include <wx/colour.h>
#include <wx/image.h>
#include <wx/string.h>

#include <ostream>
#include <vector>

#include "construct/TMyConstruct.h"
#include "construct/TMyConstructLayout.h"
#include "support/TestSupport.h"

// Readable colours and spacings in test failures.
void PrintTo(const wxColour& colour, std::ostream* out);
void PrintTo(const TMySpacing& spacing, std::ostream* out);

// The colour of pixel (x, y) of the pattern picture `tag`: every pixel tells
// where it came from, so a crop or an offset shows in any pixel.
wxColour PatternColour(int x, int y, unsigned char tag);
wxImage PatternImage(int width, int height, unsigned char tag);
wxImage FilledImage(int width, int height, const wxColour& colour);

// Writes `image` into `dir` under `name` (type by extension); its full path.
wxString WriteImage(const TMyTempDir& dir, const wxString& name, const wxImage& image);
wxString WritePattern(const TMyTempDir& dir, const wxString& name, int width, int height, unsigned char tag);

// Every option the construct reads back at its default.
void ResetOptions();
void SetOption(const char* valueName, long value);
void SetColourOption(const char* valueName, const wxColour& colour);

wxColour PixelAt(const wxImage& image, int x, int y);
// Loads a written file with the toolkit's decoders; fails the test when it cannot.
wxImage LoadImage(const wxString& path);
std::vector<unsigned char> ReadBytes(const wxString& path);
// Standard output of a shell command, and whether it exited with 0.
bool RunCommand(const wxString& command, wxString* output = nullptr);

// A construct at zoom 1, so display sizes equal full-resolution sizes.
class TMyConstructFixtureBase {
protected:
    TMyConstructFixtureBase();
    // Places the file at `key` (no insertion) and fails the test if it cannot.
    void Put(const wxString& path, TMyElementKey key);
    void Put(const wxString& path, TMyElementKey key, const TMyAlignFlags& align, const TMyTrims& trims);
    // Updates the layout and saves; the decoded output.
    wxImage SaveAndLoad(const wxString& name);
    std::vector<TMyElementKey> Keys() const;

    TMyTempDir m_dir;
    TMyConstruct m_construct;
    TMyConstructLayout m_layout;
};
