#pragma once

#include <wx/app.h>
#include <wx/intl.h>

#include <memory>

#include "base/TMyAppStrings.h"

class MosaicorApp : public wxApp {
public:
    bool OnInit() override;
    // Writes the options while the toolkit still runs.
    int OnExit() override;
    ~MosaicorApp() override;

private:
    wxLocale m_locale;
    std::unique_ptr<TMyAppStrings> m_strings;
};
