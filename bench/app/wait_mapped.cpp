// Waits, without polling, until a top-level window whose title starts with the given text is
// mapped on the X display, then exits 0 (1 on a display error; killed by its alarm after 30
// seconds). Prints "ready" once it listens, so that a program started after that line cannot be
// missed:
//   wait_mapped 'Lumisage - '
// A poller that starts a process per look keeps a processor busy the whole time it waits, which
// on a small machine is taken from the program being timed.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

static xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, (uint16_t)strlen(name), name), NULL);
    xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return a;
}

// Whether the window's title (either property) starts with `prefix`.
static int titled(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
                  const char* prefix)
{
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 256), NULL);
    int match = 0;
    if (reply) {
        const int length = xcb_get_property_value_length(reply);
        const size_t wanted = strlen(prefix);
        match = length >= (int)wanted && memcmp(xcb_get_property_value(reply), prefix, wanted) == 0;
        free(reply);
    }
    return match;
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: wait_mapped TITLE-PREFIX\n");
        return 1;
    }
    xcb_connection_t* c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c))
        return 1;
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_request_check(c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &mask));
    const xcb_atom_t netName = atom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    alarm(30);
    printf("ready\n");
    fflush(stdout);
    xcb_generic_event_t* event;
    while ((event = xcb_wait_for_event(c))) {
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            const xcb_window_t w = ((xcb_map_notify_event_t*)event)->window;
            if (titled(c, w, netName, utf8, argv[1]) ||
                titled(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, argv[1])) {
                free(event);
                xcb_disconnect(c);
                return 0;
            }
        }
        free(event);
    }
    return 1;
}
