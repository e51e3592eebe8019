#pragma once

#include <wx/gdicmn.h>
#include <wx/image.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "image/NMyBoxAverage.h"

// The box average of a picture that arrives a few rows at a time, top to
// bottom, as a decoder hands them out: RGB rows without alpha, averaged with
// the boxes and truncation of NMyBoxAverage::Scale, so that the result is
// what scaling the whole decoded picture gives, without keeping that picture.
class TMyBoxAverageRows {
public:
    // Both sizes have positive sides.
    TMyBoxAverageRows(const wxSize& from, const wxSize& to);

    // The next `count` rows of the source, `stride` bytes apart; rows past
    // the source's last are ignored.
    void AddRows(const unsigned char* rows, std::size_t stride, int count);
    // Every source row has come.
    bool IsComplete() const;
    // The averaged picture once complete, an empty image before.
    wxImage Take();

private:
    void AddRow(const unsigned char* row);
    void FinishScaledRow();

    const wxSize m_from;
    const wxSize m_to;
    const std::vector<NMyBoxAverage::TMyBox> m_rowBoxes;
    const std::vector<NMyBoxAverage::TMyBox> m_columnBoxes;
    // The next source row and the first scaled row still gathering sums.
    int m_nextRow = 0;
    int m_firstOpen = 0;
    // The source rows of each scaled row from m_firstOpen on that has begun,
    // summed pixel by pixel.
    std::deque<std::vector<std::uint32_t>> m_open;
    wxImage m_result;
};
