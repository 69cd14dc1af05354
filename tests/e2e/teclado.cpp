// teclado.cpp -- a keyboard for the Wayland journey: one virtual keyboard on the compositor's seat for the whole run
// Reads lines of key names (xkb keysym names, as xdotool takes them: space F1 Escape a), presses
// and releases each key of a line in turn, and answers "ok" once the compositor has them all.
// One keyboard with a whole US keymap, as a player's: wtype makes a keyboard with a keymap of its
// own for each call, and SDL 2.32 loses every other call's keys and crashed once in its keymap.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <sstream>
#include <string>

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

// The virtual keyboard protocol of wlroots' compositors (virtual-keyboard-unstable-v1): the two
// interfaces' requests, which is all a client that sends keys needs of it.
extern const wl_interface kVirtualKeyboard;
static const wl_interface *kNoTypes[] = {nullptr, nullptr, nullptr, nullptr};
static const wl_interface *kCreateTypes[] = {&wl_seat_interface, &kVirtualKeyboard};
static const wl_message kManagerRequests[] = {{"create_virtual_keyboard", "on", kCreateTypes}};
static const wl_interface kVirtualKeyboardManager = {"zwp_virtual_keyboard_manager_v1", 1, 1,
                                                     kManagerRequests, 0, nullptr};
static const wl_message kKeyboardRequests[] = {{"keymap", "uhu", kNoTypes},
                                               {"key", "uuu", kNoTypes},
                                               {"modifiers", "uuuu", kNoTypes},
                                               {"destroy", "", kNoTypes}};
const wl_interface kVirtualKeyboard = {"zwp_virtual_keyboard_v1", 1, 4, kKeyboardRequests, 0,
                                       nullptr};
static constexpr uint32_t kCreateKeyboard = 0;
static constexpr uint32_t kSendKeymap = 0, kSendKey = 1, kDestroy = 3;
static constexpr uint32_t kReleased = 0, kPressed = 1;
static constexpr xkb_keycode_t kEvdevOffset = 8;   // xkb's keycodes are the kernel's plus 8

struct Globals {
    wl_seat *seat = nullptr;
    wl_proxy *manager = nullptr;
};

static void global(void *data, wl_registry *registry, uint32_t name, const char *interface,
                   uint32_t)
{
    auto *globals = static_cast<Globals *>(data);
    if (strcmp(interface, wl_seat_interface.name) == 0 && globals->seat == nullptr)
        globals->seat = static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (strcmp(interface, kVirtualKeyboardManager.name) == 0)
        globals->manager = static_cast<wl_proxy *>(
            wl_registry_bind(registry, name, &kVirtualKeyboardManager, 1));
}

static void globalRemove(void *, wl_registry *, uint32_t) {}

static const wl_registry_listener kRegistryListener = {global, globalRemove};

static uint32_t nowMs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint32_t>(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

// The key that gives SYM without a modifier, or 0.
static xkb_keycode_t keyFor(xkb_keymap *keymap, xkb_keysym_t sym)
{
    for (xkb_keycode_t k = xkb_keymap_min_keycode(keymap); k <= xkb_keymap_max_keycode(keymap); k++) {
        const xkb_keysym_t *syms;
        if (xkb_keymap_key_get_syms_by_level(keymap, k, 0, 0, &syms) > 0 && syms[0] == sym)
            return k;
    }
    return 0;
}

static int fail(const char *what)
{
    fprintf(stderr, "teclado: %s\n", what);
    return 1;
}

int main()
{
    wl_display *display = wl_display_connect(nullptr);
    if (display == nullptr)
        return fail("no Wayland display");
    Globals globals;
    wl_registry_add_listener(wl_display_get_registry(display), &kRegistryListener, &globals);
    wl_display_roundtrip(display);
    if (globals.seat == nullptr || globals.manager == nullptr)
        return fail("the compositor has no seat or no virtual keyboards");

    xkb_context *context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_keymap *keymap = context == nullptr ? nullptr
                         : xkb_keymap_new_from_names(context, nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (keymap == nullptr)
        return fail("no keymap from xkb's defaults");
    char *text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    const size_t size = strlen(text) + 1;
    int fd = memfd_create("keymap", MFD_CLOEXEC);
    const bool written = fd != -1 && write(fd, text, size) == static_cast<ssize_t>(size);
    free(text);
    if (!written)
        return fail("cannot hand the keymap over");

    auto *keyboard = wl_proxy_marshal_constructor(globals.manager, kCreateKeyboard, &kVirtualKeyboard,
                                                  globals.seat, nullptr);
    wl_proxy_marshal(keyboard, kSendKeymap, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                     static_cast<uint32_t>(size));
    if (wl_display_roundtrip(display) == -1)
        return fail("the compositor refused the keyboard");
    close(fd);
    std::cout << "ok" << std::endl;

    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream names(line);
        std::string name;
        while (names >> name) {
            xkb_keycode_t key = keyFor(keymap, xkb_keysym_from_name(name.c_str(), XKB_KEYSYM_NO_FLAGS));
            if (key == 0)
                return fail(("no key gives " + name).c_str());
            wl_proxy_marshal(keyboard, kSendKey, nowMs(), key - kEvdevOffset, kPressed);
            wl_proxy_marshal(keyboard, kSendKey, nowMs(), key - kEvdevOffset, kReleased);
        }
        if (wl_display_roundtrip(display) == -1)
            return fail("the compositor has gone");
        std::cout << "ok" << std::endl;
    }
    wl_proxy_marshal(keyboard, kDestroy);
    wl_proxy_destroy(keyboard);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    wl_display_disconnect(display);
    return 0;
}
