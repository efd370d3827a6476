# Every engine folder is its own library, and so are game/ and app/. A folder
# may include only itself and the folders listed for it (and what those may
# include in turn): each library compiles against an include root in the build
# tree that holds links to just those folders, so a wrong include is a
# "file not found" at build time.
#
# Lowest first. A folder's list names only the folders it uses directly.
set(NODRETH_FOLDERS math core input platform assets physics navigation scene audio animation ui prefs services
    render scenario gl)
set(NODRETH_USES_math       "")
set(NODRETH_USES_core       math)
set(NODRETH_USES_input      core) # each world holds its own input queue
set(NODRETH_USES_platform   core input)
set(NODRETH_USES_assets     core)
set(NODRETH_USES_physics    assets)
set(NODRETH_USES_navigation physics platform)
set(NODRETH_USES_scene      navigation)
set(NODRETH_USES_audio      core platform)
set(NODRETH_USES_animation  scene)
set(NODRETH_USES_ui         assets input)
set(NODRETH_USES_prefs      platform)
set(NODRETH_USES_services   scene audio platform input)
set(NODRETH_USES_render     scene input)
set(NODRETH_USES_scenario   services prefs scene platform navigation input)
set(NODRETH_USES_gl         render ui services)
# game/ is every headless folder's user but never drives a scenario or draws.
set(NODRETH_GAME_USES animation audio navigation physics platform prefs render scene services ui input)

# Only the window and drawing folders talk to SDL2 and OpenGL.
set(NODRETH_WINDOW_FOLDERS platform gl)

# The assets' fallback folder; a browser page keeps them at /assets instead.
if(NOT DEFINED NODRETH_COMPILED_SOURCE_DIR)
  set(NODRETH_COMPILED_SOURCE_DIR ${CMAKE_SOURCE_DIR})
endif()

# Everything all folders share: glm with our conventions, JSON, threads.
add_library(nodreth_base INTERFACE)
target_compile_definitions(nodreth_base INTERFACE
  GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL
  NODRETH_VERSION="${PROJECT_VERSION}"
  NODRETH_SOURCE_DIR="${NODRETH_COMPILED_SOURCE_DIR}")
target_link_libraries(nodreth_base INTERFACE glm::glm nlohmann_json::nlohmann_json Threads::Threads)

# The folder itself and everything it may reach through its uses.
function(nodreth_folder_closure out folder)
  set(result ${folder})
  foreach(dep ${NODRETH_USES_${folder}})
    nodreth_folder_closure(reach ${dep})
    list(APPEND result ${reach})
  endforeach()
  list(REMOVE_DUPLICATES result)
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Headers that stand in for SDL2's and the GL loader's in folders that may not
# use them, so that including one names the rule instead of compiling.
set(NODRETH_NO_WINDOW_ROOT ${CMAKE_BINARY_DIR}/include-roots/no-window)
foreach(header SDL.h SDL2/SDL.h epoxy/gl.h epoxy/egl.h epoxy/glx.h GL/gl.h)
  file(WRITE ${NODRETH_NO_WINDOW_ROOT}/${header}
    "#error \"only engine/platform and engine/gl use SDL2 and OpenGL\"\n")
endforeach()

