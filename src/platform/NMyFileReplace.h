#pragma once

#include <wx/stream.h>
#include <wx/string.h>

#include <functional>

// Replacing a user's file (a saved picture, the settings file) with new
// content, so that a crash or a failure never leaves it truncated or lost.
namespace NMyFileReplace {

// Writes the whole new content to the stream; false when it could not.
using Writer = std::function<bool(wxOutputStream& out)>;

// Writes the content into a new file in the target's directory, flushes it
// to disk and only then puts it in the target's place:
// - a symbolic link is followed: the file it ends in is replaced, the link stays;
// - a file with several hard links is overwritten in place from the finished
//   new file, so that every name shows the new content;
// - any other file is replaced by renaming the new file over it, keeping its
//   permissions, and its owner and group where the process may set them.
// On failure the target is left as it was (a file with several names only
// once the new content is complete and room for it reserved), the new file
// is removed, and `error` tells why.
bool Replace(const wxString& target, const Writer& write, wxString& error);

// Both names reach one existing file, also through another name or a link:
// what a replace must never overwrite when it is an input of the writing.
bool SameFile(const wxString& a, const wxString& b);

} // namespace NMyFileReplace
