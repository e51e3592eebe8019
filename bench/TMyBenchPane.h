#pragma once

#include <wx/image.h>
#include <wx/string.h>

#include <cstdio>
#include <vector>

#include "base/TMyAppStrings.h"
#include "construct/TMyConstruct.h"
#include "construct/TMyConstructLayout.h"
#include "image/TMyImageRead.h"

// The image pane's calls on its construct, made as the pane makes them but
// without a window: the benchmarks run what a user's drop, zoom and save run.
// The canvas repaint after each of them needs a display and is left out;
// WaitForPictures stands in for the repaint that shows every element's
// picture, so that the display pictures made on workers count too.
class TMyBenchPane {
public:
    // As the pane starts: an empty construct at the first display zoom.
    TMyBenchPane() : m_zoomIndex(GetAppStrings().InitialZoomIndex)
    {
        {
            TMyImageRead::CacheScope cache;
            m_construct.SetZoom(GetAppStrings().ZoomSteps[m_zoomIndex] / 100);
        }
        m_layout.Update(m_construct);
    }

    // A file dropped on a cell: placed, recorded in the history, laid out.
    bool DropFile(const wxString& path, const TMyElementKey& key)
    {
        if (!m_construct.PutFile({false, false}, path, key))
            return false;
        m_construct.Push();
        m_layout.Update(m_construct);
        return true;
    }

    // `paths` dropped one by one, filling rows of `columns` cells from the top left.
    bool DropGrid(const std::vector<wxString>& paths, int columns)
    {
        for (size_t i = 0; i < paths.size(); ++i)
            if (!DropFile(paths[i], TMyElementKey(i % columns, i / columns))) {
                std::fprintf(stderr, "cannot read %s\n", static_cast<const char*>(paths[i].utf8_str()));
                return false;
            }
        return true;
    }

    // The zoom-in command: the next step, every element reloaded in one reading cache scope.
    void ZoomIn()
    {
        {
            TMyImageRead::CacheScope cache;
            ++m_zoomIndex;
            m_construct.SetZoom(GetAppStrings().ZoomSteps[m_zoomIndex] / 100);
        }
        m_layout.Update(m_construct);
    }

    // The save command, inside the reading cache scope the pane opens for it.
    bool Save(const wxString& path)
    {
        TMyImageRead::CacheScope cache;
        return m_layout.Save(m_construct, path);
    }

    // Every element's display picture is there (made on a worker, maybe).
    void WaitForPictures() const
    {
        for (const auto& element : m_construct.GetElements())
            element.second.GetDisplayImage();
    }

    double GetZoom() const { return m_construct.GetZoom(); }

private:
    TMyConstruct m_construct;
    TMyConstructLayout m_layout;
    size_t m_zoomIndex;
};
