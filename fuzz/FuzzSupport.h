#pragma once

#include <wx/string.h>

#include <cstddef>
#include <cstdint>

// Brings up the toolkit's base, the image handlers and the headless string
// table once per fuzzing process.
void InitialiseFuzzEnvironment();

// Writes the input to a per-process scratch file and returns its path; the
// readers under test only take paths.
wxString WriteFuzzInput(const uint8_t* data, size_t size);
