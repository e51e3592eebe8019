#pragma once

#include <wx/arrstr.h>
#include <wx/colour.h>
#include <wx/string.h>

#include <memory>
#include <utility>
#include <vector>

#include "platform/TMyWindowPlacement.h"

// One settings key, kept in the per-user settings file
// ($XDG_CONFIG_HOME/Mosaicor/settings.ini, else ~/.config/Mosaicor/settings.ini).
// Each key path is one group of that file; each value keeps its type
// (DWORD, SZ, EXPAND_SZ or BINARY) beside its data, so that a value of the
// wrong type or layout is refused when read.
//
// Values are read and written in batches: `Create` loads the file afresh and
// `Close` writes the values set since then into the file as it is on disk at
// that moment, so values that another instance wrote meanwhile survive.
// The file is replaced atomically (temporary file beside it, flushed, renamed
// over it; a symbolic link to it is followed and kept); a file that cannot be
// read or a directory that cannot be written never loses the old file.
class TMyRegKey {
public:
    // The only root this program uses: the current user's settings.
    enum StdKey { HKCU };

    // Value types as stored beside each value.
    enum ValueType { TypeNone, TypeDword, TypeString, TypeExpandString, TypeBinary };

    // `keyPath` uses backslashes as separators ("Software\\Quellvane\\Mosaicor\\Option").
    TMyRegKey(StdKey root, const wxString& keyPath);
    ~TMyRegKey();
    TMyRegKey(const TMyRegKey&) = delete;
    TMyRegKey& operator=(const TMyRegKey&) = delete;

    // Loads the settings file afresh. A missing file or key reads as empty; a
    // key appears in the file with its first value. False when the file
    // exists but cannot be read; the key then reads as empty too.
    bool Create();
    // Writes the values set since `Create` (nothing when none were set) and ends
    // the batch. False when the file could not be written; the old file is kept.
    bool Close();

    const wxString& GetKeyPath() const;
    bool HasValue(const wxString& name) const;
    ValueType GetValueType(const wxString& name) const;

    // False, with `value` unchanged, when there is no value of that name or
    // the stored value is not acceptable for the requested type.
    bool QueryValue(const wxString& name, long& value) const;
    bool QueryValue(const wxString& name, int& value) const;
    bool QueryValue(const wxString& name, bool& value) const;
    bool QueryValue(const wxString& name, wxColour& value) const;
    // SZ, or EXPAND_SZ with its environment variables expanded.
    bool QueryValue(const wxString& name, wxString& value) const;
    // Exactly 44 bytes whose length field is 44.
    bool QueryValue(const wxString& name, TMyWindowPlacement& value) const;
    // Exactly 8 bytes.
    bool QueryValue(const wxString& name, std::pair<int, int>& value) const;
    // Any binary value (UTF-16LE strings, each ended by a zero unit, list ended by an empty string).
    bool QueryValue(const wxString& name, wxArrayString& value) const;
    // The raw bytes of any binary value.
    bool QueryBinaryValue(const wxString& name, std::vector<unsigned char>& bytes) const;

    void SetValue(const wxString& name, long value);
    void SetValue(const wxString& name, int value);
    void SetValue(const wxString& name, bool value);
    void SetValue(const wxString& name, const wxColour& value);
    void SetValue(const wxString& name, const wxString& value);
    // Texts, not the bool overload a pointer would otherwise convert to.
    void SetValue(const wxString& name, const char* value);
    void SetValue(const wxString& name, const wchar_t* value);
    void SetValue(const wxString& name, const TMyWindowPlacement& value);
    void SetValue(const wxString& name, const std::pair<int, int>& value);
    void SetValue(const wxString& name, const wxArrayString& value);
    void SetBinaryValue(const wxString& name, const std::vector<unsigned char>& bytes);
    // A text whose environment variables ($VAR, ${VAR}) are expanded when read.
    void SetExpandStringValue(const wxString& name, const wxString& value);

    // The settings file every key lives in.
    static wxString GetSettingsFilePath();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