# Gives `target` an include root `name` holding links to the source paths
# given ("engine/core", "game"), and nothing else.
function(nodreth_include_root target name)
  set(root ${CMAKE_BINARY_DIR}/include-roots/${name})
  file(MAKE_DIRECTORY ${root}/engine)
  # Links left from an earlier configure go, so a dropped use stops building.
  # (REMOVE takes away the link, never what it points at.)
  file(GLOB old LIST_DIRECTORIES true ${root}/engine/* ${root}/game)
  if(old)
    file(REMOVE ${old})
  endif()
  foreach(path ${ARGN})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${path} ${root}/${path} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PRIVATE ${root})
endfunction()

set(NODRETH_HEADLESS_LIBRARIES "")
foreach(folder ${NODRETH_FOLDERS})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS engine/${folder}/*.cpp)
  # One platform backend per build: engine/platform/desktop, or web in a browser build.
  if(EMSCRIPTEN)
    list(FILTER sources EXCLUDE REGEX "/engine/platform/desktop/")
    list(FILTER sources EXCLUDE REGEX "${NODRETH_DESKTOP_ONLY_SOURCES}")
  else()
    list(FILTER sources EXCLUDE REGEX "/engine/platform/web/")
  endif()
  add_library(nodreth_${folder} OBJECT ${sources})
  target_link_libraries(nodreth_${folder} PUBLIC nodreth_base)
  foreach(dep ${NODRETH_USES_${folder}})
    target_link_libraries(nodreth_${folder} PUBLIC nodreth_${dep})
  endforeach()
  nodreth_folder_closure(reach ${folder})
  list(TRANSFORM reach PREPEND engine/)
  nodreth_include_root(nodreth_${folder} ${folder} ${reach})
  if(NOT folder IN_LIST NODRETH_WINDOW_FOLDERS)
    target_include_directories(nodreth_${folder} BEFORE PRIVATE ${NODRETH_NO_WINDOW_ROOT})
  endif()
  if(NOT folder STREQUAL "gl")
    list(APPEND NODRETH_HEADLESS_LIBRARIES nodreth_${folder})
  endif()
endforeach()

target_link_libraries(nodreth_assets PUBLIC PkgConfig::STB TinyGLTF::TinyGLTF)
target_link_libraries(nodreth_audio PUBLIC PkgConfig::STB)
target_link_libraries(nodreth_physics PUBLIC nodreth_bullet)
target_link_libraries(nodreth_navigation PUBLIC Recast::Recast Recast::Detour Recast::DetourCrowd)
target_link_libraries(nodreth_platform PRIVATE SDL2::SDL2 PkgConfig::EPOXY CURL::libcurl)
target_link_libraries(nodreth_gl PRIVATE PkgConfig::EPOXY)

# game/: one library for all its subsystems.
file(GLOB_RECURSE GAME_SOURCES CONFIGURE_DEPENDS game/*.cpp)
add_library(nodreth_game OBJECT ${GAME_SOURCES})
set(reach "")
foreach(dep ${NODRETH_GAME_USES})
  target_link_libraries(nodreth_game PUBLIC nodreth_${dep})
  nodreth_folder_closure(deps ${dep})
  list(APPEND reach ${deps})
endforeach()
list(REMOVE_DUPLICATES reach)
list(TRANSFORM reach PREPEND engine/)
nodreth_include_root(nodreth_game game game ${reach})
target_include_directories(nodreth_game BEFORE PRIVATE ${NODRETH_NO_WINDOW_ROOT})

# What an executable links to have the whole headless engine: every folder's
# objects (so every component's registration block is there; a static archive
# would drop them), and the source root, since the programs outside engine/
# (app, tests, benchmarks, fuzz targets) may include any folder.
add_library(nodreth_engine INTERFACE)
target_include_directories(nodreth_engine INTERFACE ${CMAKE_SOURCE_DIR})
foreach(lib ${NODRETH_HEADLESS_LIBRARIES})
  target_link_libraries(nodreth_engine INTERFACE ${lib} $<TARGET_OBJECTS:${lib}>)
endforeach()
# The window and its drawing, for the programs that open one.
add_library(nodreth_window INTERFACE)
target_link_libraries(nodreth_window INTERFACE nodreth_engine nodreth_gl $<TARGET_OBJECTS:nodreth_gl>
  SDL2::SDL2 PkgConfig::EPOXY)

# Proof at configure time that the roots hold: a headless folder that includes
# the GL folder, or the GL loader, does not build, while the same probe on a
# header it may use does (so the failure is the rule's, not the probe's).
function(nodreth_probe_include result folder header)
  try_compile(${result}
    SOURCE_FROM_CONTENT probe.cpp "#include ${header}\nint main() { return 0; }\n"
    CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${NODRETH_NO_WINDOW_ROOT};${CMAKE_BINARY_DIR}/include-roots/${folder}"
    COMPILE_DEFINITIONS -DGLM_FORCE_XYZW_ONLY -DGLM_ENABLE_EXPERIMENTAL
    LINK_LIBRARIES glm::glm nlohmann_json::nlohmann_json
    CXX_STANDARD 20
    NO_CACHE)
  set(${result} ${${result}} PARENT_SCOPE)
endfunction()
if(NOT EMSCRIPTEN) # the browser build shares the roots; the desktop build proves them
nodreth_probe_include(render_own render "\"engine/render/Camera.h\"")
nodreth_probe_include(render_gl render "\"engine/gl/GLRenderer.h\"")
nodreth_probe_include(render_loader render "<epoxy/gl.h>")
nodreth_probe_include(game_gl game "\"engine/gl/GLRenderer.h\"")
if(NOT render_own OR render_gl OR render_loader OR game_gl)
  message(FATAL_ERROR "The folder include roots do not keep the layers apart "
    "(render builds its own header: ${render_own}; render includes the GL folder: ${render_gl}; "
    "render includes the GL loader: ${render_loader}; game includes the GL folder: ${game_gl})")
endif()
endif()
