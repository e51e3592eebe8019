/*
 * Checks that the frame reports help as available only when the program's data directory holds a
 * readable help book under the name Mosaicor.htb. For each parameterized case, SetUp points the
 * install prefix at a fresh temporary directory and creates the data directory under it. The
 * case's prepare function then writes a book there or leaves it empty. The test starts the frame
 * and compares IsHelpAvailable with the case's expected flag. TearDown ends the frame session
 * first, then puts the old prefix back.
 */
#include <gtest/gtest.h>
#include <wx/stdpaths.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <fstream>
#include <functional>
#include <string>

#include "app/FrameTestSupport.h"

namespace {

// PutNextEntry closes any entry still open, so entries are written strictly one after another.
void PutEntry(wxZipOutputStream& zip, const wxString& name, const std::string& text)
{
    zip.PutNextEntry(name);
    zip.Write(text.data(), text.size());
}

// A small help book as the build makes it: a zip of HTML pages with a project file.
void WriteHelpBook(const wxString& path)
{
    wxFFileOutputStream file(path);
    wxZipOutputStream zip(file);
    // The project file names the contents file and the default topic and lists index.html, so
    // these names must match the entries written below.
    PutEntry(zip, "book.hhp",
             "[OPTIONS]\nContents file=book.hhc\nTitle=Book\nDefault topic=index.html\n\n[FILES]\nindex.html\n");
    PutEntry(zip, "book.hhc",
             "<html><body><ul><li><object type=\"text/sitemap\"><param name=\"Name\" value=\"Start\">"
             "<param name=\"Local\" value=\"index.html\"></object></ul></body></html>\n");
    PutEntry(zip, "index.html", "<html><body><p>Help.</p></body></html>\n");
    // Close writes the zip's central directory; a failed ASSERT here returns only from this
    // helper, not from the test.
    ASSERT_TRUE(zip.Close());
}

void WriteText(const wxString& path, const std::string& text)
{
    // Binary mode keeps the bytes exactly; the temporary stream is flushed and closed at the end
    // of the statement.
    std::ofstream(path.fn_str(), std::ios::binary) << text;
}

struct HelpCase {
    const char* name;
    // Puts whatever the data directory holds for this case.
    std::function<void(const wxString& dataDir)> prepare;
    // What IsHelpAvailable must return once prepare has run.
    bool available;
};

// The program's data directory lies in a temporary prefix for each case.
class MosaicorHelpTest : public TMyFrameSession, public ::testing::WithParamInterface<HelpCase> {
protected:
    void SetUp() override
    {
        TMyFrameSession::SetUp();
        // The previous prefix is kept so later tests in the same process see it again.
        m_oldPrefix = wxStandardPaths::Get().GetInstallPrefix();
        wxStandardPaths::Get().SetInstallPrefix(m_prefix.Path());
        // GetDataDir now lies under the temporary prefix; it is made with all parents so prepare
        // can write into it directly.
        wxFileName::Mkdir(wxStandardPaths::Get().GetDataDir(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    }

    void TearDown() override
    {
        TMyFrameSession::TearDown();
        wxStandardPaths::Get().SetInstallPrefix(m_oldPrefix);
    }

    TMyTempDir m_prefix;
    wxString m_oldPrefix;
};

TEST_P(MosaicorHelpTest, HelpIsAvailableExactlyWhenTheBookOpens)
{
    // The directory is filled before Start, so the frame starts with whatever this case left
    // there.
    GetParam().prepare(wxStandardPaths::Get().GetDataDir());

    EXPECT_EQ(Start().IsHelpAvailable(), GetParam().available);
}

wxString InDataDir(const wxString& dataDir, const wxString& name)
{
    return wxFileName(dataDir, name).GetFullPath();
}

// Only the second case expects help: a missing book, a file that is not a zip and a valid book
// under another name all give false. The last lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(DataDirectories, MosaicorHelpTest, ::testing::Values(
    HelpCase{"NoBook", [](const wxString&) {}, false},
    HelpCase{"Book", [](const wxString& dir) { WriteHelpBook(InDataDir(dir, "Mosaicor.htb")); }, true},
    HelpCase{"DamagedBook", [](const wxString& dir) { WriteText(InDataDir(dir, "Mosaicor.htb"), "not a zip"); },
             false},
    HelpCase{"BookUnderAnotherName", [](const wxString& dir) { WriteHelpBook(InDataDir(dir, "Other.htb")); },
             false}),
    [](const ::testing::TestParamInfo<HelpCase>& info) { return std::string(info.param.name); });

} // namespace
