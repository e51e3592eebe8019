/*
 * Reads and writes a layout as XML: a "mosaic" root with version and zoom, an optional leading
 * spacing element and one element node per cell, each with its source, align and trim children.
 * Load reads the whole file into memory after size and text-length checks, then checks every
 * attribute against fixed bounds. Failures throw Refusal, which only Load catches, so a refused
 * file leaves the document as it was. FromConstruct captures a construct's elements, Save writes
 * them through NMyFileReplace, and ApplyTo rebuilds a construct, reporting missing sources and
 * trims that had to shrink to fit their pictures.
 */
#include "construct/TMyLayoutDocument.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/stream.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <set>
#include <vector>

#include "base/TMyAppStrings.h"
#include "construct/TMyAlignTrimState.h"
#include "construct/TMyConstruct.h"
#include "image/TMyImageData.h"
#include "platform/NMyFileReplace.h"
#include "platform/TMyRegularFile.h"

namespace {

// Bounds that keep a damaged or hostile file from reaching the model: no grid
// this large fits the output's 32-bit edges anyway, and no path is longer.
constexpr long MaxCellIndex = 65535;
constexpr long MaxPictureSide = 1 << 20;
constexpr long MaxTrim = 1 << 20;
constexpr size_t MaxTextLength = 4096;
// Bytes: a text of MaxTextLength characters in UTF-8 with room for indentation.
constexpr size_t MaxStretch = 4 * MaxTextLength + 256;
// ReadBytes checks this 64 MiB limit before it allocates anything.
constexpr wxFileOffset MaxFileSize = 64 << 20;
constexpr double MaxZoom = 64.0;
// Each list in the open report names at most this many files, then gives a count of the rest.
constexpr size_t MaxListedNames = 10;

const char* const RootName = "mosaic";
const char* const ElementName = "element";
const char* const SourceName = "source";
const char* const AlignName = "align";
const char* const TrimName = "trim";
const char* const SpacingName = "spacing";
// The format of a document without spacing, which older programs read too.
constexpr long PlainFormatVersion = 1;
// ReadSides and WriteSides both use a name's position here as the side index, so what is written
// reads back to the same side.
const char* const SideNames[SideCount] = {"north", "east", "south", "west"};

// A refusal on the way through a file; its text is for the user.
struct Refusal {
    wxString text;
};

wxString Damaged(const wxString& detail)
{
    return wxString::Format(_("The layout is damaged: %s."), detail);
}

Refusal WrongValue(const wxString& where, const wxString& name)
{
    return {Damaged(wxString::Format(_("\"%s\" of \"%s\" is missing or out of range"), name, where))};
}

// A missing attribute reads as empty text, which fails ToLong, so it gets the same refusal as an
// out-of-range value. Both bounds are inclusive.
long Number(const wxXmlNode& node, const wxString& name, long low, long high)
{
    long value = 0;
    const wxString text = node.GetAttribute(name, wxEmptyString);
    if (text.length() > MaxTextLength || !text.ToLong(&value) || value < low || value > high)
        throw WrongValue(node.GetName(), name);
    return value;
}

// ToCDouble ignores the locale, matching FromCDouble in Save, so "1.5" reads back the same
// everywhere. Zero, negative, NaN, infinite or above 64 is refused.
double Zoom(const wxXmlNode& node)
{
    double value = 0;
    const wxString text = node.GetAttribute("zoom", wxEmptyString);
    if (text.length() > MaxTextLength || !text.ToCDouble(&value) || !std::isfinite(value) || value <= 0
        || value > MaxZoom)
        throw WrongValue(node.GetName(), "zoom");
    return value;
}

// Align flags or trims: one attribute per side.
template <class Sides>
Sides ReadSides(const wxXmlNode& node, long low, long high)
{
    // The element type is taken from `Sides` itself, so each long is cast to that type, such as a
    // flag or an int trim.
    Sides sides;
    for (size_t side = 0; side < SideCount; ++side)
        sides[side] = static_cast<typename std::decay<decltype(sides[side])>::type>(
            Number(node, SideNames[side], low, high));
    return sides;
}

template <class Sides>
void WriteSides(wxXmlNode& node, const Sides& sides)
{
    for (size_t side = 0; side < SideCount; ++side)
        node.AddAttribute(SideNames[side], wxString::Format("%d", static_cast<int>(sides[side])));
}

// The source path: absolute as stored, or relative to the document's folder.
wxString ReadSource(const wxXmlNode& node, const wxString& folder)
{
    const wxString text = node.GetNodeContent();
    if (text.empty() || text.length() > MaxTextLength)
        throw Refusal{Damaged(wxString::Format(_("a source path is empty or longer than %d characters"),
                                               static_cast<int>(MaxTextLength)))};
    // MakeAbsolute keeps an absolute path and joins a relative one to `folder`: "pics/a.jpg" under
    // "/data/layouts" becomes "/data/layouts/pics/a.jpg".
    wxFileName name(text);
    name.MakeAbsolute(folder);
    return name.GetFullPath();
}

// Relative to `folder` when the file lies under it, so both can move together.
wxString StoredSource(const wxString& path, const wxString& folder)
{
    wxFileName name(path);
    // A path MakeRelativeTo cannot relate, or one above `folder` (starting with ".."), stays
    // absolute. Otherwise it is written with forward slashes: "/a/b/c.jpg" under "/a" becomes
    // "b/c.jpg", but "/d/c.jpg" stays as given.
    if (!name.MakeRelativeTo(folder) || name.GetFullPath().StartsWith(".."))
        return path;
    return name.GetFullPath(wxPATH_UNIX);
}

// Exactly one element child with this name is required; none and two get the same refusal. Text
// and other non-element nodes are ignored.
const wxXmlNode& OnlyChild(const wxXmlNode& parent, const wxString& name)
{
    const wxXmlNode* found = nullptr;
    for (const wxXmlNode* child = parent.GetChildren(); child; child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == name) {
            if (found)
                throw WrongValue(parent.GetName(), name);
            found = child;
        }
    if (!found)
        throw WrongValue(parent.GetName(), name);
    return *found;
}

// Only element children are checked, so whitespace and other text between tags passes.
void CheckChildNames(const wxXmlNode& parent, const std::set<wxString>& allowed)
{
    for (const wxXmlNode* child = parent.GetChildren(); child; child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE && !allowed.count(child->GetName()))
            throw Refusal{Damaged(wxString::Format(_("unexpected element \"%s\""), child->GetName()))};
}

// Width and height are the picture's last known size, at least 1, and stand in for the picture
// when its source cannot be read.
TMyLayoutEntry ReadEntry(const wxXmlNode& node, const wxString& folder)
{
    CheckChildNames(node, {SourceName, AlignName, TrimName});
    TMyLayoutEntry entry;
    entry.key.first = static_cast<std::uint64_t>(Number(node, "column", 0, MaxCellIndex));
    entry.key.second = static_cast<std::uint64_t>(Number(node, "row", 0, MaxCellIndex));
    entry.rotation = static_cast<int>(Number(node, "rotation", 0, 3));
    entry.size.x = static_cast<int>(Number(node, "width", 1, MaxPictureSide));
    entry.size.y = static_cast<int>(Number(node, "height", 1, MaxPictureSide));
    entry.path = ReadSource(OnlyChild(node, SourceName), folder);
    entry.align = ReadSides<TMyAlignFlags>(OnlyChild(node, AlignName), 0, 1);
    entry.trims = ReadSides<TMyTrims>(OnlyChild(node, TrimName), -MaxTrim, MaxTrim);
    return entry;
}

// The spacing of a format 2 root: none without the element, which may only
// be the first.
TMySpacing ReadSpacing(const wxXmlNode& root)
{
    // Skips leading text nodes such as indentation to find the first element child.
    const wxXmlNode* first = root.GetChildren();
    while (first && first->GetType() != wxXML_ELEMENT_NODE)
        first = first->GetNext();
    // A spacing element anywhere after the first element is refused, whether or not the first
    // element is spacing.
    for (const wxXmlNode* child = first ? first->GetNext() : nullptr; child; child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == SpacingName)
            throw Refusal{Damaged(wxString::Format(_("unexpected element \"%s\""), SpacingName))};
    // A root with no elements, or whose first element is not spacing, has no spacing.
    if (!first || first->GetName() != SpacingName)
        return TMySpacing();
    // The upper bound comes from the program's strings at run time, not from a constant here.
    const long maximum = GetAppStrings().SpacingMaximum;
    return TMySpacing{static_cast<int>(Number(*first, "columns", 0, maximum)),
                      static_cast<int>(Number(*first, "rows", 0, maximum)),
                      static_cast<int>(Number(*first, "margin", 0, maximum))};
}

void WriteSpacing(wxXmlNode& root, const TMySpacing& spacing)
{
    auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, SpacingName);
    node->AddAttribute("columns", wxString::Format("%d", spacing.columns));
    node->AddAttribute("rows", wxString::Format("%d", spacing.rows));
    node->AddAttribute("margin", wxString::Format("%d", spacing.margin));
    root.AddChild(node);
}

