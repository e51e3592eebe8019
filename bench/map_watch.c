/* Times a GUI program's start-up to its main window: starts the program,
 * waits for the X server to map a top-level window whose title contains
 * TITLE, then kills the program at once and prints what /usr/bin/time -f
 * '%e %M %R' would print for it: elapsed seconds, peak resident kB and minor
 * page faults, all up to the moment the window was mapped.
 *
 *   map_watch TITLE PROGRAM [ARGUMENT...]     (DISPLAY names the X server)
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { TimeoutSeconds = 120 };

/* A window may be gone before its title is read. */
static int ignore_errors(Display* display, XErrorEvent* error)
{
    (void)display;
    (void)error;
    return 0;
}

static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

/* The UTF-8 title GTK sets, or the plain WM_NAME. */
static int title_contains(Display* display, Window window, const char* text)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* value = NULL;
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    int found = 0;
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after,
                           &value) == Success && value) {
        found = strstr((const char*)value, text) != NULL;
        XFree(value);
        if (found)
            return 1;
    }
    char* name = NULL;
    if (XFetchName(display, window, &name) && name) {
        found = strstr(name, text) != NULL;
        XFree(name);
    }
    return found;
}

static int wait_for_window(Display* display, const char* title, pid_t child, double deadline)
{
    struct pollfd connection = {ConnectionNumber(display), POLLIN, 0};
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && event.xmap.event == DefaultRootWindow(display) &&
                !event.xmap.override_redirect && title_contains(display, event.xmap.window, title))
                return 0;
        }
        if (waitpid(child, NULL, WNOHANG) == child) {
            fprintf(stderr, "map_watch: the program ended before its window was mapped\n");
            return 1;
        }
        if (now() > deadline) {
            fprintf(stderr, "map_watch: no window titled \"%s\" within %d s\n", title, TimeoutSeconds);
            return 1;
        }
        poll(&connection, 1, 100);
    }
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: map_watch TITLE PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "map_watch: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(ignore_errors);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const double start = now();
    const pid_t child = fork();
    if (child == 0) {
        close(ConnectionNumber(display));
        execvp(argv[2], argv + 2);
        perror(argv[2]);
        _exit(127);
    }
    const int failed = wait_for_window(display, argv[1], child, start + TimeoutSeconds);
    const double elapsed = now() - start;
    kill(child, SIGKILL);
    struct rusage usage;
    int status;
    wait4(child, &status, 0, &usage);
    XCloseDisplay(display);
    if (failed)
        return 1;
    printf("%.3f %ld %ld\n", elapsed, usage.ru_maxrss, usage.ru_minflt);
    return 0;
}
