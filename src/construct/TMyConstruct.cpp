#include "construct/TMyConstruct.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "base/TMyAppStrings.h"
#include "construct/TMySplitAxis.h"
#include "image/TMyImageRead.h"
#include "settings/TMyOptionStore.h"

namespace {

using ElementMap = TMyConstruct::ElementMap;
using KeyIndex = std::uint64_t TMyElementKey::*;

ElementMap DeepCopy(const ElementMap& elements)
{
    ElementMap copy;
    for (const auto& [key, element] : elements)
        copy.emplace_hint(copy.end(), key, element.DeepCopy());
    return copy;
}

// Renumbering rebuilds the map in one pass; handles are shared, not copied.
ElementMap Renumber(const ElementMap& elements, const std::function<TMyElementKey(TMyElementKey)>& newKey)
{
    ElementMap renumbered;
    for (const auto& [key, element] : elements)
        renumbered.emplace(newKey(key), element);
    return renumbered;
}

// Decodes the elements' files for `zoom` side by side, each file once, so
// that reloading the elements one after the other only scales.
void PrepareReload(const ElementMap& elements, double zoom)
{
    std::vector<wxString> paths;
    for (const auto& [key, element] : elements)
        paths.push_back(element.GetPath());
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    TMyImageRead::PrepareScaled(paths, zoom);
}

bool AnyInLine(const ElementMap& elements, KeyIndex axis, std::uint64_t index)
{
    return std::any_of(elements.begin(), elements.end(),
                       [axis, index](const auto& entry) { return entry.first.*axis == index; });
}

// How many of the sorted `removed` indices lie below `index`.
std::uint64_t RemovedBefore(const std::vector<std::uint64_t>& removed, std::uint64_t index)
{
    return std::lower_bound(removed.begin(), removed.end(), index) - removed.begin();
}

// The indices of `keys` on `axis` that no remaining element uses any more.
std::vector<std::uint64_t> EmptiedLines(const ElementMap& elements, const std::set<TMyElementKey>& keys,
                                        KeyIndex axis)
{
    std::set<std::uint64_t> emptied;
    for (const TMyElementKey& key : keys)
        if (!AnyInLine(elements, axis, key.*axis))
            emptied.insert(key.*axis);
    return {emptied.begin(), emptied.end()};
}

TMyElementKey Shifted(TMyElementKey key, KeyIndex axis)
{
    ++(key.*axis);
    return key;
}

// A deep copy whose flags on the axis become `leading`/`trailing` and whose
// trims on the two sides grow by the given amounts.
TMyImageData Half(const TMyImageData& element, const TMySplitAxis& axis, bool leading, bool trailing,
                  int leadingGrowth, int trailingGrowth)
{
    TMyImageData half = element.DeepCopy();
    TMyAlignFlags align = element.GetAlign();
    TMyTrims trims = element.GetTrim();
    align[axis.leading] = leading;
    align[axis.trailing] = trailing;
    trims[axis.leading] += leadingGrowth;
    trims[axis.trailing] += trailingGrowth;
    half.SetAlignTrim(align, trims);
    return half;
}

// Puts the halves of one element of the split line into `split`. The cell
// spans -(size / 2) to size - size / 2 around its centre; `offset` is the cut.
void SplitElement(ElementMap& split, const TMyElementKey& key, const TMyImageData& element,
                  const TMySplitAxis& axis, int size, int offset)
{
    const TMyElementKey next = Shifted(key, axis.index);
    const int extent = (element.*axis.trimmedSize)();
    const TMyAlignFlags& align = element.GetAlign();
    const int before = size / 2;
    const int after = size - size / 2;
    const bool leading = align[axis.leading];
    const bool trailing = align[axis.trailing];

    // The leading side wins when both are set, as in placement.
    if (leading) {
        if (offset < extent - before) {
            split.emplace(key, Half(element, axis, false, true, 0, (extent - before) - offset));
            split.emplace(next, Half(element, axis, true, false, offset + before, 0));
        } else {
            split.emplace(key, element.DeepCopy());
        }
    } else if (trailing) {
        if (after - extent < offset) {
            split.emplace(key, Half(element, axis, leading, trailing, 0, after - offset));
            split.emplace(next, Half(element, axis, true, false, extent + offset - after, 0));
        } else {
            split.emplace(next, element.DeepCopy());
        }
    } else {
        split.emplace(key, Half(element, axis, false, true, 0, (extent - extent / 2) - offset));
        split.emplace(next, Half(element, axis, true, false, offset + extent / 2, 0));
    }
}

} // namespace

