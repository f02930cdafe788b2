#pragma once

class Dialogs;
class PlatformServices;

// The outside services that code of every layer reaches through `dialogs()` and `platform()`.
// A null member stands for the program's own implementation (the Qt dialogs, the system's
// platform services).
struct Services {
    Dialogs* dialogs = nullptr;
    PlatformServices* platform = nullptr;
};

// The one installer: installs `services` (not owned) and returns what was installed before. The
// wiring installs the program's implementations for the run; a test installs doubles for a scope
// and puts back what it got.
Services installServices(const Services& services);
// What is installed now.
Services installedServices();
