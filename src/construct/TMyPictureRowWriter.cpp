/*
 * Buffers a whole picture and saves it through the toolkit's image handler for the chosen type,
 * carrying the format options over. Start must come first and allocates the picture. WriteRows
 * then copies RGB rows, 3 bytes per pixel, in order from the top. Finish saves only after exactly
 * every row has arrived.
 */
#include "construct/TMyPictureRowWriter.h"

#include <cstring>

#include "construct/NMyImageOutput.h"

struct TMyPictureRowWriter::Impl {
    Impl(wxBitmapType type, const wxImage& options) : type(type), options(options) {}

    const wxBitmapType type;
    const wxImage options;
    wxOutputStream* out = nullptr;
    wxImage picture;
    int nextRow = 0;
};

TMyPictureRowWriter::TMyPictureRowWriter(wxBitmapType type, const wxImage& options)
    : m_impl(std::make_unique<Impl>(type, options))
{
}

TMyPictureRowWriter::~TMyPictureRowWriter() = default;

bool TMyPictureRowWriter::Start(wxOutputStream& out, const wxSize& size)
{
    m_impl->out = &out;
    // Every byte is written by WriteRows: no clearing.
    m_impl->picture = wxImage(size, false);
    if (!m_impl->picture.IsOk())
        return false;
    NMyImageOutput::CopyFormatOptions(m_impl->options, m_impl->picture);
    return true;
}

bool TMyPictureRowWriter::WriteRows(unsigned char* rows, int count)
{
    wxImage& picture = m_impl->picture;
    const std::size_t stride = std::size_t(picture.GetWidth()) * 3;
    // Rows past the height are refused and nothing is copied, so the count stays the height at
    // most.
    if (m_impl->nextRow + count > picture.GetHeight())
        return false;
    std::memcpy(picture.GetData() + m_impl->nextRow * stride, rows, stride * count);
    m_impl->nextRow += count;
    return true;
}

bool TMyPictureRowWriter::Finish()
{
    // A picture missing rows is never saved.
    return m_impl->nextRow == m_impl->picture.GetHeight()
           && m_impl->picture.SaveFile(*m_impl->out, m_impl->type);
}
