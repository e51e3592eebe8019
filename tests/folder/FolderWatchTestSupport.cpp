/*
 * Helpers the folder watch tests share. They write pictures, raw bytes and undecodable files into
 * the test folder, and read pixels and transparency back from thumbnails. They also pump the
 * application's pending events until a condition holds or a deadline passes. The watch reports
 * through events, so checks that wait on the pane model go through PumpUntil, which polls about
 * every two milliseconds. ExpectDestructionWithinAFile first times one decode, then derives both
 * the watch's cycle length and the allowed stop time from it.
 */
#include "FolderWatchTestSupport.h"

#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/utils.h>

#include <algorithm>
#include <fstream>
#include <random>

#include "image/TMyImageRead.h"

Rgb PixelAt(const wxImage& image, int x, int y)
{
    return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
}

bool IsTransparent(const wxImage& image, int x, int y)
{
    // Transparency can come from the alpha channel or from a mask colour. A pixel counts as
    // transparent if its alpha is fully transparent or, in a masked image, if its colour equals
    // the mask colour.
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
    // ASSERT_TRUE in a void helper only returns from this helper. The calling test carries on
    // after a failed save unless it checks HasFatalFailure.
    ASSERT_TRUE(FlatPicture(w, h, colour).SaveFile(path, type)) << path;
}

void WriteBytes(const wxString& path, const std::string& bytes)
{
    std::ofstream out(path.fn_str(), std::ios::binary);
    out << bytes;
    ASSERT_TRUE(out.good()) << path;
}

void WriteNoise(const wxString& path)
{
    // The fixed seed gives the same noise on every run.
    std::mt19937 random(7);
    std::string noise(3000, '\0');
    for (char& byte : noise)
        byte = static_cast<char>(random());
    WriteBytes(path, noise);
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs)
{
    // Events are processed before each check and the deadline is tested after it. So a condition
    // that is already true returns true even with a zero timeout, and one last check runs after
    // the deadline.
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
    // The condition never holds, so this just processes events for ms milliseconds; PumpUntil's
    // result is always false and is ignored.
    PumpUntil([] { return false; }, ms);
}

long long MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

wxImage MissingArt()
{
    wxImage art = FlatPicture(24, 16, {255, 0, 255});
    // The top-left pixel becomes green on the magenta field.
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

void FolderWatchTest::ExpectDestructionWithinAFile(int files, unsigned workers)
{
    // Noise does not compress, so decoding takes real time.
    wxImage big(3000, 2000);
    std::mt19937 random(1);
    unsigned char* data = big.GetData();
    // 3000 x 2000 pixels, 3 bytes of RGB each.
    for (size_t i = 0; i < 3000u * 2000u * 3u; ++i)
        data[i] = static_cast<unsigned char>(random());
    ASSERT_TRUE(big.SaveFile(dir.File("big0.jpg"), wxBITMAP_TYPE_JPEG));
    for (int i = 1; i < files; ++i)
        ASSERT_TRUE(wxCopyFile(dir.File("big0.jpg"), dir.File(wxString::Format("big%d.jpg", i))));
    const Clock::time_point measuring = Clock::now();
    // One timed thumbnail decode of big0.jpg; it is the unit for both the interval and the stop
    // limit below.
    TMyImageRead(dir.File("big0.jpg"), true, TestBackground()).GetThumbnail(0, wxSize(Side, Side * 2 / 3));
    const long long oneFile = MillisecondsSince(measuring);

    pane = PaneModel();
    // The listing cycle, then the wait, then a cycle long enough for every file.
    const int interval = static_cast<int>(std::max<long long>(1000, oneFile * (files + 2)));
    Start({true, interval, files, workers});
    ASSERT_TRUE(PumpUntil([&] { return !pane.deliveries.empty(); }));
    // The sleep does not pump events. Waiting the interval plus half a file's decode puts the
    // destruction part-way into the cycle that makes the thumbnails.
    wxMilliSleep(static_cast<unsigned long>(interval + oneFile / 2));
    const Clock::time_point stopping = Clock::now();
    watch.reset();
    // Workers sharing the cores each decode slower, but each looks at the
    // stop between bands of rows.
    EXPECT_LT(MillisecondsSince(stopping), 2 * oneFile + 100) << "one file takes " << oneFile << " ms";
}
