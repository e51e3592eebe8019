#pragma once

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/string.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/NMyCommonUtility.h"
#include "folder/TMyFolderThread.h"
#include "support/TestSupport.h"

// What the tests of the folder watch share: pictures to write, a model of
// the pane's list fed by the watch's events, and pumping those events.

using Clock = std::chrono::steady_clock;
using UpdateLists = TMyFolderThread::UpdateLists;
using Options = TMyFolderThread::Options;

constexpr int Side = 128;
const Options Defaults{true, 100, 1};

struct Rgb {
    unsigned char r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
const Rgb FrameColour{200, 200, 200};

Rgb PixelAt(const wxImage& image, int x, int y);
bool IsTransparent(const wxImage& image, int x, int y);
wxImage FlatPicture(int w, int h, Rgb colour);
void WritePicture(const wxString& path, int w, int h, Rgb colour = {10, 120, 250},
                  wxBitmapType type = wxBITMAP_TYPE_PNG);
void WriteBytes(const wxString& path, const std::string& bytes);
// 3000 bytes of noise from a fixed seed: a file no decoder takes.
void WriteNoise(const wxString& path);

// The list as the folder pane holds it, kept with the same rules: a state
// report empties it, batches apply deletions from the last, then insertions
// in ascending order, then thumbnails.
class PaneModel {
public:
    struct Item {
        wxString name;
        wxImage thumbnail;
    };
    struct Delivery {
        Clock::time_point time;
        std::vector<UpdateLists> batches;
    };

    void OnUpdates(const std::vector<UpdateLists>& batches)
    {
        deliveries.push_back({Clock::now(), batches});
        for (const UpdateLists& batch : batches)
            Apply(batch);
    }
    void OnError(const wxString& text) { errors.push_back(text); }
    void OnState(bool opened)
    {
        states.push_back(opened);
        items.clear();
    }

    std::vector<wxString> Names() const
    {
        std::vector<wxString> names;
        for (const Item& item : items)
            names.push_back(item.name);
        return names;
    }
    bool AllThumbnailsDone() const
    {
        return std::all_of(items.begin(), items.end(),
                           [](const Item& item) { return item.thumbnail.IsOk(); });
    }
    const wxImage& Thumbnail(const wxString& name) const
    {
        static const wxImage none;
        for (const Item& item : items)
            if (item.name == name)
                return item.thumbnail;
        return none;
    }
    std::vector<UpdateLists> Batches(size_t fromDelivery = 0) const
    {
        std::vector<UpdateLists> all;
        for (size_t i = fromDelivery; i < deliveries.size(); ++i)
            all.insert(all.end(), deliveries[i].batches.begin(), deliveries[i].batches.end());
        return all;
    }
    size_t EventCount() const { return deliveries.size() + states.size() + errors.size(); }

    std::vector<Item> items;
    std::vector<Delivery> deliveries;
    std::vector<bool> states;
    std::vector<wxString> errors;

private:
    void Apply(const UpdateLists& batch)
    {
        for (auto index = batch.deleted.rbegin(); index != batch.deleted.rend(); ++index) {
            ASSERT_LT(*index, items.size()) << "deletion beyond the list";
            items.erase(items.begin() + *index);
        }
        for (const UpdateLists::Insertion& insertion : batch.inserted) {
            ASSERT_LE(insertion.index, items.size()) << "insertion beyond the list";
            items.insert(items.begin() + insertion.index, {insertion.name, wxImage()});
        }
        for (const UpdateLists::Thumbnail& thumbnail : batch.thumbnails) {
            ASSERT_LT(thumbnail.index, items.size()) << "thumbnail beyond the list";
            items[thumbnail.index].thumbnail = thumbnail.image;
        }
    }
};

bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 10000);
void PumpFor(int ms);
long long MillisecondsSince(Clock::time_point start);

// Distinct corner pixel, so that its place in the thumbnail shows the centring.
wxImage MissingArt();

class FolderWatchTest : public ::testing::Test {
protected:
    std::unique_ptr<TMyFolderThread> MakeWatch(const Options& options,
                                               const wxImage& art = MissingArt())
    {
        using NMyCommonUtility::CreateClosure;
        return std::make_unique<TMyFolderThread>(CreateClosure(&PaneModel::OnUpdates, &pane),
                                                 CreateClosure(&PaneModel::OnError, &pane),
                                                 CreateClosure(&PaneModel::OnState, &pane),
                                                 options, art);
    }
    void Start(const Options& options = Defaults) { Start(options, dir.Path()); }
    void Start(const Options& options, const wxString& path)
    {
        watch = MakeWatch(options);
        watch->SetDirectory(path);
    }
    // Fills the folder with `files` copies of a 3000 x 2000 JPEG of noise,
    // starts a watch that makes all their thumbnails in one cycle on
    // `workers` threads (0: the cores), destroys it in the middle of that
    // cycle and expects it gone within about two files' decoding time.
    void ExpectDestructionWithinAFile(int files, unsigned workers);
    void WaitUntilSettled(const std::vector<wxString>& names)
    {
        ASSERT_TRUE(PumpUntil([&] { return pane.Names() == names && pane.AllThumbnailsDone(); }))
            << "listed " << pane.items.size() << " of " << names.size();
    }

    TMyTempDir dir;
    PaneModel pane;
    std::unique_ptr<TMyFolderThread> watch;
};

// img00.png, img01.png, ...
std::vector<wxString> NumberedNames(int count);
