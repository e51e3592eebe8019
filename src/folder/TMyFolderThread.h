#pragma once

#include <wx/colour.h>
#include <wx/datetime.h>
#include <wx/image.h>
#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Keeps the folder pane equal to the image files of one source directory.
// A worker thread polls the directory in fixed cycles, reports names that
// appeared or disappeared and makes a few thumbnails per cycle; the results
// reach the handlers on the GUI thread as queued events. The worker never
// touches a window or a bitmap: thumbnails are wxImage.
//
// Every member is called on the GUI thread, and the handlers run there too,
// from the event processing of the application object. A handler must not
// destroy this object or set its directory while it runs.
class TMyFolderThread {
public:
    // One cycle's changes, applied in this order.
    struct UpdateLists {
        struct Insertion {
            uint64_t index;  // into the list after this batch
            wxString name;   // file name without directory
            wxDateTime time; // modification time
        };
        struct Thumbnail {
            uint64_t index;
            // 128 x 128, the picture centred on a transparent (masked) canvas,
            // with the options OptionOriginalWidth and OptionOriginalHeight:
            // the picture's upright size, 0 x 0 when the file cannot be read.
            wxImage image;
        };
        // Indices into the list as it was before this batch, ascending.
        std::vector<uint64_t> deleted;
        // Ascending by index.
        std::vector<Insertion> inserted;
        std::vector<Thumbnail> thumbnails;
    };

    // Names of a thumbnail's integer image options holding the picture's upright size.
    static constexpr const char* OptionOriginalWidth = "OriginalWidth";
    static constexpr const char* OptionOriginalHeight = "OriginalHeight";

    // The option values the watch depends on, handed in by the GUI thread.
    // A cycle's thumbnails are made on up to `workers` threads side by side
    // and still delivered in list order; 0 stands for the machine's cores.
    struct Options {
        bool useExifOrientation;
        int interval;   // length of one cycle in milliseconds (ThreadInterval)
        int64_t budget; // thumbnails made per cycle at most (GotImageCountMax)
        unsigned workers = 0;
        // What transparent pixels of a thumbnail show (BackgroundColor;
        // white unless given).
        wxColour background{255, 255, 255};
    };

    using UpdatesHandler = std::function<void(const std::vector<UpdateLists>&)>;
    using ErrorHandler = std::function<void(const wxString&)>;
    using StateHandler = std::function<void(bool opened)>;

    // No directory is watched until SetDirectory. `missingImage` is the
    // picture for files that cannot be read (the toolkit's missing-image art,
    // which only the GUI thread can make); it is centred like a thumbnail.
    TMyFolderThread(UpdatesHandler updates, ErrorHandler error, StateHandler state,
                    const Options& options, const wxImage& missingImage);
    ~TMyFolderThread();
    TMyFolderThread(const TMyFolderThread&) = delete;
    TMyFolderThread& operator=(const TMyFolderThread&) = delete;

    // Stops and joins the current worker, then watches `directory` with a new one.
    void SetDirectory(const wxString& directory);
    // The watched directory, ending in a path separator (empty before SetDirectory).
    const wxString& GetDirectory() const;
    // `directory` as SetDirectory takes it: with a path separator at its end.
    static wxString WithTrailingSeparator(const wxString& directory);

    // A changed Exif setting or background restarts the watch (thumbnails
    // depend on them); a changed interval, budget or worker count applies
    // from the next cycle on.
    void ApplyOptions(const Options& options);

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
    UpdatesHandler m_updatesHandler;
    ErrorHandler m_errorHandler;
    StateHandler m_stateHandler;
    Options m_options;
    wxImage m_missingImage;
    wxString m_directory;
};
