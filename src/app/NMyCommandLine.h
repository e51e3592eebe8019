#pragma once

// The program's command line. Rendering a layout, the usage and the version
// run without a window and without a display; they read the settings file and
// never write it, so a script run beside the window cannot change or race the
// window's settings. Anything else (no argument, a layout to open) starts the
// window.
namespace NMyCommandLine {

// The arguments ask for work without a window: --render, --option, --help,
// --version or anything else that starts with "-" and is not one of GTK's
// options (--display, --class, ...); an unknown option ends there as a mistake.
bool IsHeadless(int argc, char** argv);

// Runs that work before any toolkit window code is initialised; the exit
// status: 0 on success, 1 when the work failed, 2 for wrong arguments (an
// unknown option, or an unknown option name or a value outside the range the
// options dialog offers, which are refused before any file is read or
// written; the mistake and the usage on one line). Every failure is one line
// on standard error.
int RunHeadless(int argc, char** argv);

} // namespace NMyCommandLine
