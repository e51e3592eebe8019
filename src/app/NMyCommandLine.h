#pragma once

// The program's command line. Rendering a layout, the usage and the version
// run without a window and without a display; they read the settings file and
// never write it, so a script run beside the window cannot change or race the
// window's settings. Anything else (no argument, a layout to open) starts the
// window.
namespace NMyCommandLine {

// The arguments ask for work without a window: one of them is --render,
// --option, --help, -h or --version (the long ones also as --name=value).
bool IsHeadless(int argc, char** argv);

// Runs that work before any toolkit window code is initialised; the exit
// status: 0 on success, 1 when the work failed, 2 for wrong arguments (an
// unknown option name, a value outside the range the options dialog offers),
// which are refused before any file is read or written. Every failure is one
// line on standard error.
int RunHeadless(int argc, char** argv);

} // namespace NMyCommandLine
