#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/log.h>

#include <memory>

#include "base/TMyAppStrings.h"
#include "image/TMyDisplayJobs.h"
#include "support/TestSupport.h"

namespace {

// GUI tests run inside a real application on an X display; each test drives
// its windows through nested event loops (see GuiTestSupport.h).
class TMyGuiTestApp : public wxApp {
public:
    bool OnInit() override
    {
        SetAppName("mosaicor");
        wxLog::SetActiveTarget(new wxLogStderr);
        IsolateUserDirectories();
        wxInitAllImageHandlers();
        m_strings = std::make_unique<TMyAppStrings>();
        PublishAppStrings(m_strings.get());
        return true;
    }

    int OnRun() override
    {
        m_result = RUN_ALL_TESTS();
        return m_result;
    }

    int OnExit() override
    {
        TMyDisplayJobs::StopShared();
        PublishAppStrings(nullptr);
        m_strings.reset();
        return m_result;
    }

private:
    std::unique_ptr<TMyAppStrings> m_strings;
    int m_result = 1;
};

} // namespace

wxIMPLEMENT_APP_NO_MAIN(TMyGuiTestApp);

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return wxEntry(argc, argv);
}
