/*
 * Shared helpers for the construct tests. They provide printers for readable failures, pattern
 * pictures whose pixels encode their own coordinates, writing and reading of image files, and a
 * reset of the global option store. They also provide a shell runner and a fixture base. The
 * fixture holds a temporary directory, a construct at zoom 1 and a layout. SaveAndLoad updates the
 * layout from the construct before saving, so a saved picture reflects every Put made so far.
 */
#include "ConstructTestSupport.h"

#include <gtest/gtest.h>
#include <wx/file.h>
#include <wx/log.h>

#include <cstdio>

#include "base/TMyAppStrings.h"
#include "settings/TMyOptionStore.h"

void PrintTo(const wxColour& colour, std::ostream* out)
{
    *out << "(" << int(colour.Red()) << ", " << int(colour.Green()) << ", " << int(colour.Blue()) << ")";
}

void PrintTo(const TMySpacing& spacing, std::ostream* out)
{
    *out << "spacing " << spacing.columns << "," << spacing.rows << "," << spacing.margin;
}

wxColour PatternColour(int x, int y, unsigned char tag)
{
    // Red and green come from the coordinates and blue is the tag. For example, pixel (10, 2) with
    // tag 1 gives red 7·10+2 = 72, green 5·2 + 10/3 = 13, blue 1.
    return wxColour((x * 7 + y) % 256, (y * 5 + x / 3) % 256, tag);
}

wxImage PatternImage(int width, int height, unsigned char tag)
{
    // The image is created without clearing, which is harmless here because every pixel is then
    // set.
    wxImage image(width, height, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const wxColour colour = PatternColour(x, y, tag);
            image.SetRGB(x, y, colour.Red(), colour.Green(), colour.Blue());
        }
    return image;
}

wxImage FilledImage(int width, int height, const wxColour& colour)
{
    wxImage image(width, height, false);
    // One rectangle call fills the whole image with the colour.
    image.SetRGB(wxRect(0, 0, width, height), colour.Red(), colour.Green(), colour.Blue());
    return image;
}

wxString WriteImage(const TMyTempDir& dir, const wxString& name, const wxImage& image)
{
    const wxString path = dir.File(name);
    // EXPECT instead of ASSERT: the path is returned even when saving failed, so the caller goes
    // on and later checks report too.
    EXPECT_TRUE(image.SaveFile(path)) << path;
    return path;
}

wxString WritePattern(const TMyTempDir& dir, const wxString& name, int width, int height, unsigned char tag)
{
    return WriteImage(dir, name, PatternImage(width, height, tag));
}

void SetOption(const char* valueName, long value)
{
    GetOptionStore().SetOption(valueName, value);
}

void SetColourOption(const char* valueName, const wxColour& colour)
{
    GetOptionStore().SetOption(valueName, colour);
}

// Writes the defaults into the shared option store. A setting changed by one test would otherwise
// carry over to the next.
void ResetOptions()
{
    const TMyAppStrings& s = GetAppStrings();
    SetColourOption(s.ValBackgroundColor, s.DefaultBackgroundColor);
    SetColourOption(s.ValInvalidImageColor, s.DefaultInvalidImageColor);
    SetOption(s.ValDropFileInheritProperty, 0);
    SetOption(s.ValUseExifOrientation, 1);
    SetOption(s.ValUndoRedoMaximum, s.DefaultUndoRedoMaximum);
    SetOption(s.ValJpegQuality, s.DefaultJpegQuality);
    SetOption(s.ValBmpFormat, 0);
    SetOption(s.ValTiffFormat, 0);
    SetOption(s.ValTiffCompression, 0);
    SetOption(s.ValPngFormat, 0);
    SetOption(s.ValPngCompressionLevel, s.DefaultPngCompressionLevel);
    SetOption(s.ValWebpQuality, s.DefaultWebpQuality);
    SetOption(s.ValWebpLossless, 0);
    SetOption(s.ValAvifQuality, s.DefaultAvifQuality);
    SetOption(s.ValAvifSpeed, s.DefaultAvifSpeed);
}

wxColour PixelAt(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

wxImage LoadImage(const wxString& path)
{
    wxImage image;
    // On failure the test is marked failed and an empty image is returned.
    EXPECT_TRUE(image.LoadFile(path)) << path;
    return image;
}

std::vector<unsigned char> ReadBytes(const wxString& path)
{
    wxFile file(path);
    // A file that cannot be opened gives an empty vector, and nothing is read.
    std::vector<unsigned char> bytes(file.IsOpened() ? file.Length() : 0);
    if (!bytes.empty())
        file.Read(bytes.data(), bytes.size());
    return bytes;
}

bool RunCommand(const wxString& command, wxString* output)
{
    // The command runs through the shell. Its standard output is collected until end of file.
    FILE* pipe = popen(command.utf8_str(), "r");
    if (!pipe)
        return false;
    std::string text;
    char buffer[4096];
    // fread returns 0 at end of file, which ends the loop. Each chunk of up to 4096 bytes is
    // appended as it is read.
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, n);
    // pclose returns the command's wait status, so 0 means the command exited normally with code
    // 0.
    const int status = pclose(pipe);
    if (output)
        *output = wxString::FromUTF8(text);
    return status == 0;
}

TMyConstructFixtureBase::TMyConstructFixtureBase()
{
    // Resets the options for every fixture, then sets zoom 1 so display sizes match
    // full-resolution sizes.
    ResetOptions();
    m_construct.SetZoom(1.0);
}

void TMyConstructFixtureBase::Put(const wxString& path, TMyElementKey key)
{
    // A failed ASSERT inside this void helper returns only from the helper. The test is marked
    // failed and carries on.
    ASSERT_TRUE(m_construct.PutFile({false, false}, path, key)) << path;
}

void TMyConstructFixtureBase::Put(const wxString& path, TMyElementKey key, const TMyAlignFlags& align,
                                  const TMyTrims& trims)
{
    Put(path, key);
    // Alignment and trims are set only after the file is in place at `key`.
    m_construct.SetAlignTrim(key, align, trims);
}

wxImage TMyConstructFixtureBase::SaveAndLoad(const wxString& name)
{
    // The layout must be updated from the current construct before Save, or it would save a stale
    // arrangement.
    m_layout.Update(m_construct);
    const wxString path = m_dir.File(name);
    EXPECT_TRUE(m_layout.Save(m_construct, path)) << path;
    return LoadImage(path);
}

std::vector<TMyElementKey> TMyConstructFixtureBase::Keys() const
{
    std::vector<TMyElementKey> keys;
    // Keys come out in the order of GetElements.
    for (const auto& entry : m_construct.GetElements())
        keys.push_back(entry.first);
    return keys;
}
