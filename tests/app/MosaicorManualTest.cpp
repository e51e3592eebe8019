// The manual page, the bash completion and --help describe the same command
// line as the program has: every option, every name --option takes and its range.
#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/regex.h>
#include <wx/tokenzr.h>

#include <sys/wait.h>

#include <cstdio>
#include <set>
#include <string>

#include "settings/TMyOptionStore.h"
#include "support/TestSupport.h"

namespace {

// Both paths lie in the source tree given by a build-time macro.
const wxString Manual = wxString(MOSAICOR_SOURCE_DIR) + "/data/mosaicor.1";
const wxString Completion = wxString(MOSAICOR_SOURCE_DIR) + "/data/mosaicor.bash-completion";

// Wraps text in single quotes for the shell; each embedded quote becomes '\'' (close, escaped
// quote, reopen), so it's becomes 'it'\''s'.
wxString Quoted(const wxString& text)
{
    wxString quoted = text;
    quoted.Replace("'", "'\\''");
    return "'" + quoted + "'";
}

wxString ReadText(const wxString& path)
{
    wxString text;
    wxFFile file(path, "r");
    // A file that cannot be opened or read fails the test and yields an empty string.
    EXPECT_TRUE(file.IsOpened() && file.ReadAll(&text)) << path;
    return text;
}

// Standard output of a shell command, with its exit status.
std::pair<int, wxString> Shell(const wxString& command)
{
    // popen runs the command through the shell and reads only its standard output; stderr must be
    // redirected to be seen.
    FILE* pipe = popen(command.utf8_str(), "r");
    if (!pipe)
        return {-1, wxString()};
    std::string text;
    char buffer[4096];
    // The bytes are collected until fread returns 0 and decoded as UTF-8 only once whole, so
    // characters split across buffers stay intact.
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, n);
    const int status = pclose(pipe);
    // A process ended by a signal reports -1, just as a failed popen does.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, wxString::FromUTF8(text)};
}

// Every match of the regular expression's first group.
std::set<wxString> Captures(const wxString& text, const wxString& expression)
{
    wxRegEx regex(expression, wxRE_ADVANCED);
    EXPECT_TRUE(regex.IsValid()) << expression;
    std::set<wxString> found;
    wxString rest = text;
    size_t start = 0;
    size_t length = 0;
    // Match positions are relative to rest, so rest is cut after each match and the search goes on
    // beyond it; the set drops duplicates.
    while (regex.Matches(rest) && regex.GetMatch(&start, &length, 1)) {
        found.insert(rest.Mid(start, length));
        rest = rest.Mid(start + length);
    }
    return found;
}

// The text of the manual page's section `title`, up to the next section.
wxString Section(const wxString& manual, const wxString& title)
{
    // The leading newline keeps a match from starting mid-line; the text returned starts at .SH
    // and stops before the next .SH, or runs to the end for the last section.
    const int at = manual.Find("\n.SH " + title + "\n");
    EXPECT_NE(wxNOT_FOUND, at) << title;
    const wxString from = manual.Mid(at + 1);
    const int next = from.Find("\n.SH ");
    return next == wxNOT_FOUND ? from : from.Left(next);
}

// "Name min..max" for a number, "Name #RRGGBB" for a colour.
wxString NameWithRange(const TMyOptionValue::ImplBase& option)
{
    const wxString name = option.GetName();
    // A colour option has no numeric range to show.
    if (option.GetValue().CheckType<wxColour>())
        return name + " #RRGGBB";
    const TMyOptionValue::Range range = TMyOptionStore::AcceptedRange(option.GetName());
    return wxString::Format("%s %ld..%ld", name, range.min, range.max);
}

class ManualTest : public ::testing::Test {
protected:
    void TearDown() override { ReleaseOptionStore(); }

    std::set<wxString> StoreNamesWithRanges() const
    {
        std::set<wxString> names;
        for (const auto& option : GetOptionStore().GetOptions())
            names.insert(NameWithRange(*option));
        return names;
    }

    // What the completion offers for the words typed so far (the last one
    // being completed) in the directory `dir`, one candidate a line, sorted.
    wxString Complete(const wxString& words, const wxString& dir = "/") const
    {
        // The script changes into dir so file candidates are relative, sets COMP_WORDS to words
        // and COMP_CWORD to its last index, calls _mosaicor and prints COMPREPLY sorted in the C
        // locale. words is pasted unquoted, so callers write shell words such as '' for an empty
        // last word.
        const wxString script = "cd " + Quoted(dir) + " && source " + Quoted(Completion) + "; COMP_WORDS=(" +
                                words +
                                "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _mosaicor; "
                                "printf '%s\\n' \"${COMPREPLY[@]}\" | LC_ALL=C sort";
        // The whole script is quoted once more as the single argument of bash -c.
        const auto [status, out] = Shell("bash -c " + Quoted(script));
        EXPECT_EQ(0, status) << words;
        return out;
    }
};

