#include "platform/window/x_error_filter.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>

namespace tembrix {

namespace {

using ErrorHandler = int (*)(Display*, XErrorEvent*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);

ErrorHandler previousHandler = nullptr;

int filterError(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
    return previousHandler ? previousHandler(display, error) : 0;
}

SetErrorHandler setErrorHandler(void* lib) {
    return lib ? reinterpret_cast<SetErrorHandler>(dlsym(lib, "XSetErrorHandler")) : nullptr;
}

}  // namespace

// Xlib is loaded at run time, the same library SDL loads: the handler is one
// for the whole process, and it must be in place before SDL keeps it as the
// handler to restore when it closes its connections.
XErrorFilter::XErrorFilter() : lib_(dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL)) {
    if (const SetErrorHandler set = setErrorHandler(lib_)) previousHandler = set(filterError);
}

XErrorFilter::~XErrorFilter() {
    if (!lib_) return;
    if (const SetErrorHandler set = setErrorHandler(lib_)) set(previousHandler);
    previousHandler = nullptr;
    dlclose(lib_);
}

}  // namespace tembrix
