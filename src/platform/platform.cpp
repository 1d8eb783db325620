/*
 * Returns the installed Platform, or else a QtPlatform built on first use and kept for the rest of
 * the program.
 */
#include "platform/platform.h"

#include "platform/qt_platform.h"

namespace quelta::platform {

namespace {
Platform* installed = nullptr;
}

Platform& current() {
    if (installed) return *installed;
    static QtPlatform qt;
    return qt;
}

void install(Platform* p) { installed = p; }

}  // namespace quelta::platform
