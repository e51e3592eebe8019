#include "image/TMyBoxAverageRows.h"

#include <cstring>


using NMyBoxAverage::TMyBox;

namespace {

int Length(const TMyBox& box)
{
    return box.last - box.first + 1;
}

// Adds the bytes to the sums, one each. Taken in fixed blocks copied aside,
// so that the compiler makes vector code of it at any optimisation level.
void AddBytes(std::vector<std::uint32_t>& sums, const unsigned char* bytes)
{
    constexpr std::size_t Block = 16;
    const std::size_t count = sums.size();
    std::size_t i = 0;
    for (; i + Block <= count; i += Block) {
        unsigned char block[Block];
        std::memcpy(block, bytes + i, Block);
        for (std::size_t k = 0; k < Block; ++k)
            sums[i + k] += block[k];
    }
    for (; i < count; ++i)
        sums[i] += bytes[i];
}

} // namespace

TMyBoxAverageRows::TMyBoxAverageRows(const wxSize& from, const wxSize& to)
    : m_from(from),
      m_to(to),
      m_rowBoxes(NMyBoxAverage::Boxes(from.y, to.y)),
      m_columnBoxes(NMyBoxAverage::Boxes(from.x, to.x))
{
}

void TMyBoxAverageRows::AddRows(const unsigned char* rows, std::size_t stride, int count)
{
    for (int row = 0; row < count && m_nextRow < m_from.y; ++row, rows += stride)
        AddRow(rows);
}

bool TMyBoxAverageRows::IsComplete() const
{
    return m_nextRow == m_from.y;
}

wxImage TMyBoxAverageRows::Take()
{
    if (!IsComplete())
        return wxImage();
    wxImage taken = m_result;
    m_result = wxImage();
    return taken;
}

// The row joins every scaled row whose box holds it, added pixel by pixel
// (the columns are summed once the scaled row is done); those whose box ends
// with it are done.
void TMyBoxAverageRows::AddRow(const unsigned char* row)
{
    const int y = m_nextRow++;
    for (int scaled = m_firstOpen; scaled < m_to.y && m_rowBoxes[scaled].first <= y; ++scaled) {
        const std::size_t open = std::size_t(scaled - m_firstOpen);
        if (open == m_open.size())
            m_open.emplace_back(std::size_t(m_from.x) * 3, 0);
        AddBytes(m_open[open], row);
    }
    while (m_firstOpen < m_to.y && m_rowBoxes[m_firstOpen].last <= y)
        FinishScaledRow();
}

// Truncated averages, as the toolkit's box averaging takes them.
void TMyBoxAverageRows::FinishScaledRow()
{
    if (!m_result.IsOk())
        m_result = wxImage(m_to, false);
    const std::uint32_t* sums = m_open.front().data();
    const std::uint64_t rows = std::uint64_t(Length(m_rowBoxes[m_firstOpen]));
    unsigned char* out = m_result.GetData() + std::size_t(m_firstOpen) * m_to.x * 3;
    for (const TMyBox& box : m_columnBoxes) {
        std::uint64_t red = 0, green = 0, blue = 0;
        for (const std::uint32_t* pixel = sums + 3 * box.first; pixel <= sums + 3 * box.last; pixel += 3) {
            red += pixel[0];
            green += pixel[1];
            blue += pixel[2];
        }
        const std::uint64_t pixels = rows * std::uint64_t(Length(box));
        *out++ = static_cast<unsigned char>(red / pixels);
        *out++ = static_cast<unsigned char>(green / pixels);
        *out++ = static_cast<unsigned char>(blue / pixels);
    }
    m_open.pop_front();
    ++m_firstOpen;
}
