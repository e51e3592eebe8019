#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/filename.h>

#include "RecoveryTestSupport.h"
#include "app/FrameDialogDrivers.h"
#include "app/FrameTestSupport.h"
#include "pane/TMyImagePane.h"

namespace {

using Key = TMyElementKey;

// A generous bound for a copy to be written or removed: two seconds after
// the change, on a busy machine.
constexpr int CopyBoundMs = 20000;

class RecoveryTest : public TMyCommandSession {
protected:
    wxString RecoveryDir() const { return StateHome() + "/mosaicor/recovery"; }
    wxString OwnLayout() const
    {
        return wxFileName(RecoveryDir(), TMyRecoveryStore::CurrentWriter(), "mosaic").GetFullPath();
    }

    bool CopyAppears()
    {
        return RunEventLoopUntil([this] { return wxFileExists(OwnLayout()); }, CopyBoundMs);
    }
    bool CopyGoes()
    {
        return RunEventLoopUntil([this] { return !wxFileExists(OwnLayout()); }, CopyBoundMs);
    }

    // Waits until the copy shows the rotation `turns` for the element at `key`.
    ::testing::AssertionResult CopyShowsRotation(const Key& key, int turns)
    {
        return BecomesEqual([&] { return RotationIn(ReadOwnCopy(RecoveryDir()), key); }, turns, CopyBoundMs);
    }

    void RotateRight(const Key& key)
    {
        Pane().Select({key});
        ClickTool(CmdRotateRight);
    }

    void SaveThroughDialog(TMyCommandIndex command, const wxString& path)
    {
        NativeDialogDriver driver(m_modal, path);
        ClickTool(command);
        EXPECT_FALSE(driver.timedOut) << "the file dialog did not take " << path;
    }

    // Makes the construct of a layout of `count` pictures, unsaved and from no
    // file, as drops would leave it.
    void Build(int count)
    {
        Pane().OpenLayout(PictureLayout(m_files, count, 0.5));
        SyncWithXServer();
    }

