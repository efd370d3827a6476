# The browser build (WebAssembly + WebGL 2), configured with emcmake by
# tools/web.sh. Libraries come from the toolchain folder that
# tools/web-toolchain.sh fills: the -dev headers linked in a folder of their
# own, Bullet and Recast/Detour built for wasm. The folders build as the
# desktop's do (cmake/Folders.cmake), against stand-ins of the same names.
if(NOT DEFINED WEB_SYSROOT)
  message(FATAL_ERROR "WEB_SYSROOT is not set: build with tools/web.sh build")
endif()

# Exceptions are how the engine reports bad data and dead handles: thrown
# with the engine's own instructions, not through the page's JavaScript,
# whose wrapper around every call that may throw costs the frame a tenth of
# its time. Float-to-int conversions and SIMD as single instructions too:
# every current phone browser has all three (Safari since 16.4, Chrome since 95).
add_compile_options(-fwasm-exceptions -mnontrapping-fptoint -msimd128)
add_link_options(-fwasm-exceptions -mnontrapping-fptoint -msimd128)

function(nodreth_web_library name)
  add_library(${name} INTERFACE IMPORTED)
  cmake_parse_arguments(W "" "" "INCLUDE;LINK" ${ARGN})
  if(W_INCLUDE)
    set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${W_INCLUDE}"
      INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${W_INCLUDE}")
  endif()
  if(W_LINK)
    set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${W_LINK}")
  endif()
endfunction()
set(L ${WEB_SYSROOT}/lib)
nodreth_web_library(glm::glm INCLUDE ${WEB_SYSROOT}/include)
nodreth_web_library(nlohmann_json::nlohmann_json INCLUDE ${WEB_SYSROOT}/include)
nodreth_web_library(Threads::Threads)
nodreth_web_library(PkgConfig::STB INCLUDE ${WEB_SYSROOT}/include/stb)
nodreth_web_library(TinyGLTF::TinyGLTF INCLUDE ${WEB_SYSROOT}/include)
nodreth_web_library(nodreth_bullet INCLUDE ${WEB_SYSROOT}/include/bullet
  LINK "${L}/libBulletDynamics.a;${L}/libBulletCollision.a;${L}/libLinearMath.a")
nodreth_web_library(Recast::Recast INCLUDE ${WEB_SYSROOT}/include/recastnavigation LINK ${L}/libRecast.a)
nodreth_web_library(Recast::Detour INCLUDE ${WEB_SYSROOT}/include/recastnavigation LINK ${L}/libDetour.a)
nodreth_web_library(Recast::DetourCrowd INCLUDE ${WEB_SYSROOT}/include/recastnavigation LINK ${L}/libDetourCrowd.a)
# The page has its own window, sound and HTTP: these stand for nothing.
nodreth_web_library(CURL::libcurl)
nodreth_web_library(SDL2::SDL2)
nodreth_web_library(PkgConfig::EPOXY)

set(NODRETH_COMPILED_SOURCE_DIR "/")
set(NODRETH_DESKTOP_ONLY_SOURCES "/engine/platform/WindowInput\\.cpp$")
include(cmake/Folders.cmake)

add_executable(nodreth app/Browser.cpp app/BrowserLibraries.cpp)
target_link_libraries(nodreth PRIVATE nodreth_game nodreth_window)
target_link_options(nodreth PRIVATE
  -sWASM_BIGINT -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=64MB -sSTACK_SIZE=1MB -sFETCH=1 -lidbfs.js -sFORCE_FILESYSTEM=1
  -sEXPORTED_RUNTIME_METHODS=FS,callMain,UTF8ToString,stringToNewUTF8,addRunDependency,removeRunDependency
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_nodreth_restart,_nodreth_where,_nodreth_pose
  -sENVIRONMENT=web,worker,node -sEXIT_RUNTIME=0)
