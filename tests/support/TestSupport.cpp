/*
 * Test helpers: a scratch directory that mkdtemp creates and that is removed with its content on
 * destruction, one process-wide such directory standing in for the user's home and XDG
 * directories, and pictures striped along their longer side with a colour derived from each
 * stripe's index.
 */
#include "support/TestSupport.h"

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <algorithm>
#include <stdexcept>

TMyTempDir::TMyTempDir()
{
    wxString templ = wxFileName(wxFileName::GetTempDir(), "mosaicor-test-XXXXXX").GetFullPath();
    wxCharBuffer buffer = templ.fn_str();
    // mkdtemp fills in the XXXXXX of the buffer in place, so the path is read back from the buffer
    // and not from templ.
    if (!mkdtemp(buffer.data()))
        throw std::runtime_error("cannot create a temporary directory");
    m_path = wxString(buffer.data(), wxConvFile);
}

TMyTempDir::~TMyTempDir()
{
    wxFileName::Rmdir(m_path, wxPATH_RMDIR_RECURSIVE);
}

wxString TMyTempDir::File(const wxString& name) const
{
    return wxFileName(m_path, name).GetFullPath();
}

void IsolateUserDirectories()
{
    // Static: created on the first call and kept until the process ends, so later calls reuse the
    // same directory.
    static TMyTempDir home;
    wxSetEnv("HOME", home.Path());
    wxSetEnv("XDG_CONFIG_HOME", home.File(".config"));
    wxSetEnv("XDG_STATE_HOME", home.Path() + "/.local/state");
}

wxImage StripedPicture(const wxSize& size, int stripe)
{
    wxImage image(size, false);
    const bool alongWidth = size.x >= size.y;
    const int length = alongWidth ? size.x : size.y;
    // The last band is cut to what remains: length 10 and stripe 4 give bands of 4, 4 and 2
    // pixels.
    for (int start = 0; start < length; start += stripe) {
        const wxRect band = alongWidth ? wxRect(start, 0, std::min(stripe, length - start), size.y)
                                       : wxRect(0, start, size.x, std::min(stripe, length - start));
        const wxColour colour = StripeColour(start / stripe);
        image.SetRGB(band, colour.Red(), colour.Green(), colour.Blue());
    }
    return image;
}

wxColour StripeColour(int stripe)
{
    // Example: stripe 300 gives red 300 % 256 = 44, green 300 / 256 = 1, blue 255 - 44 = 211.
    return wxColour(static_cast<unsigned char>(stripe % 256), static_cast<unsigned char>(stripe / 256 % 256),
                    static_cast<unsigned char>(255 - stripe % 256));
}

wxColour TestBackground()
{
    return wxColour(230, 230, 230);
}
