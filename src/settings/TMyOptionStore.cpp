/*
 * Holds the program's options as typed bindings, each registered with a settings value set so it
 * is read when the store is built and written back when that value set is destroyed, and turns
 * stored choices into image handler option values. Impl makes one binding per option with its
 * default and its range from AcceptedRange, lists them in `options`, and hands each to the value
 * set through an initiator. The accessors read a binding's current value and convert it;
 * SetOption, SetToDialog and GetFromDialog reach the bindings by name or in list order. A
 * process-wide holder creates the store on first use and can swap in a read-only one or release
 * it.
 */
#include "settings/TMyOptionStore.h"

#include <wx/imagpng.h>

#include <cstring>
#include <initializer_list>
#include <limits>
#include <utility>

#include "base/TMyAppStrings.h"

namespace {

using TMyOptionValue::ControlKind;
using Binding = std::shared_ptr<TMyOptionValue::ImplBase>;
using LongOption = std::shared_ptr<TMyOptionValue::Impl<long>>;
using ColourOption = std::shared_ptr<TMyOptionValue::Impl<wxColour>>;

using TMyOptionValue::Range;

// The accepted range is looked up by the same name, so a name missing from AcceptedRange's table
// accepts any long.
LongOption Number(const char* name, ControlKind kind, long defaultValue)
{
    return std::make_shared<TMyOptionValue::Impl<long>>(name, kind, defaultValue,
                                                        TMyOptionStore::AcceptedRange(name));
}

// The range is looked up as for numbers, but the colour overload of IsAccepted ignores it, so
// every stored colour is taken.
ColourOption Colour(const char* name, const wxColour& defaultValue)
{
    return std::make_shared<TMyOptionValue::Impl<wxColour>>(name, ControlKind::ColourPanel, defaultValue,
                                                            TMyOptionStore::AcceptedRange(name));
}

// The handler option value a stored choice stands for; the first value also
// stands for any choice out of range.
int Choose(long choice, std::initializer_list<int> values)
{
    // Example: a stored BMP choice of 7 or -1 with six values becomes 0 and yields 24.
    if (choice < 0 || choice >= static_cast<long>(values.size()))
        choice = 0;
    // An initializer_list's begin() is a pointer, so indexing it picks the choice-th value, e.g.
    // choice 2 of {24, 8, 9, ...} gives 9.
    return values.begin()[choice];
}

} // namespace

struct TMyOptionStore::Impl {
    // Every option with its default, in registration order.
    LongOption showSplashScreen;
    LongOption folderPaneLocation;
    ColourOption backgroundColor;
    ColourOption invalidImageColor;
    LongOption dropFileInheritProperty;
    LongOption dropFileAcceptFromOthers;
    LongOption useExifOrientation;
    LongOption undoRedoMaximum;
    LongOption jpegQuality;
    LongOption bmpFormat;
    LongOption tiffFormat;
    LongOption tiffCompression;
    LongOption pngFormat;
    LongOption pngCompressionLevel;
    LongOption threadInterval;
    LongOption gotImageCountMax;
    LongOption spacingColumns;
    LongOption spacingRows;
    LongOption spacingMargin;
    LongOption webpQuality;
    LongOption webpLossless;
    LongOption avifQuality;
    LongOption avifSpeed;
    // Holds the same shared bindings as the named members, so the accessors and the loops over
    // `options` see one object per option.
    std::vector<Binding> options;
    // Declared after the options, so that `values` is destroyed first and
    // writes them while they and the key still exist.
    TMyRegKey key;
    TMyRegValues values;

