/*
 * Keeps registry-style keys in one settings file. Each key is a group named after its path, and
 * each value is a typed text that Decode and the Encode helpers turn to and from dwords, strings
 * and byte lists. Create reads the key's group into `loaded`. SetValue only records encoded values
 * in `pending`, which every query checks first. Close takes the file's lock, reloads the file,
 * writes the pending values over it and saves. Window placements, int pairs and string lists are
 * all stored as binary values.
 */
#include "platform/TMyRegKey.h"

#include <wx/config.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "platform/TMySettingsFile.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Each value is kept as "<type>:<data>"; the type names and the hex layout
// of binary data follow the Windows registry export format.
const wxString PrefixDword = "dword:";
const wxString PrefixString = "sz:";
const wxString PrefixExpandString = "expand_sz:";
const wxString PrefixBinary = "hex:";

// A decoded value. `type` stays TypeNone when the prefix is unknown or the data does not parse,
// and only the field for `type` is filled.
struct StoredValue {
    TMyRegKey::ValueType type = TMyRegKey::TypeNone;
    std::uint32_t dword = 0;
    wxString text;
    Bytes bytes;
};

// Value of one hex digit in either case, or -1 for any other character.
int HexDigit(wxUniChar c)
{
    if (c >= '0' && c <= '9')
        return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<int>(c - 'a') + 10;
    if (c >= 'A' && c <= 'F')
        return static_cast<int>(c - 'A') + 10;
    return -1;
}

// Fails on an empty text or more than `maxDigits` digits, so eight digits can never overflow the
// 32-bit result. Example: "ff" gives 255.
bool ParseHexDigits(const wxString& digits, size_t maxDigits, std::uint32_t& value)
{
    if (digits.empty() || digits.length() > maxDigits)
        return false;
    value = 0;
    for (wxUniChar c : digits) {
        const int digit = HexDigit(c);
        if (digit < 0)
            return false;
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return true;
}

// "hh,hh,...": two hex digits per byte, separated by commas.
bool ParseBinary(const wxString& data, Bytes& bytes)
{
    if (data.empty())
        return true;
    // n bytes take 3n - 1 characters: "0a,ff" has 5, and 5 % 3 == 2. Any other length cannot be
    // well formed.
    if (data.length() % 3 != 2)
        return false;
    bytes.reserve((data.length() + 1) / 3);
    for (size_t pos = 0; pos < data.length(); pos += 3) {
        const int high = HexDigit(data[pos]);
        const int low = HexDigit(data[pos + 1]);
        // The separator check is skipped after the last pair, which has no comma.
        if (high < 0 || low < 0 || (pos + 2 < data.length() && data[pos + 2] != ','))
            return false;
        bytes.push_back(static_cast<unsigned char>(high * 16 + low));
    }
    return true;
}

StoredValue Decode(const wxString& encoded)
{
    StoredValue value;
    wxString data;
    // A dword with more than eight digits or a bad digit decodes as TypeNone: HasValue still finds
    // it, but no typed query returns it.
    if (encoded.StartsWith(PrefixDword, &data)) {
        if (ParseHexDigits(data, 8, value.dword))
            value.type = TMyRegKey::TypeDword;
    } else if (encoded.StartsWith(PrefixString, &data)) {
        value.type = TMyRegKey::TypeString;
        value.text = data;
    } else if (encoded.StartsWith(PrefixExpandString, &data)) {
        value.type = TMyRegKey::TypeExpandString;
        value.text = data;
    } else if (encoded.StartsWith(PrefixBinary, &data)) {
        if (ParseBinary(data, value.bytes))
            value.type = TMyRegKey::TypeBinary;
    }
    return value;
}

wxString EncodeDword(std::uint32_t value)
{
    // Always eight lowercase digits, e.g. 255 becomes "dword:000000ff".
    return PrefixDword + wxString::Format("%08x", value);
}

wxString EncodeBinary(const Bytes& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 3);
    for (unsigned char byte : bytes) {
        if (!text.empty())
            text += ',';
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return PrefixBinary + wxString::FromAscii(text.c_str());
}

// Little-endian, low byte first: -1 gives ff,ff,ff,ff and 1 gives 01,00,00,00. GetInt32 reads the
// same layout back.
void PutInt32(Bytes& bytes, std::int32_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<unsigned char>(u >> shift));
}

std::int32_t GetInt32(const Bytes& bytes, size_t offset)
{
    std::uint32_t u = 0;
    for (int i = 3; i >= 0; --i)
        u = (u << 8) | bytes[offset + i];
    return static_cast<std::int32_t>(u);
}

