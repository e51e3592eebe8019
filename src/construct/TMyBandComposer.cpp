#include "construct/TMyBandComposer.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "base/NMyWorkers.h"
#include "construct/TMyConstruct.h"
#include "construct/TMyConstructLayout.h"
#include "construct/TMyElementSource.h"
#include "image/NMyPixelRows.h"

namespace {

// A band holds about this much of the output picture, and at least a few rows.
constexpr std::size_t BandBytes = 8 * 1024 * 1024;
constexpr int MinBandRows = 16;
// Bands read and drawn ahead of the one being encoded.
constexpr int BandsAhead = 2;

struct RowSpan {
    int top;
    int bottom; // one past the last row
    bool IsEmpty() const { return bottom <= top; }
};

RowSpan Overlap(const RowSpan& a, const RowSpan& b)
{
    return {std::max(a.top, b.top), std::min(a.bottom, b.bottom)};
}

RowSpan RowsOf(const wxRect& rect)
{
    return {rect.y, rect.y + rect.height};
}

wxRect Intersection(wxRect a, const wxRect& b)
{
    a.Intersect(b);
    return a;
}

// One element: where it is placed and the rectangle it may draw in; once its
// source is open, the output rectangle it covers and the source pixel at that
// rectangle's top-left; the output rows its source last read.
struct Placement {
    Placement(const TMyImageData& element, const wxRect& cell, const wxSize& picture,
              const TMyBandComposer::Settings& settings)
        : element(&element),
          placed(TMyConstructLayout::PlaceInCell(
              cell, wxSize(element.GetTrimmedWidth(), element.GetTrimmedHeight()), element.GetAlign())),
          clip(Intersection(wxRect(placed, wxSize(element.GetTrimmedWidth(), element.GetTrimmedHeight())),
                            wxRect(picture))),
          source(std::make_unique<TMyElementSource>(element, settings.useExifOrientation, settings.background,
                                                    settings.invalidImage))
    {
    }

    // As a whole-picture composition copies the visible block: moved by the
    // margins of negative trims, kept inside the trimmed rectangle.
    void Locate()
    {
        const TMyConstructLayout::VisibleBlock block =
            TMyConstructLayout::VisiblePart(source->GetSize(), element->GetTrim());
        if (block.source.IsEmpty())
            return;
        const wxPoint target = placed + block.offset;
        const wxRect covered = Intersection(wxRect(target, block.source.GetSize()), clip);
        if (covered.IsEmpty())
            return;
        destination = covered;
        sourceStart = block.source.GetPosition() + (covered.GetPosition() - target);
    }

    // Decodes the source rows that land in `band`.
    bool Read(const RowSpan& band)
    {
        if (!opened) {
            source->Open();
            Locate();
            opened = true;
        }
        read = Overlap(RowsOf(destination), band);
        if (read.IsEmpty())
            return true;
        return source->ReadRows(sourceStart.y + read.top - destination.y, read.bottom - read.top);
    }

    void Draw(unsigned char* band, int bandTop, std::size_t bandStride) const
    {
        if (read.IsEmpty())
            return;
        const std::size_t sourceStride = source->GetStride();
        const unsigned char* in = source->GetRows() + std::size_t(sourceStart.x) * 3;
        unsigned char* out = band + (read.top - bandTop) * bandStride + std::size_t(destination.x) * 3;
        for (int row = read.top; row < read.bottom; ++row, in += sourceStride, out += bandStride)
            std::memcpy(out, in, std::size_t(destination.width) * 3);
    }

    const TMyImageData* element;
    const wxPoint placed;
    const wxRect clip;
    std::unique_ptr<TMyElementSource> source;
    bool opened = false;
    wxRect destination{0, 0, 0, 0};
    wxPoint sourceStart;
    RowSpan read{0, 0};
};

// How far the reading thread and the sink have got, and whether either stopped.
class BandProgress {
public:
    // Prepares bands 0 .. count - 1 in order, each once the sink is done
    // with the band that used its buffer before.
    void Produce(int count, int buffers, const std::function<bool(int)>& prepare)
    {
        for (int band = 0; band < count; ++band) {
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_changed.wait(lock, [&] { return m_stopped || m_consumed > band - buffers; });
                if (m_stopped)
                    return;
            }
            bool prepared = false;
            try {
                prepared = prepare(band);
            } catch (...) {
                m_error = std::current_exception();
            }
            std::lock_guard<std::mutex> lock(m_mutex);
            if (prepared)
                ++m_prepared;
            else
                m_failed = true;
            m_changed.notify_all();
            if (!prepared)
                return;
        }
    }

