#pragma once

#include <wx/colour.h>

#include <memory>
#include <vector>

#include "settings/TMyOptionValue.h"

// The user's twenty-three options, read from the settings key
// `Software\Quellvane\Mosaicor\Option` when the store is created and written
// back when it is destroyed (program exit). Everything else reads options
// through the typed accessors below. GUI thread only.
//
// Options are identified by their settings value name, the string table's
// `Val...` member (GetAppStrings().ValFolderPaneLocation, ...), compared by
// content.
class TMyOptionStore {
public:
    // Reads every option (a missing or unacceptable value takes its default).
    // Every option starts out counted as changed. Needs the published string
    // table; the destructor does not, so the store may outlive it. A
    // read-only store never writes the settings.
    explicit TMyOptionStore(TMyRegValues::Access access = TMyRegValues::Access::ReadWrite);
    // Writes every option (unless read-only); never throws.
    ~TMyOptionStore();
    TMyOptionStore(const TMyOptionStore&) = delete;
    TMyOptionStore& operator=(const TMyOptionStore&) = delete;

    bool ShowSplashScreen() const;
    // 0 top, 1 right, 2 bottom, 3 left.
    int FolderPaneLocation() const;
    wxColour BackgroundColor() const;
    wxColour InvalidImageColor() const;
    bool DropFileInheritProperty() const;
    bool DropFileAcceptFromOthers() const;
    bool UseExifOrientation() const;
    long UndoRedoMaximum() const;
    // Milliseconds of one folder watch cycle.
    int ThreadInterval() const;
    // Thumbnails made per folder watch cycle.
    long GotImageCountMax() const;
    // The image option "quality".
    int JpegQuality() const;
    // The image option "wxBMP_FORMAT": 24, 8, 9, 10, 4 or 2 (24 for an unknown choice).
    int BmpFormat() const;
    // The image options "Photometric" and "BitsPerSample".
    struct TiffFormatValues {
        int photometric;
        int bitsPerSample;
    };
    TiffFormatValues TiffFormat() const;
    // The image option "Compression": 1 none, 5 LZW, 7 JPEG.
    int TiffCompression() const;
    // The image option "PngFormat": wxPNG_TYPE_COLOUR, _PALETTE, _GREY or _GREY_RED.
    int PngFormat() const;
    // The image option "PngZL".
    int PngCompressionLevel() const;
    // The spacing of a new construct in output pixels: the gutters between
    // columns and between rows, and the margin.
    int SpacingColumns() const;
    int SpacingRows() const;
    int SpacingMargin() const;
    // WebP output: quality 1..100 of the lossy encoding, or lossless.
    int WebpQuality() const;
    bool WebpLossless() const;
    // AVIF output: quality 1..100 and the AV1 encoder's speed 0..9.
    int AvifQuality() const;
    int AvifSpeed() const;

    // Whether the option changed since the options dialog last showed it
    // (true for every option until then). The options whose change a running
    // component takes over: FolderPaneLocation, BackgroundColor,
    // InvalidImageColor, UseExifOrientation, UndoRedoMaximum, ThreadInterval,
    // GotImageCountMax. False for an unknown name.
    bool IsChanged(const char* valueName) const;

    // The numbers an option accepts: those its control in the options dialog
    // offers (0 and 1 for a check box, the choice indices of a radio box, the
    // range of a spin control), the whole range of `long` for any other name.
    // A stored number outside it reads as the option's default. The options
    // dialog builds its spin controls from it.
    static TMyOptionValue::Range AcceptedRange(const char* valueName);

    // The bindings in registration order, and one by name (null when unknown).
    const std::vector<std::shared_ptr<TMyOptionValue::ImplBase>>& GetOptions() const;
    std::shared_ptr<TMyOptionValue::ImplBase> FindOption(const char* valueName) const;

    // Sets an option as the options dialog does: a different value is stored
    // and marks the option changed. False for an unknown name or a value of
    // the wrong type (colour options take a colour, all others a number).
    bool SetOption(const char* valueName, long value);
    bool SetOption(const char* valueName, const wxColour& value);

    // The options dialog's transfer, every option in registration order:
    // show all values (clearing every changed flag), and read them all back.
    void SetToDialog(TMyOptionControls& dialog);
    void GetFromDialog(TMyOptionControls& dialog);

    // Shows the options dialog (the Exif check box enabled only for an empty
    // construct); true when it was closed with OK. Defined with the options
    // dialog in the GUI library.
    bool ShowOptionsDialog(bool constructIsEmpty);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// The program's one options store, created on first use.
TMyOptionStore& GetOptionStore();

// Makes the program's one store a read-only one, for a run that must leave
// the settings file as it is: options set on it hold for this process only.
void UseReadOnlyOptionStore();

// Destroys the store as program exit does (writing every option); the next
// GetOptionStore() reads them afresh. For tests that exit and restart within
// one process; references taken before become invalid.
void ReleaseOptionStore();
