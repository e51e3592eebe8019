#pragma once

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/string.h>

#include <memory>

#include "platform/TMyWindowPlacement.h"

// A clean settings file, a main window at a known place as the application's
// top window, and toolkit assertions turned into test failures.
class DialogTest : public ::testing::Test {
protected:
    static const wxRect MainRect;

    void SetUp() override;
    void TearDown() override;

    wxFrame* MainFrame() const { return m_frame; }

private:
    wxFrame* m_frame = nullptr;
};

// Reads one value of `keyPath` from the settings file; false when absent or unacceptable.
template <class T>
bool ReadSetting(const char* keyPath, const char* name, T& value);

// Writes values into the settings file as an earlier session would have.
void WriteSetting(const char* keyPath, const char* name, long value);
void WriteSetting(const char* keyPath, const char* name, const TMyWindowPlacement& value);
void WriteBinarySetting(const char* keyPath, const char* name, const std::vector<unsigned char>& bytes);

// A placement record whose normal rectangle is (left, top, left + width, top + height).
TMyWindowPlacement PlacementAt(int left, int top, int width, int height);

// Returns once the X server has carried out the pending moves, sizes and
// maps and every shown window has been laid out and painted afresh.
void Settle();
