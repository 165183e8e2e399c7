# The support and dictionary layers exist twice in the library: once for the
# proofing engine and once for the reference (thesaurus) engine. Both are built
# from the same sources; LINGU_REFERENCE selects the instance, which gives the
# exported functions their instance's names and every static table its own copy.

set(LINGU_LIBRARY_PARTS "" CACHE INTERNAL "")

# lingu_library(<name> [PROOF] [REFERENCE] [DICTIONARY_FORM] SOURCES <files...>
#               [LINKS <targets...>])
# makes <name>_proof and/or <name>_ref static libraries. LINKS names other
# instanced libraries by their base name; each instance links the same instance.
# DICTIONARY_FORM compiles the sources with LINGU_DICTIONARY_FORM=1: the spell
# functions' form over compressed user dictionaries (PDSF, PDDC; RDSF, RDDC).
function(lingu_library name)
  cmake_parse_arguments(ARG "PROOF;REFERENCE;DICTIONARY_FORM" "" "SOURCES;LINKS;PLAIN_LINKS" ${ARGN})
  set(instances "")
  if(ARG_PROOF)
    list(APPEND instances proof)
  endif()
  if(ARG_REFERENCE)
    list(APPEND instances ref)
  endif()
  foreach(inst IN LISTS instances)
    set(target ${name}_${inst})
    # The objects go both into a static library (for tests and tools) and
    # into the shared library.
    add_library(${target}_objects OBJECT ${ARG_SOURCES})
    if(inst STREQUAL "ref")
      target_compile_definitions(${target}_objects PRIVATE LINGU_REFERENCE=1)
    else()
      target_compile_definitions(${target}_objects PRIVATE LINGU_REFERENCE=0)
    endif()
    if(ARG_DICTIONARY_FORM)
      target_compile_definitions(${target}_objects PRIVATE LINGU_DICTIONARY_FORM=1)
    endif()
    add_library(${target} STATIC $<TARGET_OBJECTS:${target}_objects>)
    foreach(dep IN LISTS ARG_LINKS)
      target_link_libraries(${target} PUBLIC ${dep}_${inst})
    endforeach()
    target_link_libraries(${target} PUBLIC ${ARG_PLAIN_LINKS})
    set(parts ${LINGU_LIBRARY_PARTS})
    list(APPEND parts ${target}_objects)
    set(LINGU_LIBRARY_PARTS "${parts}" CACHE INTERNAL "")
  endforeach()
endfunction()

# lingu_instanced_test(<name> SOURCES <files...> LINKS <base names...>)
# compiles a test once per instance, so each instance's behaviour is checked.
function(lingu_instanced_test name)
  cmake_parse_arguments(ARG "PROOF_ONLY;REFERENCE_ONLY" "" "SOURCES;LINKS" ${ARGN})
  set(instances proof ref)
  if(ARG_PROOF_ONLY)
    set(instances proof)
  elseif(ARG_REFERENCE_ONLY)
    set(instances ref)
  endif()
  foreach(inst IN LISTS instances)
    set(target ${name}_${inst})
    add_executable(${target} ${ARG_SOURCES})
    foreach(dep IN LISTS ARG_LINKS)
      target_link_libraries(${target} PRIVATE ${dep}_${inst})
    endforeach()
    if(inst STREQUAL "ref")
      target_compile_definitions(${target} PRIVATE LINGU_REFERENCE=1)
    endif()
    target_link_libraries(${target} PRIVATE GTest::gtest_main lingu_test_support)
    gtest_discover_tests(${target} TEST_PREFIX "${inst}." DISCOVERY_TIMEOUT 60)
  endforeach()
endfunction()
