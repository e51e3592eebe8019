#pragma once

// What the recovery tests share: constructs made of generated pictures,
// copies left by programs that have ended, and a look into the recovery
// directory.

#include <gtest/gtest.h>
#include <wx/filename.h>

#include <optional>
#include <vector>

#include "../construct/ConstructTestSupport.h"
#include "construct/TMyLayoutDocument.h"
#include "construct/TMyRecoveryStore.h"
#include "platform/SettingsTestSupport.h"

// A writer name no running process has: the process id is beyond any the
// kernel gives, and the boot is not this one.
inline wxString EndedWriter(int number)
{
    return wxString::Format("4194305-%d-an-earlier-boot", number);
}

// A layout of `count` generated pictures of different sizes in one row and a
// second row under the first, the second element turned and trimmed.
inline TMyLayoutDocument PictureLayout(const TMyTempDir& dir, int count, double zoom)
{
    TMyConstruct construct;
    construct.SetZoom(1.0);
    for (int i = 0; i < count; ++i) {
        const wxString name = wxString::Format("picture%d.png", i);
        const wxString path = WritePattern(dir, name, 40 + 10 * i, 30 + 5 * i, static_cast<unsigned char>(i + 1));
        EXPECT_TRUE(construct.PutFile({false, false}, path, TMyElementKey(i % 2, i / 2))) << path;
    }
    if (count > 1) {
        construct.RotateElement(TMyElementKey(1, 0), true);
        construct.SetAlignTrim(TMyElementKey(1, 0), TMyAlignFlags(true, false, false, false),
                               TMyTrims(2, 0, -4, 3));
    }
    return TMyLayoutDocument::FromConstruct(construct, zoom);
}

// The copy `writer` left in `directory`, written `age` seconds ago.
inline void LeaveCopy(const wxString& directory, const wxString& writer, const TMyLayoutDocument& document,
                      const TMyRecoveryInfo& info, int age)
{
    wxString error;
    ASSERT_TRUE(TMyRecoveryStore(directory, writer).Write(document, info, error)) << error;
    const wxDateTime when = wxDateTime::Now() - wxTimeSpan::Seconds(age);
    ASSERT_TRUE(wxFileName(directory, writer, "mosaic").SetTimes(&when, &when, nullptr));
}

// This process's copy in `directory`, read back; none when there is none.
struct TMyReadCopy {
    TMyLayoutDocument document;
    TMyRecoveryInfo info;
};

inline std::optional<TMyReadCopy> ReadOwnCopy(const wxString& directory)
{
    const wxString writer = TMyRecoveryStore::CurrentWriter();
    TMyReadCopy copy;
    wxString error;
    if (!copy.document.Load(wxFileName(directory, writer, "mosaic").GetFullPath(), error))
        return std::nullopt;
    copy.info = TMyRecoveryStore::ReadInfo(
        {writer, wxString(), wxFileName(directory, writer, "info").GetFullPath(), wxDateTime()});
    return copy;
}

// The rotation of the element at `key` in a copy; -1 when it has none.
inline int RotationIn(const std::optional<TMyReadCopy>& copy, const TMyElementKey& key)
{
    if (!copy)
        return -1;
    for (const TMyLayoutEntry& entry : copy->document.GetEntries())
        if (entry.key == key)
            return entry.rotation;
    return -1;
}
