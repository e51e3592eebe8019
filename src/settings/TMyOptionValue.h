#pragma once

#include <wx/any.h>
#include <wx/colour.h>

#include "settings/TMyRegValues.h"

// The options dialog as the option bindings see it: the control that shows
// each option, found by the option's settings value name (the string table's
// `Val...` member). The options dialog implements it in the GUI library, so
// the options store never touches a window and tests can stand in for it.
class TMyOptionControls {
public:
    virtual ~TMyOptionControls() = default;

    // Check box (0 or 1), radio box (selection index) or spin control (value).
    virtual long GetLongControl(const char* valueName) const = 0;
    virtual void SetLongControl(const char* valueName, long value) = 0;
    // Colour panel: its background colour.
    virtual wxColour GetColourControl(const char* valueName) const = 0;
    virtual void SetColourControl(const char* valueName, const wxColour& value) = 0;
};

namespace TMyOptionValue {

// The kind of control that shows an option in the options dialog.
enum class ControlKind { CheckBox, RadioBox, SpinCtrl, ColourPanel };

// The numbers an option takes from the settings, bounds included.
struct Range {
    long min;
    long max;

    bool Contains(long value) const { return value >= min && value <= max; }
};

// The binding of one option: settings value name, default, current value and
// changed flag. The flag is set at creation, so every option counts as changed
// until the options dialog has shown it.
class ImplBase {
public:
    virtual ~ImplBase() = default;

    // Reads the option's control; a value different from the current one is
    // stored and marks the option changed.
    virtual void GetFromDialog(TMyOptionControls& dialog) = 0;
    // Shows the current value in the option's control and clears the changed flag.
    virtual void SetToDialog(TMyOptionControls& dialog) = 0;
    // `long` for numeric options, `wxColour` for colours.
    virtual wxAny GetValue() const = 0;
    virtual bool IsChanged() const = 0;
    // Registers one value set: the reader stores the value read (or the
    // default, also for a number outside the option's range) without touching
    // the changed flag; the writer saves the current value.
    virtual void AddToRegValues(TMyRegValues::Initiator& initiator) = 0;

    virtual const char* GetName() const = 0;
    virtual ControlKind GetControlKind() const = 0;
    virtual wxAny GetDefault() const = 0;
    // Stores `value` (of the option's type, see GetValue) and marks the option
    // changed when it differs from the current one. False, and nothing
    // changed, when `value` is of another type.
    virtual bool SetValue(const wxAny& value) = 0;
};

// A binding holding a value of type T: `long` (check box, radio box, spin
// control) or `wxColour` (colour panel).
template <class T>
class Impl final : public ImplBase {
public:
    // `accepted` bounds a number read from the settings; colours take any colour.
    Impl(const char* name, ControlKind kind, T defaultValue, Range accepted);

    void GetFromDialog(TMyOptionControls& dialog) override;
    void SetToDialog(TMyOptionControls& dialog) override;
    wxAny GetValue() const override { return m_value; }
    bool IsChanged() const override { return m_changed; }
    void AddToRegValues(TMyRegValues::Initiator& initiator) override;
    const char* GetName() const override { return m_name; }
    ControlKind GetControlKind() const override { return m_kind; }
    wxAny GetDefault() const override { return m_default; }
    bool SetValue(const wxAny& value) override;

    const T& Get() const { return m_value; }

private:
    void Store(const T& value);
    void Fill(T& value) const { value = m_value; }
    void Apply(const T& value);

    const char* m_name;
    ControlKind m_kind;
    T m_default;
    Range m_accepted;
    T m_value;
    bool m_changed = true;
};

extern template class Impl<long>;
extern template class Impl<wxColour>;

} // namespace TMyOptionValue
