#include "image/TMyImageData.h"

#include <utility>

#include "base/TMyAppStrings.h"
#include "image/TMyDisplayJobs.h"
#include "image/TMyImageCache.h"
#include "image/TMyImageRead.h"
#include "settings/TMyOptionStore.h"

namespace {

// A picture of `size` filled with the InvalidImageColor option; an empty
// image when there is nothing to fill.
wxImage Placeholder(const wxSize& size)
{
    if (size.x <= 0 || size.y <= 0)
        return wxImage();
    wxImage image(size, false);
    const wxColour colour = GetOptionStore().InvalidImageColor();
    image.SetRGB(wxRect(size), colour.Red(), colour.Green(), colour.Blue());
    return image;
}

wxSize SizeOf(const wxImage& image)
{
    return image.IsOk() ? image.GetSize() : wxSize(0, 0);
}

// `length` at display zoom minus both trims scaled by display length / length,
// each product truncated separately.
int DisplayTrimmed(int displayLength, int length, int trimA, int trimB)
{
    const double scale = length != 0 ? static_cast<double>(displayLength) / length : 0.0;
    return displayLength - static_cast<int>(trimA * scale) - static_cast<int>(trimB * scale);
}

// A display picture made on a worker, taken by the first of the records
// sharing it that needs it and kept here for the others. When the last of
// them goes, a job still waiting for a worker goes with it.
struct PendingDisplay {
    PendingDisplay() = default;
    PendingDisplay(const PendingDisplay&) = delete;
    PendingDisplay& operator=(const PendingDisplay&) = delete;
    ~PendingDisplay()
    {
        if (job)
            TMyDisplayJobs::Shared().Drop(job);
    }

    std::shared_ptr<const TMyDisplayJobs::Job> job;
    // The Exif choice the job turns the picture by.
    bool useExifOrientation = false;
    wxImage picture;
};

}  // namespace

class TMyImageData::Impl {
public:
    Impl(const wxString& path, int rotation) : path(path), rotation(rotation) {}

    // A new record: a JPEG that allows it gets its picture from a worker
    // (see TMyDisplayJobs), any other file at once.
    void Load(double zoom)
    {
        const TMyImageRead read(path);
        if (read.IsOk() && read.CanScaleLater(zoom))
            ShowLater(read, zoom);
        else
            Show(read, zoom);
    }

    void Show(const TMyImageRead& read, double zoom)
    {
        pending.reset();
        // A JPEG's header may read well and its data still fail to decode.
        const wxImage shown = read.IsOk() ? read.GetScaledOriented(rotation, zoom) : wxImage();
        valid = shown.IsOk();
        if (!valid) {
            SetDisplay(Placeholder(TMyImageCache::ScaledSize(wxSize(width, height), zoom)));
            return;
        }
        TakeFacts(read);
        SetDisplay(shown);
    }

    void ShowLater(const TMyImageRead& read, double zoom)
    {
        TakeFacts(read);
        valid = true;
        display = wxImage();
        // Scaling works on each axis alone, so turning before or after it
        // gives the same size.
        const wxSize upright = TMyImageCache::ScaledSize(read.GetSize(), zoom);
        displaySize = rotation % 2 == 1 ? wxSize(upright.y, upright.x) : upright;
        pending = std::make_shared<PendingDisplay>();
        pending->useExifOrientation = GetOptionStore().UseExifOrientation();
        // The colour goes to the worker as a number: the toolkit's colours
        // count their references without locks.
        pending->job = TMyDisplayJobs::Shared().Start(
            [path = wxString(path), rotation = rotation, zoom, exif = pending->useExifOrientation,
             background = GetOptionStore().BackgroundColor().GetRGB(),
             quality = GetAppStrings().ScaleQuality](const std::atomic<bool>& stop) {
                const wxColour colour(background);
                return TMyImageRead(path, exif, colour, &stop).GetScaledOriented(rotation, zoom, quality);
            });
    }

    // Takes the worker's picture, waiting for it if need be. A file that
    // failed to decode there shows the placeholder from now on.
    void Settle()
    {
        if (!pending)
            return;
        if (pending->job) {
            pending->picture = pending->job->Take();
            pending->job.reset();
        }
        const wxImage made = pending->picture;
        pending.reset();
        valid = made.IsOk() && made.GetSize() == displaySize;
        display = valid ? made : Placeholder(displaySize);
    }

    bool IsPending()
    {
        if (pending && (!pending->job || pending->job->IsDone()))
            Settle();
        return static_cast<bool>(pending);
    }

    void TakeFacts(const TMyImageRead& read)
    {
        const wxSize size = read.GetSize();
        width = size.x;
        height = size.y;
        std::tie(resolutionX, resolutionY) = read.GetResolution();
        resolutionUnit = read.GetResolutionUnit();
        if (rotation % 2 == 1) {
            std::swap(width, height);
            std::swap(resolutionX, resolutionY);
        }
    }

    void SetDisplay(const wxImage& image)
    {
        display = image;
        displaySize = SizeOf(image);
    }

    void Rotate(bool clockwise)
    {
        Settle();
        rotation = (rotation + (clockwise ? 1 : 3)) % 4;
        SetDisplay(TMyImageCache::Rotation().Rotate(display, clockwise));
        std::swap(width, height);
        std::swap(resolutionX, resolutionY);
        const TMyTrims old = trim;
        trim = clockwise ? TMyTrims(old.West(), old.North(), old.East(), old.South())
                         : TMyTrims(old.East(), old.South(), old.West(), old.North());
    }

