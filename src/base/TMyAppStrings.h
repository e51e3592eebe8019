#pragma once

#include <wx/bitmap.h>
#include <wx/bmpbndl.h>
#include <wx/brush.h>
#include <wx/colour.h>
#include <wx/cursor.h>
#include <wx/dc.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/pen.h>
#include <wx/string.h>

#include <set>
#include <utility>
#include <vector>

#include "platform/TMyWindowPlacement.h"

// Index of each command definition in TMyAppStrings::Commands, in table order.
enum TMyCommandIndex : size_t {
    CmdNew, CmdSave, CmdSaveAs, CmdUndo, CmdRedo, CmdRotateLeft, CmdRotateRight,
    CmdAlignTrim, CmdSplit, CmdErase, CmdSelectAllElements, CmdRefresh, CmdZoomOut,
    CmdZoomIn, CmdShowGrid, CmdSourceDir, CmdEditFile, CmdProperty, CmdDeleteFile,
    CmdSelectAllFiles, CmdOption, CmdVersionInfo, CmdHelp, CmdExit,
    CmdCount,
    // Later commands come after the first CmdCount, whose indices stay.
    CmdOpenLayout = CmdCount, CmdSaveLayout, CmdSpacing,
    CmdCountWithLayouts
};

struct TMyCommandDefinition {
    wxString label;
    // 16 pixels at scale 1, drawn anew for a scaled display.
    wxBitmapBundle icon;
    wxString help;
};

// Pen, brush and logical function applied together by TMyDrawStyleScope.
struct TMyDrawStyle {
    wxPen pen;
    wxBrush brush;
    wxRasterOperationMode function;
};

// The application string table: every user-visible text (translated once, at
// construction), the command definitions and all fixed constants. Built once
// after the locale is set up and read-only afterwards, so worker threads may
// read it without locks.
class TMyAppStrings {
public:
    // Builds the whole table; needs a display for bitmaps, cursors and system colours.
    TMyAppStrings();

    // Builds texts and constants only, leaving bitmaps, cursors and system
    // colours null, for code that runs without a display (model tests, benchmarks).
    struct Headless {};
    explicit TMyAppStrings(Headless);

    // A. Identity
    wxString ProgramName;
    wxString Description;
    wxString OwnerNotice;
    wxString Platform;
    wxString Version;
    wxString ReleaseDate;
    wxString HelpFileName;
    const char* IconResourceName;

    // B. Settings key paths
    const char* RegKeyFormMain;
    const char* RegKeyOption;
    const char* RegKeyDialogOption;
    const char* RegKeyDialogAlignTrim;
    const char* RegKeyDialogSplit;
    const char* RegKeyDialogSpacing;

    // C.
    int SplashTimeout;

    // D. Message-box captions
    wxString CaptionError;
    wxString CaptionWarning;
    wxString CaptionConfirm;
    wxString CaptionVersionInfo;

    // E. Dialog titles and messages
    wxString TitleSaveDialog;
    wxString TitleOpenLayoutDialog;
    wxString TitleSaveLayoutDialog;
    wxString TitleSourceDirDialog;
    wxString MsgFailedOutputFile;
    wxString MsgFailedFindFile;
    wxString MsgFailedGetImage;
    wxString MsgThreadDied;
    wxString MsgFailedCreateThread;
    wxString MsgFailedRunThread;
    wxString MsgThreadException;
    wxString MsgUnknownException;
    wxString MsgCantTerminate;
    wxString MsgSkippedInvalidExtension;
    wxString MsgConstructNotSaved;
    wxString MsgFilesWillBeDeleted;
    wxString MsgFailedOpenDirectory;

    // F. Command definitions, indexed by TMyCommandIndex
    std::vector<TMyCommandDefinition> Commands;

    // G. Title and status formats
    wxString TitleFormat;
    wxString TitleFormatModified;
    wxString UntitledName;
    wxString StatusElementFormat;
    wxString CorruptedMarker;
    wxString StatusSelectionCountFormat;

    // H. Grid overlay formats
    wxString GridTotalSizeFormat;
    wxString GridColumnWidthFormat;
    wxString GridRowHeightFormat;

    // I. Save dialog texts
    wxString SaveWildcard;
    wxString LayoutWildcard;
    // The formats that are read but not written (HEIC, HEIF): their
    // extensions join the save wildcard's in the image extension set.
    wxString SourceOnlyWildcard;
    std::set<wxString> ImageExtensions;
    wxString DefaultFileNameFormat;

    // J. Frame and layout constants
    TMyWindowPlacement DefaultWindowPlacement;
    std::pair<int, int> DefaultImagePaneSize;
    int DefaultFolderPaneLocation;
    wxSize MinFrameSize;
    int MinPaneSize;
    double SashGravity;
    int PaneBorder;

    // K. Display constants
    std::vector<double> ZoomSteps;
    size_t InitialZoomIndex;
    double ZoomTolerance;
    int ScrollRateX;
    int ScrollRateY;
    wxColour CanvasBackground;

    // L. Colour option defaults
    wxColour DefaultBackgroundColor;
    wxColour DefaultInvalidImageColor;

