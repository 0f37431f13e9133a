# The browser build's libraries, as imported targets under the names the native build finds them
# by, so that the targets of the main list read the same for both. Everything but the header-only
# libraries was built from Debian's sources by scripts/build-web into TAGALONG_WEB_PREFIX.
set(TAGALONG_WEB_PREFIX "$ENV{TAGALONG_WEB_PREFIX}" CACHE PATH "scripts/build-web's library folder")
if(NOT EXISTS "${TAGALONG_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "no web libraries in \"${TAGALONG_WEB_PREFIX}\": build with scripts/build-web")
endif()
set(WEB_LIB "${TAGALONG_WEB_PREFIX}/lib")
set(WEB_INCLUDE "${TAGALONG_WEB_PREFIX}/include")

# libc++ 13's gaps, filled in every file (src/platform/web/libcxx_shims.h).
add_compile_options(-include ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/web/libcxx_shims.h -fwasm-exceptions)
include_directories(BEFORE SYSTEM ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/web/include)
add_link_options(-fwasm-exceptions)

function(web_library name)
  cmake_parse_arguments(W "" "" "LIBS;INCLUDES;OPTIONS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(libs)
  foreach(l ${W_LIBS})
    list(APPEND libs "${WEB_LIB}/lib${l}.a")
  endforeach()
  set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${libs}"
    INTERFACE_INCLUDE_DIRECTORIES "${W_INCLUDES}" INTERFACE_COMPILE_OPTIONS "${W_OPTIONS}")
endfunction()

web_library(OpenSSL::Crypto LIBS mbedcrypto INCLUDES ${WEB_INCLUDE})  # SHA-256 from mbed TLS
web_library(SQLite::SQLite3 LIBS sqlite3 INCLUDES ${WEB_INCLUDE})
web_library(PNG::PNG LIBS png16 z INCLUDES ${WEB_INCLUDE})  # the ads' pictures
web_library(CURL::libcurl)  # HTTP is the browser's fetch
web_library(nlohmann_json::nlohmann_json INCLUDES ${WEB_INCLUDE})
web_library(glm::glm INCLUDES ${WEB_INCLUDE})
web_library(PkgConfig::STB INCLUDES ${WEB_INCLUDE}/stb)
web_library(PkgConfig::BULLET LIBS BulletCollision LinearMath INCLUDES ${WEB_INCLUDE}/bullet)
# GL ES 3 from the toolchain; the include folder stands in for the loader's header.
web_library(PkgConfig::EPOXY INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/src/web/include)
web_library(SDL2::SDL2 LIBS SDL2 INCLUDES ${WEB_INCLUDE}/SDL2)
web_library(SDL2_mixer::SDL2_mixer LIBS SDL2_mixer INCLUDES ${WEB_INCLUDE}/SDL2)
set(RECAST_LIBRARIES)
set(RECAST_INCLUDE_DIR)

set(WEB_DIR ${CMAKE_CURRENT_SOURCE_DIR}/web)
set(WEB_NAV_BRIDGE ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/web/nav_bridge.js)
set(WEB_RECAST ${WEB_DIR}/node_modules/@recast-navigation/wasm/dist)
set(WEB_LINK_OPTIONS
  -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1 -sFETCH=1
  -sMINIFY_HTML=0 -sEXPORTED_RUNTIME_METHODS=[addRunDependency,removeRunDependency,FS,ccall]
  -lidbfs.js "SHELL:--js-library ${CMAKE_CURRENT_SOURCE_DIR}/src/web/audio_deps.js"
  "SHELL:--js-library ${WEB_NAV_BRIDGE}" "SHELL:--pre-js ${WEB_DIR}/pre.js")

