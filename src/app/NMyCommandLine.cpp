/*
 * Runs the program without a window when the arguments ask for it. IsHeadless decides from argv
 * alone, and RunHeadless starts the toolkit as a console application, publishes headless strings
 * and then hands the arguments to Run. Run answers --help and --version itself and otherwise
 * demands --render FILE.mosaic with exactly one OUTPUT, plus optional --option and --spacing
 * overrides. Render then loads the layout, rebuilds the construct and writes the picture. The exit
 * status is 0 on success, 1 when reading or writing fails (Fail) and 2 for wrong arguments (Refuse
 * and the parser's mistakes).
 */
#include "app/NMyCommandLine.h"

#include <wx/app.h>
#include <wx/cmdline.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/translation.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "base/TMyAppStrings.h"
#include "construct/TMyConstruct.h"
#include "construct/TMyConstructLayout.h"
#include "construct/TMyLayoutDocument.h"
#include "construct/TMySpacing.h"
#include "image/TMyDisplayJobs.h"
#include "image/TMyImageRead.h"
#include "platform/NMyFileReplace.h"
#include "settings/TMyOptionStore.h"

namespace {

// GTK's own options, which its initialisation takes out of the arguments of the window.
const char* const ToolkitOptions[] = {"--display",          "--class",     "--name",         "--gtk-module",
                                      "--g-fatal-warnings", "--gtk-debug", "--gtk-no-debug", "--gdk-debug",
                                      "--gdk-no-debug"};

// Printed after the parser's first error line, so a wrong command line gets a one-line hint
// instead of the whole help.
const char* const UsageLine =
    "usage: mosaicor [FILE.mosaic] | --render FILE.mosaic OUTPUT [--option Name=Value]... [--spacing C,R,M] | --help | --version";

bool IsToolkitOption(const char* argument)
{
    // Each option matches as a whole word or followed by '=': "--display" and "--display=:0"
    // match, "--displayx" does not.
    for (const char* option : ToolkitOptions) {
        const size_t length = std::strlen(option);
        if (std::strncmp(argument, option, length) == 0 && (argument[length] == '\0' || argument[length] == '='))
            return true;
    }
    return false;
}

// Collects what the parser would print, so that a mistake costs one line.
class TMyMessageCollector : public wxMessageOutput {
public:
    wxString text;

protected:
    // Every message the parser would print is appended here instead of being shown; Run keeps only
    // the first line of it.
    void Output(const wxString& message) override { text += message; }
};

// The help switch makes Parse return -1 through wxCMD_LINE_OPTION_HELP. OUTPUT is optional to the
// parser; Run itself demands exactly one parameter when rendering.
const wxCmdLineEntryDesc Usage[] = {
    {wxCMD_LINE_SWITCH, "h", "help", "show this help and exit", wxCMD_LINE_VAL_NONE, wxCMD_LINE_OPTION_HELP},
    {wxCMD_LINE_SWITCH, nullptr, "version", "show the version and exit", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_OPTION, nullptr, "render", "write the picture of the layout FILE.mosaic to OUTPUT, without a window",
     wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_OPTION, nullptr, "option",
     "with --render: use Name=Value instead of the stored option Name (JpegQuality=95, "
     "BackgroundColor=#E6E6E6, ...); may be repeated",
     wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_MULTIPLE},
    {wxCMD_LINE_OPTION, nullptr, "spacing",
     "with --render: use the gutters between columns and rows and the margin COLUMNS,ROWS,MARGIN (output pixels, "
     "0 to 10000) instead of the layout's",
     wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_PARAM, nullptr, nullptr, "OUTPUT", wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL},
    wxCMD_LINE_DESC_END};

int Fail(const wxString& message)
{
    wxString line = message;
    // Newlines become spaces, so each failure is a single stderr line prefixed with the program
    // name.
    line.Replace("\n", " ");
    std::fprintf(stderr, "mosaicor: %s\n", line.utf8_str().data());
    return 1;
}

// Wrong arguments: the run ends before anything is read or written.
int Refuse(const wxString& message)
{
    // Prints as Fail does but returns 2, the same status Run gives for the parser's mistakes.
    Fail(message);
    return 2;
}

// "Name=Value": a number within the range the options dialog offers, or
// "#RRGGBB" for a colour. The store of a headless run is read-only, so the
// value holds for this run only.
bool ApplyOption(const wxString& assignment, wxString& error)
{
    const wxString name = assignment.BeforeFirst('=');
    const wxString value = assignment.AfterFirst('=');
    TMyOptionStore& store = GetOptionStore();
    const auto option = store.FindOption(name.utf8_str());
    // Without '=' the whole text counts as the name, so "JpegQuality" alone is refused here even
    // when that option exists.
    if (!option || !assignment.Contains("=")) {
        error = wxString::Format("unknown option \"%s\" (expected Name=Value with a name of the options)", name);
        return false;
    }
    if (option->GetControlKind() == TMyOptionValue::ControlKind::ColourPanel) {
        wxColour colour;
        // A colour needs the leading '#', a value wxColour accepts and the store's acceptance; any
        // failing step gives the same message.
        if (value.StartsWith("#") && colour.Set(value) && store.SetOption(name.utf8_str(), colour))
            return true;
        error = wxString::Format("option %s: \"%s\" is not a colour #RRGGBB", name, value);
        return false;
    }
    const TMyOptionValue::Range range = TMyOptionStore::AcceptedRange(name.utf8_str());
    long number = 0;
    // Example: JpegQuality=95 passes only when 95 lies in the accepted range; a non-number or a
    // value outside it reports that range in the error.
    if (value.ToLong(&number) && range.Contains(number) && store.SetOption(name.utf8_str(), number))
        return true;
    error = wxString::Format("option %s: \"%s\" is not a number from %ld to %ld", name, value, range.min, range.max);
    return false;
}

// The picture may replace any file but the layout and its sources.
bool IsInput(const wxString& output, const wxString& layoutPath, const TMyLayoutDocument& document)
{
    // The layout path is checked first, then the path of every entry; the first match refuses the
    // output.
    if (NMyFileReplace::SameFile(output, layoutPath))
        return true;
    for (const TMyLayoutEntry& entry : document.GetEntries())
        if (NMyFileReplace::SameFile(output, entry.path))
            return true;
    return false;
}

int Render(const wxString& layoutPath, const wxString& output, const std::optional<TMySpacing>& spacing,
           const wxCmdLineParser& parser)
{
    // The read-only store is selected before the overrides are applied, so they land in the store
    // this run uses, and a wrong --option is refused with status 2 before the layout is read.
    UseReadOnlyOptionStore();
    wxString error;
    for (const wxCmdLineArg& arg : parser.GetArguments())
        if (arg.GetKind() == wxCMD_LINE_OPTION && arg.GetLongName() == "option" && !ApplyOption(arg.GetStrVal(), error))
            return Refuse(error);
    TMyLayoutDocument document;
    if (!document.Load(layoutPath, error))
        return Fail(layoutPath + ": " + error);
    // Checked before the construct is built, so a refused output costs no decoding.
    if (IsInput(output, layoutPath, document))
        return Fail(output + ": this is the layout or one of its sources; it is not overwritten");

    TMyConstruct construct;
    // The layout's zoom is set before ApplyTo; --spacing is applied after it, so it overrides
    // whatever spacing the layout brought.
    construct.SetZoom(document.GetZoom());
    const TMyLayoutOpenReport report = document.ApplyTo(construct);
    if (spacing)
        construct.SetSpacing(*spacing);
    // A report that is not clean is printed to stderr but does not stop the render.
    if (!report.IsClean())
        std::fprintf(stderr, "%s\n", report.Message().utf8_str().data());
    // As the window's "Save as": a file used by several elements is decoded once.
    const TMyImageRead::CacheScope cache;
    // The cache scope above lasts until Render returns, covering both Update and Save.
    TMyConstructLayout layout;
    layout.Update(construct);
    if (!layout.Save(construct, output)) {
        const wxString refusal = layout.SaveRefusal(construct, output);
        return Fail(output + ": " + (refusal.empty() ? GetAppStrings().MsgFailedOutputFile : refusal));
    }
    return 0;
}

int Run(int argc, char** argv)
{
    wxCmdLineParser parser(Usage, argc, argv);
    parser.SetLogo("Mosaicor: tiles image files into one picture.\n"
                   "Without options, opens the window (with the layout FILE.mosaic when one is given).");
    // Parse(false) does not print the usage on a mistake; its messages go to the collector, and
    // Set returns the previous output, which is deleted.
    auto* collector = new TMyMessageCollector;
    delete wxMessageOutput::Set(collector);
    const int parsed = parser.Parse(false);
    // The first line is copied now, because the next Set deletes the collector.
    const wxString mistake = collector->text.BeforeFirst('\n');
    // After --help the usage goes to stdout; every other message goes to stderr.
    delete wxMessageOutput::Set(new wxMessageOutputStderr(parsed == -1 ? stdout : stderr));
    if (parsed == -1) {
        parser.Usage();
        return 0;
    }
    if (parsed != 0) {
        std::fprintf(stderr, "mosaicor: %s; %s\n", mistake.utf8_str().data(), UsageLine);
        return 2;
    }
    if (parser.Found("version")) {
        std::printf("mosaicor %s\n", GetAppStrings().Version.utf8_str().data());
        return 0;
    }
    wxString layoutPath;
    // Example: "--render a.mosaic" without OUTPUT, two outputs, or options without --render all
    // end here with status 2.
    if (!parser.Found("render", &layoutPath) || parser.GetParamCount() != 1) {
        std::fprintf(stderr, "mosaicor: use --render FILE.mosaic OUTPUT (see --help)\n");
        return 2;
    }
    wxString spacingText;
    std::optional<TMySpacing> spacing;
    // The optional is assigned inside the condition; a text FromText rejects is refused before
    // anything is read.
    if (parser.Found("spacing", &spacingText) && !(spacing = TMySpacing::FromText(spacingText)))
        return Refuse(wxString::Format("--spacing \"%s\": expected COLUMNS,ROWS,MARGIN, each 0 to %d", spacingText,
                                       GetAppStrings().SpacingMaximum));
    return Render(layoutPath, parser.GetParam(0), spacing, parser);
}

// The program's catalogs, as the window uses them, for the messages.
void LoadTranslations(wxLocale& locale)
{
    const wxString dataDir = wxStandardPaths::Get().GetDataDir();
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(wxFileName(dataDir, "locale").GetFullPath());
    // wxLogNull silences what Init and AddCatalog would log while it is in scope, so a missing
    // catalog leaves no log line.
    wxLogNull quiet;
    locale.Init(wxLANGUAGE_DEFAULT, 0);
    locale.AddCatalog("Mosaicor");
}

} // namespace