    // M. Drawing styles
    TMyDrawStyle StyleDropTarget;
    TMyDrawStyle StyleSelectionFrame;
    TMyDrawStyle StyleRubberBand;
    TMyDrawStyle StyleGrid;
    TMyDrawStyle StyleSplitLine;
    TMyDrawStyle StyleAlignTrimHatch;
    TMyDrawStyle StyleAlignTrimFrame;

    // N. Layout geometry constants
    int EmptyCellWidth;
    int EmptyCellHeight;
    wxRect NoCellRect;
    // Gutters and margins of a construct reach at most this many output pixels.
    int SpacingMaximum;

    // O.
    int TrimLowerBound;

    // P. Cursors
    wxCursor CursorProhibited;
    wxCursor CursorHand;
    wxCursor CursorSizeWE;
    wxCursor CursorSizeNS;

    // Q. Image reading constants
    int DefaultResolutionX;
    int DefaultResolutionY;
    int DefaultResolutionUnit;
    wxImageResizeQuality ScaleQuality;

    // R. Output option defaults
    int DefaultJpegQuality;
    int DefaultPngCompressionLevel;

    // S. Side letters N, E, S, W (also the four rotations)
    std::vector<wchar_t> SideLetters;
    // Translated side names "Top", "Right", "Bottom", "Left" (north, east,
    // south, west): the align/trim slider's label.
    std::vector<wxString> SideNames;

    // T. Folder pane colours and sizes
    wxColour FolderHighlightBackground;
    wxColour FolderHighlightText;
    wxColour FolderErrorColour;
    int ThumbnailSize;
    wxColour ThumbnailFrameColour;

    // U. Directory history
    wxBitmapBundle HistoryItemBitmap;
    size_t HistoryLength;
    wxString HistoryItemHelp;
    wxString LatestOutputLabel;
    wxString LatestOutputHelp;

    // V. Folder pane texts
    wxString MenuCopyHere;
    wxString MenuMoveHere;
    wxString MenuCancel;
    wxString UnknownSizeText;
    // The picture size of a source file (width, height), in the list's
    // tooltip and the properties dialog.
    wxString PictureSizeFormat;
    // The file properties dialog: title (file name), field labels, the
    // byte count (number with thousands separators) and the format of a
    // file that is not a readable picture.
    wxString PropertiesTitleFormat;
    wxString PropertiesNameLabel;
    wxString PropertiesFolderLabel;
    wxString PropertiesSizeLabel;
    wxString PropertiesModifiedLabel;
    wxString PropertiesPictureSizeLabel;
    wxString PropertiesFormatLabel;
    wxString PropertiesBytesFormat;
    wxString PropertiesUnknownFormat;

    // W. Tooltip
    int MaxTooltipWidth;
    const char* TooltipCreateFailure;
    int TooltipInitialDelay;
    int TooltipAutoPopDelay;
    // The tip opens this far from the pointer, below the cursor image, so that
    // it never appears under the pointer (which would count as leaving the window).
    wxPoint TooltipPointerOffset;
    int TooltipMargin;

    // X. Option defaults
    long DefaultUndoRedoMaximum;
    int DefaultThreadInterval;
    long DefaultGotImageCountMax;

    // Y. Settings value names
    const char* ValWindowPlacement;
    const char* ValSashPosition;
    const char* ValDirNameSource;
    const char* ValDirNameOutput;
    const char* ValDirNameSourceHistory;
    const char* ValFileDialogFilterIndex;
    const char* ValImagePaneShowGrid;
    const char* ValShowSplashScreen;
    const char* ValFolderPaneLocation;
    const char* ValBackgroundColor;
    const char* ValInvalidImageColor;
    const char* ValDropFileInheritProperty;
    const char* ValDropFileAcceptFromOthers;
    const char* ValUseExifOrientation;
    const char* ValUndoRedoMaximum;
    const char* ValThreadInterval;
    const char* ValGotImageCountMax;
    const char* ValJpegQuality;
    const char* ValBmpFormat;
    const char* ValTiffFormat;
    const char* ValTiffCompression;
    const char* ValPngFormat;
    const char* ValPngCompressionLevel;
    const char* ValNotebookSelection;
    const char* ValNotebookOutputSelection;
    const char* ValHideSelectingFrame;
    const char* ValSplitVertical;
    const char* ValSplitHorizontal;
    const char* ValSpacingColumns;
    const char* ValSpacingRows;
    const char* ValSpacingMargin;
    const char* ValSpacingSameGutters;

    // Z. WebP and AVIF output: option defaults, settings value names and
    // the refusal of a picture too large for WebP (width, height).
    int DefaultWebpQuality;
    int DefaultAvifQuality;
    int DefaultAvifSpeed;
    const char* ValWebpQuality;
    const char* ValWebpLossless;
    const char* ValAvifQuality;
    const char* ValAvifSpeed;
    wxString MsgWebpTooLarge;

private:
    TMyAppStrings(bool withDisplayResources);
};

// The published table. Valid from the moment the application (or a test's
// main) publishes it until that owner goes away.
const TMyAppStrings& GetAppStrings();
void PublishAppStrings(const TMyAppStrings* strings);
