// xwitness: an X client of the typing test, which reports what the X server showed it.
//
//   xwitness window TITLE  another program: a window named TITLE at the screen's top left
//                          corner that takes the keyboard as any program's window does.
//                          Prints "window ID" once it is mapped,
//                          then "key KEYSYM" for every key pressed in it, and "focus in" and
//                          "focus out" whenever it gains or loses the keyboard focus.
//   xwitness watch         the desktop: prints
//                          "wm NAME" once a window manager runs (it owns the screen's
//                            manager selection WM_S0 and names its check window on the root
//                            window, which names itself);
//                          "active ID" whenever the window manager's active window changes;
//                          "focus ID NAME" whenever the X input focus moves (0 for none, 1
//                            for the window under the pointer; NAME may hold blanks);
//                          for every top-level window of any program "new ID" when it is
//                            made; "managed ID pid=P transient=T input=I name=NAME" when the
//                            window manager takes it in, or, with no window manager, when
//                            it is shown (its process, the window it stands over, 0 for
//                            none, whether it asks for the keyboard, and its name, which
//                            may hold blanks); "unmanaged ID" when it is withdrawn and "gone
//                            ID" when destroyed;
//                          "popup ID pid=P" and "popdown ID" when a window that bypasses the
//                            window manager (a menu, a drop-down list) is shown and hidden.
//                        A line "sync N" on its input is answered "synced N" once every
//                        line for what the X server did before it has been printed.
//
// Ids are decimal; a property that could not be read is "?". Each line is flushed at once.
// It runs until it is ended or its X connection closes.
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

xcb_connection_t* gX = nullptr;
xcb_screen_t* gScreen = nullptr;
int gScreenNumber = 0;

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "xwitness: %s\n", what);
    std::exit(1);
}