TEST_F(ManualTest, ListsEveryOptionNameWithItsRange)
{
    // ".BR JpegQuality \" 0..100\"" under OPTION NAMES.
    const wxString names = Section(ReadText(Manual), "\"OPTION NAMES\"");
    std::set<wxString> documented;
    // From .BR JpegQuality " 0..100" the capture is JpegQuality "0..100, and the rebuilt entry is
    // JpegQuality 0..100, the same form NameWithRange makes.
    for (const wxString& entry : Captures(names, "\\.BR (\\w+ \"[^\"]*)\""))
        documented.insert(entry.BeforeFirst(' ') + " " + entry.AfterFirst('"').Strip(wxString::both));
    EXPECT_EQ(StoreNamesWithRanges(), documented);
}

TEST_F(ManualTest, ManualCompletionAndHelpNameTheSameOptions)
{
    const auto [status,
                help] = Shell("env -u DISPLAY -u WAYLAND_DISPLAY " + Quoted(MOSAICOR_EXECUTABLE) + " --help");
    ASSERT_EQ(0, status);
    const std::set<wxString> helped = Captures(help, "(--[a-z][a-z-]*)");
    ASSERT_FALSE(helped.empty()) << help;
    // The manual escapes dashes as \-\-; the capture keeps only the name, and the loop below adds
    // -- back.
    const std::set<wxString> manual = Captures(Section(ReadText(Manual), "OPTIONS"),
                                               "\\.B[IR]? [^\\n]*?\\\\-\\\\-([a-z][a-z-]*)");
    std::set<wxString> manualOptions;
    for (const wxString& name : manual)
        manualOptions.insert("--" + name);
    EXPECT_EQ(helped, manualOptions);
    std::set<wxString> completed;
    // Completing a lone dash must offer exactly the options --help lists.
    for (const wxString& line : wxStringTokenize(Complete("mosaicor -"), "\n", wxTOKEN_STRTOK))
        completed.insert(line);
    EXPECT_EQ(helped, completed);

    std::set<wxString> storeNames;
    for (const auto& option : GetOptionStore().GetOptions())
        storeNames.insert(wxString(option->GetName()) + "=");
    std::set<wxString> completedNames;
    // After --option with an empty word, completion must offer every store option name followed by
    // =.
    for (const wxString& line : wxStringTokenize(Complete("mosaicor --option ''"), "\n", wxTOKEN_STRTOK))
        completedNames.insert(line);
    EXPECT_EQ(storeNames, completedNames);
}

TEST_F(ManualTest, CompletionOffersWhatFitsTheWordBeforeIt)
{
    TMyTempDir dir;
    for (const char* name : {"plan.mosaic", "picture.png"})
        ASSERT_TRUE(wxFFile(dir.File(name), "w").IsOpened());
    ASSERT_TRUE(wxMkdir(dir.File("sub")));
    struct Case {
        const char* words;
        const char* expected;
    };
    // A prefix narrows option names. After --render, or as the first argument, only the .mosaic
    // file and the directory are offered. After a layout, a word starting with p offers both
    // files.
    const Case cases[] = {
        {"mosaicor --option Jpeg", "JpegQuality=\n"},
        {"mosaicor --option Png", "PngCompressionLevel=\nPngFormat=\n"},
        {"mosaicor --ve", "--version\n"},
        {"mosaicor --render ''", "plan.mosaic\nsub\n"},
        {"mosaicor ''", "plan.mosaic\nsub\n"},
        {"mosaicor --render plan.mosaic p", "picture.png\nplan.mosaic\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        EXPECT_EQ(wxString(c.expected), Complete(c.words, dir.Path()));
    }
}

TEST(ManualPageTest, FormatsWithoutWarnings)
{
    // 2>&1 >/dev/null sends stderr into the pipe and discards stdout, so out holds only man's
    // warnings; the locale and width are fixed for stable output.
    const auto [status, out] = Shell("LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l " + Quoted(Manual) +
                                     " 2>&1 >/dev/null");
    EXPECT_EQ(0, status);
    EXPECT_TRUE(out.empty()) << out;
}

} // namespace
