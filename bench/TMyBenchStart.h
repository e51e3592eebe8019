/*
 * Initializes wxWidgets and its image handlers and publishes headless app strings for as long as
 * the object lives, with helpers that turn argv entries into paths and time one piece of work;
 * check IsOk before any work.
 */
#pragma once

#include <wx/image.h>
#include <wx/init.h>
#include <wx/string.h>

#include <chrono>
#include <functional>
#include <vector>

#include "base/TMyAppStrings.h"

// What every bench program sets up before it works, as the program does.
class TMyBenchStart {
public:
    TMyBenchStart(int& argc, char** argv) : m_initializer(argc, argv), m_strings(TMyAppStrings::Headless{})
    {
        wxInitAllImageHandlers();
        PublishAppStrings(&m_strings);
    }
    ~TMyBenchStart() { PublishAppStrings(nullptr); }
    TMyBenchStart(const TMyBenchStart&) = delete;
    TMyBenchStart& operator=(const TMyBenchStart&) = delete;

    bool IsOk() const { return m_initializer.IsOk(); }

    static std::vector<wxString> Paths(int count, char** argv)
    {
        std::vector<wxString> paths;
        for (int i = 0; i < count; ++i)
            paths.push_back(wxString::FromUTF8(argv[i]));
        return paths;
    }

    // Returns the wall time in ms from a steady clock even when work fails; work's result lands in
    // ok.
    static double Milliseconds(const std::function<bool()>& work, bool& ok)
    {
        const auto start = std::chrono::steady_clock::now();
        ok = work();
        const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
        return elapsed.count();
    }

private:
    // Declared before m_strings, so wx starts first and ends last.
    wxInitializer m_initializer;
    TMyAppStrings m_strings;
};