struct TMyConstruct::Snapshot {
    double zoom;
    ElementMap elements;
    TMySpacing spacing;
    // Read with another Exif setting or background colour: read again when
    // restored, at any zoom.
    bool readWithOtherOptions = false;
    // Given by Push, kept while the entry lives (a zoom change updates it in place).
    std::uint64_t id = 0;
};

class TMyConstruct::Impl {
public:
    explicit Impl(const TMySpacing& spacing) : spacing(spacing), history{Snapshot{0, {}, spacing}} {}

    ElementMap elements;
    TMySpacing spacing;
    double zoom = 0;
    std::deque<Snapshot> history;
    size_t current = 0;
    std::optional<size_t> saved = 0;
    std::uint64_t lastId = 0;

    void ShiftAll(KeyIndex axis)
    {
        elements = Renumber(elements, [axis](TMyElementKey key) { return Shifted(key, axis); });
    }

    void Split(const TMySplitAxis& axis, std::uint64_t index, int size, int offset)
    {
        ElementMap split;
        for (const auto& [key, element] : elements) {
            if (key.*axis.index > index)
                split.emplace(Shifted(key, axis.index), element.DeepCopy());
            else if (key.*axis.index < index)
                split.emplace(key, element.DeepCopy());
            else
                SplitElement(split, key, element, axis, size, offset);
        }
        elements = std::move(split);
    }

    // Removes the sorted column and row indices, closing the gaps they leave.
    void RemoveLines(const std::vector<std::uint64_t>& columns, const std::vector<std::uint64_t>& rows)
    {
        if (columns.empty() && rows.empty())
            return;
        elements = Renumber(elements, [&columns, &rows](TMyElementKey key) {
            return TMyElementKey(key.first - RemovedBefore(columns, key.first),
                                 key.second - RemovedBefore(rows, key.second));
        });
    }

    bool IsLast(size_t position) const { return position + 1 == history.size(); }

    void Restore(size_t position)
    {
        Snapshot& entry = history[position];
        if (entry.readWithOtherOptions || std::fabs(entry.zoom - zoom) > GetAppStrings().ZoomTolerance) {
            PrepareReload(entry.elements, zoom);
            for (auto& [key, element] : entry.elements)
                element.Reload(zoom);
            entry.zoom = zoom;
            entry.readWithOtherOptions = false;
        }
        elements = DeepCopy(entry.elements);
        spacing = entry.spacing;
    }

    void DropOldest()
    {
        history.pop_front();
        --current;
        if (saved)
            saved = *saved == 0 ? std::nullopt : std::optional<size_t>(*saved - 1);
    }
};

TMyConstruct::TMyConstruct() : TMyConstruct(TMySpacing()) {}

TMyConstruct::TMyConstruct(const TMySpacing& spacing) : m_impl(std::make_unique<Impl>(spacing)) {}

TMyConstruct::~TMyConstruct() = default;

bool TMyConstruct::IsEmpty() const
{
    return m_impl->elements.empty();
}

void TMyConstruct::Clear()
{
    m_impl->elements.clear();
}

const TMySpacing& TMyConstruct::GetSpacing() const
{
    return m_impl->spacing;
}

void TMyConstruct::SetSpacing(const TMySpacing& spacing)
{
    m_impl->spacing = spacing;
}

double TMyConstruct::GetZoom() const
{
    return m_impl->zoom;
}

const TMyConstruct::ElementMap& TMyConstruct::GetElements() const
{
    return m_impl->elements;
}

const TMyImageData& TMyConstruct::FindElement(const TMyElementKey& key) const
{
    static const TMyImageData none;
    const auto found = m_impl->elements.find(key);
    return found == m_impl->elements.end() ? none : found->second;
}

