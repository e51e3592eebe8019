/*
 * Implements the DialogTest fixture and the settings helpers that the dialog tests share. SetUp
 * turns wx assertions, GTK warnings and GTK criticals into test failures and deletes the settings
 * file. It then shows the main frame at MainRect as the application's top window. TearDown undoes
 * these steps in reverse order. Each read or write opens the key under HKCU, creates it, uses it
 * and closes it again.
 */
#include "operations/DialogTestFixture.h"

#include <wx/app.h>
#include <wx/debug.h>
#include <wx/filefn.h>

#include <glib.h>

#include "platform/TMyRegKey.h"
#include "support/GuiTestSupport.h"

const wxRect DialogTest::MainRect(120, 90, 800, 600);

namespace {

void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    ADD_FAILURE() << "toolkit assertion at " << file << ":" << line << " in " << func << ": " << cond << " "
                  << msg;
}

// GTK complains this way about controls given less room than they need.
void FailOnGtkWarning(const gchar* domain, GLogLevelFlags, const gchar* message, gpointer)
{
    ADD_FAILURE() << domain << ": " << message;
}

guint g_gtkLogHandler = 0;

} // namespace

void DialogTest::SetUp()
{
    wxSetAssertHandler(FailOnAssert);
    // The handler id is kept so TearDown can remove exactly this handler. Only the "Gtk" domain at
    // critical and warning level is caught.
    g_gtkLogHandler = g_log_set_handler("Gtk", GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING),
                                        FailOnGtkWarning, nullptr);
    const wxString settings = TMyRegKey::GetSettingsFilePath();
    if (wxFileExists(settings)) {
        // A failed fatal assertion in SetUp skips the test body, so no test runs against settings
        // left over from an earlier test.
        ASSERT_TRUE(wxRemoveFile(settings));
    }
    m_frame = new wxFrame(nullptr, wxID_ANY, "Main", MainRect.GetPosition(), MainRect.GetSize());
    wxTheApp->SetTopWindow(m_frame);
    // The frame is shown and painted before any test starts, so the centring checks measure it at
    // its final place.
    ASSERT_TRUE(ShowAndWaitUntilPainted(m_frame));
}

void DialogTest::TearDown()
{
    // The frame stops being the top window before it is destroyed, and the test waits until the
    // frame is really gone.
    wxTheApp->SetTopWindow(nullptr);
    DestroyAndWaitUntilGone(m_frame);
    g_log_remove_handler("Gtk", g_gtkLogHandler);
    wxSetDefaultAssertHandler();
}

template <class T>
bool ReadSetting(const char* keyPath, const char* name, T& value)
{
    TMyRegKey key(TMyRegKey::HKCU, keyPath);
    key.Create();
    const bool found = key.QueryValue(name, value);
    key.Close();
    return found;
}

// The template is defined only in this file, so these two instantiations are the only types that
// other files can read.
template bool ReadSetting(const char*, const char*, long&);
template bool ReadSetting(const char*, const char*, TMyWindowPlacement&);

namespace {

template <class Write>
void WriteWith(const char* keyPath, Write write)
{
    TMyRegKey key(TMyRegKey::HKCU, keyPath);
    key.Create();
    write(key);
    // A fatal assertion here returns only from this helper; the calling test continues, with the
    // failure recorded.
    ASSERT_TRUE(key.Close());
}

} // namespace

void WriteSetting(const char* keyPath, const char* name, long value)
{
    WriteWith(keyPath, [&](TMyRegKey& key) { key.SetValue(name, value); });
}

void WriteSetting(const char* keyPath, const char* name, const TMyWindowPlacement& value)
{
    WriteWith(keyPath, [&](TMyRegKey& key) { key.SetValue(name, value); });
}

void WriteBinarySetting(const char* keyPath, const char* name, const std::vector<unsigned char>& bytes)
{
    WriteWith(keyPath, [&](TMyRegKey& key) { key.SetBinaryValue(name, bytes); });
}

TMyWindowPlacement PlacementAt(int left, int top, int width, int height)
{
    TMyWindowPlacement placement;
    // Only the normal rectangle is set. Right and bottom are left plus width and top plus height;
    // every other field keeps its default value.
    placement.normalPosition = {left, top, left + width, top + height};
    return placement;
}

void Settle()
{
    EXPECT_TRUE(SettleWindows()) << "a window was not painted";
}