    // Members initialise in declaration order, so every binding exists before `options` lists it
    // and `key` exists before `values` is built on it.
    Impl(const TMyAppStrings& s, TMyRegValues::Access access)
        : showSplashScreen(Number(s.ValShowSplashScreen, ControlKind::CheckBox, 1)),
          folderPaneLocation(Number(s.ValFolderPaneLocation, ControlKind::RadioBox, s.DefaultFolderPaneLocation)),
          backgroundColor(Colour(s.ValBackgroundColor, s.DefaultBackgroundColor)),
          invalidImageColor(Colour(s.ValInvalidImageColor, s.DefaultInvalidImageColor)),
          dropFileInheritProperty(Number(s.ValDropFileInheritProperty, ControlKind::CheckBox, 0)),
          dropFileAcceptFromOthers(Number(s.ValDropFileAcceptFromOthers, ControlKind::CheckBox, 0)),
          useExifOrientation(Number(s.ValUseExifOrientation, ControlKind::CheckBox, 1)),
          undoRedoMaximum(Number(s.ValUndoRedoMaximum, ControlKind::SpinCtrl, s.DefaultUndoRedoMaximum)),
          jpegQuality(Number(s.ValJpegQuality, ControlKind::SpinCtrl, s.DefaultJpegQuality)),
          bmpFormat(Number(s.ValBmpFormat, ControlKind::RadioBox, 0)),
          tiffFormat(Number(s.ValTiffFormat, ControlKind::RadioBox, 0)),
          tiffCompression(Number(s.ValTiffCompression, ControlKind::RadioBox, 0)),
          pngFormat(Number(s.ValPngFormat, ControlKind::RadioBox, 0)),
          pngCompressionLevel(Number(s.ValPngCompressionLevel, ControlKind::SpinCtrl, s.DefaultPngCompressionLevel)),
          threadInterval(Number(s.ValThreadInterval, ControlKind::SpinCtrl, s.DefaultThreadInterval)),
          gotImageCountMax(Number(s.ValGotImageCountMax, ControlKind::SpinCtrl, s.DefaultGotImageCountMax)),
          spacingColumns(Number(s.ValSpacingColumns, ControlKind::SpinCtrl, 0)),
          spacingRows(Number(s.ValSpacingRows, ControlKind::SpinCtrl, 0)),
          spacingMargin(Number(s.ValSpacingMargin, ControlKind::SpinCtrl, 0)),
          webpQuality(Number(s.ValWebpQuality, ControlKind::SpinCtrl, s.DefaultWebpQuality)),
          webpLossless(Number(s.ValWebpLossless, ControlKind::CheckBox, 0)),
          avifQuality(Number(s.ValAvifQuality, ControlKind::SpinCtrl, s.DefaultAvifQuality)),
          avifSpeed(Number(s.ValAvifSpeed, ControlKind::SpinCtrl, s.DefaultAvifSpeed)),
          options{showSplashScreen, folderPaneLocation, backgroundColor, invalidImageColor,
                  dropFileInheritProperty, dropFileAcceptFromOthers, useExifOrientation, undoRedoMaximum,
                  jpegQuality, bmpFormat, tiffFormat, tiffCompression,
                  pngFormat, pngCompressionLevel, threadInterval, gotImageCountMax,
                  spacingColumns, spacingRows, spacingMargin,
                  webpQuality, webpLossless, avifQuality, avifSpeed},
          key(TMyRegKey::HKCU, wxString::FromUTF8(s.RegKeyOption)),
          values(key, access)
    {
        // Each binding registers closures on its own `this`; the named members and `options` keep
        // those objects alive until after `values` is destroyed.
        TMyRegValues::Initiator initiator(values);
        for (const Binding& option : options)
            option->AddToRegValues(initiator);
    }

    // A linear search comparing names by content, not by pointer; a null name matches nothing and
    // yields null.
    Binding Find(const char* name) const
    {
        for (const Binding& option : options)
            if (name && std::strcmp(option->GetName(), name) == 0)
                return option;
        return nullptr;
    }
};

// GetAppStrings is needed only here, for the names, defaults and settings key.
TMyOptionStore::TMyOptionStore(TMyRegValues::Access access)
    : m_impl(std::make_unique<Impl>(GetAppStrings(), access))
{
}

TMyOptionStore::~TMyOptionStore() = default;

