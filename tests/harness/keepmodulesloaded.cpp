// Linked into the test programs of the sanitizer build only. Libraries loaded at run time
// (Qt's platform, tray and theme plugins, the GL driver) are never unloaded, so what they
// keep until exit stays reachable instead of showing up as leaks of an "<unknown module>"
// that LeakSanitizer cannot name or suppress. Leaks of the project's own code, which is
// never loaded this way, are still reported.
extern "C" int dlclose(void*)
{
    return 0;
}
