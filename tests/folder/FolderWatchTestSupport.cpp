#include "FolderWatchTestSupport.h"

#include <wx/app.h>
#include <wx/utils.h>

#include <fstream>

Rgb PixelAt(const wxImage& image, int x, int y)
{
    return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
}

bool IsTransparent(const wxImage& image, int x, int y)
{
    if (image.HasAlpha() && image.GetAlpha(x, y) == wxIMAGE_ALPHA_TRANSPARENT)
        return true;
    const Rgb mask{image.GetMaskRed(), image.GetMaskGreen(), image.GetMaskBlue()};
    return image.HasMask() && PixelAt(image, x, y) == mask;
}

wxImage FlatPicture(int w, int h, Rgb colour)
{
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), colour.r, colour.g, colour.b);
    return image;
}

void WritePicture(const wxString& path, int w, int h, Rgb colour, wxBitmapType type)
{
    ASSERT_TRUE(FlatPicture(w, h, colour).SaveFile(path, type)) << path;
}

void WriteBytes(const wxString& path, const std::string& bytes)
{
    std::ofstream out(path.fn_str(), std::ios::binary);
    out << bytes;
    ASSERT_TRUE(out.good()) << path;
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        wxAppConsole::GetInstance()->ProcessPendingEvents();
        if (done())
            return true;
        if (Clock::now() > deadline)
            return false;
        wxMilliSleep(2);
    }
}

void PumpFor(int ms)
{
    PumpUntil([] { return false; }, ms);
}

long long MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

wxImage MissingArt()
{
    wxImage art = FlatPicture(24, 16, {255, 0, 255});
    art.SetRGB(0, 0, 0, 255, 0);
    return art;
}

std::vector<wxString> NumberedNames(int count)
{
    std::vector<wxString> names;
    for (int i = 0; i < count; ++i)
        names.push_back(wxString::Format("img%02d.png", i));
    return names;
}
