#pragma once

#include <wx/stream.h>
#include <wx/string.h>

#include <memory>

// A file from outside (a picture of the source folder, a dropped file) opened
// for reading, if it is a regular file. Anything may sit at such a path: a
// named pipe, whose opening waits for a writer that may never come; a device,
// which may never end; a directory. The path is opened without blocking and
// the opened descriptor is checked, and everything is read from that
// descriptor, so what is read is the file that was checked even when the path
// is replaced meanwhile.
class TMyRegularFile {
public:
    explicit TMyRegularFile(const wxString& path);
    ~TMyRegularFile();
    TMyRegularFile(const TMyRegularFile&) = delete;
    TMyRegularFile& operator=(const TMyRegularFile&) = delete;

    // The path led to a regular file, which is open now.
    bool IsOpened() const;
    // The file's bytes from its start: buffered and seekable, as the image
    // handlers expect. Only while IsOpened.
    wxInputStream& GetStream();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
