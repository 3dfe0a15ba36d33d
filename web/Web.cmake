# The browser's program (included by CMakeLists.txt in the web build): forgeworks.js, .wasm and
# .data for the page in web/index.html, and the node program that checks the number texts.

set(FORGEWORKS_FONTS /usr/share/fonts/truetype/dejavu)

add_executable(forgeworks app/WebMain.cpp)
target_link_libraries(forgeworks PRIVATE forgeworks_core)
target_link_options(forgeworks PRIVATE
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=64MB
  -lidbfs.js
  "-sEXPORTED_RUNTIME_METHODS=[ccall]"
  # SHELL: keeps each flag with its argument (CMake drops repeated flags otherwise).
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/shell.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${FORGEWORKS_FONTS}/DejaVuSans.ttf@/fonts/DejaVuSans.ttf"
  "SHELL:--preload-file ${FORGEWORKS_FONTS}/DejaVuSans-Bold.ttf@/fonts/DejaVuSans-Bold.ttf"
  "SHELL:--exclude-file *.md")
# The data file is packed at link time: a changed asset or page script links again.
file(GLOB_RECURSE FORGEWORKS_ASSET_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
set_property(TARGET forgeworks APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/shell.js ${FORGEWORKS_ASSET_FILES})

# The number texts of the web build against the native build's (tests/fixtures/number_texts.txt).
add_executable(number_texts_check web/number_texts_check.cpp tests/support/NumberTexts.cpp)
target_include_directories(number_texts_check PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(number_texts_check PRIVATE forgeworks_core)
target_link_options(number_texts_check PRIVATE
  -sENVIRONMENT=node -sNODERAWFS=1 -sWASM_ASYNC_COMPILATION=0 -sALLOW_MEMORY_GROWTH=1)
