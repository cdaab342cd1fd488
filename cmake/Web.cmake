# The program for the browser: ovalith.js and ovalith.wasm beside the project's own page,
# web/index.html. The blocking loop runs as it is: ASYNCIFY lets each SDL_Delay return to the
# browser and resume where it stopped. EXIT_RUNTIME reports main's status (and exit(1)'s) to the
# page. The page's Close control calls SDL2's own SDL_SendQuit, which queues the SDL_QUIT that
# SDL2 queues when a window system closes its last window. (Not SDL_PushEvent with an event of
# the page's making: newer Emscriptens export their JavaScript imitation of SDL 1's under that
# name, in place of SDL2's.)
#
# Smaller, as measured in docs/PERFORMANCE.md: only the program's direct calls down to SDL_Delay
# unwind (web/sleep.js keeps SDL2's own zero sleeps, the ones behind function pointers, from
# unwinding at all), and no file system, which nothing of the program's or SDL2's opens.

# Emscripten answers find_package(SDL2) with its own port, which downloads SDL2 at build time;
# only the SDL2 built from Debian's source will do.
get_target_property(sdl_link SDL2::SDL2-static INTERFACE_LINK_LIBRARIES)
if(sdl_link MATCHES "USE_SDL")
  message(FATAL_ERROR "SDL2 here is Emscripten's port (${SDL2_DIR}); give -DSDL2_DIR of the SDL2 "
                      "that scripts/build-web.sh builds")
endif()

set_target_properties(ovalith PROPERTIES SUFFIX .js)
target_link_options(ovalith PRIVATE -sASYNCIFY -sASYNCIFY_IGNORE_INDIRECT=1 -sEXIT_RUNTIME=1
                    -sFILESYSTEM=0 -sEXPORTED_FUNCTIONS=_main,_SDL_SendQuit
                    "--js-library=${PROJECT_SOURCE_DIR}/web/sleep.js")
set_property(TARGET ovalith APPEND PROPERTY LINK_DEPENDS "${PROJECT_SOURCE_DIR}/web/sleep.js")
configure_file(web/index.html index.html COPYONLY)