void PutUnit(Bytes& bytes, std::uint32_t unit)
{
    bytes.push_back(static_cast<unsigned char>(unit));
    bytes.push_back(static_cast<unsigned char>(unit >> 8));
}

// Little-endian UTF-16, surrogate pairs for characters beyond the BMP.
void PutUtf16(Bytes& bytes, const wxString& text)
{
    for (wxUniChar c : text) {
        const std::uint32_t code = c.GetValue();
        if (code >= 0x10000) {
            // Example: U+1F600 minus 0x10000 is 0xF600. Its top ten bits (0x3D) give 0xD83D and
            // its low ten bits (0x200) give 0xDE00.
            PutUnit(bytes, 0xD800 + ((code - 0x10000) >> 10));
            PutUnit(bytes, 0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            PutUnit(bytes, code);
        }
    }
}

std::vector<std::uint32_t> Utf16Units(const Bytes& bytes)
{
    std::vector<std::uint32_t> units;
    for (size_t i = 0; i < bytes.size(); i += 2)
        units.push_back(bytes[i] | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0));
    // Two zero units end a value whose last string or list is unterminated,
    // so every string and the list itself end inside the vector.
    units.insert(units.end(), 2, 0);
    return units;
}

// The string starting at `pos`, up to its zero unit; `pos` moves past that unit.
wxString TakeUtf16String(const std::vector<std::uint32_t>& units, size_t& pos)
{
    wxString text;
    for (; units[pos] != 0; ++pos) {
        std::uint32_t code = units[pos];
        const bool high = code >= 0xD800 && code < 0xDC00;
        // Safe to read because units[pos] is nonzero here and the vector ends in two zero units.
        const bool lowFollows = units[pos + 1] >= 0xDC00 && units[pos + 1] < 0xE000;
        if (high && lowFollows)
            code = 0x10000 + ((code - 0xD800) << 10) + (units[++pos] - 0xDC00);
        else if (code >= 0xD800 && code < 0xE000)
            code = 0xFFFD;
        text += wxUniChar(code);
    }
    ++pos;
    return text;
}

bool IsNameChar(wxUniChar c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The variable reference starting at `pos` (%NAME%, ${NAME} or $NAME): its
// name, and its length in `length`; empty when there is none.
wxString VariableAt(const wxString& text, size_t pos, size_t& length)
{
    const wxUniChar first = text[pos];
    // %NAME% and ${NAME} need their closing character and a nonempty name. "%%" or an unclosed "%"
    // gives no reference, and `length` stays as the caller set it.
    if (first == '%' || (first == '$' && pos + 1 < text.length() && text[pos + 1] == '{')) {
        const size_t start = pos + (first == '%' ? 1 : 2);
        const size_t end = text.find(first == '%' ? '%' : '}', start);
        if (end == wxString::npos || end == start)
            return wxString();
        length = end + 1 - pos;
        return text.substr(start, end - start);
    }
    size_t end = pos + 1;
    // A bare $NAME runs to the first character outside [A-Za-z0-9_]. For any character other than
    // '$' the loop does not run and the result is empty with length 1.
    while (first == '$' && end < text.length() && IsNameChar(text[end]))
        ++end;
    length = end - pos;
    return end > pos + 1 ? text.substr(pos + 1, end - pos - 1) : wxString();
}

// Expanded texts take the registry's %NAME% references as well as the
// shell's $NAME and ${NAME}; a reference to an unset variable stays as written.
wxString ExpandEnvironment(const wxString& text)
{
    wxString result;
    for (size_t pos = 0; pos < text.length();) {
        size_t length = 1;
        wxString value;
        const wxString name = VariableAt(text, pos, length);
        // An unknown or unset name copies just the one current character and goes on, so "%HOME%"
        // with HOME unset is copied unchanged.
        if (!name.empty() && wxGetEnv(name, &value)) {
            result << value;
            pos += length;
        } else {
            result << text[pos++];
        }
    }
    return result;
}

// Write failures are reported once each, so that a settings folder that
// cannot be written does not bring up the same message at every dialog.
void ReportWriteFailure(const wxString& error)
{
    static std::set<wxString> reported;
    // Keyed on the error text, so a different failure is still reported. The set lives for the
    // whole process.
    if (reported.insert(error).second)
        wxLogWarning(_("The settings could not be saved. %s"), error);
}

} // namespace

struct TMyRegKey::Impl {
    wxString keyPath;
    wxString group;
    // Only Create and a successful Close replace `loaded`; pending sets never touch it.
    std::map<wxString, wxString> loaded;   // this key's values as read by Create
    std::map<wxString, wxString> pending;  // values set since then, in encoded form

