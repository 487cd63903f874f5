// xwitness: an X client of the typing test, which reports what the X server showed it.
//
//   xwitness window TITLE  another program: a window named TITLE that takes the keyboard as
//                          any program's window does. Prints "window ID" once it is mapped,
//                          then "key KEYSYM" for every key pressed in it, and "focus in" and
//                          "focus out" whenever it gains or loses the keyboard focus.
//   xwitness watch         the desktop: prints "active ID" whenever the window manager's
//                          active window changes; for every top-level window of any program
//                          "new ID" when it is made, "managed ID pid=P transient=T input=I
//                          name=NAME" when the window manager takes it in (its process, the
//                          window it stands over, 0 for none, whether it asks for the
//                          keyboard, and its name, which may hold blanks),
//                          "unmanaged ID" when it is withdrawn and "gone ID" when destroyed.
//
// Ids are decimal; a property that could not be read is "?". Each line is flushed at once.
// It runs until it is ended or its X connection closes.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

xcb_connection_t* gX = nullptr;
xcb_screen_t* gScreen = nullptr;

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

int RunWatch() {
    const xcb_atom_t active = Atom("_NET_ACTIVE_WINDOW");
    const xcb_atom_t pid = Atom("_NET_WM_PID");
    const xcb_atom_t netName = Atom("_NET_WM_NAME");
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(gX, gScreen->root, XCB_CW_EVENT_MASK, &mask);
    std::string shown;
    auto sayActive = [&] {
        const std::string now = CardText(gScreen->root, active, 0, "0");
        if (now != shown) Say("active " + now);
        shown = now;
    };
    Say("watching");
    sayActive();
    while (xcb_generic_event_t* e = xcb_wait_for_event(gX)) {
        switch (e->response_type & 0x7F) {
        case XCB_PROPERTY_NOTIFY: {
            const auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
            if (p->window == gScreen->root && p->atom == active) sayActive();
            break;
        }
        case XCB_CREATE_NOTIFY: {
            const auto* c = reinterpret_cast<xcb_create_notify_event_t*>(e);
            if (c->parent == gScreen->root && !c->override_redirect) Say("new " + std::to_string(c->window));
            break;
        }
        case XCB_REPARENT_NOTIFY: {
            const auto* r = reinterpret_cast<xcb_reparent_notify_event_t*>(e);
            if (r->event != gScreen->root) break;
            const std::string id = std::to_string(r->window);
            if (r->parent == gScreen->root) {
                Say("unmanaged " + id);
            } else {
                Say("managed " + id + " pid=" + CardText(r->window, pid, 0, "0") +
                    " transient=" + CardText(r->window, XCB_ATOM_WM_TRANSIENT_FOR, 0, "0") +
                    " input=" + CardText(r->window, XCB_ATOM_WM_HINTS, 1, "1") + " name=" + NameOf(r->window, netName));
            }
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto* d = reinterpret_cast<xcb_destroy_notify_event_t*>(e);
            if (d->event == gScreen->root) Say("gone " + std::to_string(d->window));
            break;
        }
        default: break;
        }
        std::free(e);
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
    int screen = 0;
    gX = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(gX)) Fail("cannot open the display");
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(gX));
    for (int i = 0; i < screen && it.rem; ++i) xcb_screen_next(&it);
    gScreen = it.data;
    if (!gScreen) Fail("no screen");
    return window ? RunWindow(argv[2]) : RunWatch();
}