# The page: build/web/site holds index.html, tagalong.js, tagalong.wasm, tagalong.data (the assets)
# and the navigation module.
function(tagalong_web_executables)
  set(site ${CMAKE_BINARY_DIR}/site)
  add_executable(tagalong src/web/web_main.cpp src/web/stb_truetype.cpp)
  target_link_libraries(tagalong PRIVATE tagalong_desktop)
  set_target_properties(tagalong PROPERTIES OUTPUT_NAME index SUFFIX ".html" RUNTIME_OUTPUT_DIRECTORY ${site}
    LINK_DEPENDS "${WEB_DIR}/shell.html;${WEB_DIR}/pre.js;${WEB_NAV_BRIDGE};${CMAKE_CURRENT_SOURCE_DIR}/src/web/audio_deps.js")
  target_link_options(tagalong PRIVATE ${WEB_LINK_OPTIONS} "SHELL:--shell-file ${WEB_DIR}/shell.html"
    "SHELL:--preload-file ${CMAKE_CURRENT_SOURCE_DIR}/assets/fonts/DejaVuSans.ttf@/assets/fonts/DejaVuSans.ttf")
  add_custom_command(TARGET tagalong POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${site}/recast
    COMMAND ${CMAKE_COMMAND} -E copy ${WEB_RECAST}/recast-navigation.wasm.js ${WEB_RECAST}/recast-navigation.wasm.wasm
            ${CMAKE_CURRENT_SOURCE_DIR}/web/node_modules/@recast-navigation/wasm/LICENSE ${site}/recast/
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/assets/fonts/DejaVu-LICENSE ${site}/)

  # The installable app: its manifest, icons and offline copy, stamped with a hash of the whole site
  # once everything is in it (web/stamp.mjs rewrites the page's stamp and writes sw.js).
  file(GLOB WEB_ICONS CONFIGURE_DEPENDS ${WEB_DIR}/icons/*.png)
  add_custom_command(OUTPUT ${site}/sw.js
    COMMAND ${CMAKE_COMMAND} -E make_directory ${site}/icons
    COMMAND ${CMAKE_COMMAND} -E copy ${WEB_ICONS} ${site}/icons/
    COMMAND ${CMAKE_COMMAND} -E copy ${WEB_DIR}/manifest.webmanifest ${WEB_DIR}/install.js ${site}/
    COMMAND node ${WEB_DIR}/stamp.mjs ${site}
    DEPENDS tagalong ${WEB_ICONS} ${WEB_DIR}/manifest.webmanifest ${WEB_DIR}/install.js ${WEB_DIR}/sw.js ${WEB_DIR}/stamp.mjs
    COMMENT "Stamping the site for its offline copy" VERBATIM)
  add_custom_target(tagalong_site ALL DEPENDS ${site}/sw.js)

  # The navigation tests under Node, against the web backend.
  if(TAGALONG_WEB_TESTS)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    file(GLOB NAV_TEST_SOURCES CONFIGURE_DEPENDS tests/nav/*.cpp)
    add_executable(tagalong_nav_tests ${NAV_TEST_SOURCES})
    target_include_directories(tagalong_nav_tests PRIVATE tests)
    target_link_libraries(tagalong_nav_tests PRIVATE tagalong_game gtest gmock gtest_main)
    target_link_options(tagalong_nav_tests PRIVATE -sALLOW_MEMORY_GROWTH=1 -sNODERAWFS=1
      "SHELL:--js-library ${WEB_NAV_BRIDGE}" "SHELL:--pre-js ${WEB_DIR}/pre.js" -sEXPORTED_RUNTIME_METHODS=[addRunDependency,removeRunDependency])
    set_target_properties(tagalong_nav_tests PROPERTIES LINK_DEPENDS "${WEB_DIR}/pre.js;${WEB_NAV_BRIDGE}")
    add_custom_command(TARGET tagalong_nav_tests POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/recast
      COMMAND ${CMAKE_COMMAND} -E copy ${WEB_RECAST}/recast-navigation.wasm.js ${WEB_RECAST}/recast-navigation.wasm.wasm
              ${CMAKE_BINARY_DIR}/recast/)

    # The headless game's benchmarks under Node (scripts/bench-web runs them beside the native ones).
    add_library(WebBenchmark INTERFACE IMPORTED)
    set_target_properties(WebBenchmark PROPERTIES INTERFACE_LINK_LIBRARIES "${WEB_LIB}/libbenchmark.a"
      INTERFACE_INCLUDE_DIRECTORIES "${WEB_INCLUDE}")
    add_executable(tagalong_bench bench/bench_main.cpp bench/scene_bench.cpp bench/crowd_game_bench.cpp src/web/stb_truetype.cpp
      bench/crowd_bench.cpp bench/nav_bench.cpp)
    target_link_libraries(tagalong_bench PRIVATE tagalong_desktop WebBenchmark)
    target_link_options(tagalong_bench PRIVATE -sALLOW_MEMORY_GROWTH=1 -sNODERAWFS=1
      "SHELL:--js-library ${WEB_NAV_BRIDGE}" "SHELL:--pre-js ${WEB_DIR}/pre.js" -sEXPORTED_RUNTIME_METHODS=[addRunDependency,removeRunDependency])
    set_target_properties(tagalong_bench PROPERTIES LINK_DEPENDS "${WEB_DIR}/pre.js;${WEB_NAV_BRIDGE}")
    add_dependencies(tagalong_bench tagalong_nav_tests)  # which copies the navigation module beside them
  endif()
endfunction()