namespace NMyCommandLine {

// An option the program does not know is a mistake the parser reports; it
// never reaches the window as a layout to open.
bool IsHeadless(int argc, char** argv)
{
    // An argument counts when it starts with '-' and has more after it; a lone "-", a plain file
    // name or a GTK option keeps the window.
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] == '-' && argv[i][1] != '\0' && !IsToolkitOption(argv[i]))
            return true;
    return false;
}

int RunHeadless(int argc, char** argv)
{
    // Without the window application's factory the toolkit makes a console
    // application, which never initialises GTK and so needs no display.
    wxApp::SetInitializerFunction(nullptr);
    // The toolkit is shut down when initializer leaves scope, after everything below has run.
    wxInitializer initializer(argc, argv);
    if (!initializer.IsOk())
        return Fail("the toolkit failed to start");
    wxAppConsole::GetInstance()->SetAppName("mosaicor");
    delete wxMessageOutput::Set(new wxMessageOutputStderr(stderr));
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxLocale locale;
    LoadTranslations(locale);
    // The strings live on this stack frame, which is why they are unpublished before the function
    // returns.
    TMyAppStrings strings{TMyAppStrings::Headless{}};
    PublishAppStrings(&strings);
    wxInitAllImageHandlers();
    const int status = Run(argc, argv);
    // The shared display jobs and the option store are released after Run, while the toolkit is
    // still initialised.
    TMyDisplayJobs::StopShared();
    ReleaseOptionStore();
    PublishAppStrings(nullptr);
    return status;
}

} // namespace NMyCommandLine
