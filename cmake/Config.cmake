# quillmar_config_library(<target> <config.json>): the compiled-in configuration of one build
# variant, generated from a configuration file into the build tree.
function(quillmar_config_library target config_file)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/generated/${target}/compiled_config.cpp")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND Python3::Interpreter "${CMAKE_SOURCE_DIR}/tools/generate_config.py" "${config_file}"
            "${out}"
    DEPENDS "${config_file}" "${CMAKE_SOURCE_DIR}/tools/generate_config.py"
            "${CMAKE_SOURCE_DIR}/tools/generated_output.py"
    COMMENT "Generating configuration ${target} from ${config_file}"
    VERBATIM)
  add_library(${target} OBJECT "${out}")
  # An object library: its definitions land in every program that links it, whatever the order.
  target_include_directories(${target} PRIVATE "${CMAKE_SOURCE_DIR}/src")
  target_link_libraries(${target} PRIVATE nlohmann_json::nlohmann_json)
  quillmar_warnings(${target})
endfunction()