wxXmlNode* NewChild(wxXmlNode& parent, const wxString& name)
{
    auto* child = new wxXmlNode(wxXML_ELEMENT_NODE, name);
    parent.AddChild(child);
    return child;
}

void WriteEntry(wxXmlNode& root, const TMyLayoutEntry& entry, const wxString& folder)
{
    wxXmlNode* node = NewChild(root, ElementName);
    node->AddAttribute("column", wxString::Format("%llu", static_cast<unsigned long long>(entry.key.first)));
    node->AddAttribute("row", wxString::Format("%llu", static_cast<unsigned long long>(entry.key.second)));
    node->AddAttribute("rotation", wxString::Format("%d", entry.rotation));
    node->AddAttribute("width", wxString::Format("%d", entry.size.x));
    node->AddAttribute("height", wxString::Format("%d", entry.size.y));
    const wxString source = StoredSource(entry.path, folder);
    NewChild(*node, SourceName)->AddChild(new wxXmlNode(wxXML_TEXT_NODE, wxEmptyString, source));
    WriteSides(*NewChild(*node, AlignName), entry.align);
    WriteSides(*NewChild(*node, TrimName), entry.trims);
}

// The longest stretch of the file between two markup brackets is bounded: a
// layout holds short tags and texts only, and the toolkit's parser takes
// time quadratic in the length of one text.
void CheckStretches(const std::vector<char>& bytes)
{
    // Counts bytes since the last '<' or '>'. With MaxStretch = 4 * 4096 + 256 = 16640, the
    // 16641st byte in a row without a bracket is refused.
    size_t stretch = 0;
    for (const char byte : bytes) {
        stretch = (byte == '<' || byte == '>') ? 0 : stretch + 1;
        if (stretch > MaxStretch)
            throw Refusal{Damaged(wxString::Format(_("a text is longer than %d characters"),
                                                   static_cast<int>(MaxTextLength)))};
    }
}