// The table is rebuilt on each call and searched linearly; the first entry whose name equals
// `valueName` by content wins.
Range TMyOptionStore::AcceptedRange(const char* valueName)
{
    const TMyAppStrings& s = GetAppStrings();
    const Range checkBox{0, 1};
    const std::pair<const char*, Range> ranges[] = {
        {s.ValShowSplashScreen, checkBox},
        {s.ValFolderPaneLocation, {0, 3}},
        {s.ValDropFileInheritProperty, checkBox},
        {s.ValDropFileAcceptFromOthers, checkBox},
        {s.ValUseExifOrientation, checkBox},
        {s.ValUndoRedoMaximum, {0, 100}},
        {s.ValJpegQuality, {0, 100}},
        {s.ValBmpFormat, {0, 5}},
        {s.ValTiffFormat, {0, 2}},
        {s.ValTiffCompression, {0, 2}},
        {s.ValPngFormat, {0, 3}},
        {s.ValPngCompressionLevel, {0, 9}},
        // A watch cycle of 0 ms never waits and never has time for a
        // thumbnail, and a budget of 0 never makes one: both start at 1.
        {s.ValThreadInterval, {1, 1000}},
        {s.ValGotImageCountMax, {1, 10}},
        {s.ValSpacingColumns, {0, s.SpacingMaximum}},
        {s.ValSpacingRows, {0, s.SpacingMaximum}},
        {s.ValSpacingMargin, {0, s.SpacingMaximum}},
        // The encoders' own ranges: libwebp's and aom's quality 0 is no
        // picture worth saving, aom's speed runs from 0 (slowest) to 9.
        {s.ValWebpQuality, {1, 100}},
        {s.ValWebpLossless, checkBox},
        {s.ValAvifQuality, {1, 100}},
        {s.ValAvifSpeed, {0, 9}},
    };
    for (const auto& [name, range] : ranges) {
        if (valueName && std::strcmp(name, valueName) == 0)
            return range;
    }
    // Unknown and null names, including both colour options, get the whole range of long, so Apply
    // accepts any stored number for them.
    return {std::numeric_limits<long>::min(), std::numeric_limits<long>::max()};
}

bool TMyOptionStore::ShowSplashScreen() const
{
    // Any nonzero value counts as true, not just 1.
    return m_impl->showSplashScreen->Get() != 0;
}

int TMyOptionStore::FolderPaneLocation() const
{
    return static_cast<int>(m_impl->folderPaneLocation->Get());
}

wxColour TMyOptionStore::BackgroundColor() const
{
    return m_impl->backgroundColor->Get();
}

wxColour TMyOptionStore::InvalidImageColor() const
{
    return m_impl->invalidImageColor->Get();
}

bool TMyOptionStore::DropFileInheritProperty() const
{
    return m_impl->dropFileInheritProperty->Get() != 0;
}

bool TMyOptionStore::DropFileAcceptFromOthers() const
{
    return m_impl->dropFileAcceptFromOthers->Get() != 0;
}

bool TMyOptionStore::UseExifOrientation() const
{
    return m_impl->useExifOrientation->Get() != 0;
}

long TMyOptionStore::UndoRedoMaximum() const
{
    return m_impl->undoRedoMaximum->Get();
}

int TMyOptionStore::ThreadInterval() const
{
    return static_cast<int>(m_impl->threadInterval->Get());
}

long TMyOptionStore::GotImageCountMax() const
{
    return m_impl->gotImageCountMax->Get();
}

int TMyOptionStore::JpegQuality() const
{
    return static_cast<int>(m_impl->jpegQuality->Get());
}

int TMyOptionStore::BmpFormat() const
{
    // The choice index selects in list order, e.g. choice 1 gives 8, choice 5 gives 2.
    return Choose(m_impl->bmpFormat->Get(), {24, 8, 9, 10, 4, 2});
}

TMyOptionStore::TiffFormatValues TMyOptionStore::TiffFormat() const
{
    const long choice = m_impl->tiffFormat->Get();
    // One choice drives both values: choice 0 gives {2, 8}, choice 2 gives {0, 1}, and an
    // out-of-range choice falls back to {2, 8}.
    return {Choose(choice, {2, 0, 0}), Choose(choice, {8, 8, 1})};
}

