# The program for the browser: ovalith.js and ovalith.wasm beside the project's own page,
# web/index.html. The blocking loop runs as it is: ASYNCIFY lets each SDL_Delay return to the
# browser and resume where it stopped. EXIT_RUNTIME reports main's status (and exit(1)'s) to the
# page. The page pushes its Close control's SDL_QUIT through SDL_PushEvent, in memory it
# allocates with malloc.
set_target_properties(ovalith PROPERTIES SUFFIX .js)
target_link_options(ovalith PRIVATE -sASYNCIFY -sEXIT_RUNTIME=1
                    "-sEXPORTED_FUNCTIONS=_main,_SDL_PushEvent,_malloc,_free"
                    "--js-library=${PROJECT_SOURCE_DIR}/web/sleep.js")
set_property(TARGET ovalith APPEND PROPERTY LINK_DEPENDS "${PROJECT_SOURCE_DIR}/web/sleep.js")
configure_file(web/index.html index.html COPYONLY)