    // A pending value shadows the loaded one of the same name, so a set value reads back before
    // Close.
    StoredValue Find(const wxString& name) const
    {
        auto it = pending.find(name);
        if (it != pending.end())
            return Decode(it->second);
        it = loaded.find(name);
        return it != loaded.end() ? Decode(it->second) : StoredValue();
    }

    bool FindDword(const wxString& name, std::uint32_t& value) const
    {
        const StoredValue stored = Find(name);
        if (stored.type != TypeDword)
            return false;
        value = stored.dword;
        return true;
    }

    bool FindBinary(const wxString& name, Bytes& bytes) const
    {
        StoredValue stored = Find(name);
        if (stored.type != TypeBinary)
            return false;
        // Swap instead of copy; whatever `bytes` held before is replaced.
        bytes.swap(stored.bytes);
        return true;
    }

    void Set(const wxString& name, const wxString& encoded) { pending[name] = encoded; }
};

// The StdKey argument is not used. Backslashes become slashes under a leading one: "A\B" becomes
// the group "/A/B".
TMyRegKey::TMyRegKey(StdKey, const wxString& keyPath)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->keyPath = keyPath;
    wxString group = keyPath;
    group.Replace("\\", "/");
    m_impl->group = "/" + group;
}

TMyRegKey::~TMyRegKey() = default;

bool TMyRegKey::Create()
{
    TMySettingsFile file(GetSettingsFilePath());
    // A missing file still counts as readable, since it simply yields no values; only an
    // Unreadable state returns false.
    const bool readable = file.Load() != TMySettingsFile::State::Unreadable;
    m_impl->loaded = file.ReadGroup(m_impl->group);
    // Values set but not yet closed are dropped here.
    m_impl->pending.clear();
    return readable;
}

bool TMyRegKey::Close()
{
    if (m_impl->pending.empty())
        return true;
    const wxString path = GetSettingsFilePath();
    // The lock is held while the file is reloaded and saved, so values written by another process
    // since Create survive and only this key's pending names are overwritten.
    TMySettingsFile::Lock lock(path);
    TMySettingsFile file(path);
    file.Load();
    for (const auto& [name, encoded] : m_impl->pending)
        file.Write(m_impl->group, name, encoded);
    wxString error;
    const bool saved = file.Save(error);
    if (saved) {
        m_impl->loaded = file.ReadGroup(m_impl->group);
        m_impl->pending.clear();
    } else {
        // `pending` is kept on failure, so a later Close writes the values again.
        ReportWriteFailure(error);
    }
    return saved;
}

const wxString& TMyRegKey::GetKeyPath() const
{
    return m_impl->keyPath;
}

bool TMyRegKey::HasValue(const wxString& name) const
{
    // True also for a value whose stored text does not decode to any type.
    return m_impl->pending.count(name) || m_impl->loaded.count(name);
}

TMyRegKey::ValueType TMyRegKey::GetValueType(const wxString& name) const
{
    return m_impl->Find(name).type;
}

bool TMyRegKey::QueryValue(const wxString& name, long& value) const
{
    std::uint32_t dword = 0;
    if (!m_impl->FindDword(name, dword))
        return false;
    // Through int32, so a stored ffffffff reads back as -1 and not as 4294967295.
    value = static_cast<std::int32_t>(dword);
    return true;
}

bool TMyRegKey::QueryValue(const wxString& name, int& value) const
{
    std::uint32_t dword = 0;
    if (!m_impl->FindDword(name, dword))
        return false;
    value = static_cast<std::int32_t>(dword);
    return true;
}

bool TMyRegKey::QueryValue(const wxString& name, bool& value) const
{
    std::uint32_t dword = 0;
    if (!m_impl->FindDword(name, dword))
        return false;
    value = dword != 0;
    return true;
}

bool TMyRegKey::QueryValue(const wxString& name, wxColour& value) const
{
    std::uint32_t dword = 0;
    if (!m_impl->FindDword(name, dword))
        return false;
    // Red is the low byte, green the next and blue the third, e.g. 0x563412 gives red 0x12, green
    // 0x34, blue 0x56. The fourth byte is ignored and alpha is always opaque.
    value.Set(dword & 0xFF, (dword >> 8) & 0xFF, (dword >> 16) & 0xFF, wxALPHA_OPAQUE);
    return true;
}

bool TMyRegKey::QueryValue(const wxString& name, wxString& value) const
{
    const StoredValue stored = m_impl->Find(name);
    if (stored.type == TypeString)
        value = stored.text;
    else if (stored.type == TypeExpandString)
        value = ExpandEnvironment(stored.text);
    else
        return false;
    return true;
}