std::vector<char> ReadBytes(const wxString& path)
{
    TMyRegularFile file(path);
    // A file that failed to open, or whose stream cannot report a size, gets -1 or another
    // negative value and is refused.
    const wxFileOffset size = file.IsOpened() ? file.GetStream().GetSize() : -1;
    if (size < 0 || size > MaxFileSize)
        throw Refusal{_("Failed to read the layout file.")};
    // An empty file yields no bytes and is later refused as not a layout by the parser.
    std::vector<char> bytes(static_cast<size_t>(size));
    if (size > 0 && file.GetStream().ReadAll(bytes.data(), bytes.size()) == false)
        throw Refusal{_("Failed to read the layout file.")};
    return bytes;
}

// The parsed XML, refused unless it is a regular file of sensible size.
std::unique_ptr<wxXmlDocument> Parse(const wxString& path)
{
    const std::vector<char> bytes = ReadBytes(path);
    CheckStretches(bytes);
    // The parser reads the very bytes that were checked, not the file a second time.
    wxMemoryInputStream in(bytes.data(), bytes.size());
    auto document = std::make_unique<wxXmlDocument>();
    // The parser's own complaints would open boxes; the refusal says it once.
    wxLogNull quiet;
    if (!document->Load(in) || !document->IsOk())
        throw Refusal{_("The file is not a layout.")};
    return document;
}

const wxXmlNode& Root(const wxXmlDocument& document)
{
    const wxXmlNode* root = document.GetRoot();
    if (!root || root->GetName() != RootName)
        throw Refusal{_("The file is not a layout.")};
    return *root;
}

