#include "folder/TMyFolderThread.h"

#include "base/NMyWorkers.h"
#include "base/TMyAppStrings.h"
#include "folder/NMyFolderListing.h"
#include "image/TMyImageRead.h"

#include <wx/dir.h>
#include <wx/event.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/thread.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <exception>
#include <future>
#include <mutex>

namespace {

// Queued from the worker to its own Impl, so that they are handled on the GUI thread.
wxDEFINE_EVENT(EVT_FOLDER_STATE, wxThreadEvent);  // int: 1 opened, 0 not
wxDEFINE_EVENT(EVT_FOLDER_UPDATE, wxThreadEvent); // the queue holds batches
wxDEFINE_EVENT(EVT_FOLDER_ERROR, wxThreadEvent);  // string: the error text

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::milliseconds;

using ListingEntry = NMyFolderListing::Entry;

// Only regular files are listed. The path may change before its thumbnail is
// made; the reader checks the file it opens again (TMyRegularFile), so that a
// pipe or device swapped in never blocks the worker. Milliseconds, not whole
// seconds, so that a file rewritten within the second it was listed in still
// counts as changed.
bool ReadRegularFileTime(const wxString& path, wxDateTime& time)
{
    wxStructStat status;
    if (wxStat(path, &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    time.Set(static_cast<time_t>(status.st_mtim.tv_sec));
    time.SetMillisecond(static_cast<wxDateTime::wxDateTime_t>(status.st_mtim.tv_nsec / 1000000));
    return true;
}

// Without wxDIR_HIDDEN: hidden files stay out. Subdirectories are asked for
// too, because wxDir tells them from files by a stat of every name; the stat
// of ReadRegularFileTime, needed for the time anyway, leaves them out.
NMyFolderListing::Listing ReadSortedListing(const wxDir& dir, const wxString& directory)
{
    NMyFolderListing::Listing listing;
    wxString name;
    wxDateTime time;
    for (bool found = dir.GetFirst(&name, "*.*", wxDIR_FILES | wxDIR_DIRS); found;
         found = dir.GetNext(&name))
        if (NMyFolderListing::HasAcceptedExtension(name) &&
            ReadRegularFileTime(directory + name, time))
            listing.push_back(NMyFolderListing::MakeEntry(name, time));
    NMyFolderListing::Sort(listing);
    return listing;
}

bool IsEmpty(const TMyFolderThread::UpdateLists& batch)
{
    return batch.deleted.empty() && batch.inserted.empty() && batch.thumbnails.empty();
}

// The mask colour the toolkit gives the area that wxImage::Size adds: the
// picture's own mask colour, else the first of (1, 0, 0), (2, 0, 0), ... that
// it does not use. The toolkit finds the latter through a histogram of every
// colour, which costs more than the rest of a thumbnail beside decoding; one
// pass over the pixels finds it among the first 254, where it nearly always is.
wxColour CanvasMaskColour(const wxImage& picture)
{
    if (picture.HasMask())
        return wxColour(picture.GetMaskRed(), picture.GetMaskGreen(), picture.GetMaskBlue());
    std::array<bool, 256> usedRed{};
    const unsigned char* pixel = picture.GetData();
    const unsigned char* const end = pixel + static_cast<size_t>(picture.GetWidth()) * picture.GetHeight() * 3;
    for (; pixel != end; pixel += 3)
        if (pixel[1] == 0 && pixel[2] == 0)
            usedRed[pixel[0]] = true;
    // The toolkit's search goes on to green 1 after red 254.
    for (int red = 1; red < 255; ++red)
        if (!usedRed[red])
            return wxColour(static_cast<unsigned char>(red), 0, 0);
    // White, as the toolkit leaves it, when every colour is used.
    unsigned char red = 255;
    unsigned char green = 255;
    unsigned char blue = 255;
    picture.FindFirstUnusedColour(&red, &green, &blue);
    return wxColour(red, green, blue);
}

// The transparent area added around the picture gets a mask colour unused by it.
wxImage CentreOnCanvas(const wxImage& picture, int side)
{
    const wxColour mask = CanvasMaskColour(picture);
    wxImage canvas = picture.Size(wxSize(side, side),
                                  wxPoint((side - picture.GetWidth()) / 2, (side - picture.GetHeight()) / 2),
                                  mask.Red(), mask.Green(), mask.Blue());
    canvas.SetMaskColour(mask.Red(), mask.Green(), mask.Blue());
    return canvas;
}

// The art for unreadable files centred like a thumbnail; a bare transparent
// square when the GUI had no art to give.
wxImage MissingThumbnail(const wxImage& art, int side)
{
    if (art.IsOk())
        return CentreOnCanvas(art.Copy(), side);
    wxImage blank(side, side);
    blank.SetAlpha();
    std::fill_n(blank.GetAlpha(), side * side, wxIMAGE_ALPHA_TRANSPARENT);
    return blank;
}

void DrawFrame(wxImage& picture, const wxColour& colour)
{
    const int w = picture.GetWidth();
    const int h = picture.GetHeight();
    for (const wxRect& edge : {wxRect(0, 0, w, 1), wxRect(0, h - 1, w, 1), wxRect(0, 0, 1, h),
                               wxRect(w - 1, 0, 1, h)})
        picture.SetRGB(edge, colour.Red(), colour.Green(), colour.Blue());
}

void SetOriginalSize(wxImage& thumbnail, const wxSize& size)
{
    thumbnail.SetOption(TMyFolderThread::OptionOriginalWidth, size.x);
    thumbnail.SetOption(TMyFolderThread::OptionOriginalHeight, size.y);
}

// The longer side becomes `side`, the other keeps the proportion (truncated,
// but at least one pixel, so that a very thin picture still has a thumbnail).
wxSize ThumbnailTarget(const wxSize& size, int side)
{
    const long long longer = std::max(size.x, size.y);
    return wxSize(std::max(1, static_cast<int>(side * static_cast<long long>(size.x) / longer)),
                  std::max(1, static_cast<int>(side * static_cast<long long>(size.y) / longer)));
}

} // namespace

// The event handler on the GUI thread and the worker it owns. Members are
// grouped by the thread that touches them; only the shared group is touched
// by both, and only under m_shared.
class TMyFolderThread::Impl : public wxEvtHandler, public wxThreadHelper {
public:
    Impl(const wxString& directory, const TMyFolderThread& owner);
    ~Impl() override;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    void SetCycle(int interval, int64_t budget, unsigned workers);

private:
    struct CycleSettings {
        int interval;
        int64_t budget;
        unsigned workers;
    };

    // GUI thread
    void OnState(wxThreadEvent& event);
    void OnUpdate(wxThreadEvent& event);
    void OnError(wxThreadEvent& event);

    // Worker
    wxThread::ExitCode Entry() override;
    void RunCycles();
    void RunCycle(const CycleSettings& cycle, Clock::time_point start);
    void ReportState(short state);
    void MakeThumbnails(const CycleSettings& cycle, Clock::time_point start,
                        UpdateLists& batch);
    std::vector<size_t> WaitingEntries(int64_t budget) const;
    wxImage MakeThumbnail(const wxString& path) const;
    bool StopRequested() const;
    void Deliver(UpdateLists batch);
    void QueueError(const wxString& text);
    CycleSettings ReadCycleSettings();
    bool BatchesOnHold();

    // Set before the worker starts, read-only afterwards.
    const wxString m_directory;
    const bool m_useExifOrientation;
    const wxColour m_background; // own data, as the frame colour
    const int m_thumbnailSide;
    const wxColour m_frameColour; // own data: the table's colour is copied on the GUI thread
    const wxImage m_missingThumbnail;
    const UpdatesHandler m_updatesHandler;
    const ErrorHandler m_errorHandler;
    const StateHandler m_stateHandler;

    // The stop signal: held unset by the GUI thread from creation to
    // destruction; the worker waits on it between cycles and ends once it is set.
    std::promise<void> m_stopSignal;
    const std::future<void> m_stopRequested = m_stopSignal.get_future();
    // The same signal for the thumbnail workers and the reader, which looks
    // at it while it decodes, so that a huge picture cannot hold up the end.
    std::atomic<bool> m_stopDecoding{false};
    bool m_workerStarted = false;

    // Shared, under m_shared.
    std::mutex m_shared;
    std::vector<UpdateLists> m_queue;
    int m_interval;
    int64_t m_budget;
    unsigned m_workers;
    // Set when a state report went out while an update announcement was still
    // pending in front of it: that announcement must not hand over batches
    // made after the report, so none are made until the GUI has taken it.
    bool m_batchesOnHold = false;

    // Worker only.
    std::vector<ListingEntry> m_listing;
    short m_lastState = -1;
};

TMyFolderThread::Impl::Impl(const wxString& directory, const TMyFolderThread& owner)
    : m_directory(directory),
      m_useExifOrientation(owner.m_options.useExifOrientation),
      m_background(owner.m_options.background.GetRGB()),
      m_thumbnailSide(GetAppStrings().ThumbnailSize),
      m_frameColour(GetAppStrings().ThumbnailFrameColour.GetRGB()),
      m_missingThumbnail(MissingThumbnail(owner.m_missingImage, m_thumbnailSide)),
      m_updatesHandler(owner.m_updatesHandler),
      m_errorHandler(owner.m_errorHandler),
      m_stateHandler(owner.m_stateHandler),
      m_interval(owner.m_options.interval),
      m_budget(owner.m_options.budget),
      m_workers(owner.m_options.workers)
{
    Bind(EVT_FOLDER_STATE, &Impl::OnState, this);
    Bind(EVT_FOLDER_UPDATE, &Impl::OnUpdate, this);
    Bind(EVT_FOLDER_ERROR, &Impl::OnError, this);
    if (CreateThread(wxTHREAD_JOINABLE) != wxTHREAD_NO_ERROR) {
        QueueError(GetAppStrings().MsgFailedCreateThread);
        return;
    }
    m_workerStarted = GetThread()->Run() == wxTHREAD_NO_ERROR;
    if (!m_workerStarted)
        QueueError(GetAppStrings().MsgFailedRunThread);
}

TMyFolderThread::Impl::~Impl()
{
    m_stopDecoding = true;
    m_stopSignal.set_value();
    if (m_workerStarted)
        GetThread()->Wait();
}

void TMyFolderThread::Impl::SetCycle(int interval, int64_t budget, unsigned workers)
{
    std::lock_guard<std::mutex> lock(m_shared);
    m_interval = interval;
    m_budget = budget;
    m_workers = workers;
}

void TMyFolderThread::Impl::OnState(wxThreadEvent& event)
{
    m_stateHandler(event.GetInt() == 1);
}

void TMyFolderThread::Impl::OnUpdate(wxThreadEvent&)
{
    std::vector<UpdateLists> batches;
    {
        std::lock_guard<std::mutex> lock(m_shared);
        batches.swap(m_queue);
        m_batchesOnHold = false;
    }
    m_updatesHandler(batches);
}

void TMyFolderThread::Impl::OnError(wxThreadEvent& event)
{
    m_errorHandler(event.GetString());
}

wxThread::ExitCode TMyFolderThread::Impl::Entry()
{
    // Decoder complaints would otherwise pile up as log messages for the GUI.
    wxLogNull silence;
    const TMyAppStrings& strings = GetAppStrings();
    try {
        RunCycles();
    } catch (const std::exception& exception) {
        QueueError(strings.MsgThreadException + "\n" + wxString(exception.what()));
    } catch (...) {
        QueueError(strings.MsgThreadException + "\n" + strings.MsgUnknownException);
    }
    return nullptr;
}

void TMyFolderThread::Impl::RunCycles()
{
    for (;;) {
        const Clock::time_point start = Clock::now();
        const CycleSettings cycle = ReadCycleSettings();
        RunCycle(cycle, start);
        const Milliseconds remaining = std::max(
            Milliseconds(0), Milliseconds(cycle.interval) -
                                 std::chrono::duration_cast<Milliseconds>(Clock::now() - start));
        if (m_stopRequested.wait_for(remaining) == std::future_status::ready)
            return;
    }
}

void TMyFolderThread::Impl::RunCycle(const CycleSettings& cycle, Clock::time_point start)
{
    const wxDir dir(m_directory);
    ReportState(dir.IsOpened() ? 1 : 0);
    if (!dir.IsOpened() || BatchesOnHold())
        return;
    NMyFolderListing::Difference difference =
        NMyFolderListing::Compare(m_listing, ReadSortedListing(dir, m_directory));
    m_listing = std::move(difference.listing);
    UpdateLists batch = std::move(difference.changes);
    // Names go out in a cycle of their own, so that they appear at once.
    if (batch.deleted.empty() && batch.inserted.empty())
        MakeThumbnails(cycle, start, batch);
    Deliver(std::move(batch));
}

void TMyFolderThread::Impl::ReportState(short state)
{
    if (state == m_lastState)
        return;
    m_lastState = state;
    // The pane empties its list on the report, so every file becomes an insertion.
    m_listing.clear();
    {
        std::lock_guard<std::mutex> lock(m_shared);
        m_batchesOnHold = !m_queue.empty();
    }
    auto event = new wxThreadEvent(EVT_FOLDER_STATE);
    event->SetInt(state);
    QueueEvent(event);
}

// The thumbnails go to the workers in list order and come back in it. Each
// worker's first thumbnail of a cycle is always made, so that a listing that
// takes longer than the interval cannot starve the thumbnails; further ones
// only while the cycle's time lasts.
void TMyFolderThread::Impl::MakeThumbnails(const CycleSettings& cycle, Clock::time_point start,
                                           UpdateLists& batch)
{
    const std::vector<size_t> waiting = WaitingEntries(cycle.budget);
    const unsigned workers = cycle.workers > 0 ? cycle.workers : NMyWorkers::Cores();
    std::vector<wxImage> made(waiting.size());
    NMyWorkers::ForEachIndex(waiting.size(), workers, [&](size_t slot) {
        if (StopRequested() ||
            (slot >= workers && Clock::now() - start >= Milliseconds(cycle.interval)))
            return false;
        made[slot] = MakeThumbnail(m_directory + m_listing[waiting[slot]].name);
        return true;
    });
    // A decode cut short by the stop made no thumbnail worth showing.
    if (StopRequested())
        return;
    for (size_t slot = 0; slot < waiting.size(); ++slot) {
        if (!made[slot].IsOk())
            continue;
        batch.thumbnails.push_back({waiting[slot], std::move(made[slot])});
        m_listing[waiting[slot]].thumbnailDone = true;
    }
}

// The indices of the first `budget` entries still without a thumbnail.
std::vector<size_t> TMyFolderThread::Impl::WaitingEntries(int64_t budget) const
{
    std::vector<size_t> waiting;
    for (size_t index = 0; index < m_listing.size() && static_cast<int64_t>(waiting.size()) < budget;
         ++index)
        if (!m_listing[index].thumbnailDone)
            waiting.push_back(index);
    return waiting;
}

// Runs on the workers side by side: it touches only the members set before
// the watch started and images of its own, as the toolkit's reference counts
// are not atomic.
wxImage TMyFolderThread::Impl::MakeThumbnail(const wxString& path) const
{
    // Logging is switched off per thread: see Entry.
    wxLogNull silence;
    const TMyImageRead read(path, m_useExifOrientation, m_background, &m_stopDecoding);
    wxImage picture;
    if (read.IsOk())
        picture = read.GetThumbnail(0, ThumbnailTarget(read.GetSize(), m_thumbnailSide));
    if (!picture.IsOk()) {
        wxImage missing = m_missingThumbnail.Copy();
        SetOriginalSize(missing, wxSize(0, 0));
        return missing;
    }
    DrawFrame(picture, m_frameColour);
    wxImage thumbnail = CentreOnCanvas(picture, m_thumbnailSide);
    SetOriginalSize(thumbnail, read.GetSize());
    return thumbnail;
}

// Between thumbnails, on any thread; within one the reader looks at the flag.
bool TMyFolderThread::Impl::StopRequested() const
{
    return m_stopDecoding.load();
}

void TMyFolderThread::Impl::Deliver(UpdateLists batch)
{
    if (IsEmpty(batch))
        return;
    bool announce;
    {
        std::lock_guard<std::mutex> lock(m_shared);
        announce = m_queue.empty();
        m_queue.push_back(std::move(batch));
    }
    // One announcement covers every batch that piles up until the GUI takes them.
    if (announce)
        QueueEvent(new wxThreadEvent(EVT_FOLDER_UPDATE));
}

void TMyFolderThread::Impl::QueueError(const wxString& text)
{
    auto event = new wxThreadEvent(EVT_FOLDER_ERROR);
    event->SetString(text);
    QueueEvent(event);
}

TMyFolderThread::Impl::CycleSettings TMyFolderThread::Impl::ReadCycleSettings()
{
    std::lock_guard<std::mutex> lock(m_shared);
    return {m_interval, m_budget, m_workers};
}

bool TMyFolderThread::Impl::BatchesOnHold()
{
    std::lock_guard<std::mutex> lock(m_shared);
    return m_batchesOnHold;
}

TMyFolderThread::TMyFolderThread(UpdatesHandler updates, ErrorHandler error, StateHandler state,
                                 const Options& options, const wxImage& missingImage)
    : m_updatesHandler(std::move(updates)),
      m_errorHandler(std::move(error)),
      m_stateHandler(std::move(state)),
      m_options(options),
      m_missingImage(missingImage)
{
}

TMyFolderThread::~TMyFolderThread() = default;

void TMyFolderThread::SetDirectory(const wxString& directory)
{
    m_impl.reset();
    m_directory = WithTrailingSeparator(directory);
    m_impl = std::make_unique<Impl>(m_directory, *this);
}

const wxString& TMyFolderThread::GetDirectory() const
{
    return m_directory;
}

wxString TMyFolderThread::WithTrailingSeparator(const wxString& directory)
{
    if (directory.empty() || wxFileName::IsPathSeparator(directory.Last()))
        return directory;
    return directory + wxFileName::GetPathSeparator();
}

void TMyFolderThread::ApplyOptions(const Options& options)
{
    const bool restart = options.useExifOrientation != m_options.useExifOrientation ||
                         options.background != m_options.background;
    m_options = options;
    if (!m_impl)
        return;
    if (restart)
        SetDirectory(m_directory);
    else
        m_impl->SetCycle(options.interval, options.budget, options.workers);
}
