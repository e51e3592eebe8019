#include "pane/TMyImagePane.h"

#include <wx/window.h>

#include "app/TMyAppStrings.h"
#include "app/TMyAppUtility.h"

struct TMyImagePane::Impl {
    wxWindow* canvas = nullptr;
    size_t zoomIndex = 0;
    std::set<TMyElementKey> selection;
    wxString fileName;
    wxString outputDir;
    bool gridShown = false;
};

// The empty construct never changes its selection, state or zoom, so no callback is called yet.
TMyImagePane::TMyImagePane(wxWindow* parent, std::function<void()>, std::function<void()>, std::function<void()>)
    : m_impl(std::make_unique<Impl>())
{
    const TMyAppStrings& strings = GetAppStrings();
    m_impl->canvas = new wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, "canvas");
    m_impl->canvas->SetBackgroundColour(strings.CanvasBackground);
    m_impl->zoomIndex = strings.InitialZoomIndex;
}

TMyImagePane::~TMyImagePane() = default;

wxWindow* TMyImagePane::GetCanvas() const
{
    return m_impl->canvas;
}

bool TMyImagePane::IsEmpty() const
{
    return true;
}

bool TMyImagePane::IsSaved() const
{
    return true;
}

const wxString& TMyImagePane::GetFileName() const
{
    return m_impl->fileName;
}

const wxString& TMyImagePane::GetOutputDir() const
{
    return m_impl->outputDir;
}

void TMyImagePane::SetOutputDir(const wxString& directory)
{
    m_impl->outputDir = DirNameWithSep(directory);
}

double TMyImagePane::GetZoom() const
{
    return GetAppStrings().ZoomSteps[m_impl->zoomIndex] / 100.0;
}

bool TMyImagePane::IsGridShown() const
{
    return m_impl->gridShown;
}

void TMyImagePane::ShowGrid(bool show)
{
    m_impl->gridShown = show;
    m_impl->canvas->Refresh();
}

const std::set<TMyElementKey>& TMyImagePane::GetSelection() const
{
    return m_impl->selection;
}

std::optional<TMyElementGeometry> TMyImagePane::GetElementGeometry(const TMyElementKey&) const
{
    return std::nullopt;
}

void TMyImagePane::ApplyOptions()
{
    m_impl->canvas->Refresh();
}

void TMyImagePane::EnableFileDrop(bool)
{
    // The empty canvas takes no drops.
}