    TMyTempDir m_files;
};

// The copy follows the construct while no file holds it: a saved picture, a
// saved layout, an undo to the layout's step and New each end the need for
// it, and the next change brings it back with the output name.
TEST_F(RecoveryTest, ACopyIsKeptExactlyWhileNoFileHoldsTheConstruct)
{
    StartFrame();
    EXPECT_FALSE(wxDirExists(RecoveryDir()));
    Build(3);
    Pane().Select({Key(1, 0), Key(0, 1)});
    ASSERT_TRUE(CopyAppears());
    EXPECT_TRUE(BecomesEqual(
        [&] {
            const std::optional<TMyReadCopy> copy = ReadOwnCopy(RecoveryDir());
            return copy ? copy->info.selection : std::set<Key>();
        },
        std::set<Key>{Key(1, 0), Key(0, 1)}, CopyBoundMs));
    EXPECT_EQ(3u, ReadOwnCopy(RecoveryDir())->document.GetEntries().size());
    EXPECT_DOUBLE_EQ(0.5, ReadOwnCopy(RecoveryDir())->document.GetZoom());

    const wxString picture = m_files.File("out.png");
    SaveThroughDialog(CmdSaveAs, picture);
    ASSERT_TRUE(Pane().IsSaved());
    EXPECT_TRUE(CopyGoes()) << "a saved picture holds the construct";

    RotateRight(Key(0, 0));
    EXPECT_TRUE(CopyShowsRotation(Key(0, 0), 1));
    EXPECT_EQ(picture, ReadOwnCopy(RecoveryDir())->info.outputName);
    ClickTool(CmdSave);
    EXPECT_TRUE(CopyGoes());

    RotateRight(Key(0, 0));
    EXPECT_TRUE(CopyShowsRotation(Key(0, 0), 2));
    SaveThroughDialog(CmdSaveLayout, m_files.File("kept.mosaic"));
    ASSERT_FALSE(Pane().IsSaved()) << "a layout is not the picture";
    EXPECT_TRUE(CopyGoes()) << "the saved layout holds the construct";

    // Back to the saved picture's step and forth to the layout's: both are held by a file.
    ClickTool(CmdUndo);
    ASSERT_TRUE(Pane().IsSaved());
    ClickTool(CmdUndo);
    EXPECT_TRUE(CopyShowsRotation(Key(0, 0), 0)) << "the step before the saved picture is held by no file";
    ClickTool(CmdRedo);
    ClickTool(CmdRedo);
    EXPECT_TRUE(CopyGoes());

    RotateRight(Key(0, 0));
    ASSERT_TRUE(CopyAppears());
    {
        MessageBoxes boxes({wxID_YES});
        ClickTool(CmdNew);
        EXPECT_EQ(1u, boxes.boxes.size());
    }
    EXPECT_TRUE(Pane().IsEmpty());
    EXPECT_TRUE(CopyGoes()) << "the user gave the construct up";
    EXPECT_EQ(std::vector<wxString>{}, FilesIn(RecoveryDir()));
}

struct ExitCase {
    const char* what;
    bool saveFirst;
    bool force;
    int answer;
    bool closes;
    bool copyStays;
};

class RecoveryExitTest : public RecoveryTest, public ::testing::WithParamInterface<ExitCase> {};

// Leaving asks about unsaved work; only a window closed without asking keeps
// the copy, and that copy holds the very last change.
TEST_P(RecoveryExitTest, TheCopyStaysOnlyWhenTheUserWasNotAsked)
{
    const ExitCase& c = GetParam();
    StartFrame();
    Build(2);
    ASSERT_TRUE(CopyAppears());
    if (c.saveFirst) {
        SaveThroughDialog(CmdSaveAs, m_files.File("out.png"));
        ASSERT_TRUE(CopyGoes());
    } else {
        // Closed at once after this change: no time for the copy to follow on its own.
        RotateRight(Key(0, 0));
    }
    {
        MessageBoxes boxes({c.answer});
        // A vetoed close returns false at once; a granted one destroys the frame in idle time.
        if (m_frame->Close(c.force))
            RunEventLoopUntil([this] { return !m_frame; });
        EXPECT_EQ(!c.force && !c.saveFirst ? 1u : 0u, boxes.boxes.size()) << c.what;
    }
    EXPECT_EQ(c.closes, !m_frame) << c.what;
    EXPECT_EQ(c.copyStays, wxFileExists(OwnLayout())) << c.what;
    if (c.copyStays && !c.saveFirst && !m_frame) {
        EXPECT_EQ(1, RotationIn(ReadOwnCopy(RecoveryDir()), Key(0, 0))) << c.what;
    }
    if (!c.copyStays) {
        EXPECT_EQ(std::vector<wxString>{}, FilesIn(RecoveryDir())) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Exits, RecoveryExitTest,
    ::testing::Values(ExitCase{"Exit, Yes to giving the work up", false, false, wxID_YES, true, false},
                      ExitCase{"Exit, No", false, false, wxID_NO, false, true},
                      ExitCase{"Exit after a save", true, false, wxID_YES, true, false},
                      ExitCase{"closed by force", false, true, wxID_YES, true, true},
                      ExitCase{"closed by force after a save", true, true, wxID_YES, true, false}),
    [](const ::testing::TestParamInfo<ExitCase>& info) { return "Case" + std::to_string(info.index); });

class RecoveryOfferTest : public RecoveryTest {
protected:
    void Leave(const wxString& writer, const TMyLayoutDocument& document, const TMyRecoveryInfo& info, int age)
    {
        LeaveCopy(RecoveryDir(), writer, document, info, age);
    }

    wxString Damaged() const { return RecoveryDir() + "/damaged"; }
};

// Restored, the construct is the copy's, unsaved, under its output name and
// with its selection, and it saves to the picture the copy's construct makes.
// The copy is now this program's own.
TEST_F(RecoveryOfferTest, RestoreTakesTheConstructAndTheCopyOver)
{
    const TMyLayoutDocument document = PictureLayout(m_files, 3, 0.5);
    const wxString output = m_files.File("before the crash.png");
    Leave(EndedWriter(1), document, {output, {Key(1, 0)}}, 90);
    MessageBoxes boxes({wxID_YES});
    StartFrame();

    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_TRUE(boxes.boxes[0].message.StartsWith("Restore the construct from ")) << boxes.boxes[0].message;
    EXPECT_TRUE(boxes.boxes[0].message.EndsWith("? (3 elements)")) << boxes.boxes[0].message;
    EXPECT_EQ(long(wxYES_NO | wxCANCEL), boxes.boxes[0].style & (wxYES_NO | wxCANCEL));
    EXPECT_EQ("*" + output + " - Mosaicor [50%]", m_frame->GetTitle());
    EXPECT_FALSE(Pane().IsSaved());
    EXPECT_EQ(output, Pane().GetFileName());
    EXPECT_EQ(std::set<Key>{Key(1, 0)}, Pane().GetSelection());
    EXPECT_TRUE(IsToolEnabled(CmdSave)) << "the output name is the construct's again";
    EXPECT_EQ((std::vector<wxString>{TMyRecoveryStore::CurrentWriter() + ".info",
                                     TMyRecoveryStore::CurrentWriter() + ".mosaic"}),
              FilesIn(RecoveryDir()));

    TMyConstruct original;
    original.SetZoom(1.0);
    document.ApplyTo(original);
    TMyConstructLayout geometry;
    geometry.Update(original);
    ASSERT_TRUE(geometry.Save(original, m_files.File("original.png")));
    ClickTool(CmdSave);
    EXPECT_EQ(ReadBytes(m_files.File("original.png")), ReadBytes(output));
    EXPECT_TRUE(CopyGoes());
}

struct AnswerCase {
    const char* what;
    int answer;
    bool kept;
};

class RecoveryAnswerTest : public RecoveryOfferTest, public ::testing::WithParamInterface<AnswerCase> {};

// Discard deletes the copy; Later, and closing the question, keep it for the
// next start, where it is offered again. Neither touches the empty construct.
TEST_P(RecoveryAnswerTest, DiscardDeletesLaterKeeps)
{
    const AnswerCase& c = GetParam();
    Leave(EndedWriter(1), PictureLayout(m_files, 2, 1.0), {}, 60);
    const std::vector<wxString> left = FilesIn(RecoveryDir());
    {
        MessageBoxes boxes({c.answer});
        StartFrame();
        EXPECT_EQ(1u, boxes.boxes.size()) << c.what;
    }
    EXPECT_TRUE(Pane().IsEmpty()) << c.what;
    EXPECT_TRUE(m_frame->GetTitle().StartsWith("Untitled - ")) << c.what;
    EXPECT_EQ(c.kept ? left : std::vector<wxString>{}, FilesIn(RecoveryDir())) << c.what;
    Exit();
    MessageBoxes again({wxID_CANCEL});
    StartFrame();
    EXPECT_EQ(c.kept ? 1u : 0u, again.boxes.size()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Answers, RecoveryAnswerTest,
                         ::testing::Values(AnswerCase{"Discard", wxID_NO, false},
                                           AnswerCase{"Later", wxID_CANCEL, true}),
                         [](const ::testing::TestParamInfo<AnswerCase>& info) {
                             return info.param.answer == wxID_NO ? "Discard" : "Later";
                         });

TEST_F(RecoveryOfferTest, SeveralCopiesComeNewestFirstUntilOneIsRestored)
{
    Leave(EndedWriter(1), PictureLayout(m_files, 1, 1.0), {}, 10);
    Leave(EndedWriter(2), PictureLayout(m_files, 2, 1.0), {}, 100);
    Leave(EndedWriter(3), PictureLayout(m_files, 3, 1.0), {}, 1000);
    MessageBoxes boxes({wxID_CANCEL, wxID_YES});
    StartFrame();
    ASSERT_EQ(2u, boxes.boxes.size()) << "nothing is offered after a restore";
    EXPECT_TRUE(boxes.boxes[0].message.EndsWith("(1 element)")) << boxes.boxes[0].message;
    EXPECT_TRUE(boxes.boxes[1].message.EndsWith("(2 elements)")) << boxes.boxes[1].message;
    EXPECT_EQ(2u, Pane().GetLayout().GetEntries().size());
    const wxString own = TMyRecoveryStore::CurrentWriter();
    std::vector<wxString> expected{EndedWriter(1) + ".info",
                                   EndedWriter(1) + ".mosaic",
                                   EndedWriter(3) + ".info",
                                   EndedWriter(3) + ".mosaic",
                                   own + ".info",
                                   own + ".mosaic"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, FilesIn(RecoveryDir()));
}

struct DamageCase {
    const char* what;
    std::string content;
    const char* reason;
};

class RecoveryDamageTest : public RecoveryOfferTest, public ::testing::WithParamInterface<DamageCase> {};

// A copy the layout reader refuses is told with the reader's own message,
// moved aside and never offered; the next copy still is.
TEST_P(RecoveryDamageTest, AnUnreadableCopyIsToldAndKeptAside)
{
    const DamageCase& c = GetParam();
    Leave(EndedWriter(1), PictureLayout(m_files, 1, 1.0), {}, 10);
    Leave(EndedWriter(2), PictureLayout(m_files, 2, 1.0), {}, 100);
    {
        wxFFile file(wxFileName(RecoveryDir(), EndedWriter(1), "mosaic").GetFullPath(), "wb");
        ASSERT_TRUE(file.Write(c.content.data(), c.content.size()) == c.content.size());
    }
    MessageBoxes boxes({wxID_OK, wxID_CANCEL});
    StartFrame();
    ASSERT_EQ(2u, boxes.boxes.size()) << c.what;
    const wxString kept = wxFileName(Damaged(), EndedWriter(1), "mosaic").GetFullPath();
    EXPECT_TRUE(boxes.boxes[0].message.Contains(c.reason)) << boxes.boxes[0].message;
    EXPECT_TRUE(boxes.boxes[0].message.Contains(kept)) << boxes.boxes[0].message;
    EXPECT_TRUE(boxes.boxes[0].style & wxICON_ERROR) << c.what;
    EXPECT_TRUE(boxes.boxes[1].message.EndsWith("(2 elements)")) << boxes.boxes[1].message;
    EXPECT_EQ((std::vector<wxString>{EndedWriter(1) + ".info", EndedWriter(1) + ".mosaic"}), FilesIn(Damaged()));
    const std::vector<unsigned char> bytes = ReadBytes(kept);
    EXPECT_EQ(c.content, std::string(bytes.begin(), bytes.end())) << "kept as it was";
}

INSTANTIATE_TEST_SUITE_P(
    Damages, RecoveryDamageTest,
    ::testing::Values(DamageCase{"cut short", "<mosaic version=\"1\" zoom=\"1\"><element column=", "not a layout"},
                      DamageCase{"newer", "<mosaic version=\"99\" zoom=\"1\"/>", "newer version"},
                      DamageCase{"out of range", "<mosaic version=\"1\" zoom=\"1000\"/>", "out of range"}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return "Case" + std::to_string(info.index); });

// Sources gone since the copy was written: the construct comes back with
// placeholders and the usual message, the copy is kept aside as it was, and
// the restored construct gets a copy of its own.
TEST_F(RecoveryOfferTest, ACopyWithMissingSourcesIsRestoredAndKeptAside)
{
    const TMyLayoutDocument document = PictureLayout(m_files, 2, 1.0);
    Leave(EndedWriter(1), document, {}, 10);
    const wxString gone = document.GetEntries()[0].path;
    ASSERT_TRUE(wxRemoveFile(gone));
    MessageBoxes boxes({wxID_YES, wxID_OK});
    StartFrame();
    ASSERT_EQ(2u, boxes.boxes.size());
    EXPECT_TRUE(boxes.boxes[1].message.Contains(gone)) << boxes.boxes[1].message;
    EXPECT_TRUE(boxes.boxes[1].message.Contains(Damaged())) << boxes.boxes[1].message;
    EXPECT_TRUE(boxes.boxes[1].style & wxICON_WARNING);
    EXPECT_FALSE(Pane().FindElement(document.GetEntries()[0].key).IsValid());
    EXPECT_TRUE(Pane().FindElement(document.GetEntries()[1].key).IsValid());
    EXPECT_EQ((std::vector<wxString>{EndedWriter(1) + ".info", EndedWriter(1) + ".mosaic"}), FilesIn(Damaged()));
    ASSERT_TRUE(CopyAppears());
    EXPECT_EQ(gone, ReadOwnCopy(RecoveryDir())->document.GetEntries()[0].path)
        << "the placeholder keeps its source";
}

// No copy can be made where the state directory should be: the program says
// so once and works on; saving is not hindered.
TEST_F(RecoveryTest, AStateDirectoryThatCannotBeWrittenIsToldOnce)
{
    const wxString blocked = m_home.File("blocked");
    {
        wxFFile file(blocked, "w");
        ASSERT_TRUE(file.Write(wxString("a file where a directory should be")));
    }
    wxSetEnv("XDG_STATE_HOME", blocked + "/state");
    MessageBoxes boxes({wxID_OK});
    StartFrame();
    Build(2);
    ASSERT_TRUE(RunEventLoopUntil([&] { return !boxes.boxes.empty(); }, CopyBoundMs));
    EXPECT_TRUE(boxes.boxes[0].message.Contains(blocked + "/state/mosaicor/recovery")) << boxes.boxes[0].message;
    EXPECT_TRUE(boxes.boxes[0].style & wxICON_WARNING);
    RotateRight(Key(0, 0));
    SaveThroughDialog(CmdSaveAs, m_files.File("out.png"));
    EXPECT_TRUE(Pane().IsSaved());
    EXPECT_TRUE(wxFileExists(m_files.File("out.png")));
    EXPECT_EQ(1u, boxes.boxes.size());
}

} // namespace
