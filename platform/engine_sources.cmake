# The sources of the engine's targets, named once for both projects that build them: the desktop project
# (platform/CMakeLists.txt) and the browser project (web/CMakeLists.txt).
#
#   ENGINE_CORE_SOURCES  engine_core: everything the game sees; no backend
#   ENGINE_SDL_SOURCES   engine_sdl: the SDL window host, canvas, off-screen screenshots, SDL_mixer audio
#   ENGINE_WEB_SOURCES   engine_web: the browser's host, WebGL canvas and audio
# (engine_jni keeps its sources in platform/jni.)
set(SALON_PLATFORM_DIR ${CMAKE_CURRENT_LIST_DIR})
file(GLOB ENGINE_CORE_SOURCES CONFIGURE_DEPENDS
    ${SALON_PLATFORM_DIR}/core/*.cpp
    ${SALON_PLATFORM_DIR}/particles/*.cpp)
file(GLOB ENGINE_SDL_SOURCES CONFIGURE_DEPENDS ${SALON_PLATFORM_DIR}/sdl/*.cpp)
file(GLOB ENGINE_WEB_SOURCES CONFIGURE_DEPENDS ${SALON_PLATFORM_DIR}/web/*.cpp)
