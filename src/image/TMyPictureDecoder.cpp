#include "image/TMyPictureDecoder.h"

#include <array>

#include "image/TMyHeifDecoder.h"
#include "image/TMyWebpDecoder.h"
#include "platform/TMyRegularFile.h"

namespace {

// Enough of a file's start to tell every format here: WebP needs 12 bytes,
// a HEIF file's type box names its brands within the first few dozen.
constexpr std::size_t HeadSize = 64;

} // namespace

TMyPictureDecoder::~TMyPictureDecoder() = default;

std::unique_ptr<TMyPictureDecoder> TMyPictureDecoder::Open(const wxString& path)
{
    auto file = std::make_unique<TMyRegularFile>(path);
    if (!file->IsOpened())
        return nullptr;
    std::array<unsigned char, HeadSize> head{};
    wxInputStream& stream = file->GetStream();
    const std::size_t read = stream.Read(head.data(), head.size()).LastRead();
    if (stream.SeekI(0) != 0)
        return nullptr;
    if (IsWebpStart(head.data(), read))
        return OpenWebpDecoder(std::move(file));
    if (IsHeifStart(head.data(), read))
        return OpenHeifDecoder(std::move(file));
    return nullptr;
}

bool TMyPictureDecoder::IsAcceptedSize(const wxSize& size)
{
    return size.x > 0 && size.y > 0 && std::int64_t{size.x} * size.y <= MaxPixels;
}
