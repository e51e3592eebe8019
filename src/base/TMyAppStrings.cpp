/*
 * Builds the one read-only table of texts, commands, styles and constants and makes it reachable
 * through a single global pointer. Every translated text goes through _() while the constructor
 * runs, so the locale in force then fixes the language for the table's whole lifetime. Both public
 * constructors delegate to a private one whose flag decides whether icons, cursors, system colours
 * and the greyscale history bitmap are made; without it they stay default-constructed.
 * PublishAppStrings stores a caller-owned table and GetAppStrings hands it out, so publishing must
 * come before the first read.
 */
#include "base/TMyAppStrings.h"

#include <wx/intl.h>
#include <wx/settings.h>

#include "base/TMyAppUtility.h"
#include "base/TMyCommandIcons.h"

namespace {

// Not owned: it points at a table the publisher keeps alive. It starts null and GetAppStrings
// dereferences it unchecked, so nothing may read the table before PublishAppStrings runs.
const TMyAppStrings* g_published = nullptr;

// Only the normal-state rectangle is set; every other member keeps what TMyWindowPlacement's
// default construction gives it.
TMyWindowPlacement MakeDefaultWindowPlacement()
{
    TMyWindowPlacement placement;
    placement.normalPosition = {100, 100, 600, 600};
    return placement;
}

// Pairs the i-th text with CommandIcon(i), so the text table must follow TMyCommandIndex entry by
// entry: a row out of place puts its label under another command's index. With withIcons false
// every icon is an empty bundle and CommandIcon is never called, which keeps the headless table
// free of bitmaps.
std::vector<TMyCommandDefinition> MakeCommands(bool withIcons)
{
    struct Text { const wxString label; const wxString help; };
    // The array has exactly CmdCountWithLayouts elements, the CmdCount first commands plus the
    // three after them; more initializers fail to compile, fewer leave the trailing entries with
    // an empty label and help. The two "Select All" rows share a label and differ only in help,
    // one for elements and one for files.
    const Text texts[CmdCountWithLayouts] = {
        {_("&New"), _("Begin new construct from empty")},
        {_("&Save"), _("Save cocnstruct to file")},
        {_("Save &as..."), _("Save cocnstruct to file under a different name")},
        {_("&Undo"), _("Undo action")},
        {_("Re&do"), _("Redo action")},
        {_("Rotate &left"), _("Rotate selected elements left 90 degrees")},
        {_("Rotate &right"), _("Rotate selected elements right 90 degrees")},
        {_("Align and tri&m..."), _("Align and trim selected elements")},
        {_("S&plit..."), _("Split rows and/or cols including selected elements")},
        {_("&Erase"), _("Erase selected elements")},
        {_("Selec&t All"), _("Select all elements")},
        {_("Re&fresh"), _("Refresh display")},
        {_("Zoom &out"), _("Zoom out display")},
        {_("Zoom &in"), _("Zoom in display")},
        {_("Show &grid"), _("Show grid on display")},
        {_("&Source dir..."), _("Select directory containing source files")},
        {_("&Edit file"), _("Edit selected files")},
        {_("&Property"), _("Show properties of selected files")},
        {_("&Delete file"), _("Delete selected files")},
        {_("Selec&t All"), _("Select all files")},
        {_("&Option..."), _("Configure options")},
        {_("&Version info"), _("Show version information")},
        {_("&Help"), _("Show help file")},
        {_("E&xit"), _("Exit this application")},
        {_("Open &layout..."), _("Replace the construct by the layout of a file")},
        {_("Save la&yout..."), _("Save the layout of the construct to a file")},
        {_("&Spacing..."), _("Set the gutters between the cells and the margin around the picture")},
    };
    std::vector<TMyCommandDefinition> commands;
    // Reserved up front so the 27 push_backs never reallocate.
    commands.reserve(CmdCountWithLayouts);
    for (size_t i = 0; i < CmdCountWithLayouts; ++i)
        commands.push_back({texts[i].label, withIcons ? CommandIcon(i) : wxBitmapBundle(), texts[i].help});
    return commands;
}

// The picture in grey at its size and at twice its size, for a scaled display.
wxBitmapBundle GreyscaleOf(const wxBitmapBundle& bundle)
{
    // Two bitmaps are taken from the bundle, at its default size and at double it; for a 16-pixel
    // command icon that is 16 and 32 pixels. Each goes through wxImage to be greyed, and
    // FromBitmaps builds one bundle holding both sizes.
    wxVector<wxBitmap> bitmaps;
    for (int scale : {1, 2}) {
        const wxBitmap bitmap = bundle.GetBitmap(bundle.GetDefaultSize() * scale);
        bitmaps.push_back(wxBitmap(bitmap.ConvertToImage().ConvertToGreyscale()));
    }
    return wxBitmapBundle::FromBitmaps(bitmaps);
}

// Without a display the system colour is not queried and a default-constructed, invalid wxColour
// is returned instead.
wxColour SystemColour(bool withDisplay, wxSystemColour index)
{
    return withDisplay ? wxSystemSettings::GetColour(index) : wxColour();
}

// Same rule for stock cursors: the headless table gets a null wxCursor rather than creating one.
wxCursor StockCursor(bool withDisplay, wxStockCursor id)
{
    return withDisplay ? wxCursor(id) : wxCursor();
}

} // namespace