    bool valid = false;
    wxString path;
    wxImage display;
    wxSize displaySize{0, 0};
    // The display picture being made on a worker, shared by the record's
    // copies (the history's); null once this record has taken it.
    std::shared_ptr<PendingDisplay> pending;
    int width = 0;
    int height = 0;
    int rotation = 0;
    TMyAlignFlags align;
    TMyTrims trim;
    int resolutionX = 0;
    int resolutionY = 0;
    int resolutionUnit = 0;
};

TMyImageData::TMyImageData() = default;

TMyImageData::TMyImageData(std::shared_ptr<Impl> impl) : m_impl(std::move(impl)) {}

TMyImageData TMyImageData::Create(const wxString& path, double zoom, int rotation)
{
    TMyImageData record(std::make_shared<Impl>(path, (rotation % 4 + 4) % 4));
    record.m_impl->Load(zoom);
    return record;
}

TMyImageData TMyImageData::Create(const wxString& path, double zoom, int rotation, const wxSize& knownSize)
{
    auto impl = std::make_shared<Impl>(path, (rotation % 4 + 4) % 4);
    impl->width = knownSize.x;
    impl->height = knownSize.y;
    TMyImageData record(std::move(impl));
    record.m_impl->Load(zoom);
    return record;
}

TMyImageData::operator bool() const
{
    return static_cast<bool>(m_impl);
}

void TMyImageData::Reload(double zoom)
{
    m_impl->Show(TMyImageRead(m_impl->path), zoom);
}

TMyImageData TMyImageData::DeepCopy() const
{
    return TMyImageData(std::make_shared<Impl>(*m_impl));
}

void TMyImageData::RefillPlaceholder()
{
    if (!m_impl->IsPending() && !m_impl->valid)
        m_impl->SetDisplay(Placeholder(m_impl->displaySize));
}

bool TMyImageData::HasSamePath(const wxString& path) const
{
    return m_impl->path == path;
}

bool TMyImageData::IsValid() const
{
    return m_impl->valid;
}

const wxString& TMyImageData::GetPath() const
{
    return m_impl->path;
}

const wxImage& TMyImageData::GetDisplayImage() const
{
    m_impl->Settle();
    return m_impl->display;
}

bool TMyImageData::IsDisplayPending() const
{
    return m_impl->IsPending();
}

// A worker makes the picture from a reduced (DCT-scaled) decode of the JPEG,
// box-averaged to the display size and turned by the Exif data and the
// rotation. A claim gets instead the box average of the save's full upright
// decode, which differs from the reduced one by no more than TMyDecodeStore
// allows: so only an unturned record under the same Exif choice, scaled by
// box averaging, can be claimed.
TMyDisplayJobs::Claim TMyImageData::ClaimDisplayJob(bool useExifOrientation) const
{
    const std::shared_ptr<PendingDisplay>& pending = m_impl->pending;
    if (!pending || !pending->job || m_impl->rotation != 0 || pending->useExifOrientation != useExifOrientation ||
        GetAppStrings().ScaleQuality != wxIMAGE_QUALITY_BOX_AVERAGE)
        return TMyDisplayJobs::Claim();
    return TMyDisplayJobs::Shared().TakeQueued(pending->job);
}

int TMyImageData::GetDisplayWidth() const
{
    return m_impl->displaySize.x;
}

int TMyImageData::GetDisplayHeight() const
{
    return m_impl->displaySize.y;
}

int TMyImageData::GetWidth() const
{
    return m_impl->width;
}

int TMyImageData::GetHeight() const
{
    return m_impl->height;
}

int TMyImageData::GetRotation() const
{
    return m_impl->rotation;
}

wchar_t TMyImageData::GetRotationLetter() const
{
    return GetAppStrings().SideLetters[m_impl->rotation];
}

const TMyAlignFlags& TMyImageData::GetAlign() const
{
    return m_impl->align;
}

wxString TMyImageData::GetAlignLetters() const
{
    const auto& letters = GetAppStrings().SideLetters;
    wxString result;
    for (const TMySide side : {SideNorth, SideSouth, SideEast, SideWest})
        if (m_impl->align[side])
            result += letters[side];
    return result;
}

const TMyTrims& TMyImageData::GetTrim() const
{
    return m_impl->trim;
}

int TMyImageData::GetTrimmedWidth() const
{
    return m_impl->width - m_impl->trim.West() - m_impl->trim.East();
}

int TMyImageData::GetTrimmedHeight() const
{
    return m_impl->height - m_impl->trim.South() - m_impl->trim.North();
}

int TMyImageData::GetDisplayTrimmedWidth() const
{
    return DisplayTrimmed(GetDisplayWidth(), m_impl->width, m_impl->trim.East(), m_impl->trim.West());
}

int TMyImageData::GetDisplayTrimmedHeight() const
{
    return DisplayTrimmed(GetDisplayHeight(), m_impl->height, m_impl->trim.North(),
                          m_impl->trim.South());
}

int TMyImageData::GetResolutionX() const
{
    return m_impl->resolutionX;
}

int TMyImageData::GetResolutionY() const
{
    return m_impl->resolutionY;
}

int TMyImageData::GetResolutionUnit() const
{
    return m_impl->resolutionUnit;
}

void TMyImageData::Rotate(bool clockwise)
{
    m_impl->Rotate(clockwise);
}

void TMyImageData::SetAlignTrim(const TMyAlignFlags& align, const TMyTrims& trim)
{
    m_impl->align = align;
    m_impl->trim = trim;
}

TMyImageData::CacheScope::CacheScope()
{
    TMyImageCache::SetRotation(std::make_unique<TMyImageCache::ImplCache>());
}

TMyImageData::CacheScope::~CacheScope()
{
    TMyImageCache::SetRotation(std::make_unique<TMyImageCache::Impl>());
}
