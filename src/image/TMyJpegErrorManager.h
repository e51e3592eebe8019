#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

// libjpeg reports a fatal error (corrupt data, a failed read or write) by
// calling error_exit, which must not return: this one jumps back to `jump`,
// set by the call that started the failing work. No object with a destructor
// may live in a frame the jump crosses. Warnings (a file cut short, a
// corrupt stretch) are not written anywhere, as the toolkit's handlers keep
// quiet about them too.
struct TMyJpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;

    // The manager ready to be a libjpeg object's `err`.
    jpeg_error_mgr* Install()
    {
        jpeg_std_error(&pub);
        pub.error_exit = [](j_common_ptr info) {
            std::longjmp(reinterpret_cast<TMyJpegErrorManager*>(info->err)->jump, 1);
        };
        pub.output_message = [](j_common_ptr) {};
        return &pub;
    }
};
