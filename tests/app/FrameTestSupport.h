#pragma once

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/toolbar.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "app/MosaicorFrame.h"
#include "base/TMyAppStrings.h"
#include "pane/TMyImagePane.h"
#include "platform/TMyRegKey.h"
#include "settings/TMyOptionStore.h"
#include "support/GuiTestSupport.h"
#include "support/TestSupport.h"

// Counts every modal dialog that something tries to show and answers it with
// Cancel instead of showing it, so that a test never blocks on a message box.
class TMyModalDialogCounter : public wxModalDialogHook {
public:
    TMyModalDialogCounter() { Register(); }
    ~TMyModalDialogCounter() override { Unregister(); }

    int count = 0;
    wxString lastMessage;

protected:
    int Enter(wxDialog* dialog) override
    {
        ++count;
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog))
            lastMessage = box->GetMessage();
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

// Where a first start opens the window on the 1280 x 1024 test screen: at
// (100, 100), 500 high, and at least 500 wide, wider where its toolbars need it.
inline ::testing::AssertionResult IsFirstStartRect(const wxRect& rect)
{
    if (rect.GetPosition() == wxPoint(100, 100) && rect.height == 500 && rect.width >= 500)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "window at " << rect.x << "," << rect.y << " size " << rect.width << "x"
                                         << rect.height;
}

// The window rectangle a placement record holds.
inline wxRect NormalRect(const TMyWindowPlacement& placement)
{
    const TMyWindowPlacement::Rect& r = placement.normalPosition;
    return wxRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// A user with a fresh home directory (which is also the documents directory)
// and no settings, who starts the program's frame and exits it as the program
// does: the frame closes and is destroyed, then the options are written.
class TMyFrameSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        wxSetEnv("HOME", m_home.Path());
        wxSetEnv("XDG_CONFIG_HOME", ConfigHome());
        wxSetEnv("XDG_STATE_HOME", StateHome());
        ReleaseOptionStore();
    }

    void TearDown() override
    {
        if (m_frame)
            Exit(true);
        ReleaseOptionStore();
        EXPECT_EQ(m_modal.count, 0) << "a message box was shown: " << m_modal.lastMessage;
    }

    MosaicorFrame& Start()
    {
        m_frame = new MosaicorFrame(nullptr, wxID_ANY);
        EXPECT_TRUE(ShowAndWaitUntilPainted(m_frame->GetImagePane().GetCanvas()));
        EXPECT_TRUE(RunEventLoopUntil([this] { return m_frame->IsStartFinished(); })) << "the start did not finish";
        return *m_frame;
    }

    void Exit(bool force = false)
    {
        m_frame->Close(force);
        RunEventLoopUntil([this] { return !m_frame; });
        ASSERT_FALSE(m_frame) << "the frame refused to close";
        ReleaseOptionStore();
    }

    wxString ConfigHome() const { return m_home.File(".config"); }
    // Where the program keeps its recovery copies, under recovery/.
    wxString StateHome() const { return m_home.Path() + "/.local/state"; }
    wxString SettingsDir() const { return wxFileName(ConfigHome(), "Mosaicor").GetFullPath(); }
    wxString SettingsFile() const { return wxFileName(SettingsDir(), "settings.ini").GetFullPath(); }
    // The documents directory as the program shows it, with its trailing separator.
    wxString Documents() const { return m_home.Path() + wxFILE_SEP_PATH; }
    // A new directory in the home directory, with its trailing separator.
    wxString MakeDir(const wxString& name) const
    {
        wxFileName::Mkdir(m_home.File(name));
        return m_home.File(name) + wxFILE_SEP_PATH;
    }

    template <class T>
    static void Store(const wxString& keyPath, const wxString& name, const T& value)
    {
        TMyRegKey key(TMyRegKey::HKCU, keyPath);
        key.Create();
        key.SetValue(name, value);
        ASSERT_TRUE(key.Close());
    }

    // The stored value, or `fallback` when there is none acceptable.
    template <class T>
    static T Stored(const wxString& keyPath, const wxString& name, T fallback)
    {
        TMyRegKey key(TMyRegKey::HKCU, keyPath);
        key.Create();
        key.QueryValue(name, fallback);
        return fallback;
    }

    static bool HasStored(const wxString& keyPath, const wxString& name)
    {
        TMyRegKey key(TMyRegKey::HKCU, keyPath);
        key.Create();
        return key.HasValue(name);
    }

    TMyTempDir m_home;
    TMyModalDialogCounter m_modal;
    wxWeakRef<MosaicorFrame> m_frame;
};

// A session that runs the frame's commands as a click on their tools does,
// in a frame wide enough for every tool of the main toolbar to be on screen.
class TMyCommandSession : public TMyFrameSession {
protected:
    void SetUp() override
    {
        TMyFrameSession::SetUp();
        // GTK's file chooser stores its settings; no settings daemon runs here.
        wxSetEnv("GSETTINGS_BACKEND", "memory");
    }

    MosaicorFrame& StartFrame()
    {
        MosaicorFrame& frame = Start();
        frame.SetSize(1100, 500);
        SyncWithXServer();
        EXPECT_TRUE(BecomesEqual([&] { return frame.GetToolBar()->GetSize().x; }, frame.GetClientSize().x));
        return frame;
    }

    TMyImagePane& Pane() { return m_frame->GetImagePane(); }
    wxToolBarToolBase* Tool(TMyCommandIndex command) { return m_frame->GetCommand(command).GetTool(); }
    bool IsToolEnabled(TMyCommandIndex command)
    {
        wxToolBarToolBase* tool = Tool(command);
        return tool->GetToolBar()->GetToolEnabled(tool->GetId());
    }
    void ClickTool(TMyCommandIndex command)
    {
        wxToolBarToolBase* tool = Tool(command);
        tool->GetToolBar()->OnLeftClick(tool->GetId(), tool->IsToggled());
        SyncWithXServer();
    }
};
