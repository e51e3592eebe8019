#include "construct/TMyElementSource.h"

#include <wx/image.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "image/NMyPixelRows.h"
#include "image/TMyBoxAverageRows.h"
#include "image/TMyDisplayJobs.h"
#include "image/TMyImageData.h"
#include "image/TMyImageRead.h"
#include "image/TMyJpegDecoder.h"

namespace {

constexpr int Upright = 1;

// A picture of one colour.
wxImage Filled(const wxSize& size, const wxColour& colour)
{
    wxImage image(size, false);
    if (image.IsOk())
        NMyPixelRows::Fill(image.GetData(), std::size_t(size.x), std::size_t(size.y), colour);
    return image;
}

// Whether the JPEG decoded as stored is already the picture to place: no
// turn by the user and none recorded in its Exif data.
bool NeedsNoTurn(const wxString& path, int rotation, bool useExifOrientation)
{
    return rotation == 0
           && TMyImageRead::ReadExifOrientation(path, wxBITMAP_TYPE_JPEG, useExifOrientation) == Upright;
}

} // namespace

struct TMyElementSource::Impl {
    Impl(const TMyImageData& element, bool useExifOrientation, const wxColour& background,
         const wxColour& invalidColour)
        : path(element.GetPath()),
          rotation(element.GetRotation()),
          lastKnownSize(element.GetWidth(), element.GetHeight()),
          displaySize(element.GetDisplayWidth(), element.GetDisplayHeight()),
          useExifOrientation(useExifOrientation),
          background(background),
          invalidColour(invalidColour),
          display(element.ClaimDisplayJob(useExifOrientation))
    {
    }

    // The display picture still to be made comes from the rows decoded here
    // when all of them will be: the decoder starts at the top, and a job
    // given back now goes on a worker at once.
    void KeepDisplayJobIfStreamed()
    {
        if (display && decoder && displaySize.x > 0 && displaySize.y > 0)
            displayRows.emplace(size, displaySize);
        else
            display = TMyDisplayJobs::Claim();
    }

    std::size_t Stride() const { return std::size_t(size.x) * 3; }

    bool Decode(int count)
    {
        if (decoder->ReadRows(rows.data(), Stride(), count) != count)
            return false;
        decodedRows += count;
        if (displayRows) {
            displayRows->AddRows(rows.data(), Stride(), count);
            if (displayRows->IsComplete())
                display.Fulfil(displayRows->Take());
        }
        return true;
    }

    void OpenWhole()
    {
        // A file that is gone, or whose data fails although its header
        // reads, gets the stand-in.
        picture = TMyImageRead(path, useExifOrientation, background).GetOriented(rotation);
        if (!picture.IsOk())
            picture = Filled(lastKnownSize, invalidColour);
        size = picture.IsOk() ? picture.GetSize() : wxSize();
    }

    bool StreamRows(int first, int count)
    {
        rows.resize(Stride() * std::max(count, 1));
        // Rows above the wanted ones (a trim) are decoded and dropped.
        while (decodedRows < first)
            if (!Decode(std::min(first - decodedRows, count)))
                return false;
        if (!Decode(count))
            return false;
        current = rows.data();
        return true;
    }

    const wxString path;
    const int rotation;
    const wxSize lastKnownSize;
    const wxSize displaySize;
    const bool useExifOrientation;
    const wxColour background;
    const wxColour invalidColour;
    // The element's display picture when this source makes it.
    TMyDisplayJobs::Claim display;
    std::optional<TMyBoxAverageRows> displayRows;

    wxSize size;
    // Streamed: the decoder, how far it has got and the rows last read.
    std::unique_ptr<TMyJpegDecoder> decoder;
    int decodedRows = 0;
    std::vector<unsigned char> rows;
    // Decoded whole: the picture.
    wxImage picture;
    const unsigned char* current = nullptr;
};

TMyElementSource::TMyElementSource(const TMyImageData& element, bool useExifOrientation,
                                   const wxColour& background, const wxColour& invalidColour)
    : m_impl(std::make_unique<Impl>(element, useExifOrientation, background, invalidColour))
{
}

TMyElementSource::~TMyElementSource() = default;

void TMyElementSource::Open()
{
    if (NeedsNoTurn(m_impl->path, m_impl->rotation, m_impl->useExifOrientation)) {
        auto decoder = std::make_unique<TMyJpegDecoder>(m_impl->path);
        if (decoder->Start()) {
            m_impl->size = decoder->GetSize();
            m_impl->decoder = std::move(decoder);
        }
    }
    m_impl->KeepDisplayJobIfStreamed();
    if (!m_impl->decoder)
        m_impl->OpenWhole();
}

wxSize TMyElementSource::GetSize() const
{
    return m_impl->size;
}

bool TMyElementSource::ReadRows(int first, int count)
{
    if (m_impl->decoder)
        return m_impl->StreamRows(first, count);
    if (!m_impl->picture.IsOk() || first < 0 || first + count > m_impl->size.y)
        return false;
    m_impl->current = m_impl->picture.GetData() + first * GetStride();
    return true;
}

const unsigned char* TMyElementSource::GetRows() const
{
    return m_impl->current;
}

std::size_t TMyElementSource::GetStride() const
{
    return std::size_t(m_impl->size.x) * 3;
}

void TMyElementSource::Release()
{
    m_impl->decoder.reset();
    m_impl->display = TMyDisplayJobs::Claim();
    m_impl->displayRows.reset();
    m_impl->rows = std::vector<unsigned char>();
    m_impl->picture = wxImage();
    m_impl->current = nullptr;
}