xcb_atom_t Atom(const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(gX, xcb_intern_atom(gX, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    if (!r) Fail("cannot intern an atom");
    const xcb_atom_t atom = r->atom;
    std::free(r);
    return atom;
}

// The index-th 32-bit value of a window's property as text: "?" when the window is gone,
// none when it does not have the property.
std::string CardText(xcb_window_t window, xcb_atom_t property, uint32_t index, const char* none) {
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(gX, xcb_get_property(gX, 0, window, property, XCB_ATOM_ANY, 0, 16), nullptr);
    if (!r) return "?";
    std::string text = none;
    if (r->format == 32 && static_cast<uint32_t>(xcb_get_property_value_length(r)) >= 4 * (index + 1))
        text = std::to_string(static_cast<const uint32_t*>(xcb_get_property_value(r))[index]);
    std::free(r);
    return text;
}

// A window's name (_NET_WM_NAME, else WM_NAME), "" when it has none or is gone.
std::string NameOf(xcb_window_t window, xcb_atom_t netName) {
    for (xcb_atom_t property : {netName, static_cast<xcb_atom_t>(XCB_ATOM_WM_NAME)}) {
        xcb_get_property_reply_t* r =
            xcb_get_property_reply(gX, xcb_get_property(gX, 0, window, property, XCB_ATOM_ANY, 0, 256), nullptr);
        if (!r) return "";
        std::string name(static_cast<const char*>(xcb_get_property_value(r)),
                         static_cast<size_t>(r->format == 8 ? xcb_get_property_value_length(r) : 0));
        std::free(r);
        if (!name.empty()) return name;
    }
    return "";
}

void SetText(xcb_window_t w, xcb_atom_t property, xcb_atom_t type, const std::string& text) {
    xcb_change_property(gX, XCB_PROP_MODE_REPLACE, w, property, type, 8, static_cast<uint32_t>(text.size()),
                        text.data());
}

// The keysyms of every keycode, as the core protocol gives them.
struct KeyMap {
    xcb_keycode_t first = 0;
    int perCode = 0;
    std::vector<xcb_keysym_t> syms;

    void Load() {
        const xcb_setup_t* setup = xcb_get_setup(gX);
        first = setup->min_keycode;
        const auto count = static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1);
        xcb_get_keyboard_mapping_reply_t* r =
            xcb_get_keyboard_mapping_reply(gX, xcb_get_keyboard_mapping(gX, first, count), nullptr);
        if (!r) Fail("cannot read the keyboard mapping");
        perCode = r->keysyms_per_keycode;
        const xcb_keysym_t* s = xcb_get_keyboard_mapping_keysyms(r);
        syms.assign(s, s + xcb_get_keyboard_mapping_keysyms_length(r));
        std::free(r);
    }
    // The key's symbol with Shift as the state has it (letters, digits and the like).
    xcb_keysym_t Sym(xcb_keycode_t code, uint16_t state) const {
        const size_t base = static_cast<size_t>(code - first) * static_cast<size_t>(perCode);
        if (code < first || base >= syms.size()) return 0;
        const bool shift = state & XCB_MOD_MASK_SHIFT;
        if (shift && perCode > 1 && syms[base + 1] != 0) return syms[base + 1];
        return syms[base];
    }
};

int RunWindow(const char* title) {
    KeyMap keys;
    keys.Load();
    const xcb_window_t w = xcb_generate_id(gX);
    const uint32_t values[] = {gScreen->white_pixel, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_FOCUS_CHANGE |
                                                         XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(gX, XCB_COPY_FROM_PARENT, w, gScreen->root, 0, 0, 360, 160, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      gScreen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    SetText(w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, title);
    SetText(w, Atom("_NET_WM_NAME"), Atom("UTF8_STRING"), title);
    SetText(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, std::string("xwitness\0xwitness\0", 18));
    // It takes the keyboard when the window manager gives it (the passive model).
    const uint32_t hints[9] = {1, 1, 1, 0, 0, 0, 0, 0, 0};
    xcb_change_property(gX, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
    // At the screen's top left corner, where the user put it (a position the window manager
    // keeps): beside the centred windows of the program, so that a click into it lands on it.
    const uint32_t size[18] = {1 | 2, 0, 0, 360, 160};  // USPosition | USSize, x, y, width, height
    xcb_change_property(gX, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, size);
    const uint32_t pid = static_cast<uint32_t>(getpid());
    xcb_change_property(gX, XCB_PROP_MODE_REPLACE, w, Atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    xcb_map_window(gX, w);
    xcb_flush(gX);
    while (xcb_generic_event_t* e = xcb_wait_for_event(gX)) {
        switch (e->response_type & 0x7F) {
        case XCB_MAP_NOTIFY: Say("window " + std::to_string(w)); break;
        case XCB_KEY_PRESS: {
            const auto* k = reinterpret_cast<xcb_key_press_event_t*>(e);
            Say("key " + std::to_string(keys.Sym(k->detail, k->state)));
            break;
        }
        case XCB_FOCUS_IN:
        case XCB_FOCUS_OUT: {
            const auto* f = reinterpret_cast<xcb_focus_in_event_t*>(e);
            // Grabs (a menu of the window manager) lend the keyboard for a moment only.
            if (f->mode == XCB_NOTIFY_MODE_GRAB || f->mode == XCB_NOTIFY_MODE_UNGRAB) break;
            if (f->detail == XCB_NOTIFY_DETAIL_POINTER || f->detail == XCB_NOTIFY_DETAIL_INFERIOR) break;
            Say((e->response_type & 0x7F) == XCB_FOCUS_IN ? "focus in" : "focus out");
            break;
        }
        case XCB_MAPPING_NOTIFY: keys.Load(); break;
        default: break;
        }
        std::free(e);
    }
    return 0;
}

// A window's "managed" line: its process, the window it stands over, whether it asks for
// the keyboard, and its name.
std::string ManagedLine(xcb_window_t w, xcb_atom_t pid, xcb_atom_t netName) {
    return "managed " + std::to_string(w) + " pid=" + CardText(w, pid, 0, "0") +
           " transient=" + CardText(w, XCB_ATOM_WM_TRANSIENT_FOR, 0, "0") +
           " input=" + CardText(w, XCB_ATOM_WM_HINTS, 1, "1") + " name=" + NameOf(w, netName);
}

// Focus changes are seen by the windows they pass through: the root window and each of its
// children (with a window manager, the frames around the programs' windows).
void WatchFocusOf(xcb_window_t w) {
    const uint32_t mask = XCB_EVENT_MASK_FOCUS_CHANGE;
    xcb_change_window_attributes(gX, w, XCB_CW_EVENT_MASK, &mask);
}

int RunWatch() {
    const xcb_atom_t active = Atom("_NET_ACTIVE_WINDOW");
    const xcb_atom_t pid = Atom("_NET_WM_PID");
    const xcb_atom_t netName = Atom("_NET_WM_NAME");
    const xcb_atom_t check = Atom("_NET_SUPPORTING_WM_CHECK");
    const xcb_atom_t manager = Atom("MANAGER");
    const std::string selectionName = "WM_S" + std::to_string(gScreenNumber);
    const xcb_atom_t selection = Atom(selectionName.c_str());
    const xcb_window_t root = gScreen->root;
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY |
                          XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_FOCUS_CHANGE;
    xcb_change_window_attributes(gX, root, XCB_CW_EVENT_MASK, &mask);
    if (xcb_query_tree_reply_t* tree = xcb_query_tree_reply(gX, xcb_query_tree(gX, root), nullptr)) {
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) WatchFocusOf(children[i]);
        std::free(tree);
    }

    // The window manager's name once it runs; "" before.
    std::string wm;
    auto sayWindowManager = [&] {
        if (!wm.empty()) return;
        xcb_get_selection_owner_reply_t* owner =
            xcb_get_selection_owner_reply(gX, xcb_get_selection_owner(gX, selection), nullptr);
        const bool owned = owner && owner->owner != XCB_NONE;
        std::free(owner);
        const std::string named = CardText(root, check, 0, "0");
        if (!owned || named == "0" || named == "?") return;
        const auto window = static_cast<xcb_window_t>(std::stoul(named));
        if (CardText(window, check, 0, "0") != named) return;
        wm = NameOf(window, netName);
        if (wm.empty()) wm = "unnamed";
        Say("wm " + wm);
    };
    std::string shown;
    auto sayActive = [&] {
        const std::string now = CardText(root, active, 0, "0");
        if (now != shown) Say("active " + now);
        shown = now;
    };
    std::string focused;
    auto sayFocus = [&] {
        xcb_get_input_focus_reply_t* r = xcb_get_input_focus_reply(gX, xcb_get_input_focus(gX), nullptr);
        if (!r) return;
        const xcb_window_t focus = r->focus;
        std::free(r);
        const std::string now = std::to_string(focus);
        if (now == focused) return;
        focused = now;
        Say("focus " + now + " " + (focus > XCB_INPUT_FOCUS_POINTER_ROOT ? NameOf(focus, netName) : ""));
    };
    std::vector<xcb_window_t> popups;  // shown, bypassing the window manager
    std::vector<xcb_window_t> bare;    // shown with no window manager
    auto tell = [&](const xcb_generic_event_t* e) {
        switch (e->response_type & 0x7F) {
        case XCB_PROPERTY_NOTIFY: {
            const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
            if (p->window == root && p->atom == active) sayActive();
            if (p->window == root && p->atom == check) sayWindowManager();
            break;
        }
        case XCB_CLIENT_MESSAGE: {
            const auto* c = reinterpret_cast<const xcb_client_message_event_t*>(e);
            if (c->window == root && c->type == manager) sayWindowManager();
            break;
        }
        case XCB_FOCUS_IN:
        case XCB_FOCUS_OUT: sayFocus(); break;
        case XCB_CREATE_NOTIFY: {
            const auto* c = reinterpret_cast<const xcb_create_notify_event_t*>(e);
            if (c->parent != root) break;
            WatchFocusOf(c->window);
            if (!c->override_redirect) Say("new " + std::to_string(c->window));
            sayFocus();  // it may have taken the keyboard before it was watched
            break;
        }
        case XCB_MAP_NOTIFY: {
            const auto* m = reinterpret_cast<const xcb_map_notify_event_t*>(e);
            if (m->event != root) break;
            if (m->override_redirect) {
                popups.push_back(m->window);
                Say("popup " + std::to_string(m->window) + " pid=" + CardText(m->window, pid, 0, "0"));
            } else if (wm.empty()) {
                bare.push_back(m->window);
                Say(ManagedLine(m->window, pid, netName));
            }
            break;
        }
        case XCB_UNMAP_NOTIFY: {
            const auto* u = reinterpret_cast<const xcb_unmap_notify_event_t*>(e);
            if (u->event != root) break;
            if (std::erase(popups, u->window)) Say("popdown " + std::to_string(u->window));
            if (std::erase(bare, u->window)) Say("unmanaged " + std::to_string(u->window));
            break;
        }
        case XCB_REPARENT_NOTIFY: {
            const auto* r = reinterpret_cast<const xcb_reparent_notify_event_t*>(e);
            if (r->event != root) break;
            if (r->parent == root)
                Say("unmanaged " + std::to_string(r->window));
            else
                Say(ManagedLine(r->window, pid, netName));
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto* d = reinterpret_cast<const xcb_destroy_notify_event_t*>(e);
            if (d->event != root) break;
            if (std::erase(popups, d->window)) Say("popdown " + std::to_string(d->window));
            if (std::erase(bare, d->window)) Say("unmanaged " + std::to_string(d->window));
            Say("gone " + std::to_string(d->window));
            break;
        }
        default: break;
        }
    };
    auto tellQueued = [&] {
        while (xcb_generic_event_t* e = xcb_poll_for_event(gX)) {
            tell(e);
            std::free(e);
        }
    };
    Say("watching");
    sayWindowManager();
    sayActive();
    sayFocus();
    std::string input;
    bool reading = true;
    pollfd fds[2] = {{xcb_get_file_descriptor(gX), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    while (!xcb_connection_has_error(gX)) {
        tellQueued();
        if (poll(fds, reading ? 2 : 1, -1) < 0 && errno != EINTR) break;
        if (!reading || !(fds[1].revents & (POLLIN | POLLHUP))) continue;
        char buffer[256];
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            reading = false;
            continue;
        }
        input.append(buffer, static_cast<size_t>(got));
        for (size_t end; (end = input.find('\n')) != std::string::npos; input.erase(0, end + 1)) {
            if (input.compare(0, 5, "sync ") != 0) continue;
            // A round trip: every event the server sent before its reply is queued by then.
            std::free(xcb_get_input_focus_reply(gX, xcb_get_input_focus(gX), nullptr));
            tellQueued();
            Say("synced " + input.substr(5, end - 5));
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool window = argc == 3 && std::strcmp(argv[1], "window") == 0;
    const bool watch = argc == 2 && std::strcmp(argv[1], "watch") == 0;
    if (!window && !watch) {
        std::fprintf(stderr, "usage: xwitness window TITLE | xwitness watch\n");
        return 2;
    }
    gX = xcb_connect(nullptr, &gScreenNumber);
    if (xcb_connection_has_error(gX)) Fail("cannot open the display");
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(gX));
    for (int i = 0; i < gScreenNumber && it.rem; ++i) xcb_screen_next(&it);
    gScreen = it.data;
    if (!gScreen) Fail("no screen");
    return window ? RunWindow(argv[2]) : RunWatch();
}
