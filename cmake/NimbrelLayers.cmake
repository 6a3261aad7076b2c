# The layers, enforced by the compiler: a subsystem's target gets no include
# folder but its own view of the source tree, which holds links to the
# folders below it and nothing else. An #include "folder/..." of a folder
# above then fails with "file not found". scripts/test.sh greps the same
# rule as the fast check; tests/layers proves that the build keeps it.
set(NIMBREL_LAYER_VIEWS ${CMAKE_BINARY_DIR}/layers)

# Folders inside another layer's folder that are layers of their own: a
# view that lists the outer folder shows them only when it lists them too.
set(NIMBREL_NESTED_LAYERS platform/qt platform/wayland)

# A view of `folder` without the nested layers in it: a link for each of its
# entries but those. CONFIGURE_DEPENDS brings a new file into the views at
# the next build.
function(_nimbrel_view_folder_without_nested view folder)
  file(MAKE_DIRECTORY ${view}/${folder})
  file(GLOB entries LIST_DIRECTORIES true CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/${folder}
    ${CMAKE_SOURCE_DIR}/${folder}/*)
  foreach(entry IN LISTS entries)
    if(NOT "${folder}/${entry}" IN_LIST NIMBREL_NESTED_LAYERS)
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder}/${entry} ${view}/${folder}/${entry} SYMBOLIC)
    endif()
  endforeach()
endfunction()

# nimbrel_layer(TARGET FOLDER...): TARGET and its users include from the
# FOLDERs ("platform" is platform/ without platform/qt and platform/wayland,
# which are listed on their own).
function(nimbrel_layer target)
  set(view ${NIMBREL_LAYER_VIEWS}/${target})
  # Links only: REMOVE_RECURSE removes a link, never what it points to.
  file(REMOVE_RECURSE ${view})
  file(MAKE_DIRECTORY ${view})
  foreach(folder IN LISTS ARGN)
    set(holds_nested FALSE)
    foreach(nested IN LISTS NIMBREL_NESTED_LAYERS)
      if(nested MATCHES "^${folder}/")
        set(holds_nested TRUE)
      endif()
    endforeach()
    if(holds_nested)
      _nimbrel_view_folder_without_nested(${view} ${folder})
    else()
      get_filename_component(parent ${view}/${folder} DIRECTORY)
      file(MAKE_DIRECTORY ${parent})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${view}/${folder} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} PUBLIC ${view})
  # For tests/layers, which probes every view.
  set_property(TARGET ${target} PROPERTY NIMBREL_LAYER_FOLDERS ${ARGN})
  set_property(GLOBAL APPEND PROPERTY NIMBREL_LAYERED_TARGETS ${target})
endfunction()
