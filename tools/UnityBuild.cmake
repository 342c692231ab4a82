# Unity builds: each target's C++ sources compiled a few at a time as one
# file, which parses the standard, GoogleTest and SDL headers once a batch
# instead of once a source.
#
# CMake has unity builds of its own, but its batch files include the
# sources by absolute path, so that a clone in another folder never finds
# them in ccache. These batch files name the sources relative to the batch
# file itself, so that any clone whose build folder lies where the first
# one's did (the test command's build folders lie inside the clone) finds
# them again in the compiler cache.
#
# Sources that CMake generates, sources outside the project, and sources
# and targets with the property ZELKOR_NO_UNITY are compiled on their own.

# Every target defined in `dir` and the folders below it.
function(zelkor_targets_below dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    zelkor_targets_below("${sub}" more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Writes `content` to `file` only when it differs, so that a new configure
# run does not make the batch compile again.
function(zelkor_write_if_changed file content)
  if(EXISTS "${file}")
    file(READ "${file}" old)
    if(old STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE "${file}" "${content}")
endfunction()

function(zelkor_unity_build target batch_size)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
    return()
  endif()
  get_target_property(imported ${target} IMPORTED)
  get_target_property(opted_out ${target} ZELKOR_NO_UNITY)
  if(imported OR opted_out)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(kept)
  set(batch)
  set(count 0)
  set(index 0)
  set(unity_sources)
  set(out_dir "${CMAKE_BINARY_DIR}/unity")
  foreach(source IN LISTS sources)
    set(alone TRUE)
    if(NOT source MATCHES "\\$<" AND source MATCHES "\\.(cpp|cc|cxx)$")
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${dir}" NORMALIZE OUTPUT_VARIABLE path)
      get_source_file_property(generated "${path}" TARGET_DIRECTORY ${target} GENERATED)
      get_source_file_property(own "${path}" TARGET_DIRECTORY ${target} ZELKOR_NO_UNITY)
      cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${path}" NORMALIZE inside)
      cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${path}" NORMALIZE in_build)
      if(inside AND NOT in_build AND NOT generated AND NOT own)
        set(alone FALSE)
      endif()
    endif()
    if(alone)
      list(APPEND kept "${source}")
      continue()
    endif()
    file(RELATIVE_PATH relative "${out_dir}" "${path}")
    string(APPEND batch "#include \"${relative}\"\n")
    math(EXPR count "${count} + 1")
    if(count EQUAL batch_size)
      set(file "${out_dir}/${target}_${index}.cpp")
      zelkor_write_if_changed("${file}" "${batch}")
      list(APPEND unity_sources "${file}")
      math(EXPR index "${index} + 1")
      set(batch)
      set(count 0)
    endif()
  endforeach()
  if(count GREATER 0)
    set(file "${out_dir}/${target}_${index}.cpp")
    zelkor_write_if_changed("${file}" "${batch}")
    list(APPEND unity_sources "${file}")
  endif()
  if(unity_sources)
    set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${unity_sources})
    # GCC warns of a type in an anonymous namespace used by a type outside
    # it when the first comes from an included file, as it would from a
    # header; here the included file is a source, whose types stay its own.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      set_property(SOURCE ${unity_sources} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS
                   -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# Called once, at the end of the top-level CMakeLists.txt, when every
# target is known.
function(zelkor_unity_build_all batch_size)
  zelkor_targets_below("${PROJECT_SOURCE_DIR}" targets)
  foreach(target IN LISTS targets)
    zelkor_unity_build(${target} ${batch_size})
  endforeach()
endfunction()
