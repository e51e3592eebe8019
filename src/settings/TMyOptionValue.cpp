/*
 * Keeps one option's name, control kind, default, accepted range, current value and changed flag,
 * and moves that value between the settings value set, the options dialog and callers. The local
 * overloads pick the dialog's number or colour accessor from T. Registration gives the value set a
 * Fill and an Apply closure; Apply enforces the range on what is read, Store sets the changed flag
 * only on a real change. Impl is instantiated for long and wxColour.
 */
#include "settings/TMyOptionValue.h"

#include "base/NMyCommonUtility.h"

namespace TMyOptionValue {

namespace {

// The unnamed third parameter only selects this overload by type.
long ReadControl(const TMyOptionControls& dialog, const char* name, long)
{
    return dialog.GetLongControl(name);
}

wxColour ReadControl(const TMyOptionControls& dialog, const char* name, const wxColour&)
{
    return dialog.GetColourControl(name);
}

void WriteControl(TMyOptionControls& dialog, const char* name, long value)
{
    dialog.SetLongControl(name, value);
}

void WriteControl(TMyOptionControls& dialog, const char* name, const wxColour& value)
{
    dialog.SetColourControl(name, value);
}

bool IsAccepted(long value, const Range& accepted)
{
    return accepted.Contains(value);
}

bool IsAccepted(const wxColour&, const Range&)
{
    return true;
}

} // namespace

template <class T>
Impl<T>::Impl(const char* name, ControlKind kind, T defaultValue, Range accepted)
    : m_name(name), m_kind(kind), m_default(defaultValue), m_accepted(accepted), m_value(defaultValue)
{
}

template <class T>
void Impl<T>::GetFromDialog(TMyOptionControls& dialog)
{
    // m_value is passed only to choose the overload; Store compares the read value against it.
    Store(ReadControl(dialog, m_name, m_value));
}

template <class T>
void Impl<T>::SetToDialog(TMyOptionControls& dialog)
{
    WriteControl(dialog, m_name, m_value);
    // Cleared after writing, so a later Store of a differing value is what marks the option
    // changed again.
    m_changed = false;
}

template <class T>
void Impl<T>::AddToRegValues(TMyRegValues::Initiator& initiator)
{
    using NMyCommonUtility::CreateClosure;
    initiator.Add(TMyRegValues::ValueSet(CreateClosure(&Impl::Fill, this), CreateClosure(&Impl::Apply, this),
                                         std::pair<wxString, T>(m_name, m_default)));
}

// A number the options dialog could not have given (a hand-edited file, a
// damaged one) would reach the program unchecked: a watch cycle of -1 ms
// makes the folder watch spin.
template <class T>
void Impl<T>::Apply(const T& value)
{
    // Example: a thread interval read as -1 lies outside 1..1000, so the default is kept instead.
    m_value = IsAccepted(value, m_accepted) ? value : m_default;
}

template <class T>
bool Impl<T>::SetValue(const wxAny& value)
{
    T typed;
    // A wxAny that cannot convert to T leaves the value and the flag untouched and returns false.
    if (!value.GetAs(&typed))
        return false;
    Store(typed);
    return true;
}

template <class T>
void Impl<T>::Store(const T& value)
{
    // An equal value neither changes the option nor sets the flag.
    if (value == m_value)
        return;
    m_value = value;
    m_changed = true;
}

template class Impl<long>;
template class Impl<wxColour>;

} // namespace TMyOptionValue
