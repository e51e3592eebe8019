#pragma once

#include <wx/string.h>

#include <functional>
#include <memory>
#include <tuple>
#include <utility>

#include "platform/TMyRegKey.h"

// The persistent values of one owner on one settings key. The owner registers
// value sets once with an `Initiator`; they are read when the initiator goes
// out of scope and written when this object is destroyed, unless it was made
// read-only. Nothing is read or written in between.
//
//     TMyRegValues::Initiator initiator(m_values);
//     initiator.Add(TMyRegValues::ValueSet(
//         NMyCommonUtility::CreateClosure(&Owner::FillSash, this),    // void(std::pair<int, int>&)
//         NMyCommonUtility::CreateClosure(&Owner::ApplySash, this),   // void(const std::pair<int, int>&)
//         std::pair<wxString, std::pair<int, int>>(strings.ValSashPosition, {300, 300})));
class TMyRegValues {
public:
    class ValueSet;
    class Initiator;

    enum class Access { ReadWrite, ReadOnly };

    // `key` is not owned and must outlive this object.
    explicit TMyRegValues(TMyRegKey& key, Access access = Access::ReadWrite);
    // Writes every value set in registration order (nothing when read-only);
    // never throws.
    ~TMyRegValues();
    TMyRegValues(const TMyRegValues&) = delete;
    TMyRegValues& operator=(const TMyRegValues&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// A group of values that one owner reads and writes together: a writer and a
// reader closure built from the owner's fill and apply closures and one
// (value name, default) pair per value.
class TMyRegValues::ValueSet {
public:
    // `fill(T&...)` sets the values to save; values it leaves untouched are
    // saved as stored before (or as their defaults). `apply(const T&...)`
    // receives the values read, a default standing in for each value that is
    // missing or not acceptable. T is any type TMyRegKey reads and writes.
    template <class Fill, class Apply, class... T>
    ValueSet(Fill fill, Apply apply, std::pair<wxString, T>... values);

    ValueSet(ValueSet&&) = default;
    ValueSet& operator=(ValueSet&&) = default;

    // Saves the values; when the fill closure throws, the values as they stand
    // are saved before the exception leaves.
    void Write(TMyRegKey& key) const { m_writer(key); }
    void Read(const TMyRegKey& key) const { m_reader(key); }

private:
    template <class Entries>
    static void StoreAll(TMyRegKey& key, const Entries& entries);
    template <class Entries>
    static void LoadAll(const TMyRegKey& key, Entries& entries);

    std::function<void(TMyRegKey&)> m_writer;
    std::function<void(const TMyRegKey&)> m_reader;
};

// Registers value sets into a TMyRegValues; its end reads every value set
// registered so far, in registration order. Never throws from its destructor.
class TMyRegValues::Initiator {
public:
    explicit Initiator(TMyRegValues& values);
    ~Initiator();
    Initiator(const Initiator&) = delete;
    Initiator& operator=(const Initiator&) = delete;

    void Add(ValueSet valueSet);

private:
    TMyRegValues* m_values;
};

template <class Entries>
void TMyRegValues::ValueSet::StoreAll(TMyRegKey& key, const Entries& entries)
{
    std::apply([&key](const auto&... entry) { (key.SetValue(entry.first, entry.second), ...); }, entries);
}

template <class Entries>
void TMyRegValues::ValueSet::LoadAll(const TMyRegKey& key, Entries& entries)
{
    // A failed query leaves the default in place.
    std::apply([&key](auto&... entry) { (key.QueryValue(entry.first, entry.second), ...); }, entries);
}

template <class Fill, class Apply, class... T>
TMyRegValues::ValueSet::ValueSet(Fill fill, Apply apply, std::pair<wxString, T>... values)
{
    static_assert(sizeof...(T) > 0, "a value set holds at least one value");
    using Entries = std::tuple<std::pair<wxString, T>...>;
    Entries defaults(std::move(values)...);

    m_writer = [fill, defaults](TMyRegKey& key) mutable {
        Entries current = defaults;
        LoadAll(key, current);
        try {
            std::apply([&fill](auto&... entry) { fill(entry.second...); }, current);
        } catch (...) {
            StoreAll(key, current);
            throw;
        }
        StoreAll(key, current);
    };
    m_reader = [apply, defaults](const TMyRegKey& key) mutable {
        Entries current = defaults;
        LoadAll(key, current);
        std::apply([&apply](const auto&... entry) { apply(entry.second...); }, current);
    };
}
