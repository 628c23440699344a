# The program's layers, bottom-up. Each is one static library built from its
# folders under src/ (their unit tests, *_test.cpp, left out) and linking
# only the layer below it, so that a call into a layer above fails to link.
# The frames and the frames' level call each other (the frames take the
# program, the dispatcher enters the frames): one library of four folders.
# tests/layer_includes.sh checks the includes against the same order (the
# LayerIncludes test).
#
# Before planx_add_layers() the including project defines
# planx_target_options(target), the compile and link options of its targets.
# The version that --version names, for the program and the fuzz targets alike.
set(PLANX_VERSION 1.0)
set(PLANX_LAYERS host report settings screen dos console output frames)
set(PLANX_LAYER_FOLDERS_frames shell charts help config)

# The PDF printer of the host draws with cairo (Debian: libcairo2-dev; the
# font, DejaVu Sans Mono, comes from fonts-dejavu-core). The host is built
# with cairo's headers and loads the library only when it makes a PDF.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CAIRO REQUIRED cairo cairo-pdf)

# The folders of `layer`, as the arguments of the include check.
function(planx_layer_folders layer out)
  if(DEFINED PLANX_LAYER_FOLDERS_${layer})
    set(${out} ${PLANX_LAYER_FOLDERS_${layer}} PARENT_SCOPE)
  else()
    set(${out} ${layer} PARENT_SCOPE)
  endif()
endfunction()

# Makes planx_host ... planx_frames from the sources under `src_dir`, and
# planx_testing, the test doubles of the host (for the tests, the benchmarks
# and the fuzz targets; not built by default).
function(planx_add_layers src_dir)
  set(testing_sources ${src_dir}/host/fake_host.cpp ${src_dir}/host/fault_injection_host.cpp)
  set(below "")
  foreach(layer ${PLANX_LAYERS})
    planx_layer_folders(${layer} folders)
    set(sources "")
    foreach(folder ${folders})
      file(GLOB folder_sources CONFIGURE_DEPENDS ${src_dir}/${folder}/*.cpp)
      list(APPEND sources ${folder_sources})
    endforeach()
    list(FILTER sources EXCLUDE REGEX "_test\\.cpp$")
    list(REMOVE_ITEM sources ${testing_sources})
    add_library(planx_${layer} STATIC ${sources})
    target_include_directories(planx_${layer} PUBLIC ${src_dir})
    target_link_libraries(planx_${layer} PUBLIC ${below})
    planx_target_options(planx_${layer})
    set(below planx_${layer})
  endforeach()
  target_include_directories(planx_host PRIVATE ${CAIRO_INCLUDE_DIRS})
  target_link_libraries(planx_host PUBLIC ${CMAKE_DL_LIBS})
  target_compile_definitions(planx_host PUBLIC PLANX_VERSION="${PLANX_VERSION}")

  add_library(planx_testing STATIC EXCLUDE_FROM_ALL ${testing_sources})
  target_link_libraries(planx_testing PUBLIC planx_host)
  planx_target_options(planx_testing)
endfunction()

# The layers as the include check takes them: one argument a layer, bottom-up,
# its folders separated by blanks.
function(planx_layer_arguments out)
  set(arguments "")
  foreach(layer ${PLANX_LAYERS})
    planx_layer_folders(${layer} folders)
    string(JOIN " " joined ${folders})
    list(APPEND arguments "${joined}")
  endforeach()
  set(${out} ${arguments} PARENT_SCOPE)
endfunction()
