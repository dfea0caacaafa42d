// Waits, without polling, until a top-level window whose title starts with the given text is
// mapped on the X display (or, with --painted, until the program has first drawn into it),
// then exits 0 (1 on a display error; killed by its alarm after 30 seconds). Prints "ready"
// once it listens, so that a program started after that line cannot be missed:
//   wait_mapped 'Lumisage - '
//   wait_mapped --painted 'Lumisage - '
//   wait_mapped --can-paint      (exits 0 when --painted can be used on this display)
// A poller that starts a process per look keeps a processor busy the whole time it waits, which
// on a small machine is taken from the program being timed.
//
// Painted is told by the DAMAGE extension: every new top-level window is watched from its
// creation, and the first change of its contents after it is mapped (the program's first
// picture of it put on the screen) ends the wait.
#include <xcb/xcb.h>
#ifdef LUMISAGE_HAVE_XCB_DAMAGE
#include <xcb/damage.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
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
    const bool probe = argc == 2 && strcmp(argv[1], "--can-paint") == 0;
    const bool painted = probe || (argc == 3 && strcmp(argv[1], "--painted") == 0);
    if (argc != 2 && !painted) {
        fprintf(stderr, "usage: wait_mapped [--painted] TITLE-PREFIX\n");
        return 1;
    }
    const char* prefix = argv[argc - 1];
    xcb_connection_t* c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c))
        return 1;
    uint8_t damageEvent = 0;
    if (painted) {
#ifdef LUMISAGE_HAVE_XCB_DAMAGE
        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c, &xcb_damage_id);
        if (!damage || !damage->present) {
            fprintf(stderr, "wait_mapped: the display has no DAMAGE extension\n");
            return 1;
        }
        damageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
        free(xcb_damage_query_version_reply(
            c, xcb_damage_query_version(c, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
            NULL));
        if (probe) {
            xcb_disconnect(c);
            return 0;
        }
#else
        fprintf(stderr, "wait_mapped: built without xcb-damage, --painted is not available\n");
        return 1;
#endif
    }
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_request_check(c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &mask));
    const xcb_atom_t netName = atom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    alarm(30);
    printf("ready\n");
    fflush(stdout);
    std::set<xcb_window_t> mapped;
    xcb_generic_event_t* event;
    while ((event = xcb_wait_for_event(c))) {
        const uint8_t type = event->response_type & 0x7f;
#ifdef LUMISAGE_HAVE_XCB_DAMAGE
        if (painted && type == XCB_CREATE_NOTIFY) {
            // Watched from the start, so that no drawing can come before the watch.
            const xcb_window_t w = ((xcb_create_notify_event_t*)event)->window;
            xcb_damage_create(c, xcb_generate_id(c), w, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
            xcb_flush(c);
        }
        if (painted && type == damageEvent) {
            const xcb_window_t w = ((xcb_damage_notify_event_t*)event)->drawable;
            if (mapped.count(w)) {
                free(event);
                xcb_disconnect(c);
                return 0;
            }
        }
#endif
        if (type == XCB_MAP_NOTIFY) {
            const xcb_window_t w = ((xcb_map_notify_event_t*)event)->window;
            if (titled(c, w, netName, utf8, prefix) ||
                titled(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, prefix)) {
                if (!painted) {
                    free(event);
                    xcb_disconnect(c);
                    return 0;
                }
                mapped.insert(w);
            }
        }
        free(event);
    }
    return 1;
}
