"""Small X11 helpers for the tests that drive the real window: the close request a window
manager sends (WM_DELETE_WINDOW), which works with or without a window manager running, the
windows of a title, and the openbox window manager for a while."""
import contextlib
import ctypes
import subprocess
import time

_ClientMessage = 33


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


# Xlib's default handler ends the process on an error, such as a window that has just gone.
_ErrorHandler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_ignore_errors = _ErrorHandler(lambda display, event: 0)


def _xlib():
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XSetErrorHandler.argtypes = [_ErrorHandler]
    x11.XSetErrorHandler(_ignore_errors)
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(_XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x11


def request_close(window):
    """Asks the window (an X id, int or text) to close, as the window manager's close button does.
    A window that has gone already is left alone."""
    x11 = _xlib()
    display = x11.XOpenDisplay(None)
    if not display:
        raise RuntimeError("cannot open the X display")
    try:
        event = _XEvent()
        event.xclient.type = _ClientMessage
        event.xclient.window = int(window)
        event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", False)
        event.xclient.format = 32
        event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", False)
        event.xclient.data[1] = 0  # CurrentTime
        if not x11.XSendEvent(display, int(window), False, 0, ctypes.byref(event)):
            raise RuntimeError("XSendEvent failed")
        x11.XSync(display, False)  # a window gone meanwhile is no error here
    finally:
        x11.XCloseDisplay(display)


def find_windows(name, visible=True):
    """The X ids of the windows whose title matches the regular expression `name`."""
    args = ["xdotool", "search"] + (["--onlyvisible"] if visible else []) + ["--name", name]
    result = subprocess.run(args, capture_output=True, text=True, timeout=20)
    return [int(w) for w in result.stdout.split()]


@contextlib.contextmanager
def openbox():
    """Runs the openbox window manager on the current display while the block runs."""
    wm = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(0.5)  # let it take the screen over before a window maps
    try:
        yield
    finally:
        wm.terminate()
        wm.wait()
