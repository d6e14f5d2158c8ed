# Build facts the title's version line shows: the project version as a
# generated header, and the text resources "buildtimestamp" and "buildhash"
# written into the generated-content root at every build (never into content/).
configure_file(${PROJECT_SOURCE_DIR}/cmake/build_version.h.in ${CMAKE_BINARY_DIR}/generated/build_version.h @ONLY)
add_library(glaze_build_version INTERFACE)
target_include_directories(glaze_build_version INTERFACE ${CMAKE_BINARY_DIR}/generated)

add_custom_target(glaze_build_facts ALL
  COMMAND ${CMAKE_COMMAND} -DOUT=${GLAZE_GENERATED_CONTENT_DIR} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
          -P ${PROJECT_SOURCE_DIR}/cmake/WriteBuildFacts.cmake
  COMMENT "Writing the build time and commit into ${GLAZE_GENERATED_CONTENT_DIR}"
  VERBATIM)