    // Waits until `band` is ready; false when it never will be.
    bool WaitForBand(int band)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_failed || m_prepared > band; });
        return m_prepared > band;
    }

    void Consumed(bool written)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_consumed;
        m_stopped = m_stopped || !written;
        m_changed.notify_all();
    }

    void Stop()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopped = true;
        m_changed.notify_all();
    }

    // After the reading thread has ended: whether every band was prepared
    // and written; an exception of the reading thread goes on to the caller.
    bool Finish(bool written) const
    {
        if (m_error)
            std::rethrow_exception(m_error);
        return written && !m_failed;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_prepared = 0;
    int m_consumed = 0;
    bool m_failed = false;
    bool m_stopped = false;
    std::exception_ptr m_error;
};

} // namespace

struct TMyBandComposer::Impl {
    Impl(const TMyConstruct& construct, const TMyConstructLayout& layout, const Settings& settings);

    int BandRows() const;
    void FillBackground(unsigned char* band, int count) const;
    bool Prepare(const RowSpan& band, unsigned char* rows);

    const Settings settings;
    const wxSize size;
    const std::size_t stride;
    std::vector<Placement> placements;
};

TMyBandComposer::Impl::Impl(const TMyConstruct& construct, const TMyConstructLayout& layout,
                            const Settings& settings)
    : settings(settings), size(layout.OutputSize()), stride(std::size_t(std::max(size.x, 0)) * 3)
{
    placements.reserve(construct.GetElements().size());
    for (const auto& [key, element] : construct.GetElements())
        placements.emplace_back(element, layout.OutputCellRect(key), size, settings);
}

int TMyBandComposer::Impl::BandRows() const
{
    const int rows = settings.bandRows > 0 ? settings.bandRows
                                           : std::max<int>(MinBandRows, int(BandBytes / std::max<std::size_t>(stride, 1)));
    return std::min(rows, size.y);
}

void TMyBandComposer::Impl::FillBackground(unsigned char* band, int count) const
{
    NMyPixelRows::Fill(band, stride / 3, std::size_t(count), settings.background);
}

// Each element of the band is read, drawn and, after its last band, let go
// by one of the workers. Elements lie in cells of their own, so the workers
// draw side by side without overlapping, and the picture is the one a
// composition in key order makes.
bool TMyBandComposer::Impl::Prepare(const RowSpan& band, unsigned char* rows)
{
    FillBackground(rows, band.bottom - band.top);
    std::vector<Placement*> active;
    for (Placement& placement : placements)
        if (!Overlap(RowsOf(placement.clip), band).IsEmpty())
            active.push_back(&placement);
    std::atomic<bool> read{true};
    NMyWorkers::ForEachIndex(active.size(), settings.threads, [&](std::size_t index) {
        Placement& placement = *active[index];
        if (!placement.Read(band)) {
            read = false;
            return false;
        }
        placement.Draw(rows, band.top, stride);
        if (RowsOf(placement.clip).bottom <= band.bottom)
            placement.source->Release();
        return true;
    });
    return read;
}

TMyBandComposer::TMyBandComposer(const TMyConstruct& construct, const TMyConstructLayout& layout,
                                 const Settings& settings)
    : m_impl(std::make_unique<Impl>(construct, layout, settings))
{
}

TMyBandComposer::~TMyBandComposer() = default;

wxSize TMyBandComposer::GetSize() const
{
    return m_impl->size;
}

// The bands are read and drawn on a thread of their own up to BandsAhead
// bands ahead of the sink, which encodes them in order: the encoder, the
// slowest part, never waits for a band while the cores have work, and the
// readers never wait for the encoder to finish a band.
bool TMyBandComposer::Compose(const BandSink& sink)
{
    Impl& impl = *m_impl;
    if (impl.size.x <= 0 || impl.size.y <= 0)
        return false;
    const int bandRows = impl.BandRows();
    const int bandCount = (impl.size.y + bandRows - 1) / bandRows;
    std::vector<std::vector<unsigned char>> buffers(std::min(BandsAhead + 1, bandCount));
    for (std::vector<unsigned char>& buffer : buffers)
        buffer.resize(impl.stride * bandRows);
    const auto bandSpan = [&](int band) {
        return RowSpan{band * bandRows, std::min((band + 1) * bandRows, impl.size.y)};
    };
    BandProgress progress;
    std::thread reader([&] {
        progress.Produce(bandCount, int(buffers.size()), [&](int band) {
            return impl.Prepare(bandSpan(band), buffers[band % buffers.size()].data());
        });
    });
    bool written = true;
    try {
        for (int band = 0; written && band < bandCount; ++band) {
            if (!progress.WaitForBand(band))
                break;
            const RowSpan span = bandSpan(band);
            written = sink(buffers[band % buffers.size()].data(), span.bottom - span.top);
            progress.Consumed(written);
        }
    } catch (...) {
        // The reading thread ends before the buffers it fills go.
        progress.Stop();
        reader.join();
        throw;
    }
    progress.Stop();
    reader.join();
    return progress.Finish(written);
}
