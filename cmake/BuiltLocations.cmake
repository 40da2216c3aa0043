# Where the build put what the scripts start: one file a name, `built/<name>` in the build tree,
# holding the full path. scripts/built.sh reads it, so that no script writes a build path by hand
# and a target that moves to another folder is still found.
function(fendrel_record_location name path)
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/built/${name} CONTENT "${path}\n")
endfunction()
