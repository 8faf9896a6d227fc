# Include trees: each kind of target sees only the folders it may include. The sources share one root, so
# a target gets a generated folder of links to the source folders it may reach instead of the root: the
# game's tree has no engine/ and no app/, the engine's tree has no game folder. An include of a folder left
# out fails to compile. Which game folder may include which is the layering test's business (tests/layering).

set(AMB_GAME_FOLDERS core gameplay menu monetization crosspromo ui_effects dailyrewards demo)

# amb_include_tree(<name> <folder>...): ${CMAKE_BINARY_DIR}/include/<name> with a link per existing folder;
# sets AMB_INCLUDE_TREE_<name> to it.
function(amb_include_tree name)
  set(tree ${CMAKE_BINARY_DIR}/include/${name})
  # Only the links go (never what they point to): a folder dropped from the list drops out of the tree.
  file(GLOB old_links ${tree}/*)
  if(old_links)
    file(REMOVE ${old_links})
  endif()
  file(MAKE_DIRECTORY ${tree})
  foreach(folder ${ARGN})
    if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${folder})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${tree}/${folder} SYMBOLIC)
    endif()
  endforeach()
  set(AMB_INCLUDE_TREE_${name} ${tree} PARENT_SCOPE)
endfunction()

amb_include_tree(game platform ${AMB_GAME_FOLDERS})
amb_include_tree(engine platform engine)
