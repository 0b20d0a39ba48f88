// The simulated WordPerfect as a program: loads the add-in library, hands it the version,
// lists the commands it registered and the menu it builds, sends the named commands, and
// prints every product command with what the strict check found.
//
//   lq5wphost [--version N] [Lq5wp32.dll] [command name...]
#include "simwp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Runs one host session from start to end: parses the arguments, loads the library, connects its
// handler, raises the menu notification, runs the named commands, then disconnects and unloads.
// State gathers in the single Host object, whose shared block, log and violations are read back
// for printing. The exit code is 2 when the library or its exports are missing, 1 when violations
// were recorded, and otherwise 0.
int main(int argc, char** argv)
{
    int version = 10;
    std::string library = LQ5WP32_DEFAULT;
    std::vector<std::string> commands;
    for (int i = 1; i < argc; ++i) {
        if (!strcmp(argv[i], "--version") && i + 1 < argc)
            version = atoi(argv[++i]);
        else if (strstr(argv[i], ".dll") || strstr(argv[i], ".DLL"))
            library = argv[i];
        else
            commands.push_back(argv[i]);
    }
    // A path such as /opt/a.dll becomes \opt\a.dll here and then Z:\opt\a.dll, Z: being the drive
    // that Wine maps to the Unix root by default.
    for (char& ch : library)
        if (ch == '/')
            ch = '\\';
    if (library.size() > 1 && library[0] == '\\')
        library = "Z:" + library;

    simwp::Host& host = simwp::Host::Get();
    host.Start(version);
    host.Reset();
    HMODULE module = LoadLibraryA(library.c_str());
    if (!module) {
        printf("cannot load %s (error %lu)\n", library.c_str(), GetLastError());
        return 2;
    }
    const simwp::Handler handler = simwp::Handler::FromModule(module);
    if (!handler.Complete()) {
        printf("%s lacks a handler export\n", library.c_str());
        return 2;
    }
    printf("WordPerfect %d, %s\n", version, library.c_str());
    printf("TPHCompatibility: %lu\n", host.Connect(handler));
    for (int i = 0; host.shared && i < host.shared->entryCount; ++i)
        printf("registered %s %04X\n", simwp::FromWP(host.shared->entries[i].name).c_str(),
               host.shared->entries[i].id);

    BYTE menu[16] = {};
    // The count before the notification marks where the new menu calls begin, so calls recorded
    // during Connect are not listed.
    const int before = host.shared ? host.shared->menuCount : 0;
    host.Notify(61196, {{'I', uint32_t(uintptr_t(menu))}});
    for (int i = before; host.shared && i < host.shared->menuCount; ++i) {
        const simwp::SharedMenuCall& c = host.shared->menu[i];
        if (c.createPopup)
            printf("menu popup %04lX\n", c.popupId);
        else
            printf("menu %04lX item %lu: %s %04lX\n", c.popupId, c.position,
                   c.flags == 0xC00 ? "separator" : c.flags == 0x410 ? "popup" : "command", c.commandId);
    }

    for (const std::string& name : commands) {
        const uint16_t id = host.CommandId(name.c_str());
        if (!id) {
            printf("%s: not registered\n", name.c_str());
            continue;
        }
        printf("%s: enable %lu, run %lu\n", name.c_str(), host.Validate(id), host.Notify(id));
    }
    for (const simwp::LoggedCall& call : host.log)
        printf("  %s\n", call.Describe().c_str());
    // Disconnect runs while the module is still loaded, and violations are printed after it so
    // that those found during shutdown count too.
    printf("TPHExit: %lu\n", host.Disconnect());
    for (const std::string& v : host.violations)
        printf("violation: %s\n", v.c_str());
    FreeLibrary(module);
    return host.violations.empty() ? 0 : 1;
}
