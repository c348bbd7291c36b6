# quillmar_embed(<out.cpp> <namespace> <symbol> <file>): turns a file into a
# constexpr byte view so large texts are referenced where they lie, not copied.
function(quillmar_embed out namespace symbol file)
  add_custom_command(
    OUTPUT "${out}"
    COMMAND Python3::Interpreter "${CMAKE_SOURCE_DIR}/tools/embed.py" "${file}" "${out}"
            "${namespace}" "${symbol}"
    DEPENDS "${file}" "${CMAKE_SOURCE_DIR}/tools/embed.py" "${CMAKE_SOURCE_DIR}/tools/generated_output.py"
    VERBATIM)
endfunction()
