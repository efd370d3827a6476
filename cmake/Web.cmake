# The browser build (WebAssembly + WebGL 2), configured with emcmake by
# tools/web.sh. Libraries come from the toolchain folder that
# tools/web-toolchain.sh fills: the -dev headers linked in a folder of their
# own, Bullet and Recast/Detour built for wasm.
if(NOT DEFINED WEB_SYSROOT)
  message(FATAL_ERROR "WEB_SYSROOT is not set: build with tools/web.sh build")
endif()

# Exceptions are how the engine reports bad data and dead handles.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

add_library(nodreth_web_deps INTERFACE)
target_include_directories(nodreth_web_deps SYSTEM INTERFACE
  ${WEB_SYSROOT}/include ${WEB_SYSROOT}/include/stb ${WEB_SYSROOT}/include/bullet
  ${WEB_SYSROOT}/include/recastnavigation)
target_link_libraries(nodreth_web_deps INTERFACE
  ${WEB_SYSROOT}/lib/libBulletDynamics.a ${WEB_SYSROOT}/lib/libBulletCollision.a ${WEB_SYSROOT}/lib/libLinearMath.a
  ${WEB_SYSROOT}/lib/libDetourCrowd.a ${WEB_SYSROOT}/lib/libDetour.a ${WEB_SYSROOT}/lib/libRecast.a)

# The desktop's window, sound device and HTTP client have browser
# counterparts in engine/platform/web/ and app/Browser.cpp.
file(GLOB_RECURSE ENGINE_SOURCES CONFIGURE_DEPENDS engine/*.cpp)
list(FILTER ENGINE_SOURCES EXCLUDE REGEX "/engine/render/WindowInput\\.cpp$")
list(FILTER ENGINE_SOURCES EXCLUDE REGEX "/engine/audio/SoundDeviceSdl\\.cpp$")
add_library(nodreth_engine OBJECT ${ENGINE_SOURCES})
target_include_directories(nodreth_engine PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_definitions(nodreth_engine PUBLIC
  GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL
  NODRETH_VERSION="${PROJECT_VERSION}"
  # The page's file system holds the assets at /assets.
  NODRETH_SOURCE_DIR="/")
target_link_libraries(nodreth_engine PUBLIC nodreth_web_deps)

file(GLOB_RECURSE GAME_SOURCES CONFIGURE_DEPENDS game/*.cpp)
add_library(nodreth_game OBJECT ${GAME_SOURCES})
target_link_libraries(nodreth_game PUBLIC nodreth_engine)

set(WEB_APP_SOURCES app/Browser.cpp app/BrowserLibraries.cpp app/Headless.cpp)
add_executable(nodreth ${WEB_APP_SOURCES})
target_link_libraries(nodreth PRIVATE nodreth_game nodreth_engine)
set(NODRETH_WEB_LINK
  -sWASM_BIGINT -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=64MB -sSTACK_SIZE=1MB -sFETCH=1 -lidbfs.js -sFORCE_FILESYSTEM=1
  -sEXPORTED_RUNTIME_METHODS=FS,callMain,UTF8ToString,stringToNewUTF8,addRunDependency,removeRunDependency -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_nodreth_restart,_nodreth_where
  -sENVIRONMENT=web,worker,node -sMODULARIZE=0 -sEXIT_RUNTIME=0)
target_link_options(nodreth PRIVATE ${NODRETH_WEB_LINK})
