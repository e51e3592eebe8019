/*
 * Prepares a fuzzing process once and hands each input to the readers as a file. One scratch path
 * is made on first use, reused for every input and removed when the process exits.
 */
#include "FuzzSupport.h"

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include "base/TMyAppStrings.h"

#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace {

wxString ScratchPath()
{
    // Made once per process, so each input overwrites the same file.
    static const wxString path = wxFileName::CreateTempFileName("mosaicor-fuzz-");
    return path;
}

} // namespace

void InitialiseFuzzEnvironment()
{
    static wxInitializer initializer;
    if (!initializer.IsOk())
        std::abort();
    // Decoders complain loudly about every malformed input; the fuzzer only
    // cares about crashes and sanitizer reports.
    wxLog::EnableLogging(false);
    wxInitAllImageHandlers();
    static TMyAppStrings strings{TMyAppStrings::Headless{}};
    PublishAppStrings(&strings);
    std::atexit([] { wxRemoveFile(ScratchPath()); });
}

wxString WriteFuzzInput(const uint8_t* data, size_t size)
{
    const wxString path = ScratchPath();
    wxFFile file(path, "wb");
    // A failed open or short write aborts rather than fuzzing a truncated input.
    if (!file.IsOpened() || file.Write(data, size) != size)
        std::abort();
    file.Close();
    return path;
}