bool TMyConstruct::PutFile(TMyInsertFlags flags, const wxString& path, const TMyElementKey& key)
{
    // Only a drop without insertion lands on an existing element: with a flag
    // the key names a cell of the new column or row, which is empty.
    const bool inserting = flags.first || flags.second;
    const TMyImageData old = inserting ? TMyImageData() : FindElement(key);
    const bool inherit = old && GetOptionStore().DropFileInheritProperty();

    TMyImageData element = TMyImageData::Create(path, m_impl->zoom, inherit ? old.GetRotation() : 0);
    if (!element.IsValid())
        return false;
    if (inherit) {
        const TMyTrims& trims = old.GetTrim();
        if (trims.East() + trims.West() >= element.GetWidth()
            || trims.South() + trims.North() >= element.GetHeight())
            return false;
        element.SetAlignTrim(old.GetAlign(), trims);
    }

    if (old)
        m_impl->elements.erase(key);
    if (flags.first)
        m_impl->ShiftAll(&TMyElementKey::first);
    if (flags.second)
        m_impl->ShiftAll(&TMyElementKey::second);
    m_impl->elements[key] = element;
    return true;
}

void TMyConstruct::PutElement(const TMyElementKey& key, const TMyImageData& element)
{
    m_impl->elements[key] = element;
}

TMyRemovedFlags TMyConstruct::EraseElement(const TMyElementKey& key)
{
    ElementMap& elements = m_impl->elements;
    elements.erase(key);
    if (elements.empty())
        return {false, false};

    // Checked even when the cell was empty, so an empty column or row goes too.
    const TMyRemovedFlags removed(!AnyInLine(elements, &TMyElementKey::first, key.first),
                                  !AnyInLine(elements, &TMyElementKey::second, key.second));
    std::vector<std::uint64_t> columns, rows;
    if (removed.first)
        columns.push_back(key.first);
    if (removed.second)
        rows.push_back(key.second);
    m_impl->RemoveLines(columns, rows);
    return removed;
}

void TMyConstruct::EraseElements(const std::set<TMyElementKey>& keys)
{
    // Erasing one key at a time would renumber the keys still to be erased;
    // erase them all first, then remove every line they emptied in one pass.
    ElementMap& elements = m_impl->elements;
    for (const TMyElementKey& key : keys)
        elements.erase(key);
    if (elements.empty())
        return;
    m_impl->RemoveLines(EmptiedLines(elements, keys, &TMyElementKey::first),
                        EmptiedLines(elements, keys, &TMyElementKey::second));
}

TMyRemovedFlags TMyConstruct::SwapCells(const TMyElementKey& source, const TMyElementKey& target)
{
    ElementMap& elements = m_impl->elements;
    const auto from = elements.find(source);
    const auto to = elements.find(target);
    if (source == target || (from == elements.end() && to == elements.end()))
        return {false, false};
    if (from != elements.end() && to != elements.end()) {
        std::swap(from->second, to->second);
        return {false, false};
    }
    const TMyElementKey& occupied = from != elements.end() ? source : target;
    const TMyElementKey& vacant = from != elements.end() ? target : source;
    elements.emplace(vacant, elements.at(occupied));
    return EraseElement(occupied);
}

void TMyConstruct::MoveElement(TMyInsertFlags flags, TMyElementKey source, TMyElementKey& target)
{
    if (flags.first) {
        m_impl->ShiftAll(&TMyElementKey::first);
        ++source.first;
    }
    if (flags.second) {
        m_impl->ShiftAll(&TMyElementKey::second);
        ++source.second;
    }
    const TMyRemovedFlags removed = SwapCells(source, target);
    if (removed.first && source.first < target.first)
        --target.first;
    if (removed.second && source.second < target.second)
        --target.second;
}

void TMyConstruct::RotateElement(const TMyElementKey& key, bool right)
{
    const auto found = m_impl->elements.find(key);
    if (found != m_impl->elements.end())
        found->second.Rotate(right);
}

void TMyConstruct::SetAlignTrim(const TMyElementKey& key, const TMyAlignFlags& align, const TMyTrims& trims)
{
    const auto found = m_impl->elements.find(key);
    if (found != m_impl->elements.end())
        found->second.SetAlignTrim(align, trims);
}