long Version(const wxXmlNode& root)
{
    // Only a lower bound applies here, so a newer format gets its own message below instead of
    // "out of range".
    const long version = Number(root, "version", 1, LONG_MAX);
    if (version > TMyLayoutDocument::FormatVersion)
        throw Refusal{wxString::Format(_("The layout was written by a newer version of the program (format %ld)."),
                                       version)};
    return version;
}

// The trims clamped to the align/trim dialog's ranges for a picture of
// `size`, in the dialog's order (north, east, south, west), each side
// against the values at that moment.
TMyTrims ClampedTrims(TMyTrims trims, const wxSize& size)
{
    TMyAlignTrimState ranges;
    ranges.SetSizeLimit(size);
    const int lowest = GetAppStrings().TrimLowerBound;
    // Order matters because each side's limit depends on the opposite side. North and east are
    // limited by the stored south and west, then south and west by the already clamped north and
    // east.
    for (const TMySide side : {SideNorth, SideEast, SideSouth, SideWest}) {
        const int highest = ranges.TrimMaximum(side, trims[TMyAlignTrimState::Opposite(side)]);
        // `std::max` keeps `clamp`'s lower bound at or below its upper one. When the picture
        // leaves no room, the trim becomes `lowest`.
        trims[side] = std::clamp(trims[side], lowest, std::max(highest, lowest));
    }
    return trims;
}

void AppendList(wxString& message, const wxString& heading, const std::vector<wxString>& names)
{
    if (names.empty())
        return;
    if (!message.empty())
        message += "\n\n";
    message += heading;
    // With 13 names, ten are listed, followed by "and 3 more".
    for (size_t i = 0; i < std::min(names.size(), MaxListedNames); ++i)
        message += "\n" + names[i];
    if (names.size() > MaxListedNames)
        message += "\n" + wxString::Format(_("and %d more"), static_cast<int>(names.size() - MaxListedNames));
}

} // namespace

// Empty when nothing was missing or clamped; two sections are separated by a blank line.
wxString TMyLayoutOpenReport::Message() const
{
    wxString message;
    AppendList(message, _("These source files are missing or unreadable and are shown as placeholders:"),
               missing);
    AppendList(message, _("The trims of these source files no longer fit their pictures and were reduced:"),
               clamped);
    return message;
}

class TMyLayoutDocument::Impl {
public:
    double zoom = 1.0;
    TMySpacing spacing;
    std::vector<TMyLayoutEntry> entries;

    void Read(const wxXmlNode& root, const wxString& folder)
    {
        // Version comes first because format 1 allows no spacing element, and CheckChildNames then
        // refuses one as unexpected.
        const bool plain = Version(root) == PlainFormatVersion;
        CheckChildNames(root,
                        plain ? std::set<wxString>{ElementName} : std::set<wxString>{SpacingName, ElementName});
        zoom = Zoom(root);
        if (!plain)
            spacing = ReadSpacing(root);
        // A cell given twice is refused, and the message counts row and column from 1.
        std::set<TMyElementKey> keys;
        for (const wxXmlNode* child = root.GetChildren(); child; child = child->GetNext()) {
            // Spacing is skipped here because ReadSpacing has already read it.
            if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() == SpacingName)
                continue;
            entries.push_back(ReadEntry(*child, folder));
            const TMyElementKey& key = entries.back().key;
            if (!keys.insert(key).second)
                throw Refusal{Damaged(wxString::Format(_("the cell in row %llu, column %llu is given twice"),
                                                       static_cast<unsigned long long>(key.second + 1),
                                                       static_cast<unsigned long long>(key.first + 1)))};
        }
    }
};

TMyLayoutDocument::TMyLayoutDocument() : m_impl(std::make_unique<Impl>()) {}

TMyLayoutDocument::~TMyLayoutDocument() = default;

TMyLayoutDocument::TMyLayoutDocument(TMyLayoutDocument&&) noexcept = default;

TMyLayoutDocument& TMyLayoutDocument::operator=(TMyLayoutDocument&&) noexcept = default;