// The flag constructor is private, so code outside chooses through these two: the plain one with
// display resources, the Headless tag without them.
TMyAppStrings::TMyAppStrings() : TMyAppStrings(true) {}

TMyAppStrings::TMyAppStrings(Headless) : TMyAppStrings(false) {}

// Members are initialized in their declaration order, not this list's, and three initializers read
// other members: TitleFormatModified is TitleFormat with an asterisk in front, ImageExtensions
// parses SaveWildcard joined to SourceOnlyWildcard, and HistoryItemBitmap greys
// Commands[CmdSourceDir].icon, so each must stay declared after what it reads. With the
// untranslated wildcards ImageExtensions holds the ten extensions jpg, jpeg, bmp, tif, tiff, png,
// webp, avif, heic and heif. InitialZoomIndex 4 selects the fifth of the nine ZoomSteps, 10.
TMyAppStrings::TMyAppStrings(bool withDisplayResources)
    : ProgramName("Mosaicor"),
      Description(_("Combine image files to a single file by tiling them.")),
      OwnerNotice("Copyright (C) Mosaicor developers. All rights reserved."),
      Platform(_("64bit Windows")),
      Version("Version 2.3.0.8(2) - Release64"),
      ReleaseDate("2023-11-1"),
      HelpFileName("Mosaicor.chm"),
      IconResourceName("aaaa"),
      RegKeyFormMain("Software\\Quellvane\\Mosaicor\\FormMain"),
      RegKeyOption("Software\\Quellvane\\Mosaicor\\Option"),
      RegKeyDialogOption("Software\\Quellvane\\Mosaicor\\DialogOption"),
      RegKeyDialogAlignTrim("Software\\Quellvane\\Mosaicor\\DialogAlignTrim"),
      RegKeyDialogSplit("Software\\Quellvane\\Mosaicor\\DialogSplit"),
      RegKeyDialogSpacing("Software\\Quellvane\\Mosaicor\\DialogSpacing"),
      SplashTimeout(1000),
      CaptionError(_("Error")),
      CaptionWarning(_("Warning")),
      CaptionConfirm(_("Confirm")),
      CaptionVersionInfo(_("Welcome to...")),
      TitleSaveDialog(_("Save construct to file")),
      TitleOpenLayoutDialog(_("Open layout")),
      TitleSaveLayoutDialog(_("Save layout")),
      TitleSourceDirDialog(_("Choose directory where sources are")),
      MsgFailedOutputFile(_("Failed to output file.")),
      MsgFailedFindFile(_("Failed to find file.")),
      MsgFailedGetImage(_("Failed to get image.")),
      MsgThreadDied(_("Thread unexpectedly died.")),
      MsgFailedCreateThread(_("Failed to create thread.")),
      MsgFailedRunThread(_("Failed to run thread.")),
      MsgThreadException(_("Exception in thread.")),
      MsgUnknownException(_("Unknown exception.")),
      MsgCantTerminate(_("Can't terminate while dialog is shown.")),
      MsgSkippedInvalidExtension(_("Skipped invalid extension files.")),
      MsgConstructNotSaved(_("Construct has not been saved after last modification.\nContinue?")),
      MsgFilesWillBeDeleted(_("Selected files will be deleted.\nContinue?")),
      MsgFailedOpenDirectory(_("Failed to open directory.")),
      Commands(MakeCommands(withDisplayResources)),
      TitleFormat("%s - Mosaicor [%.0f%%]"),
      TitleFormatModified("*" + TitleFormat),
      UntitledName(_("Untitled")),
      StatusElementFormat(FixSizeFormat(_("[%zu,%zu]:%zuWx%zuH | %c:%s:(%dW%+d%+d)x(%dH%+d%+d) | %s"))),
      CorruptedMarker(_(" ***Corrupted***")),
      StatusSelectionCountFormat(FixSizeFormat(_("%zu elements are selected"))),
      GridTotalSizeFormat(_("%dWx%dH")),
      GridColumnWidthFormat(_("%d")),
      GridRowHeightFormat(_("%d")),
      SaveWildcard(_("JPEG image (*.jpg;*.jpeg)|*.jpg;*.jpeg|Bitmap image (*.bmp)|*.bmp|"
                     "TIFF image (*.tif;*.tiff)|*.tif;*.tiff|PNG image (*.png)|*.png|"
                     "WebP image (*.webp)|*.webp|AVIF image (*.avif)|*.avif")),
      LayoutWildcard(_("Mosaicor layout (*.mosaic)|*.mosaic")),
      SourceOnlyWildcard(_("HEIF image (*.heic;*.heif)|*.heic;*.heif")),
      ImageExtensions(ExtractFilterExtensions(SaveWildcard + "|" + SourceOnlyWildcard)),
      DefaultFileNameFormat(_("%Y%m%d_%H%M%S")),
      DefaultWindowPlacement(MakeDefaultWindowPlacement()),
      DefaultImagePaneSize(300, 300),
      DefaultFolderPaneLocation(1),
      MinFrameSize(200, 200),
      MinPaneSize(50),
      SashGravity(1.0),
      PaneBorder(3),
      ZoomSteps{2, 3, 5, 7, 10, 15, 20, 35, 50},
      InitialZoomIndex(4),
      ZoomTolerance(1e-10),
      ScrollRateX(10),
      ScrollRateY(10),
      CanvasBackground(240, 240, 240),
      DefaultBackgroundColor(230, 230, 230),
      DefaultInvalidImageColor(255, 175, 175),
      StyleDropTarget{wxPen(wxColour(50, 50, 50), 1, wxPENSTYLE_SOLID),
                      wxBrush(wxColour(50, 50, 50), wxBRUSHSTYLE_SOLID), wxXOR},
      StyleSelectionFrame{wxPen(wxColour(150, 150, 150), 4, wxPENSTYLE_SOLID), *wxTRANSPARENT_BRUSH, wxCOPY},
      StyleRubberBand{wxPen(*wxBLACK, 1, wxPENSTYLE_DOT), *wxTRANSPARENT_BRUSH, wxCOPY},
      StyleGrid{wxPen(wxColour(150, 150, 150), 1, wxPENSTYLE_SOLID), *wxTRANSPARENT_BRUSH, wxCOPY},
      StyleSplitLine{wxPen(wxColour(255, 150, 150), 1, wxPENSTYLE_SOLID), *wxTRANSPARENT_BRUSH, wxCOPY},
      StyleAlignTrimHatch{*wxTRANSPARENT_PEN,
                          wxBrush(wxColour(200, 200, 200), wxBRUSHSTYLE_BDIAGONAL_HATCH), wxCOPY},
      StyleAlignTrimFrame{wxPen(wxColour(255, 150, 150), 1, wxPENSTYLE_SOLID), *wxTRANSPARENT_BRUSH, wxCOPY},
      EmptyCellWidth(50),
      EmptyCellHeight(50),
      NoCellRect(0, 0, 2000, 2000),
      SpacingMaximum(10000),
      TrimLowerBound(-500),
      CursorProhibited(withDisplayResources ? CreateProhibitedCursor() : wxCursor()),
      CursorHand(StockCursor(withDisplayResources, wxCURSOR_HAND)),
      CursorSizeWE(StockCursor(withDisplayResources, wxCURSOR_SIZEWE)),
      CursorSizeNS(StockCursor(withDisplayResources, wxCURSOR_SIZENS)),
      DefaultResolutionX(72),
      DefaultResolutionY(72),
      DefaultResolutionUnit(1),
      ScaleQuality(wxIMAGE_QUALITY_BOX_AVERAGE),
      DefaultJpegQuality(90),
      DefaultPngCompressionLevel(9),
      SideLetters{L'N', L'E', L'S', L'W'},
      SideNames{_("Top"), _("Right"), _("Bottom"), _("Left")},
      FolderHighlightBackground(SystemColour(withDisplayResources, wxSYS_COLOUR_ACTIVECAPTION)),
      FolderHighlightText(SystemColour(withDisplayResources, wxSYS_COLOUR_CAPTIONTEXT)),
      FolderErrorColour(*wxRED),
      ThumbnailSize(128),
      ThumbnailFrameColour(200, 200, 200),
      HistoryItemBitmap(withDisplayResources ? GreyscaleOf(Commands[CmdSourceDir].icon) : wxBitmapBundle()),
      HistoryLength(10),
      HistoryItemHelp(_("Select directory containing source files")),
      LatestOutputLabel(_("Latest output directory")),
      LatestOutputHelp(_("Select latest output directory")),
      MenuCopyHere(_("Copy here")),
      MenuMoveHere(_("Move here")),
      MenuCancel(_("Cancel")),
      UnknownSizeText(_("Unknown size")),
      PictureSizeFormat(_("%dWx%dH")),
      PropertiesTitleFormat(_("%s Properties")),
      PropertiesNameLabel(_("Name:")),
      PropertiesFolderLabel(_("Folder:")),
      PropertiesSizeLabel(_("Size:")),
      PropertiesModifiedLabel(_("Modified:")),
      PropertiesPictureSizeLabel(_("Picture size:")),
      PropertiesFormatLabel(_("Format:")),
      PropertiesBytesFormat(_("%s bytes")),
      PropertiesUnknownFormat(_("Not a readable picture")),
      MaxTooltipWidth(350),
      TooltipCreateFailure("Failed to create tool tip window."),
      TooltipInitialDelay(500),
      TooltipAutoPopDelay(5000),
      TooltipPointerOffset(0, 20),
      TooltipMargin(4),
      DefaultUndoRedoMaximum(20),
      DefaultThreadInterval(100),
      DefaultGotImageCountMax(1),
      ValWindowPlacement("WindowPlacement"),
      ValSashPosition("SashPosition"),
      ValDirNameSource("DirNameSource"),
      ValDirNameOutput("DirNameOutput"),
      ValDirNameSourceHistory("DirNameSourceHistory"),
      ValFileDialogFilterIndex("FileDialogFilterIndex"),
      ValImagePaneShowGrid("ImagePaneShowGrid"),
      ValShowSplashScreen("ShowSplashScreen"),
      ValFolderPaneLocation("FolderPaneLocation"),
      ValBackgroundColor("BackgroundColor"),
      ValInvalidImageColor("InvalidImageColor"),
      ValDropFileInheritProperty("DropFileInheritProperty"),
      ValDropFileAcceptFromOthers("DropFileAcceptFromOthers"),
      ValUseExifOrientation("UseExifOrientation"),
      ValUndoRedoMaximum("UndoRedoMaximum"),
      ValThreadInterval("ThreadInterval"),
      ValGotImageCountMax("GotImageCountMax"),
      ValJpegQuality("JpegQuality"),
      ValBmpFormat("BmpFormat"),
      ValTiffFormat("TiffFormat"),
      ValTiffCompression("TiffCompression"),
      ValPngFormat("PngFormat"),
      ValPngCompressionLevel("PngCompressionLevel"),
      ValNotebookSelection("NotebookSelection"),
      ValNotebookOutputSelection("NotebookOutputSelection"),
      ValHideSelectingFrame("HideSelectingFrame"),
      ValSplitVertical("SplitVertical"),
      ValSplitHorizontal("SplitHorizontal"),
      ValSpacingColumns("SpacingColumns"),
      ValSpacingRows("SpacingRows"),
      ValSpacingMargin("SpacingMargin"),
      ValSpacingSameGutters("SpacingSameGutters"),
      DefaultWebpQuality(90),
      DefaultAvifQuality(70),
      // The speed libheif's AV1 encoder (aom) starts with.
      DefaultAvifSpeed(6),
      ValWebpQuality("WebpQuality"),
      ValWebpLossless("WebpLossless"),
      ValAvifQuality("AvifQuality"),
      ValAvifSpeed("AvifSpeed"),
      MsgWebpTooLarge(_("A WebP picture can be at most 16383 pixels wide and high; this one would be %dWx%dH."))
{
}

// Reads the published pointer as it is, with no null check, so every caller needs a table that has
// been published and is still alive.
const TMyAppStrings& GetAppStrings()
{
    return *g_published;
}

// Stores the pointer only: ownership stays with the caller, and publishing another table or
// nullptr replaces it. The store is not synchronized, so it belongs before any thread that reads
// the table starts.
void PublishAppStrings(const TMyAppStrings* strings)
{
    g_published = strings;
}
