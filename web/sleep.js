// SDL2 sleeps for 0 ms after every present so that the browser gets a turn to show the frame.
// Through setTimeout, as emscripten_sleep does it, that turn costs more than 4 ms a frame, since
// browsers hold nested timers back that long. The program sleeps 20 ms after every present, which
// gives the browser its turn anyway, so a zero sleep returns at once here; longer ones still go
// back to the browser through setTimeout.
mergeInto(LibraryManager.library, {
  emscripten_sleep__deps: ['$safeSetTimeout'],
  emscripten_sleep__async: true,
  emscripten_sleep: function(ms) {
    if (ms > 0) Asyncify.handleSleep((wakeUp) => safeSetTimeout(wakeUp, ms));
  },
});