TMyLayoutDocument TMyLayoutDocument::FromConstruct(const TMyConstruct& construct, double zoom)
{
    TMyLayoutDocument document;
    document.m_impl->zoom = zoom;
    document.m_impl->spacing = construct.GetSpacing();
    // Entries follow the order of the construct's elements.
    for (const auto& [key, element] : construct.GetElements())
        document.m_impl->entries.push_back({key, element.GetPath(), element.GetRotation(), element.GetAlign(),
                                            element.GetTrim(), wxSize(element.GetWidth(), element.GetHeight())});
    return document;
}

double TMyLayoutDocument::GetZoom() const
{
    return m_impl->zoom;
}

const TMySpacing& TMyLayoutDocument::GetSpacing() const
{
    return m_impl->spacing;
}

const std::vector<TMyLayoutEntry>& TMyLayoutDocument::GetEntries() const
{
    return m_impl->entries;
}

bool TMyLayoutDocument::Save(const wxString& path, wxString& error) const
{
    // A layout that would overwrite any of its own sources is refused before anything is built or
    // written.
    for (const TMyLayoutEntry& entry : m_impl->entries)
        if (NMyFileReplace::SameFile(path, entry.path)) {
            error = _("A layout never replaces one of its source files.");
            return false;
        }
    // The layout's folder, against which sources are stored relative when they lie beneath it.
    const wxString folder = wxFileName(path).GetPath();
    wxXmlDocument document;
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, RootName);
    // Without spacing, the file is written as format 1 with no spacing element.
    const bool plain = m_impl->spacing.IsNone();
    root->AddAttribute("version", wxString::Format("%ld", plain ? PlainFormatVersion : FormatVersion));
    root->AddAttribute("zoom", wxString::FromCDouble(m_impl->zoom));
    // The document owns the root and every node added under it, so nodes made with `new` are not
    // deleted here.
    document.SetRoot(root);
    if (!plain)
        WriteSpacing(*root, m_impl->spacing);
    for (const TMyLayoutEntry& entry : m_impl->entries)
        WriteEntry(*root, entry, folder);
    // Sync pushes the buffered bytes on before the state checks. The write counts as failed if the
    // XML save, the buffer or the underlying stream failed.
    const auto write = [&document](wxOutputStream& out) {
        // The XML writer hands over every name, value and indent on its own;
        // buffered, they reach the file in a few large writes.
        wxBufferedOutputStream buffered(out);
        const bool saved = document.Save(buffered, 2);
        buffered.Sync();
        return saved && buffered.IsOk() && out.IsOk();
    };
    if (NMyFileReplace::Replace(path, write, error))
        return true;
    // The reason from Replace is wrapped in the message shown to the user.
    error = wxString::Format(_("Failed to write the layout file: %s"), error);
    return false;
}

bool TMyLayoutDocument::Load(const wxString& path, wxString& error)
{
    try {
        const std::unique_ptr<wxXmlDocument> document = Parse(path);
        // Reads into a fresh Impl and swaps it in only on success, so a refusal halfway through
        // leaves the current entries, zoom and spacing untouched.
        auto read = std::make_unique<Impl>();
        read->Read(Root(*document), wxFileName(path).GetPath());
        m_impl = std::move(read);
        return true;
    } catch (const Refusal& refusal) {
        error = refusal.text;
        return false;
    }
}

TMyLayoutOpenReport TMyLayoutDocument::ApplyTo(TMyConstruct& construct) const
{
    TMyLayoutOpenReport report;
    // Cleared first, so the construct ends up holding only this layout's elements and spacing.
    construct.Clear();
    construct.SetSpacing(m_impl->spacing);
    for (const TMyLayoutEntry& entry : m_impl->entries) {
        // An unreadable source still yields an element with the stored size; it is placed as a
        // placeholder and listed as missing.
        TMyImageData element = TMyImageData::Create(entry.path, construct.GetZoom(), entry.rotation, entry.size);
        if (!element.IsValid())
            report.missing.push_back(entry.path);
        // Trims are checked against the picture's current size, which may differ from when the
        // layout was saved; any change is reported.
        const TMyTrims trims = ClampedTrims(entry.trims, wxSize(element.GetWidth(), element.GetHeight()));
        if (trims != entry.trims)
            report.clamped.push_back(entry.path);
        element.SetAlignTrim(entry.align, trims);
        construct.PutElement(entry.key, element);
    }
    return report;
}
