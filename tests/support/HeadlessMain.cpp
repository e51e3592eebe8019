#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include "base/TMyAppStrings.h"
#include "support/TestSupport.h"

// Headless tests: the toolkit's base and wxImage, the string table without
// display resources, no GTK initialisation.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    wxInitializer initializer(argc, argv);
    if (!initializer.IsOk())
        return 2;
    wxLog::SetActiveTarget(new wxLogStderr);
    IsolateUserDirectories();
    wxInitAllImageHandlers();
    TMyAppStrings strings{TMyAppStrings::Headless{}};
    PublishAppStrings(&strings);
    const int result = RUN_ALL_TESTS();
    PublishAppStrings(nullptr);
    return result;
}