int TMyOptionStore::TiffCompression() const
{
    // Example: choice 1 gives 5, choice 9 falls back to 1.
    return Choose(m_impl->tiffCompression->Get(), {1, 5, 7});
}

int TMyOptionStore::PngFormat() const
{
    return Choose(m_impl->pngFormat->Get(),
                  {wxPNG_TYPE_COLOUR, wxPNG_TYPE_PALETTE, wxPNG_TYPE_GREY, wxPNG_TYPE_GREY_RED});
}

int TMyOptionStore::PngCompressionLevel() const
{
    return static_cast<int>(m_impl->pngCompressionLevel->Get());
}

int TMyOptionStore::SpacingColumns() const
{
    return static_cast<int>(m_impl->spacingColumns->Get());
}

int TMyOptionStore::SpacingRows() const
{
    return static_cast<int>(m_impl->spacingRows->Get());
}

int TMyOptionStore::SpacingMargin() const
{
    return static_cast<int>(m_impl->spacingMargin->Get());
}

int TMyOptionStore::WebpQuality() const
{
    return static_cast<int>(m_impl->webpQuality->Get());
}

bool TMyOptionStore::WebpLossless() const
{
    return m_impl->webpLossless->Get() != 0;
}

int TMyOptionStore::AvifQuality() const
{
    return static_cast<int>(m_impl->avifQuality->Get());
}

int TMyOptionStore::AvifSpeed() const
{
    return static_cast<int>(m_impl->avifSpeed->Get());
}

bool TMyOptionStore::IsChanged(const char* valueName) const
{
    const Binding option = m_impl->Find(valueName);
    // An unknown name finds no binding and reads as unchanged.
    return option && option->IsChanged();
}

const std::vector<std::shared_ptr<TMyOptionValue::ImplBase>>& TMyOptionStore::GetOptions() const
{
    return m_impl->options;
}

std::shared_ptr<TMyOptionValue::ImplBase> TMyOptionStore::FindOption(const char* valueName) const
{
    return m_impl->Find(valueName);
}

bool TMyOptionStore::SetOption(const char* valueName, long value)
{
    const Binding option = m_impl->Find(valueName);
    // The control kind is checked before converting, so a colour option refuses a number; setting
    // the value it already holds returns true but leaves the changed flag as it was.
    return option && option->GetControlKind() != ControlKind::ColourPanel && option->SetValue(wxAny(value));
}

bool TMyOptionStore::SetOption(const char* valueName, const wxColour& value)
{
    const Binding option = m_impl->Find(valueName);
    // Only a colour-panel binding takes a colour; a number option returns false without
    // converting.
    return option && option->GetControlKind() == ControlKind::ColourPanel && option->SetValue(wxAny(value));
}

void TMyOptionStore::SetToDialog(TMyOptionControls& dialog)
{
    // Each binding writes its control and clears its changed flag.
    for (const Binding& option : m_impl->options)
        option->SetToDialog(dialog);
}

void TMyOptionStore::GetFromDialog(TMyOptionControls& dialog)
{
    // Each binding reads its control back and marks itself changed only when the value differs.
    for (const Binding& option : m_impl->options)
        option->GetFromDialog(dialog);
}

namespace {

std::unique_ptr<TMyOptionStore>& StoreHolder()
{
    // A function-local static, so the store is destroyed during static destruction at exit, which
    // writes the options.
    static std::unique_ptr<TMyOptionStore> store;
    return store;
}

} // namespace

TMyOptionStore& GetOptionStore()
{
    std::unique_ptr<TMyOptionStore>& store = StoreHolder();
    if (!store)
        store = std::make_unique<TMyOptionStore>();
    return *store;
}

void UseReadOnlyOptionStore()
{
    // The read-only store is constructed before the old one is destroyed, so it reads the settings
    // before the old store writes its values back.
    StoreHolder() = std::make_unique<TMyOptionStore>(TMyRegValues::Access::ReadOnly);
}

void ReleaseOptionStore()
{
    // Resetting runs the store's destructor now, writing every option unless the store is
    // read-only.
    StoreHolder().reset();
}
