# The libFuzzer targets (tools/fuzz.sh builds and runs them). Each is one
# executable on the whole engine and game, so that every registered type a
# fuzzed file may name is there.
set(NODRETH_FUZZ_ASSETS material animator_controller animation_clip language_text clip_collection surface_clips
    surface_material player_configuration mediation item mesh wav ogg png model)
set(NODRETH_FUZZ_TARGETS scene scenario prefs remote_settings_body remote_settings_cache)
foreach(kind ${NODRETH_FUZZ_ASSETS})
  list(APPEND NODRETH_FUZZ_TARGETS asset_${kind})
endforeach()

# Instrumented copies of the system's picture decoder and glTF reader (see
# fuzz/Libraries.cpp). UndefinedBehaviorSanitizer is left out of them: they are
# not ours to fix, and AddressSanitizer still catches any read past a buffer.
add_library(nodreth_fuzz_libraries OBJECT fuzz/Libraries.cpp)
target_link_libraries(nodreth_fuzz_libraries PRIVATE PkgConfig::STB TinyGLTF::TinyGLTF nlohmann_json::nlohmann_json)
target_compile_options(nodreth_fuzz_libraries PRIVATE -w -fno-sanitize=undefined)

add_custom_target(fuzz_targets)
foreach(target ${NODRETH_FUZZ_TARGETS})
  if(target MATCHES "^asset_(.*)$")
    add_executable(fuzz_${target} fuzz/Asset.cpp)
    target_compile_definitions(fuzz_${target} PRIVATE NODRETH_FUZZ_ASSET="${CMAKE_MATCH_1}")
  elseif(target MATCHES "^remote_settings_")
    add_executable(fuzz_${target} fuzz/RemoteSettings.cpp)
    if(target STREQUAL "remote_settings_cache")
      target_compile_definitions(fuzz_${target} PRIVATE NODRETH_FUZZ_CACHE)
    endif()
  else()
    set(source fuzz/Scene.cpp)
    if(target STREQUAL "scenario")
      set(source fuzz/Scenario.cpp)
    elseif(target STREQUAL "prefs")
      set(source fuzz/Prefs.cpp)
    endif()
    add_executable(fuzz_${target} ${source})
  endif()
  target_link_libraries(fuzz_${target} PRIVATE nodreth_fuzz_libraries nodreth_game nodreth_engine)
  target_link_options(fuzz_${target} PRIVATE -fsanitize=fuzzer)
  add_dependencies(fuzz_targets fuzz_${target})
endforeach()
