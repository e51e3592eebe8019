/*
 * Parses spacing text, rejecting anything but three in-range whole numbers.
 */
#include "construct/TMySpacing.h"

#include <wx/arrstr.h>

#include "base/TMyAppStrings.h"

namespace {

bool WithinRange(long value)
{
    return value >= 0 && value <= GetAppStrings().SpacingMaximum;
}

} // namespace

std::optional<TMySpacing> TMySpacing::FromText(const wxString& text)
{
    // No escape character; "4,8" or "4,8,16,2" gives a part count other than three, hence no
    // spacing.
    const wxArrayString parts = wxSplit(text, ',', '\0');
    if (parts.size() != 3)
        return std::nullopt;
    long values[3] = {};
    for (size_t i = 0; i < parts.size(); ++i)
        if (!parts[i].ToLong(&values[i]) || !WithinRange(values[i]))
            return std::nullopt;
    return TMySpacing{int(values[0]), int(values[1]), int(values[2])};
}