void TMyConstruct::SplitColumn(std::uint64_t column, int cellWidth, int offset)
{
    m_impl->Split(ColumnSplitAxis, column, cellWidth, offset);
}

void TMyConstruct::SplitRow(std::uint64_t row, int cellHeight, int offset)
{
    m_impl->Split(RowSplitAxis, row, cellHeight, offset);
}

void TMyConstruct::Push()
{
    Impl& impl = *m_impl;
    impl.history.erase(impl.history.begin() + impl.current + 1, impl.history.end());
    if (impl.saved && *impl.saved > impl.current)
        impl.saved.reset();
    impl.history.push_back(Snapshot{impl.zoom, DeepCopy(impl.elements), impl.spacing, false, ++impl.lastId});
    impl.current = impl.history.size() - 1;
    TrimHistory();
}

void TMyConstruct::Undo()
{
    StepHistory(false);
}

void TMyConstruct::Redo()
{
    StepHistory(true);
}

void TMyConstruct::StepHistory(bool forward)
{
    Impl& impl = *m_impl;
    impl.current = forward ? impl.current + 1 : impl.current - 1;
    // Only a redo can reach the last entry; a lowered undo maximum that had
    // to wait for it applies there, before the entry is restored.
    if (impl.IsLast(impl.current))
        TrimHistory();
    impl.Restore(impl.current);
}

bool TMyConstruct::CanUndo() const
{
    return m_impl->current > 0;
}

bool TMyConstruct::CanRedo() const
{
    return !m_impl->IsLast(m_impl->current);
}

void TMyConstruct::MarkSaved()
{
    m_impl->saved = m_impl->current;
}

bool TMyConstruct::IsSaved() const
{
    return m_impl->saved == m_impl->current;
}

std::uint64_t TMyConstruct::GetStepId() const
{
    return m_impl->history[m_impl->current].id;
}

void TMyConstruct::SetZoom(double zoom)
{
    PrepareReload(m_impl->elements, zoom);
    for (auto& [key, element] : m_impl->elements)
        element.Reload(zoom);
    m_impl->zoom = zoom;
    // What a dialog previews (align flags and trims, a spacing) is not
    // recorded: the entry keeps its own and takes the reloaded pictures only.
    Snapshot& entry = m_impl->history[m_impl->current];
    ElementMap reloaded = DeepCopy(m_impl->elements);
    for (auto& [key, element] : reloaded) {
        const auto recorded = entry.elements.find(key);
        if (recorded != entry.elements.end())
            element.SetAlignTrim(recorded->second.GetAlign(), recorded->second.GetTrim());
    }
    entry = Snapshot{zoom, std::move(reloaded), entry.spacing, false, entry.id};
}

void TMyConstruct::ApplyOptions()
{
    // History entries get the new colour too, so an undo never brings back
    // placeholders in the colour the user just replaced.
    if (GetOptionStore().IsChanged(GetAppStrings().ValInvalidImageColor)) {
        for (auto& [key, element] : m_impl->elements)
            element.RefillPlaceholder();
        for (Snapshot& entry : m_impl->history)
            for (auto& [key, element] : entry.elements)
                element.RefillPlaceholder();
    }
    // The setting changes only while the construct is empty, but earlier
    // entries still hold pictures turned by the old one; an undo to them must
    // show and save each file as it is now read, not half cut off.
    if (GetOptionStore().IsChanged(GetAppStrings().ValUseExifOrientation))
        for (Snapshot& entry : m_impl->history)
            entry.readWithOtherOptions = true;
    // Transparent pixels show the background colour: the pictures are read
    // again over the new one, and so are those of the history when restored.
    if (GetOptionStore().IsChanged(GetAppStrings().ValBackgroundColor)) {
        for (Snapshot& entry : m_impl->history)
            entry.readWithOtherOptions = true;
        SetZoom(m_impl->zoom);
    }
    TrimHistory();
}

void TMyConstruct::TrimHistory()
{
    if (!m_impl->IsLast(m_impl->current))
        return;
    const size_t maximum = static_cast<size_t>(std::max(0L, GetOptionStore().UndoRedoMaximum()));
    while (m_impl->history.size() > maximum + 1)
        m_impl->DropOldest();
}
