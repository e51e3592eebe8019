/*
 * Keeps the value sets registered for one settings key and runs them at two moments: an
 * Initiator's destructor creates the key, runs every set's reader in registration order and closes
 * it, and the TMyRegValues destructor does the same with the writers unless access is read-only.
 * Each step goes through RunGuarded, so a failing create, read, write or close is logged as a
 * warning and the remaining steps still run.
 */
#include "settings/TMyRegValues.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <exception>
#include <vector>

namespace {

// Readers and writers run from destructors: a failing one is reported and
// skipped, so the others still run and the key is still closed.
template <class Call>
void RunGuarded(Call call)
{
    try {
        call();
    } catch (const std::exception& e) {
        wxLogWarning(_("A setting could not be read or saved: %s"), e.what());
    } catch (...) {
        wxLogWarning(_("A setting could not be read or saved."));
    }
}

} // namespace

struct TMyRegValues::Impl {
    TMyRegKey* key;
    Access access;
    std::vector<ValueSet> valueSets;
};

TMyRegValues::TMyRegValues(TMyRegKey& key, Access access)
    : m_impl(std::make_unique<Impl>(Impl{&key, access, {}}))
{
}

TMyRegValues::~TMyRegValues()
{
    // With no value sets registered the key is neither created nor closed.
    if (m_impl->valueSets.empty() || m_impl->access == Access::ReadOnly)
        return;
    TMyRegKey& key = *m_impl->key;
    RunGuarded([&key] { key.Create(); });
    for (const ValueSet& valueSet : m_impl->valueSets)
        RunGuarded([&] { valueSet.Write(key); });
    RunGuarded([&key] { key.Close(); });
}

TMyRegValues::Initiator::Initiator(TMyRegValues& values)
    : m_values(&values)
{
}

TMyRegValues::Initiator::~Initiator()
{
    const std::vector<ValueSet>& valueSets = m_values->m_impl->valueSets;
    if (valueSets.empty())
        return;
    TMyRegKey& key = *m_values->m_impl->key;
    RunGuarded([&key] { key.Create(); });
    for (const ValueSet& valueSet : valueSets)
        RunGuarded([&] { valueSet.Read(key); });
    RunGuarded([&key] { key.Close(); });
}

void TMyRegValues::Initiator::Add(ValueSet valueSet)
{
    // Sets added after an Initiator ended are still written here but never read.
    m_values->m_impl->valueSets.push_back(std::move(valueSet));
}
