// Linked into every executable of the sanitizer build. SDL2 unloads the libraries it opened
// (Mesa's GL driver among them) at SDL_Quit, before the leak check runs at exit; an unloaded
// library's allocations can be neither traced from its globals nor named in a report. Keeping
// every library mapped until exit lets the leak checker see them as they were.
extern "C" int dlclose(void* /*handle*/) { return 0; }