bool TMyRegKey::QueryValue(const wxString& name, TMyWindowPlacement& value) const
{
    Bytes bytes;
    return m_impl->FindBinary(name, bytes) && TMyWindowPlacement::Decode(bytes, value);
}

bool TMyRegKey::QueryValue(const wxString& name, std::pair<int, int>& value) const
{
    Bytes bytes;
    // Exactly two little-endian int32 values; any other length is rejected.
    if (!m_impl->FindBinary(name, bytes) || bytes.size() != 8)
        return false;
    value = {GetInt32(bytes, 0), GetInt32(bytes, 4)};
    return true;
}

bool TMyRegKey::QueryValue(const wxString& name, wxArrayString& value) const
{
    Bytes bytes;
    if (!m_impl->FindBinary(name, bytes))
        return false;
    const std::vector<std::uint32_t> units = Utf16Units(bytes);
    wxArrayString strings;
    size_t pos = 0;
    // The list ends at its first empty string, so an empty string stored inside a list hides
    // everything after it.
    for (wxString text = TakeUtf16String(units, pos); !text.empty(); text = TakeUtf16String(units, pos))
        strings.Add(text);
    value = strings;
    return true;
}

bool TMyRegKey::QueryBinaryValue(const wxString& name, std::vector<unsigned char>& bytes) const
{
    return m_impl->FindBinary(name, bytes);
}

void TMyRegKey::SetValue(const wxString& name, long value)
{
    m_impl->Set(name, EncodeDword(static_cast<std::uint32_t>(value)));
}

void TMyRegKey::SetValue(const wxString& name, int value)
{
    m_impl->Set(name, EncodeDword(static_cast<std::uint32_t>(value)));
}

void TMyRegKey::SetValue(const wxString& name, bool value)
{
    m_impl->Set(name, EncodeDword(value ? 1 : 0));
}

void TMyRegKey::SetValue(const wxString& name, const wxColour& value)
{
    // An unset colour has no components to store; the stored value stays.
    if (!value.IsOk())
        return;
    // Packed as blue * 65536 + green * 256 + red, the layout QueryValue unpacks; alpha is not
    // stored.
    m_impl->Set(name, EncodeDword(value.Red() + value.Green() * 256u + value.Blue() * 65536u));
}

void TMyRegKey::SetValue(const wxString& name, const wxString& value)
{
    m_impl->Set(name, PrefixString + value);
}

void TMyRegKey::SetValue(const wxString& name, const char* value)
{
    SetValue(name, wxString(value));
}

void TMyRegKey::SetValue(const wxString& name, const wchar_t* value)
{
    SetValue(name, wxString(value));
}

void TMyRegKey::SetValue(const wxString& name, const TMyWindowPlacement& value)
{
    SetBinaryValue(name, value.Encode());
}

void TMyRegKey::SetValue(const wxString& name, const std::pair<int, int>& value)
{
    Bytes bytes;
    PutInt32(bytes, value.first);
    PutInt32(bytes, value.second);
    SetBinaryValue(name, bytes);
}

void TMyRegKey::SetValue(const wxString& name, const wxArrayString& value)
{
    Bytes bytes;
    for (const wxString& text : value) {
        PutUtf16(bytes, text);
        PutUnit(bytes, 0);
    }
    // The extra zero unit marks the end of the list; an empty array is stored as that single unit.
    PutUnit(bytes, 0);
    SetBinaryValue(name, bytes);
}

void TMyRegKey::SetBinaryValue(const wxString& name, const std::vector<unsigned char>& bytes)
{
    m_impl->Set(name, EncodeBinary(bytes));
}

void TMyRegKey::SetExpandStringValue(const wxString& name, const wxString& value)
{
    m_impl->Set(name, PrefixExpandString + value);
}

wxString TMyRegKey::GetSettingsFilePath()
{
    // The XDG base directory rule: a relative XDG_CONFIG_HOME is ignored.
    wxString base;
    // A relative XDG_CONFIG_HOME is ignored, as is an unset one, and ~/.config is used in their
    // place.
    if (!wxGetEnv("XDG_CONFIG_HOME", &base) || !wxFileName(base).IsAbsolute())
        base = wxFileName(wxGetHomeDir(), ".config").GetFullPath();
    wxFileName path(base, "settings.ini");
    // The file lies in the program's own folder under the base: base/<folder>/settings.ini.
    path.AppendDir("Mosaicor");
    return path.GetFullPath();
}
