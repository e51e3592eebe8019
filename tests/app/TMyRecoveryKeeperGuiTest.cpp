#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/ffile.h>
#include <wx/frame.h>

#include <memory>

#include "RecoveryTestSupport.h"
#include "app/FrameDialogDrivers.h"
#include "app/TMyRecoveryKeeper.h"
#include "pane/TMyImagePane.h"
#include "settings/TMyOptionStore.h"
#include "support/GuiTestSupport.h"

namespace {

using Key = TMyElementKey;
using std::chrono::milliseconds;

// A pane in a frame of its own whose changes reach a keeper with short
// delays, as the main frame's do.
class RecoveryKeeperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ReleaseOptionStore();
        m_frame = new wxFrame(nullptr, wxID_ANY, "keeper");
        m_pane = std::make_unique<TMyImagePane>(
            m_frame, [this] { Changed(); }, [this] { Changed(); }, [this] { Changed(); });
        ASSERT_TRUE(ShowAndWaitUntilPainted(m_pane->GetCanvas()));
    }

    void TearDown() override
    {
        m_keeper.reset();
        m_pane.reset();
        EXPECT_TRUE(DestroyAndWaitUntilGone(m_frame));
        ReleaseOptionStore();
    }

    void StartKeeper(const wxString& directory, TMyRecoveryDelays delays)
    {
        m_directory = directory;
        m_keeper = std::make_unique<TMyRecoveryKeeper>(*m_pane, TMyRecoveryStore(directory, Writer()), delays);
    }

    static wxString Writer() { return TMyRecoveryStore::CurrentWriter(); }
    wxString CopyPath() const { return wxFileName(m_directory, Writer(), "mosaic").GetFullPath(); }

    void Changed()
    {
        if (m_keeper)
            m_keeper->Update();
    }

    void Rotate(const Key& key)
    {
        m_pane->Select({key});
        m_pane->RotateSelected(true);
    }

    // Runs the event loop until the writer's results of the jobs handed over
    // so far have been seen: they are queued before Finish returns, and
    // queued calls run in order.
    void SeeResults()
    {
        bool reached = false;
        wxTheApp->CallAfter([&reached] { reached = true; });
        ASSERT_TRUE(RunEventLoopUntil([&reached] { return reached; }));
    }

    TMyTempDir m_files;
    wxFrame* m_frame = nullptr;
    std::unique_ptr<TMyImagePane> m_pane;
    std::unique_ptr<TMyRecoveryKeeper> m_keeper;
    wxString m_directory;
};

// Changes that never pause for the quiet time (a minute here) are written
// all the same once the longest wait has passed, while they still come.
TEST_F(RecoveryKeeperTest, ChangesThatKeepComingAreWrittenAfterTheLongestWait)
{
    StartKeeper(m_files.File("recovery"), {milliseconds(60000), milliseconds(500)});
    m_pane->OpenLayout(PictureLayout(m_files, 2, 1.0));
    wxStopWatch watch;
    while (!wxFileExists(CopyPath()) && watch.Time() < 20000) {
        Rotate(Key(0, 0));
        RunEventLoopFor(100);
    }
    EXPECT_TRUE(wxFileExists(CopyPath()));
}

// An operation dialog previews values on the construct that are not the
// user's yet: nothing is written until it ends, then the construct is.
TEST_F(RecoveryKeeperTest, NothingIsWrittenWhileAnOperationDialogRuns)
{
    StartKeeper(m_files.File("recovery"), {milliseconds(100), milliseconds(300)});
    m_keeper->SetHeld(true);
    m_pane->OpenLayout(PictureLayout(m_files, 2, 1.0));
    Rotate(Key(0, 0));
    RunEventLoopFor(1000);
    EXPECT_FALSE(wxFileExists(CopyPath())) << "written while held";
    m_keeper->SetHeld(false);
    EXPECT_TRUE(BecomesEqual([&] { return RotationIn(ReadOwnCopy(m_directory), Key(0, 0)); }, 1));
}

// Every write fails, but only the first failure opens a box.
TEST_F(RecoveryKeeperTest, AFailingCopyIsToldOnlyOnce)
{
    const wxString blocked = m_files.File("blocked");
    {
        wxFFile file(blocked, "w");
        ASSERT_TRUE(file.Write(wxString("a file where a directory should be")));
    }
    StartKeeper(blocked + "/recovery", {milliseconds(50), milliseconds(200)});
    MessageBoxes boxes({wxID_OK});
    m_pane->OpenLayout(PictureLayout(m_files, 2, 1.0));
    ASSERT_TRUE(RunEventLoopUntil([&] { return !boxes.boxes.empty(); }));
    for (int round = 0; round < 3; ++round) {
        Rotate(Key(0, 0));
        // Hands the change over at once and waits for the writer.
        m_keeper->KeepForNextStart();
        SeeResults();
    }
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_TRUE(boxes.boxes[0].message.Contains(blocked + "/recovery")) << boxes.boxes[0].message;
}

// Marked kept, the construct needs no copy; the next step does again, and an
// undo back to the kept step removes it.
TEST_F(RecoveryKeeperTest, AKeptStepNeedsNoCopy)
{
    StartKeeper(m_files.File("recovery"), {milliseconds(50), milliseconds(200)});
    m_pane->OpenLayout(PictureLayout(m_files, 2, 1.0));
    ASSERT_TRUE(RunEventLoopUntil([&] { return wxFileExists(CopyPath()); }));
    m_keeper->MarkKept();
    ASSERT_TRUE(RunEventLoopUntil([&] { return !wxFileExists(CopyPath()); }));
    Rotate(Key(1, 0));
    ASSERT_TRUE(RunEventLoopUntil([&] { return wxFileExists(CopyPath()); }));
    m_pane->Undo();
    EXPECT_TRUE(RunEventLoopUntil([&] { return !wxFileExists(CopyPath()); }));
    EXPECT_EQ(std::vector<wxString>{}, FilesIn(m_directory));
}

} // namespace
