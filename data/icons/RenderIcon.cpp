// Build tool: renders one of the program's XPM icons to the PNG file that
// desktops look up under share/icons/hicolor/<size>x<size>/apps, so the
// installed icons always match the ones compiled into the program.
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <icon.xpm> <icon.png> <size>\n", argv[0]);
        return 2;
    }
    wxInitializer initializer(argc, argv);
    if (!initializer.IsOk())
        return 2;
    wxLog::SetActiveTarget(new wxLogStderr);
    wxImage::AddHandler(new wxXPMHandler);
    wxImage::AddHandler(new wxPNGHandler);

    const wxString input = argv[1];
    const wxString output = argv[2];
    const int size = std::atoi(argv[3]);
    wxImage image;
    if (!image.LoadFile(input, wxBITMAP_TYPE_XPM)) {
        std::fprintf(stderr, "%s: cannot read the XPM picture\n", argv[1]);
        return 1;
    }
    if (image.GetWidth() != size || image.GetHeight() != size) {
        std::fprintf(stderr, "%s: the picture is %dx%d, not %dx%d\n", argv[1], image.GetWidth(),
                     image.GetHeight(), size, size);
        return 1;
    }
    // Transparent XPM pixels become transparent PNG pixels.
    if (image.HasMask())
        image.InitAlpha();
    if (!image.SaveFile(output, wxBITMAP_TYPE_PNG)) {
        std::fprintf(stderr, "%s: cannot write the PNG file\n", argv[2]);
        return 1;
    }
    return 0;
}
