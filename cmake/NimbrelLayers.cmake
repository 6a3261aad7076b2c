# The layers, enforced by the compiler: a subsystem's target gets no include
# folder but its own view of the source tree, which holds links to the
# folders below it and nothing else. An #include "folder/..." of a folder
# above then fails with "file not found". scripts/test.sh greps the same
# rule as the fast check; tests/layers proves that the build keeps it.
set(NIMBREL_LAYER_VIEWS ${CMAKE_BINARY_DIR}/layers)

# platform/ holds platform/qt/, a layer above it: a view without platform/qt
# links each entry of platform/ but qt. CONFIGURE_DEPENDS brings a new file
# into the views at the next build.
function(_nimbrel_view_platform_without_qt view)
  file(MAKE_DIRECTORY ${view}/platform)
  file(GLOB entries LIST_DIRECTORIES true CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/platform
    ${CMAKE_SOURCE_DIR}/platform/*)
  foreach(entry IN LISTS entries)
    if(NOT entry STREQUAL "qt")
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/platform/${entry} ${view}/platform/${entry} SYMBOLIC)
    endif()
  endforeach()
endfunction()

# nimbrel_layer(TARGET FOLDER...): TARGET and its users include from the
# FOLDERs; "platform" is platform/ without platform/qt, "platform/qt" adds it.
function(nimbrel_layer target)
  set(view ${NIMBREL_LAYER_VIEWS}/${target})
  # Links only: REMOVE_RECURSE removes a link, never what it points to.
  file(REMOVE_RECURSE ${view})
  file(MAKE_DIRECTORY ${view})
  foreach(folder IN LISTS ARGN)
    if(folder STREQUAL "platform/qt")
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/platform ${view}/platform SYMBOLIC)
    elseif(folder STREQUAL "platform")
      if(NOT "platform/qt" IN_LIST ARGN)
        _nimbrel_view_platform_without_qt(${view})
      endif()
    else()
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${view}/${folder} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} PUBLIC ${view})
  # For tests/layers, which probes every view.
  set_property(TARGET ${target} PROPERTY NIMBREL_LAYER_FOLDERS ${ARGN})
  set_property(GLOBAL APPEND PROPERTY NIMBREL_LAYERED_TARGETS ${target})
endfunction()
